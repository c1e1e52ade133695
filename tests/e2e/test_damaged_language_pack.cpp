// A damaged language pack beside the real program, chosen by "LanId": the program starts in
// the language it had (German, its own) instead of crashing, and the next start again, with
// the choice still stored. The program runs unattended against a COM port that leads nowhere,
// so it ends by itself after a message on standard error, in the language of the interface.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdint>

#include "support/TestPaths.h"

namespace damaged_language_pack_test {

namespace {

constexpr int kRunLimitMs = 60000;  // a guard against a hang; a run takes about a second
const QString kEnglishNoLink = QStringLiteral("32808: No connection to the actuator!");
const QString kGermanNoLink = QStringLiteral("32808: Keine Verbindung zum Stellantrieb!");

struct StartResult {
    bool normalExit = false;
    int exitCode = -1;
    QString errors;
};

bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

class DamagedLanguagePack : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // The program looks for packs in its own folder only: a copy of it in a folder of ours.
        m_program = m_dir.filePath("bin/com-torva");
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath("bin")));
        ASSERT_TRUE(QFile::copy(plat::BuildPath("/bin/com-torva"), m_program));
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath("run")));
        ASSERT_TRUE(
            QFile::setPermissions(m_dir.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QSettings ini(m_dir.filePath("config/Torva Kalmet GmbH/COM-TORVA.ini"), QSettings::IniFormat);
        ini.setValue("LanId", 9);
        // The port of the command line stored as well: the run fails on opening it at once.
        ini.setValue("Port", 7);
        ini.sync();
        ASSERT_EQ(ini.status(), QSettings::NoError);
        ASSERT_TRUE(BuildEnglishPack());
    }

    // An English pack with the text the failed run reports, made with Qt's resource compiler.
    bool BuildEnglishPack() {
        const QString table = m_dir.filePath("src/strings/app.txt");
        QDir().mkpath(QFileInfo(table).absolutePath());
        if (!WriteAll(table,
                      (kEnglishNoLink.section(": ", 0, 0) + '\t' + kEnglishNoLink.section(": ", 1)).toUtf8() + '\n'))
            return false;
        const QString qrc = m_dir.filePath("src/pack.qrc");
        if (!WriteAll(qrc, QStringLiteral("<RCC><qresource prefix=\"/\"><file alias=\"strings/app.txt\">%1</file>"
                                          "</qresource></RCC>\n")
                               .arg(table)
                               .toUtf8()))
            return false;
        const QString rcc = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + "/rcc";
        return QProcess::execute(rcc, {"--binary", "-o", PackPath(), qrc}) == 0;
    }

    QString PackPath() const { return m_dir.filePath("bin/COM-TORVA_ENG.rcc"); }

    // The root folder of the pack's tree claims far more entries than the file holds.
    bool DamageTree() {
        QFile f(PackPath());
        if (!f.open(QIODevice::ReadWrite)) return false;
        QByteArray b = f.readAll();
        if (b.size() < 24 || !b.startsWith("qres")) return false;
        const auto* p = reinterpret_cast<const uint8_t*>(b.constData());
        const qint64 tree = qint64(p[8]) << 24 | qint64(p[9]) << 16 | qint64(p[10]) << 8 | p[11];
        return f.seek(tree + 6) && f.write(QByteArray("\x7F\xFF\xFF\xFF", 4)) == 4;
    }

    StartResult Start() {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", m_dir.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", m_dir.filePath("run"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("COMTORVA_COM7", m_dir.filePath("no-such-port"));
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(m_dir.path());
        program.start(m_program, {"-PRUEFSTANDLABVIEW", "-COMPORT=7", "-" + m_dir.filePath("run")});
        StartResult r;
        if (!program.waitForStarted(10000)) return r;
        if (!program.waitForFinished(kRunLimitMs)) {
            program.kill();
            program.waitForFinished(5000);
            return r;
        }
        r.normalExit = program.exitStatus() == QProcess::NormalExit;
        r.exitCode = program.exitCode();
        r.errors = QString::fromUtf8(program.readAllStandardError());
        return r;
    }

    int StoredLanId() const {
        return QSettings(m_dir.filePath("config/Torva Kalmet GmbH/COM-TORVA.ini"), QSettings::IniFormat)
            .value("LanId")
            .toInt();
    }

    QTemporaryDir m_dir;
    QString m_program;
};

}  // namespace

TEST_F(DamagedLanguagePack, ProgramStartsInItsOwnLanguageTwiceInARow) {
    // The sound pack first: the run speaks English.
    const StartResult english = Start();
    ASSERT_TRUE(english.normalExit) << english.errors.toStdString();
    EXPECT_TRUE(english.errors.contains(kEnglishNoLink)) << english.errors.toStdString();

    ASSERT_TRUE(DamageTree());
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        const StartResult run = Start();
        EXPECT_TRUE(run.normalExit) << "the start crashed: " << run.errors.toStdString();
        EXPECT_EQ(run.exitCode, english.exitCode);
        EXPECT_TRUE(run.errors.contains(kGermanNoLink)) << run.errors.toStdString();
        EXPECT_FALSE(run.errors.contains(kEnglishNoLink));
        EXPECT_EQ(StoredLanId(), 9);
    }
}

}  // namespace damaged_language_pack_test
