// fw_upload_driver end to end: the boot target on a pseudo-terminal in this test, the driver as
// its own program with COM 3 pointed at the terminal. The boot-switch road with a QN file ends
// with status 0 and the flash holding the file; the end-of-upload job then finds the switch off.
// Without the box, the direct uploads: the classic one in both modes and VELOR plain and masked
// end with status 0 and their step lines, and a refused version never reaches the erase. On a
// line that keeps talking, a stop signal ends each serial road within seconds.

#include <gtest/gtest.h>
#include <signal.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

#include "firmware/FirmwareContainer.h"
#include "firmware/TalkingDevice.h"
#include "sim/actuator/PtySimServer.h"
#include "sim/boot/SimBootTarget.h"
#include "support/TestPaths.h"

namespace {

QByteArray Records() {
    QByteArray file;
    for (int r = 0; r < 4; ++r) {
        const int length = 16 + 30 * r;
        file.append(char(length));
        for (int i = 0; i < length + 4; ++i) file.append(char(r * 17 + i));
    }
    return file;
}

bool Write(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

struct DriverRun {
    int exitCode = -1;
    QStringList lines;
};

DriverRun RunDriver(const std::string& pty, const QStringList& args, const QString& runtime) {
    QProcess driver;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("COMTORVA_COM3"), QString::fromStdString(pty));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), runtime);
    driver.setProcessEnvironment(env);
    driver.start(plat::BuildPath(QStringLiteral("/" FW_UPLOAD_DRIVER)),
                 QStringList{QStringLiteral("--com"), QStringLiteral("3")} + args);
    DriverRun run;
    if (!driver.waitForFinished(90000)) {
        driver.kill();
        driver.waitForFinished();
        return run;
    }
    run.exitCode = driver.exitStatus() == QProcess::NormalExit ? driver.exitCode() : -1;
    run.lines = QString::fromUtf8(driver.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    return run;
}

TEST(FwUploadDriver, BootSwitchRoadWithAQnFileOnAPseudoTerminal) {
    QTemporaryDir dir, runtime;
    const QString firmware = dir.filePath(QStringLiteral("QN_v262.bin"));
    const QString loader = dir.filePath(QStringLiteral("BSL.B86"));
    ASSERT_TRUE(Write(firmware, Records()));
    ASSERT_TRUE(Write(loader, QByteArray(800, '\x6B')));

    sim::SimBootTarget::Config config;
    config.imageSize = size_t(Records().size());
    config.bootSwitchOn = false;
    auto target = std::make_shared<sim::SimBootTarget>(config);
    sim::PtySimServer server(target);
    const std::string pty = server.Start();
    ASSERT_FALSE(pty.empty());

    const DriverRun run =
        RunDriver(pty, {"--file", firmware, "--boot-switch", "--loader", loader, "--job17"}, runtime.path());
    server.Stop();
    EXPECT_EQ(run.exitCode, 0) << run.lines.join(u'\n').toStdString();
    ASSERT_FALSE(run.lines.isEmpty());
    EXPECT_EQ(run.lines.front(), "STATUS 3");
    EXPECT_TRUE(run.lines.contains(QStringLiteral("LOG Sende Datei BSL.B86")));
    EXPECT_TRUE(run.lines.contains(QStringLiteral("LOG BSL 1.0")));
    EXPECT_TRUE(run.lines.contains(QStringLiteral("STATUS 0")));
    EXPECT_EQ(run.lines.back(), "JOB17 done");
    const QByteArray file = Records();
    EXPECT_EQ(target->Flash(), std::vector<uint8_t>(file.begin(), file.end()));
    EXPECT_EQ(target->CurrentState(), sim::SimBootTarget::State::Firmware);
}

TEST(FwUploadDriver, RefusedTypeAndMissingLoader) {
    QTemporaryDir dir, runtime;
    const QString mx = dir.filePath(QStringLiteral("MX_v262.bin"));
    ASSERT_TRUE(Write(mx, Records()));
    auto target = std::make_shared<sim::SimBootTarget>();
    sim::PtySimServer server(target);
    const std::string pty = server.Start();
    ASSERT_FALSE(pty.empty());
    // An MX file without the box is refused before the port opens.
    DriverRun run = RunDriver(pty, {"--file", mx}, runtime.path());
    EXPECT_EQ(run.lines, (QStringList{"BOX 10628", "STATUS 1"}));
    EXPECT_EQ(run.exitCode, 1);
    // With the box, a loader that is not there ends with status 8 and nothing on the line.
    run = RunDriver(pty, {"--file", mx, "--boot-switch", "--loader", dir.filePath(QStringLiteral("none.b86"))},
                    runtime.path());
    EXPECT_EQ(run.exitCode, 8);
    EXPECT_TRUE(run.lines.contains(QStringLiteral("BOX 10053")));
    EXPECT_EQ(run.lines.back(), "STATUS 8");
    server.Stop();
    EXPECT_TRUE(target->ReceivedBytes().empty());
}

// A VELOR container: header, total, records of a 10-byte header (':' first, the length in bytes
// 6..9 little-endian), the data and two trailing bytes.
QByteArray VelorRecords() {
    const int sizes[] = {300, 5, 700};
    QByteArray records;
    uint32_t total = 0;
    for (int size : sizes) {
        records.append(":RH-12", 6);
        for (int b = 0; b < 4; ++b) records.append(char((uint32_t(size) >> (8 * b)) & 0xFF));
        for (int i = 0; i < size; ++i) records.append(char((i * 7 + size) & 0xFF));
        records.append("\xEE\xEF", 2);
        total += uint32_t(size);
    }
    QByteArray file("HDR-VELOR", 9);
    for (int b = 0; b < 4; ++b) file.append(char((total >> (8 * b)) & 0xFF));
    return file + records;
}

QByteArray MaskedVelorRecords() {
    QByteArray file = VelorRecords();
    MaskVlrContainer(file);
    return file;
}

bool EraseRequested(const sim::SimBootTarget& target) {
    for (const sim::RequestRecord& r : target.Firmware()->Requests())
        if (r.command == 0x2000 && r.number == 130) return true;
    return false;
}

// The step list as it ends: the driver prints a line when it is added and again when its image
// changes, so a line that repeats the text of the one before is that line's new state.
QString FinalSteps(const QStringList& lines) {
    QStringList steps, texts;
    for (const QString& l : lines) {
        if (!l.startsWith(QStringLiteral("STEP "))) continue;
        const QString text = l.mid(7);
        if (!texts.isEmpty() && texts.last() == text) {
            steps.last() = l;
        } else {
            steps.append(l);
            texts.append(text);
        }
    }
    return steps.join(u'\n');
}

TEST(FwUploadDriver, DirectUploadsWithoutTheBoxOnAPseudoTerminal) {
    const QStringList velorSteps{"STEP 1 Einlesen der Firmware-Datei",
                                 "STEP 1 Verbindung zum Antrieb herstellen",
                                 "STEP 1 Ansteuerung prüfen",
                                 "STEP 1 Version der FW im Antrieb einlesen",
                                 "VERSION",
                                 "STEP 1 FW-Block 1 in Flash-Speicher übertragen",
                                 "STEP 1 FW-Block 2 in Flash-Speicher übertragen",
                                 "STEP 1 FW-Block 3 in Flash-Speicher übertragen",
                                 "STEP 1 Status FW-Hochladen im Antrieb"};
    const QStringList classicSteps{"STEP 1 Einlesen der Firmware-Datei",
                                   "STEP 1 Verbindung zum Antrieb herstellen",
                                   "STEP 1 Ansteuerung prüfen",
                                   "VERSION",
                                   "STEP 1 Flash-Speicher im Antrieb löschen",
                                   "STEP 1 Firmware in den Antrieb übertragen"};
    const struct {
        const char* name;
        const char* file;
        const char* mode;
        const char* version;
        const char* shown;  // the version as the step line shows it
    } cases[] = {
        {"classic mode 1", "QN_v262.bin", "1", "253000000", "2.53 00.00.00"},
        {"classic mode 2", "QN_v262.bin", "2", "261000000", "2.61 00.00.00"},
        {"VELOR plain", "VQN_v303.bin", "1", "303500000", "3.03  00.00.50"},
        {"VELOR masked", "VQN_v318.vlr", "1", "318000123", "3.18 00.01.23"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir, runtime;
        const QString name = QString::fromLatin1(c.file);
        const bool velor = name.startsWith(u'V');
        const QByteArray stored = !velor                                  ? Records()
                                  : name.endsWith(QStringLiteral(".vlr")) ? MaskedVelorRecords()
                                                                          : VelorRecords();
        const QString firmware = dir.filePath(name);
        ASSERT_TRUE(Write(firmware, stored));
        auto config = velor ? sim::SimBootTarget::VelorDirect(c.version)
                            : sim::SimBootTarget::ClassicDirect(size_t(stored.size()), c.version);
        config.eraseMs = 50;
        auto target = std::make_shared<sim::SimBootTarget>(config);
        sim::PtySimServer server(target);
        const std::string pty = server.Start();
        ASSERT_FALSE(pty.empty());

        const DriverRun run = RunDriver(pty, {"--file", firmware, "--mode", c.mode}, runtime.path());
        server.Stop();
        EXPECT_EQ(run.exitCode, 0) << run.lines.join(u'\n').toStdString();
        QStringList expected = velor ? velorSteps : classicSteps;
        expected.replace(expected.indexOf(QStringLiteral("VERSION")),
                         QStringLiteral("STEP 1 %1 -> Hochladen möglich").arg(QString::fromLatin1(c.shown)));
        EXPECT_EQ(FinalSteps(run.lines).toStdString(), expected.join(u'\n').toStdString());
        ASSERT_FALSE(run.lines.isEmpty());
        EXPECT_EQ(run.lines.back(), "STATUS 0");
        if (velor) {
            // A masked file for a recent actuator goes as stored, for the actuator to unmask.
            EXPECT_EQ(target->UploadFlag(), name.endsWith(QStringLiteral(".vlr")) ? 1 : 0);
            const QByteArray plain = VelorRecords();
            EXPECT_EQ(target->UploadImage(), std::vector<uint8_t>(plain.begin(), plain.end()));
        } else {
            EXPECT_EQ(target->Flash(), std::vector<uint8_t>(stored.begin(), stored.end()));
        }
    }
}

// A version the classic upload must not replace is refused before the erase request.
TEST(FwUploadDriver, RefusedVersionNeverReachesTheErase) {
    QTemporaryDir dir, runtime;
    const QString firmware = dir.filePath(QStringLiteral("QN_v262.bin"));
    ASSERT_TRUE(Write(firmware, Records()));
    auto target =
        std::make_shared<sim::SimBootTarget>(sim::SimBootTarget::ClassicDirect(size_t(Records().size()), "240000000"));
    sim::PtySimServer server(target);
    const std::string pty = server.Start();
    ASSERT_FALSE(pty.empty());
    const DriverRun run = RunDriver(pty, {"--file", firmware}, runtime.path());
    server.Stop();
    EXPECT_EQ(run.exitCode, 6) << run.lines.join(u'\n').toStdString();
    EXPECT_TRUE(FinalSteps(run.lines).endsWith(QStringLiteral("\nSTEP 2 2.40 00.00.00 -> Hochladen nicht möglich")))
        << run.lines.join(u'\n').toStdString();
    EXPECT_EQ(run.lines.back(), "STATUS 6");
    EXPECT_FALSE(EraseRequested(*target));
    EXPECT_TRUE(target->Flash().empty());
}

// A line that keeps talking (a byte every 400 ms, from the open on): SIGINT ("Abbrechen") or
// SIGTERM (the program goes) ends each serial road within seconds, with the cancel's status.
TEST(FwUploadDriver, AStopSignalEndsEveryRoadOnATalkingLine) {
    QTemporaryDir dir, runtime;
    const QString qn = dir.filePath(QStringLiteral("QN_v262.bin"));
    const QString vqn = dir.filePath(QStringLiteral("VQN_v318.bin"));
    const QString loader = dir.filePath(QStringLiteral("BSL.B86"));
    ASSERT_TRUE(Write(qn, Records()));
    ASSERT_TRUE(Write(loader, QByteArray(800, '\x6B')));
    // One record of four bytes, its header marked ':'.
    const QByteArray container("HDR-VELOR\x04\0\0\0:H-123\x04\0\0\0abcd\xEE\xEF", 29);
    ASSERT_TRUE(Write(vqn, container));
    const struct {
        const char* name;
        QStringList args;
        int signal;
        int status;
    } cases[] = {
        {"direct VELOR, SIGINT", {"--file", vqn}, SIGINT, 7},
        {"direct classic, SIGTERM", {"--file", qn}, SIGTERM, 7},
        {"bootstrap loader, SIGINT", {"--file", qn, "--boot-switch", "--loader", loader}, SIGINT, 6},
        {"bootstrap loader, SIGTERM", {"--file", qn, "--boot-switch", "--loader", loader}, SIGTERM, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto device = std::make_shared<fw_test::TalkingDevice>(0x55, 400, false);
        sim::PtySimServer server(device);
        const std::string pty = server.Start();
        ASSERT_FALSE(pty.empty());
        QProcess driver;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("COMTORVA_COM3"), QString::fromStdString(pty));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), runtime.path());
        driver.setProcessEnvironment(env);
        driver.start(plat::BuildPath(QStringLiteral("/" FW_UPLOAD_DRIVER)),
                     QStringList{QStringLiteral("--com"), QStringLiteral("3")} + c.args);
        ASSERT_TRUE(driver.waitForStarted());
        // The signal goes once the driver catches it (its first status line says so) and the
        // line has talked for a while; a slow start (a sanitizer build) must not meet the
        // signal's default action.
        QByteArray out;
        QElapsedTimer wait;
        wait.start();
        while (!out.contains("STATUS 3") && driver.state() == QProcess::Running && wait.elapsed() < 60000) {
            driver.waitForReadyRead(100);
            out += driver.readAllStandardOutput();
        }
        while (device->sent.load() < 3 && wait.elapsed() < 60000) QThread::msleep(5);
        ASSERT_TRUE(out.contains("STATUS 3")) << out.toStdString();
        EXPECT_EQ(driver.state(), QProcess::Running);
        QElapsedTimer sinceSignal;
        sinceSignal.start();
        ::kill(pid_t(driver.processId()), c.signal);
        const bool ended = driver.waitForFinished(60000);
        EXPECT_LT(sinceSignal.elapsed(), 5000);
        if (!ended) {
            driver.kill();
            driver.waitForFinished();
        }
        ASSERT_TRUE(ended);
        EXPECT_EQ(driver.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(driver.exitCode(), c.status);
        const QStringList lines = QString::fromUtf8(out + driver.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.back(), QStringLiteral("STATUS %1").arg(c.status));
        server.Stop();
    }
}

}  // namespace
