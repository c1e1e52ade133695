// Whole runs against the simulated LPC target on a pseudo-terminal, through quillo's own
// serial layer: synchronisation, reply grammar, time-outs and the device commands.
#ifdef QUILLO_HAVE_SIM_LPC

#include <sys/stat.h>

#include <filesystem>

#include "QuilloTestSupport.h"
#include "quillo/Serial.h"
#include "sim/lpc/LpcTarget.h"
#include "sim/lpc/PtyLpcServer.h"

namespace quillo::test {
namespace {

// The tool and the simulator share a time that moves only while the tool sleeps: the checks of
// time-outs and attempts hold however busy the machine is.
class SimTarget : public QuilloTest {
protected:
    void start(sim::LpcTarget::Config cfg = {}) {
        // The simulator reads the same clock that the tool's sleeps advance. The config is taken
        // by value, so the caller's copy keeps no hook.
        cfg.clockNs = [this] { return sleepClock.nowNs(); };
        sim = std::make_unique<sim::LpcTarget>(cfg);
        // The server holds a reference to the simulator, so the simulator must be created first
        // and must outlive it; TearDown stops the server before the base teardown.
        server = std::make_unique<sim::PtyLpcServer>(*sim);
        port = server->Start();
        setClock(&sleepClock);
    }
    void TearDown() override {
        if (server) server->Stop();
        QuilloTest::TearDown();
    }
    size_t countLog(const std::string& prefix) const {
        size_t n = 0;
        // Each log entry adds one when it starts with the prefix, so countLog("print ") counts the
        // synchronisation attempts.
        for (const auto& l : sim->CommandLog()) n += l.rfind(prefix, 0) == 0;
        return n;
    }
    SleepClock sleepClock;
    std::unique_ptr<sim::LpcTarget> sim;
    std::unique_ptr<sim::PtyLpcServer> server;
    std::string port;
};

TEST_F(SimTarget, EchoLinesSkippedAndTargetErrorCarried) {
    sim::LpcTarget::Config cfg;
    cfg.failCommand = "bootBank";
    cfg.failText = "Bank locked: try later";
    start(cfg);
    const std::string script = writeFile(tempDir, "s.qs", "readWord 0x1a000000 2\nsetBoot BankB\n");
    RunResult r = runOnPort({"-d", port, "-s", script});
    EXPECT_EQ(r.code, -1);
    // Erased flash reads as ffffffff. The target's error line reaches stdout unchanged, while the
    // report carries only the text after it.
    EXPECT_EQ(r.out, "ffffffff ffffffff\nLPC_ERROR Bank locked: try later\n");
    EXPECT_TRUE(contains(r.err, "Error: " + script + ":2: Bank locked: try later\n")) << r.err;
    EXPECT_TRUE(contains(r.err, "   Last target cmd: =bootBank 1\n")) << r.err;
    // Without -b, entry 0 of the log is the one synchronisation print and entry 1 is the batch
    // line.
    EXPECT_EQ(sim->CommandLog()[1], "batchmode 1 ");  // after the one synchronisation line
}

TEST_F(SimTarget, SynchronisesOnTheThirdAttempt) {
    sim::LpcTarget::Config cfg;
    cfg.silentSyncAttempts = 2;
    start(cfg);
    RunResult r = runOnPort({"-d", port, "bootBank"});
    EXPECT_EQ(r.code, 0) << r.err;
    // Two silent attempts plus the one answered make three prints.
    EXPECT_EQ(countLog("print "), 3u);
    EXPECT_EQ(r.out, "Boot bank = 0\n");
}

TEST_F(SimTarget, TenSilentAttemptsLoseControl) {
    sim::LpcTarget::Config cfg;
    cfg.silent = true;
    start(cfg);
    RunResult r = runOnPort({"-d", port, "queryFlash"});
    EXPECT_EQ(r.code, -1);
    // A fully silent target gets ten synchronisation attempts before the tool gives up.
    EXPECT_EQ(countLog("print "), 10u);
    EXPECT_TRUE(contains(r.err, "Error opening " + port +
                                    ": Unable to get control of target\n(Sometimes ISP reset, or erasing the flash, "
                                    "can help...)\n"))
        << r.err;
    EXPECT_TRUE(contains(r.err, "Error: <Command line>:0: Unable to get control of target\n")) << r.err;
}

TEST_F(SimTarget, ReadTimeOutCountsWholeSeconds) {
    sim::LpcTarget::Config cfg;
    cfg.eraseMs = 10000;  // the target says nothing while it erases
    start(cfg);
    const uint64_t t0 = sleepClock.nowUs();
    // The two trailing words are joined into one command, which the echo shows as "eraseFlash
    // 1a000000".
    RunResult r = runOnPort({"-b", "-g", "1000", "-d", port, "eraseFlash", "0x1a000000"});
    const double seconds = double(sleepClock.nowUs() - t0) / 1e6;
    EXPECT_EQ(r.code, -1);
    EXPECT_TRUE(contains(r.err, "Error: <Command line>:1: Read Timeout\n")) << r.err;
    EXPECT_TRUE(contains(r.err, "Last target cmd: =eraseFlash 1a000000\n")) << r.err;
    // 1000 ms give up once two whole seconds have passed, before the third.
    EXPECT_GE(seconds, 2.0);
    EXPECT_LT(seconds, 3.0);
}

TEST_F(SimTarget, TargetInfoWithRepliesSplitAcrossReads) {
    sim::LpcTarget::Config cfg;
    // Replies arrive three bytes at a time with 5 ms gaps, so each line must be reassembled across
    // reads.
    cfg.splitChunkBytes = 3;
    cfg.splitGapMs = 5;
    start(cfg);
    RunResult r = runOnPort({"-d", port, "targetInfo"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "LPC-SIM PartID: 0x4a5c0b3f Clock: 204000000Hz\n"
              "BankA: 0x1a000000-0x1a07ffff (512K bytes) PageSize: 0x200\n"
              "BankB: 0x1b000000-0x1b07ffff (512K bytes) PageSize: 0x200\n"
              "SPIFI (Generic SPI NOR): 0x14000000-0x140fffff (1024K bytes) PageSize: 0x100\n"
              "ID: A5C3F10E 0B1D4F22 37E9AA10 5C2B7D44\n");
    // The identity is asked for only once, even though the replies come in pieces.
    EXPECT_EQ(countLog("queryID"), 1u);
}

TEST_F(SimTarget, OnlySpifiMeansNoIdentity) {
    sim::LpcTarget::Config cfg;
    // Four sectors of 0x10000 bytes give 0x40000 bytes (256K), which ends at 0x1403ffff.
    cfg.flash = {sim::FlashLayout{"SPIFI", 0x14000000, std::vector<uint32_t>(4, 0x10000), 256, 0, 0xFF, {}}};
    start(cfg);
    RunResult r = runOnPort({"-d", port, "targetInfo"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.out,
                         "SPIFI (Generic SPI NOR): 0x14000000-0x1403ffff (256K bytes) PageSize: 0x100\n"
                         "ID: Not available (no internal flash)\n"))
        << r.out;
    // With no internal flash, the ID line is filled without sending queryID.
    EXPECT_EQ(countLog("queryID"), 0u);
}

TEST_F(SimTarget, DeviceSettingCommands) {
    start();
    const std::string key = "00112233445566778899AABBCCDDEEFF";
    RunResult r = runOnPort({"-d", port, "-e", "n", "-v", "key=" + key,
                             "setBoot bankb;setVidPid 0x1234 0x0042;"
                             "aes_ProgramKey [key];version"});
    EXPECT_EQ(r.code, 0) << r.err;
    // Each setting is checked in the simulator's state, not only in the text the tool printed.
    EXPECT_EQ(sim->BootBank(), 1);
    EXPECT_EQ(sim->UsbVid(), 0x1234);
    EXPECT_EQ(sim->UsbPid(), 0x0042);
    EXPECT_TRUE(sim->AesKeyMatches(key));
    EXPECT_TRUE(contains(r.out, "quillo (AES Enabled): 2.1.2 (Build 44) (Nov 25 2020 13:02:03)\nFirmware version = "));
    EXPECT_FALSE(contains(r.out + r.err, "00112233")) << r.out << r.err;
    EXPECT_FALSE(contains(r.out + r.err, "CCDDEEFF"));
}

TEST_F(SimTarget, PortIsOpenedExclusively) {
    start();
    std::string err;
    auto first = serial_init(port, err);
    ASSERT_TRUE(first) << err;
    // The failing second open writes to stderr; capturing that output keeps the test quiet.
    testing::internal::CaptureStderr();
    auto second = serial_init(port, err);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(second);
    EXPECT_TRUE(contains(err, "Unable to open serial device: " + port)) << err;
}

// A fake sysfs tree: ttyACM devices under USB interfaces with a driver link and a product name.
void addTty(const std::string& root, const std::string& tty, const std::string& product, const std::string& driver) {
    namespace fs = std::filesystem;
    // Builds devices/usb-<tty>/1-1:1.0: the interface's "driver" link points into bus/usb/drivers,
    // and "product" lives in the USB directory above the interface.
    const fs::path usb = fs::path(root) / "devices" / ("usb-" + tty);
    const fs::path intf = usb / "1-1:1.0";
    fs::create_directories(intf);
    fs::create_directories(fs::path(root) / "bus" / "usb" / "drivers" / driver);
    fs::create_symlink(fs::path(root) / "bus" / "usb" / "drivers" / driver, intf / "driver");
    writeFile(usb.string(), "product", product + "\n");
    fs::create_directories(fs::path(root) / "class" / "tty");
    fs::create_directories(fs::path(root) / "class" / "tty" / tty);
    // class/tty/<tty>/device points at the interface, the same way the real tty class links a tty
    // to its device.
    fs::create_symlink(intf, fs::path(root) / "class" / "tty" / tty / "device");
}

TEST(QuilloPortDiscovery, FakeSysfsWithZeroOneAndTwoPorts) {
    const std::string root = makeTempDir();
    std::filesystem::create_directories(root + "/class/tty");
    setSysfsRoot(root);
    std::string name;
    // An empty class/tty gives an error text, which the optional carries; an empty optional means
    // success.
    EXPECT_EQ(getSerialDeviceName(-1, name).value_or(""), "No serial ports");

    addTty(root, "ttyACM3", "LPC Flash Programmer", "cdc_acm");
    addTty(root, "ttyACM1", "Modem", "cdc_acm");                     // not an LPC device
    addTty(root, "ttyACM2", "LPC on a vendor driver", "usb_other");  // not CDC-ACM
    setSysfsRoot(root);
    // Only ttyACM3 has a CDC-ACM driver and an LPC product name, so it is chosen without an index.
    EXPECT_FALSE(getSerialDeviceName(-1, name));
    EXPECT_EQ(name, "/dev/ttyACM3");

    addTty(root, "ttyACM10", "NXP lpc18xx", "cdc_acm");
    setSysfsRoot(root);
    testing::internal::CaptureStderr();
    EXPECT_EQ(getSerialDeviceName(-1, name).value_or(""), "Use -d serial_port to select\n");
    // The list is in numeric order, ttyACM3 before ttyACM10. With two matches and no index (-1)
    // there is an error, while index 1 picks the second entry and index 2 is past the end.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Multiple serial ports found:\n/dev/ttyACM3\n/dev/ttyACM10\n");
    EXPECT_FALSE(getSerialDeviceName(1, name));
    EXPECT_EQ(name, "/dev/ttyACM10");
    EXPECT_EQ(getSerialDeviceName(2, name).value_or(""), "No serial port with index 2");
    // Resetting the root keeps this tree out of later tests before the directory is removed.
    setSysfsRoot("");
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace quillo::test

#endif
