/*
 * Checks the file guards that FileCheck.h provides (CheckRegularFile, ReadRegularFile,
 * OpenRegularFile). Hostile paths get the same refusal from all three, and a refused read leaves
 * the buffer empty, the error text naming the path, and the file closed. A regular file is read
 * whole up to an inclusive size bound. Links are judged by their target.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/FileCheck.h"
#include "support/HostileFiles.h"

namespace file_check_test {

using namespace plat;

namespace {

bool Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace

TEST(FileCheck, HostilePathsAreRefusedAtOnceWithTheirReason) {
    testing_support::HostileFiles files(QStringLiteral(".bin"));
    ASSERT_TRUE(files.IsValid());
    // One expected refusal for each entry of files.Files(), matched by position; the size
    // assertion below ties the two lists together.
    const FileRefusal expected[] = {FileRefusal::NotRegular, FileRefusal::NotRegular, FileRefusal::TooLarge,
                                    FileRefusal::NotRegular};
    ASSERT_EQ(files.Files().size(), std::size(expected));
    testing_support::FifoOpenGuard guard(files.Fifo());
    for (size_t i = 0; i < files.Files().size(); ++i) {
        const auto& f = files.Files()[i];
        SCOPED_TRACE(f.name);
        EXPECT_EQ(CheckRegularFile(f.path, kMaxFirmwareFileBytes), expected[i]);

        // The buffer starts non-empty, so the check below shows that a refusal empties it.
        QByteArray data("stale");
        QString error;
        EXPECT_EQ(ReadRegularFile(f.path, kMaxFirmwareFileBytes, data, &error), expected[i]);
        EXPECT_TRUE(data.isEmpty());
        EXPECT_TRUE(error.contains(f.path)) << error.toStdString();

        QFile file;
        EXPECT_EQ(OpenRegularFile(file, f.path, kMaxFirmwareFileBytes), expected[i]);
        EXPECT_FALSE(file.isOpen());
    }
    // By the test's own failure text, the guard fires when an open blocks on the FIFO.
    EXPECT_FALSE(guard.Fired()) << "an open blocked on the FIFO";

    QByteArray data;
    EXPECT_EQ(ReadRegularFile(files.Folder() + "/missing", 100, data), FileRefusal::CannotOpen);
    // An empty path is refused as CannotOpen.
    EXPECT_EQ(ReadRegularFile(QString(), 100, data), FileRefusal::CannotOpen);
}

TEST(FileCheck, RegularFileIsReadWholeUpToTheBound) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("a.bin");
    QByteArray content(1000, '\0');
    // Multiplying by 7 gives bytes that vary along the file, so a short or shifted read cannot
    // match.
    for (int i = 0; i < content.size(); ++i) content[i] = char(i * 7);
    ASSERT_TRUE(Write(path, content));

    QByteArray data;
    EXPECT_EQ(ReadRegularFile(path, 1000, data), FileRefusal::None);
    EXPECT_EQ(data, content);
    // A bound one below the size refuses the file and empties the earlier buffer. The bound itself
    // (1000) is allowed.
    EXPECT_EQ(ReadRegularFile(path, 999, data), FileRefusal::TooLarge);
    EXPECT_TRUE(data.isEmpty());

    QFile file;
    ASSERT_EQ(OpenRegularFile(file, path, 1000), FileRefusal::None);
    EXPECT_EQ(file.readAll(), content);

    ASSERT_TRUE(Write(path, QByteArray()));
    // An empty regular file is accepted and gives empty data.
    EXPECT_EQ(ReadRegularFile(path, 1000, data), FileRefusal::None);
    EXPECT_TRUE(data.isEmpty());
}

// A link to a regular file is read like the file; a link to a device is refused like it.
TEST(FileCheck, LinksAreJudgedByWhatTheyPointTo) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(Write(dir.filePath("real.txt"), "text"));
    ASSERT_TRUE(QFile::link(dir.filePath("real.txt"), dir.filePath("link.txt")));
    ASSERT_TRUE(QFile::link("/dev/zero", dir.filePath("zero.txt")));
    QByteArray data;
    EXPECT_EQ(ReadRegularFile(dir.filePath("link.txt"), 100, data), FileRefusal::None);
    EXPECT_EQ(data, QByteArray("text"));
    EXPECT_EQ(ReadRegularFile(dir.filePath("zero.txt"), 100, data), FileRefusal::NotRegular);
}

}  // namespace file_check_test
