// Loading the data library by absolute path, its safe defaults when it or an export is
// missing, the real library on a machine without an adapter, and job 1 (read everything)
// end to end over the stand-in library, whose simulated actuator answers over "Low Energy"
// and over the serial-port profile.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <thread>

#include "bluetooth/BTComVelor.h"
#include "bluetooth/BtPairingBlueZ.h"
#include "link/ComIO.h"
#include "sim/bluetooth/BtFakes.h"

#if __has_include("jobs/test_job_support.h")
#include "jobs/ReadAllJob.h"
#include "jobs/test_job_support.h"
#include "support/TestPaths.h"
#endif

namespace {

using namespace std::chrono_literals;

QString StandIn(const char* variant) {
    return plat::BuildPath(QStringLiteral("/tests/standin/libcomtorva_ble_standin_%1.so")).arg(QLatin1String(variant));
}

TEST(BleLibrary, LoadsByAbsolutePathOnly) {
    if (!QFileInfo::exists(StandIn("full"))) GTEST_SKIP() << "stand-in library not built";
    BleDllApi full(StandIn("full"));
    ASSERT_TRUE(full.IsLoaded()) << qPrintable(full.LoadError());
    const BleFunctionTable& f = full.Functions();
    // Each function pointer is cast to void* so that one loop can check them all; an export that
    // the loader did not resolve would stay null here and fail its EXPECT_NE.
    const void* all[] = {reinterpret_cast<void*>(f.StartDeviceScan),
                         reinterpret_cast<void*>(f.StopDeviceScan),
                         reinterpret_cast<void*>(f.PollDevice),
                         reinterpret_cast<void*>(f.ScanServices),
                         reinterpret_cast<void*>(f.PollService),
                         reinterpret_cast<void*>(f.ScanSpecService),
                         reinterpret_cast<void*>(f.ScanCharacteristics),
                         reinterpret_cast<void*>(f.PollCharacteristic),
                         reinterpret_cast<void*>(f.SubscribeCharacteristic),
                         reinterpret_cast<void*>(f.SubscribeBTSPPAttribute),
                         reinterpret_cast<void*>(f.PairDevice),
                         reinterpret_cast<void*>(f.DisconnectDevice),
                         reinterpret_cast<void*>(f.GetError),
                         reinterpret_cast<void*>(f.GetTrace),
                         reinterpret_cast<void*>(f.GetLastConnectionError),
                         reinterpret_cast<void*>(f.Quit),
                         reinterpret_cast<void*>(f.SendData),
                         reinterpret_cast<void*>(f.PollData)};
    for (const void* p : all) EXPECT_NE(p, nullptr);

    // A bare or relative name would search the working directory: nothing is loaded.
    const QString cwd = QDir::currentPath();
    // The working directory is moved to the library's own folder, so a lookup against the working
    // directory would find the file there; the two failed loads show that bare and "./" names are
    // refused. EXPECT never aborts, so the old directory is always restored.
    QDir::setCurrent(QFileInfo(StandIn("full")).absolutePath());
    EXPECT_FALSE(BleDllApi(QStringLiteral("libcomtorva_ble_standin_full.so")).IsLoaded());
    EXPECT_FALSE(BleDllApi(QStringLiteral("./libcomtorva_ble_standin_full.so")).IsLoaded());
    QDir::setCurrent(cwd);

    // The default path must lie beside the running program: /proc/self/exe is resolved and section
    // drops its last segment, e.g. "/opt/x/bin/prog" gives "/opt/x/bin".
    const QString def = BleDllApi::DefaultPath();
    EXPECT_TRUE(QFileInfo(def).isAbsolute());
    EXPECT_EQ(QFileInfo(def).absolutePath(),
              QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2));
    EXPECT_TRUE(def.endsWith(QLatin1String(kBleLibraryName)));
}

TEST(BleLibrary, DefaultsWhenTheLibraryOrAnExportIsMissing) {
    BleDllApi absent(QStringLiteral("/nonexistent/libcomtorva_ble.so"));
    EXPECT_FALSE(absent.IsLoaded());
    // Zeroed buffers give the calls that take pointers valid memory, even though nothing is loaded
    // behind them.
    BleDataPacket packet{};
    char trace[4096] = {};
    // With no library, each call returns a fixed fallback (2, 5, false or 0) and the void calls
    // must just return without crashing.
    EXPECT_EQ(absent.PollDevice(nullptr, false), 2);
    EXPECT_EQ(absent.PollService(u"x", nullptr, false), 5);
    EXPECT_FALSE(absent.ScanSpecService(u"x", u"y", false));
    EXPECT_EQ(absent.PollCharacteristic(nullptr, false), 2);
    EXPECT_EQ(absent.SubscribeCharacteristic(u"x", u"y", u"z", true), 2);
    EXPECT_EQ(absent.SubscribeBTSPPAttribute(u"x", u"y", 256, true), 2);
    EXPECT_FALSE(absent.PairDevice(u"x"));
    EXPECT_EQ(absent.GetError(nullptr), 0);
    EXPECT_EQ(absent.GetLastConnectionError(nullptr), 0);
    EXPECT_EQ(absent.SendData(&packet, true), 2);
    EXPECT_FALSE(absent.PollData(&packet, false));
    absent.Quit(127);
    absent.DisconnectDevice(u"x", true);
    absent.GetTrace(trace);
    absent.StartDeviceScan();
    absent.StopDeviceScan();
    absent.ScanServices(u"x", true);
    absent.ScanCharacteristics(u"x", u"y");

    if (!QFileInfo::exists(StandIn("partial"))) GTEST_SKIP() << "stand-in library not built";
    BleDllApi partial(StandIn("partial"));
    ASSERT_TRUE(partial.IsLoaded());
    EXPECT_EQ(partial.Functions().SendData, nullptr);
    EXPECT_EQ(partial.SendData(&packet, true), 2);
    EXPECT_EQ(partial.SubscribeCharacteristic(u"x", u"y", u"z", true), 1);  // the rest works
}

// The real library on a machine without an adapter: connects fail at once, nothing hangs.
TEST(BleLibrary, RealLibraryWithoutAdapterFailsCleanly) {
    const QString path = plat::BuildPath(QStringLiteral("/bin/")) + QLatin1String(kBleLibraryName);
    if (!QFileInfo::exists(path)) GTEST_SKIP() << "library not built";
    // argc and argv are declared before app, so they outlive the QCoreApplication that keeps a
    // reference to them. A new app is made only when none exists yet.
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
    FakeBleLibrary fake;
    // Starts from the fake's environment at real-time speed and only swaps the library factory, so
    // the transport loads the real library.
    BtEnvironment env = fake.Environment(1.0);
    env.makeLibrary = [&] { return std::make_unique<BleDllApi>(path); };
    {
        BTComVelor bt(env);
        ASSERT_TRUE(bt.IsLibraryLoaded());
        DeviceRecord r;
        r.id = QStringLiteral("BluetoothLE#BluetoothLE00:00:00:00:00:00-00:18:da:01:02:03");
        r.address = QStringLiteral("00:18:da:01:02:03");
        r.kind = 2;
        bt.OnDeviceFound(r);
        const auto start = std::chrono::steady_clock::now();
        bt.Connect(r.id);
        // Polls every 5 ms, for at most 30 s of real time, until the state leaves 0. The test
        // expects 2 after the failed connect, then 0 again once a send has failed.
        while (bt.GetConnectionState() == 0 && std::chrono::steady_clock::now() - start < 30s)
            std::this_thread::sleep_for(5ms);
        EXPECT_EQ(bt.GetConnectionState(), 2);
        const uint8_t byte = 1;
        EXPECT_FALSE(bt.Send(&byte, 1, 0));
        EXPECT_EQ(bt.GetConnectionState(), 0);
    }
}

// The QtBluetooth watchers and BlueZ pairing on a machine without an adapter: the search
// ends at once, pairing fails, nothing hangs.
TEST(BleLibrary, RealWatchersAndPairingWithoutAdapter) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
    BtEnvironment env = DefaultBtEnvironment();
    // With an adapter present, the search would not end at once, so the checks below only hold
    // without one.
    if (BtPairingBlueZ().HasAdapter()) GTEST_SKIP() << "this machine has a Bluetooth adapter";
    // An empty function table exercises only the QtBluetooth watchers and BlueZ pairing.
    // quitGraceMs 0 keeps the end from waiting.
    env.makeLibrary = [] { return std::make_unique<BleDllApi>(BleFunctionTable{}); };
    env.quitGraceMs = 0;
    BTComVelor bt(env);
    bt.StartDiscovery();
    // Lets queued events run, so that the watcher can report that the search ended before the
    // state is polled.
    QCoreApplication::processEvents();
    EXPECT_EQ(bt.PollDiscoveryState(), 2);
    bt.StopDiscovery();
    EXPECT_FALSE(bt.HasAdapter());
    EXPECT_FALSE(bt.IsPaired(QStringLiteral("Bluetooth#Bluetooth00:00:00:00:00:00-00:13:43:01:02:03")));
}

#ifdef COMTORVA_HAVE_SIM

// Job 1 over the program's one link object, its transport rebuilt over the stand-in.
class BtJobOne : public jobtest::JobTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        JobTest::SetUp();
        if (!QFileInfo::exists(StandIn("full"))) GTEST_SKIP() << "stand-in library not built";
        BtEnvironment env = lib.Environment(10.0);
        env.makeLibrary = [] { return std::make_unique<BleDllApi>(StandIn("full")); };
        g_ComIO.Transport().Reinitialize(env);
        // api holds its own reference to the module, so that dlopen with RTLD_NOLOAD finds it
        // already loaded. RTLD_NOLOAD never loads a module, and dlclose only drops the extra
        // reference taken here, so sendCount stays callable.
        api = std::make_unique<BleDllApi>(StandIn("full"));  // keeps the module for the look-up below
        void* module = dlopen(QFile::encodeName(StandIn("full")).constData(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(module, nullptr);
        sendCount = reinterpret_cast<int (*)()>(dlsym(module, "StandInSendCount"));
        ASSERT_NE(sendCount, nullptr);
        dlclose(module);
    }
    void TearDown() override {
        JobTest::TearDown();
        BtEnvironment none;
        g_ComIO.Transport().Reinitialize(none);
    }
    FakeBleLibrary lib;
    std::unique_ptr<BleDllApi> api;
    int (*sendCount)() = nullptr;
};

TEST_P(BtJobOne, ReadsTheWholeSet) {
    const bool lowEnergy = GetParam();
    DeviceRecord r;
    r.address = QStringLiteral("00:18:da:10:20:30");
    // The id prefix picks the kind: "BluetoothLE#" with kind 2 gives g_nInterfaceType 1, and
    // "Bluetooth#" with kind 1 gives 2.
    r.id = (lowEnergy ? QStringLiteral("BluetoothLE#BluetoothLE00:1a:7d:da:71:13-")
                      : QStringLiteral("Bluetooth#Bluetooth00:1a:7d:da:71:13-")) +
           r.address;
    r.kind = lowEnergy ? 2 : 1;
    r.name = QStringLiteral("SIM VELOR 01");
    g_ComIO.Transport().OnDeviceFound(r);
    g_ComIO.ConnectBluetooth(r.id);
    EXPECT_EQ(g_nInterfaceType, lowEnergy ? 1 : 2);
    // Waits up to about 20 s, in 1 ms steps, for the connect to settle before it requires state 1.
    for (int i = 0; i < 20000 && g_ComIO.Transport().GetConnectionState() == 0; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(g_ComIO.Transport().GetConnectionState(), 1);

    // Counting from here counts only the sends made by this job, not those of the connect.
    const int sendsBefore = sendCount();
    CReadAllJob job;
    job.SetDocument(doc.get());
    ASSERT_TRUE(RunToEnd(job));
    EXPECT_GT(sendCount() - sendsBefore, 100);  // every telegram went through the library
    ASSERT_EQ(LastJobOutcome().result, kJobDone);
    EXPECT_EQ(jobtest::Text(g_ParameterSet.szActuatorTag), QStringLiteral("SIM VELOR 01"));
    EXPECT_EQ(jobtest::Text(g_ParameterSet.szOrderNumber), QStringLiteral("8QA75305EE204AA1"));
    EXPECT_EQ(jobtest::Text(g_ParameterSet.szFirmwareVersion), QStringLiteral("318000123"));
    EXPECT_EQ(g_ParameterSet.byValidMarker, kValidMarker);
    EXPECT_TRUE(messages.Shown().empty());
    // A request count of 0 on the serial device shows that the job used the library alone.
    EXPECT_EQ(dev->RequestCount(), 0u);  // nothing went over the serial port
    EXPECT_EQ(g_nInterfaceType, lowEnergy ? 1 : 2);
    EXPECT_EQ(g_ComIO.Transport().GetConnectionState(), 1);  // the link stays up after the job
}

// The name generator names the two runs "LowEnergy" and "SerialProfile".
INSTANTIATE_TEST_SUITE_P(Kinds, BtJobOne, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "LowEnergy" : "SerialProfile"; });

#endif

}  // namespace
