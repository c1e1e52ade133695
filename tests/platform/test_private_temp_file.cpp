// The private folder and the temporary curve file.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/PrivateTempFile.h"

namespace {

// Uses lstat so that a symbolic link reports its own mode, which lets the link test tell a planted
// link from a regular file. A failing call is reported, and the zeroed mode is returned.
mode_t ModeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
    return st.st_mode;
}

// Points XDG_RUNTIME_DIR at a fresh temporary folder for each test, so the private folder is
// created below it. TearDown puts back the value read in SetUp.
class PrivateTemp : public ::testing::Test {
protected:
    void SetUp() override {
        m_old = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_old); }
    QTemporaryDir runtime;
    QByteArray m_old;
};

TEST_F(PrivateTemp, FolderAndFileAreClosedToOthers) {
    // The private folder is expected directly below the runtime folder.
    const QString folder = runtime.filePath(QStringLiteral("COM-TORVA"));
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0777);  // left open by someone: tightened

    QString error;
    const QString file = CreatePrivateTempFile(QStringLiteral("TGraphTemp.csv"), &error);
    ASSERT_FALSE(file.isEmpty()) << error.toStdString();
    EXPECT_EQ(file, folder + QStringLiteral("/TGraphTemp.csv"));
    // Only the permission bits are compared. The folder must be for the owner alone (0700), and
    // the file readable and writable by the owner alone (0600).
    EXPECT_EQ(ModeOf(folder) & 0777, 0700u);
    EXPECT_EQ(ModeOf(file) & 0777, 0600u);

    const uint8_t data[] = {'1', ';', '2', '\n'};
    EXPECT_TRUE(WritePrivateFile(file, data, sizeof data));
    EXPECT_EQ(QFileInfo(file).size(), 4);
    EXPECT_TRUE(WritePrivateFile(file, data, 1));  // truncated, not appended
    EXPECT_EQ(QFileInfo(file).size(), 1);
}

TEST_F(PrivateTemp, PlantedLinksAreNotFollowed) {
    const QString folder = runtime.filePath(QStringLiteral("COM-TORVA"));
    QDir().mkpath(folder);
    QTemporaryDir other;
    const QString victim = other.filePath(QStringLiteral("victim"));
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    v.write("precious");
    v.close();
    // A link at the file's name points at a file in another folder, and creating must not write
    // through it.
    ASSERT_TRUE(QFile::link(victim, folder + QStringLiteral("/TGraphTemp.csv")));

    // Creation replaces the link by a fresh file of our own.
    const QString file = CreatePrivateTempFile(QStringLiteral("TGraphTemp.csv"));
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(S_ISREG(ModeOf(file)));
    QFile check(victim);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("precious"));

    // A link planted afterwards is refused at write time.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::link(victim, file));
    const uint8_t data[] = {'x'};
    EXPECT_FALSE(WritePrivateFile(file, data, 1));

    // The folder itself as a link is refused too.
    QTemporaryDir runtime2;
    // The runtime folder is switched to one whose private folder is itself a link to another
    // folder.
    ASSERT_TRUE(QFile::link(other.path(), runtime2.filePath(QStringLiteral("COM-TORVA"))));
    qputenv("XDG_RUNTIME_DIR", runtime2.path().toLocal8Bit());
    QString error;
    EXPECT_TRUE(CreatePrivateTempFile(QStringLiteral("TGraphTemp.csv"), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    // A name that climbs out of the private folder is refused.
    EXPECT_TRUE(CreatePrivateTempFile(QStringLiteral("../escape")).isEmpty());
}

}  // namespace
