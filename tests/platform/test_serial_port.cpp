// The termios serial port on a real pseudo-terminal, and the COM-number mapping.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <chrono>
#include <cstring>

#include "platform/SerialDevices.h"
#include "platform/SerialPort.h"

namespace {

using Clock = std::chrono::steady_clock;

long MsSince(Clock::time_point t) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// The far end of a pseudo-terminal, raw.
class Pty {
public:
    Pty() {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) return;
        m_path = QString::fromLocal8Bit(ptsname(m_master));
        // Keep the terminal side open so that closing our port does not hang the line up.
        m_keep = ::open(ptsname(m_master), O_RDWR | O_NOCTTY);
        termios t{};
        tcgetattr(m_keep, &t);
        cfmakeraw(&t);
        tcsetattr(m_keep, TCSANOW, &t);
    }
    ~Pty() {
        if (m_keep >= 0) ::close(m_keep);
        if (m_master >= 0) ::close(m_master);
    }
    const QString& Path() const { return m_path; }
    // The far end goes, as an unplugged adapter does: the terminal side hangs up.
    void HangUp() {
        for (int* fd : {&m_keep, &m_master}) {
            if (*fd >= 0) ::close(*fd);
            *fd = -1;
        }
    }
    void Send(const std::vector<uint8_t>& b) { ASSERT_EQ(::write(m_master, b.data(), b.size()), ssize_t(b.size())); }
    std::vector<uint8_t> Receive(size_t n, int timeoutMs = 10000) {
        std::vector<uint8_t> out;
        const auto start = Clock::now();
        while (out.size() < n && MsSince(start) < timeoutMs) {
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            uint8_t buf[512];
            const ssize_t r = ::read(m_master, buf, std::min(sizeof buf, n - out.size()));
            if (r > 0) out.insert(out.end(), buf, buf + r);
        }
        return out;
    }

private:
    int m_master = -1;
    int m_keep = -1;
    QString m_path;
};

std::vector<uint8_t> AllByteValues() {
    std::vector<uint8_t> v(256);
    for (int i = 0; i < 256; ++i) v[i] = static_cast<uint8_t>(i);
    return v;
}

TEST(SerialPort, EveryByteValuePassesBothWays) {
    Pty pty;
    ASSERT_FALSE(pty.Path().isEmpty());
    plat::SerialError err;
    auto port = plat::OpenSerialDevice(pty.Path(), &err);
    ASSERT_TRUE(port) << err.text.toStdString();
    EXPECT_TRUE(port->Configure(plat::SerialLine{}));  // 9600 8E1 even where the terminal drops parity
    plat::SerialLine rts;
    rts.rtsHandshake = true;
    rts.parity = plat::ODDPARITY;
    rts.parityCheck = true;
    EXPECT_TRUE(port->Configure(rts));
    ASSERT_TRUE(port->Configure(plat::SerialLine{}));
    ASSERT_TRUE(port->SetTimeouts({0, 0, 1000, 0, 1000}));

    // 0x03, 0x0A, 0x0D, 0x11, 0x13 and 0xFF are the bytes a cooked line would eat or change.
    const auto bytes = AllByteValues();
    size_t written = 0;
    ASSERT_TRUE(port->Write(bytes.data(), bytes.size(), written));
    EXPECT_EQ(written, bytes.size());
    EXPECT_TRUE(port->Drain());
    EXPECT_EQ(pty.Receive(bytes.size()), bytes);

    pty.Send(bytes);
    std::vector<uint8_t> in(256);
    size_t got = 0;
    ASSERT_TRUE(port->Read(in.data(), in.size(), got));
    EXPECT_EQ(got, in.size());
    EXPECT_EQ(in, bytes);
}

TEST(SerialPort, OpenIsExclusiveAndFlushesStaleInput) {
    Pty pty;
    pty.Send({0x55, 0x66, 0x77});
    ::usleep(20000);
    plat::SerialError err;
    auto port = plat::OpenSerialDevice(pty.Path(), &err);
    ASSERT_TRUE(port) << err.text.toStdString();
    ASSERT_TRUE(port->SetTimeouts({plat::MAXDWORD, 0, 0, 0, 0}));
    uint8_t b[8];
    size_t got = 99;
    ASSERT_TRUE(port->Read(b, sizeof b, got));
    EXPECT_EQ(got, 0u);

    // A second opener is turned away, even as root.
    plat::SerialError second;
    EXPECT_FALSE(plat::OpenSerialDevice(pty.Path(), &second));
    EXPECT_EQ(second.code, EBUSY);
    EXPECT_FALSE(second.text.isEmpty());
    port->Close();
    EXPECT_FALSE(port->IsOpen());
    EXPECT_TRUE(plat::OpenSerialDevice(pty.Path(), &second));
}

// Real time on a pseudo-terminal: every lower bound is the time-out itself, and every upper
// bound lies far below the time the wrong behaviour would take, so a busy machine cannot
// turn one into the other.
TEST(SerialPort, ReadTimeoutModes) {
    Pty pty;
    auto port = plat::OpenSerialDevice(pty.Path());
    ASSERT_TRUE(port);
    uint8_t b[16];
    size_t got = 0;

    // "First byte within the constant": nothing comes, so the read ends after it.
    ASSERT_TRUE(port->SetTimeouts({plat::MAXDWORD, plat::MAXDWORD, 60, 0, 0}));
    auto t = Clock::now();
    ASSERT_TRUE(port->Read(b, sizeof b, got));
    EXPECT_EQ(got, 0u);
    EXPECT_GE(MsSince(t), 55);
    // ... and with bytes buffered it returns them at once without waiting for the rest.
    ASSERT_TRUE(port->SetTimeouts({plat::MAXDWORD, plat::MAXDWORD, 20000, 0, 0}));
    pty.Send({1, 2, 3});
    ::usleep(20000);
    t = Clock::now();
    ASSERT_TRUE(port->Read(b, sizeof b, got));
    EXPECT_EQ(got, 3u);
    EXPECT_LT(MsSince(t), 10000);

    // Total limit: multiplier x count + constant.
    ASSERT_TRUE(port->SetTimeouts({0, 2, 30, 0, 0}));
    pty.Send({4});
    t = Clock::now();
    ASSERT_TRUE(port->Read(b, 10, got));
    EXPECT_EQ(got, 1u);
    EXPECT_GE(MsSince(t), 45);

    // Interval limit: ends soon after the last byte when no total is set (never waiting for
    // the ten bytes asked for).
    ASSERT_TRUE(port->SetTimeouts({40, 0, 0, 0, 0}));
    pty.Send({5, 6});
    t = Clock::now();
    ASSERT_TRUE(port->Read(b, 10, got));
    EXPECT_EQ(got, 2u);
    EXPECT_LT(MsSince(t), 10000);
}

TEST(SerialPort, HungUpLineFailsEveryReadAndWriteWithEio) {
    // Whatever the time-outs, a read of a line that has gone is an error, never a silent
    // line (a caller would wait for answers that cannot come) and never an endless wait.
    const plat::SerialTimeouts modes[] = {
        {plat::MAXDWORD, 0, 0, 0, 0},                    // at once
        {plat::MAXDWORD, plat::MAXDWORD, 5000, 0, 0},    // first byte within 5 s
        {0, 0, 0, 0, 0},                                 // no limit at all
        {40, 0, 0, 0, 0},                                // interval only
        {plat::MAXDWORD, plat::MAXDWORD, 100, 14, 100},  // the link's own
    };
    for (const plat::SerialTimeouts& t : modes) {
        SCOPED_TRACE(testing::Message() << t.readInterval << "/" << t.readTotalMultiplier << "/"
                                        << t.readTotalConstant);
        Pty pty;
        auto port = plat::OpenSerialDevice(pty.Path());
        ASSERT_TRUE(port);
        ASSERT_TRUE(port->SetTimeouts(t));
        pty.HangUp();
        uint8_t b[14] = {};
        size_t got = 99;
        EXPECT_FALSE(port->Read(b, sizeof b, got));
        EXPECT_EQ(got, 0u);
        EXPECT_EQ(port->LastError().code, EIO);
        size_t written = 99;
        EXPECT_FALSE(port->Write(b, sizeof b, written));
        EXPECT_EQ(port->LastError().code, EIO);
        port->Close();
    }
}

TEST(SerialPort, OpenErrorsExplainThemselves) {
    plat::SerialError err;
    EXPECT_FALSE(plat::OpenSerialDevice(QStringLiteral("/dev/ttyNOSUCH7"), &err));
    EXPECT_EQ(err.code, ENOENT);
    EXPECT_TRUE(err.text.contains(QStringLiteral("/dev/ttyNOSUCH7")));

    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain"));
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_FALSE(plat::OpenSerialDevice(plain, &err));
    EXPECT_EQ(err.code, ENOTTY);

    // Tests run as root, so a refused permission is only checked for its wording.
    EXPECT_TRUE(plat::SerialOpenErrorText(QStringLiteral("/dev/ttyUSB0"), EACCES).contains(QStringLiteral("dialout")));
}

class ComMapping : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(config.isValid());
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());
        unsetenv("COMTORVA_COM3");
    }
    void TearDown() override { unsetenv("COMTORVA_COM3"); }
    QTemporaryDir config;
};

TEST_F(ComMapping, EnvironmentThenSettingThenScan) {
    {
        QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Torva Kalmet GmbH"),
                    QStringLiteral("COM-TORVA"));
        s.setValue(QStringLiteral("ComDevice3"), QStringLiteral("/dev/ttyUSB9"));
    }
    EXPECT_EQ(plat::ComDevicePath(3), QStringLiteral("/dev/ttyUSB9"));
    setenv("COMTORVA_COM3", "/dev/pts/42", 1);
    EXPECT_EQ(plat::ComDevicePath(3), QStringLiteral("/dev/pts/42"));
    EXPECT_TRUE(plat::ComDevicePath(0).isEmpty());

    // A number beyond the devices found maps to nothing, and opening it says so.
    plat::SerialError err;
    EXPECT_TRUE(plat::ComDevicePath(250).isEmpty());
    EXPECT_FALSE(plat::OpenComPort(250, &err));
    EXPECT_EQ(err.code, ENODEV);
    EXPECT_TRUE(err.text.contains(QStringLiteral("250")));
}

TEST_F(ComMapping, ScanOrderAndLegacyUartSlots) {
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("dev"));
    const QString dev = root.filePath(QStringLiteral("dev"));
    const QString sys = root.filePath(QStringLiteral("sys"));
    for (const char* n : {"ttyS0", "ttyS1", "ttyS10", "ttyS2", "ttyUSB1", "ttyUSB0", "ttyACM0", "rfcomm0", "tty0",
                          "ttyprintk", "ttySX"}) {
        QFile f(dev + u'/' + QString::fromLatin1(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    auto uart = [&](const char* name, const char* type) {
        QDir(sys).mkpath(QString::fromLatin1(name));
        QFile f(sys + u'/' + QString::fromLatin1(name) + QStringLiteral("/type"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(type);
    };
    uart("ttyS0", "4\n");
    uart("ttyS1", "0\n");  // a slot without a UART
    uart("ttyS2", "4\n");
    uart("ttyS10", "4\n");
    const auto found = plat::EnumerateSerialDevicesIn(dev, sys);
    std::vector<QString> names;
    for (const QString& p : found) names.push_back(p.mid(dev.size() + 1));
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("ttyS0"), QStringLiteral("ttyS2"), QStringLiteral("ttyS10"),
                                           QStringLiteral("ttyUSB0"), QStringLiteral("ttyUSB1"),
                                           QStringLiteral("ttyACM0"), QStringLiteral("rfcomm0")}));
}

TEST_F(ComMapping, FactoryCanBeReplacedAndRestored) {
    Pty pty;
    setenv("COMTORVA_COM3", pty.Path().toLocal8Bit().constData(), 1);
    int calls = 0;
    auto previous = plat::SetSerialPortFactory([&](int n, plat::SerialError*) -> std::unique_ptr<plat::SerialPort> {
        ++calls;
        EXPECT_EQ(n, 3);
        return nullptr;
    });
    EXPECT_FALSE(plat::OpenComPort(3));
    EXPECT_EQ(calls, 1);
    plat::SetSerialPortFactory(std::move(previous));
    auto port = plat::OpenComPort(3);
    ASSERT_TRUE(port);
    EXPECT_TRUE(port->IsOpen());
}

}  // namespace
