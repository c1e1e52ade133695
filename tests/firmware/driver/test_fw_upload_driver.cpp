// fw_upload_driver end to end: the boot target on a pseudo-terminal in this test, the driver as
// its own program with COM 3 pointed at the terminal. The boot-switch road with a QN file ends
// with status 0 and the flash holding the file; the end-of-upload job then finds the switch off.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "sim/actuator/PtySimServer.h"
#include "sim/boot/SimBootTarget.h"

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
    driver.start(QStringLiteral(FW_UPLOAD_DRIVER), QStringList{QStringLiteral("--com"), QStringLiteral("3")} + args);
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

}  // namespace
