// The unattended test bench end to end: the real program, started as a test stand starts it
// ("-PRUEFSTANDLABVIEW -COMPORT=<n>", nobody at the screen, offscreen platform), reads the
// simulated actuator on a pseudo-terminal mapped to COM n, writes the two read-only delivery
// copies into the folders of its settings and ends by itself with the exit code of the run.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <memory>

#include "app/AppJobUi.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "platform/Paths.h"
#include "sim/actuator/PtySimServer.h"
#include "sim/actuator/SimActuator.h"
#include "support/TestPaths.h"

namespace unattended_test_bench_test {

namespace {

constexpr int kComNumber = 7;
// Far above a good run (a few seconds) and the silent actuator's retry time (about 25 s),
// far below the program's own watchdog: a run that needs longer is a failure of its own.
constexpr int kRunLimitMs = 60000;
constexpr int kSilentLimitMs = 45000;

constexpr uint64_t kWorksNumber = 9876543210987ULL;
const QString kDigits = QStringLiteral("9876543210987");
const QString kSubfolder = QStringLiteral("Ste 987654");

struct RunResult {
    int exitCode = -1;
    bool finished = false;
    QString errors;  // standard error
    qint64 elapsedMs = 0;
};

QString Text(const char16_t* s) {
    return QString::fromUtf16(s);
}

// The ".ste" files below `folder`, relative to it.
QStringList SteFiles(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, {QStringLiteral("*.ste")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

class UnattendedTestBench : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_config = m_dir.filePath(QStringLiteral("config"));
        m_bench1 = m_dir.filePath(QStringLiteral("bench1"));
        m_bench2 = m_dir.filePath(QStringLiteral("bench2"));
        ASSERT_TRUE(QDir().mkpath(m_bench1));
        ASSERT_TRUE(QDir().mkpath(m_bench2));
        // This process reads the copies with the document, which reads its settings too.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config));
        WriteSettings(m_bench1, m_bench2);

        m_simConfig.worksNumber = m_simConfig.secondWorksNumber = kWorksNumber;
        m_simConfig.tag = "E2E BENCH 42";
        m_simConfig.banks[sim::kBankCommon][13] = 4321;  // actual position 43.21 %
    }

    void TearDown() override {
        if (m_server) m_server->Stop();
        // Read-only copies must not keep the temporary folder from going.
        QDirIterator it(m_dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) plat::SetReadOnly(it.next(), false);
    }

    void WriteSettings(const QString& folder1, const QString& folder2) {
        QSettings ini(m_config + QStringLiteral("/Torva Kalmet GmbH/COM-TORVA.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("PruefstandPfad"), folder1);
        ini.setValue(QStringLiteral("PruefstandPfad2"), folder2);
        ini.sync();
        ASSERT_EQ(ini.status(), QSettings::NoError);
    }

    void StartSimulator() {
        m_actuator = std::make_shared<sim::SimActuator>(m_simConfig);
        m_server = std::make_unique<sim::PtySimServer>(m_actuator);
        m_device = QString::fromStdString(m_server->Start());
        ASSERT_FALSE(m_device.isEmpty()) << "no pseudo-terminal";
    }

    RunResult RunProgram(int limitMs = kRunLimitMs) {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("COMTORVA_COM%1").arg(kComNumber), m_device);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config);
        // Runtime files (the curve download) of its own: runs side by side never share one.
        QDir().mkpath(m_dir.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(m_dir.path());
        program.setProcessChannelMode(QProcess::SeparateChannels);
        QElapsedTimer clock;
        clock.start();
        program.start(plat::BuildPath(QStringLiteral("/bin/com-torva")),
                      {QStringLiteral("-PRUEFSTANDLABVIEW"), QStringLiteral("-COMPORT=%1").arg(kComNumber)});
        RunResult r;
        if (!program.waitForStarted(10000)) return r;
        r.finished = program.waitForFinished(limitMs);
        if (!r.finished) {
            program.kill();
            program.waitForFinished(5000);
        }
        r.elapsedMs = clock.elapsed();
        r.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
        r.errors = QString::fromUtf8(program.readAllStandardError());
        return r;
    }

    // The copy in `folder` with `letter`: there, read-only, and a ".ste" file of the
    // simulator's set.
    void ExpectCopy(const QString& folder, char letter) {
        const QString path =
            folder + "/" + kSubfolder + "/" + kDigits + "_Ausliefer_" + QLatin1Char(letter) + QStringLiteral(".ste");
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(QFileInfo::exists(path));
        EXPECT_TRUE(plat::IsReadOnly(path));

        CParDoc doc;
        g_ParameterSet.nWorksNumber = 0;
        g_ParameterSet.szActuatorTag[0] = u'\0';
        ASSERT_TRUE(doc.OnOpenDocument(path));
        EXPECT_EQ(g_ParameterSet.nWorksNumber, kWorksNumber);
        EXPECT_EQ(Text(g_ParameterSet.szOrderNumber), QString::fromStdString(m_simConfig.orderNumber));
        EXPECT_EQ(Text(g_ParameterSet.szFirmwareVersion), QString::fromStdString(m_simConfig.firmware));
        EXPECT_EQ(Text(g_ParameterSet.szActuatorTag).trimmed(), QString::fromStdString(m_simConfig.tag));
        EXPECT_FLOAT_EQ(g_ParameterSet.fActualPosition, 43.21f);
        EXPECT_EQ(g_ParameterSet.byValidMarker, kValidMarker);
        // What the actuator does not send comes from the reset set, however the start-up ran.
        EXPECT_EQ(Text(g_ParameterSet.szRemarks), QStringLiteral("--"));
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(g_ParameterSet.wOfs440[i], 300) << i;
            EXPECT_EQ(g_ParameterSet.wOfs479[i], 300) << i;
        }
    }

    // A run that could not read: ended by itself in time, exit 1, the link's message
    // once and the summary (each one line "<id>: <text>"), no copy.
    void ExpectReadFailed(const RunResult& r) {
        ASSERT_TRUE(r.finished) << "still running after " << kSilentLimitMs << " ms";
        EXPECT_EQ(r.exitCode, kExitReadFailed) << r.errors.toStdString();
        EXPECT_TRUE(r.errors.contains(QStringLiteral("32808: Keine Verbindung zum Stellantrieb!")))
            << r.errors.toStdString();
        EXPECT_EQ(r.errors.count(QStringLiteral("32808: ")), 1) << r.errors.toStdString();
        EXPECT_TRUE(
            r.errors.contains(QRegularExpression(QStringLiteral("^19010: "), QRegularExpression::MultilineOption)))
            << r.errors.toStdString();
        EXPECT_TRUE(SteFiles(m_bench1).isEmpty());
        EXPECT_TRUE(SteFiles(m_bench2).isEmpty());
    }

    QTemporaryDir m_dir;
    QString m_config, m_bench1, m_bench2, m_device;
    sim::SimActuator::Config m_simConfig;
    std::shared_ptr<sim::SimActuator> m_actuator;
    std::unique_ptr<sim::PtySimServer> m_server;
};

TEST_F(UnattendedTestBench, ReadsWritesBothCopiesAndEnds) {
    StartSimulator();
    const RunResult first = RunProgram();
    ASSERT_TRUE(first.finished) << first.errors.toStdString();
    EXPECT_EQ(first.exitCode, 0) << first.errors.toStdString();
    for (const QString& folder : {m_bench1, m_bench2}) {
        EXPECT_EQ(SteFiles(folder), QStringList{kSubfolder + "/" + kDigits + "_Ausliefer_a.ste"});
        ExpectCopy(folder, 'a');
    }

    // A second read of the same unit keeps the first copy and adds the next letter.
    const RunResult second = RunProgram();
    ASSERT_TRUE(second.finished) << second.errors.toStdString();
    EXPECT_EQ(second.exitCode, 0) << second.errors.toStdString();
    for (const QString& folder : {m_bench1, m_bench2}) {
        EXPECT_EQ(SteFiles(folder).size(), 2);
        ExpectCopy(folder, 'a');
        ExpectCopy(folder, 'b');
    }
    // Nothing needed a person, so nothing was reported.
    EXPECT_FALSE(
        second.errors.contains(QRegularExpression(QStringLiteral("^\\d+: "), QRegularExpression::MultilineOption)))
        << second.errors.toStdString();
}

TEST_F(UnattendedTestBench, BasicActuatorWhoseSwitchesDifferEndsWithoutWaitingForAnyone) {
    // Switch 8 on differs from every set: at the screen the switch dialog would open.
    m_simConfig.orderNumber = "8QA75305EC200AA1";
    m_simConfig.firmware = "250000000";
    for (int bank : {67, 38}) m_simConfig.banks[bank][12] = 0x80;
    StartSimulator();
    const RunResult r = RunProgram();
    ASSERT_TRUE(r.finished) << r.errors.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    for (const QString& folder : {m_bench1, m_bench2}) ExpectCopy(folder, 'a');
}

TEST_F(UnattendedTestBench, SilentActuatorEndsWithErrorAndNoCopy) {
    m_simConfig.fault = sim::FaultMode::Silence;
    m_simConfig.faultCount = 1000000;
    StartSimulator();
    ExpectReadFailed(RunProgram(kSilentLimitMs));
}

TEST_F(UnattendedTestBench, ActuatorThatHangsUpMidReadEndsTheRunWithError) {
    // The device goes in the middle of the register walk and takes its line with it: every
    // later send fails, and the run must end by the retry rule, not by the watchdog.
    m_simConfig.fault = sim::FaultMode::Disconnect;
    m_simConfig.faultAfter = 40;
    StartSimulator();
    ExpectReadFailed(RunProgram(kSilentLimitMs));
    EXPECT_TRUE(m_actuator->Disconnected());
}

TEST_F(UnattendedTestBench, RelativeFolderSettingIsRefusedAndNothingLandsInTheWorkingFolder) {
    WriteSettings(QStringLiteral("relbench"), m_bench2);
    StartSimulator();
    const RunResult r = RunProgram();
    ASSERT_TRUE(r.finished) << r.errors.toStdString();
    EXPECT_EQ(r.exitCode, kExitCopyFailed) << r.errors.toStdString();
    EXPECT_TRUE(r.errors.contains(QRegularExpression(QStringLiteral("^60312: Der Ordner zum Speichern der STE-Dateien"),
                                                     QRegularExpression::MultilineOption)))
        << r.errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("relbench"))));
    ExpectCopy(m_bench2, 'a');
    // Every line of the run carries its string id.
    EXPECT_FALSE(r.errors.contains(QRegularExpression(QStringLiteral("^0: "), QRegularExpression::MultilineOption)))
        << r.errors.toStdString();
}

TEST_F(UnattendedTestBench, UnwritableSecondFolderFailsAfterWritingTheFirst) {
    // Root writes everywhere: a folder below a regular file can never be made.
    QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString unwritable = blocker.fileName() + QStringLiteral("/bench2");
    WriteSettings(m_bench1, unwritable);
    StartSimulator();

    const RunResult r = RunProgram();
    ASSERT_TRUE(r.finished) << r.errors.toStdString();
    EXPECT_EQ(r.exitCode, kExitCopyFailed);
    ExpectCopy(m_bench1, 'a');
    EXPECT_TRUE(
        r.errors.contains(QStringLiteral("Verzeichniss zum Speichern der STE-Dateien konnte nicht erzeugt werden!")))
        << r.errors.toStdString();
    EXPECT_TRUE(r.errors.contains(QRegularExpression(QStringLiteral("^19011: "), QRegularExpression::MultilineOption)))
        << r.errors.toStdString();
}

}  // namespace

}  // namespace unattended_test_bench_test
