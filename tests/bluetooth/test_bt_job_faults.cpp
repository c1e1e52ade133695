// Job 1 (read everything) over the program's one link object while the stand-in library plays
// a faulty link: the link falls mid-exchange, replies come late or twice, writes are refused
// or never confirmed, the actuator stays silent. Each fault ends in its outcome (the job done,
// or one "Keine Verbindung zum Stellantrieb!" and the job failed), the transport in its state,
// and within a bounded time on the job's fake clock. No reply is ever taken for another
// request's: the values read are the actuator's.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <thread>

#include "bluetooth/BTComVelor.h"
#include "link/ComIO.h"
#include "sim/bluetooth/BtFakes.h"

#if __has_include("jobs/test_job_support.h")
#include "jobs/ReadAllJob.h"
#include "jobs/test_job_support.h"
#endif

#ifdef COMTORVA_HAVE_SIM

namespace {

using namespace std::chrono_literals;

QString StandIn() {
    return QStringLiteral(COMTORVA_BUILD_DIR "/tests/standin/libcomtorva_ble_standin_full.so");
}

// The stand-in's fault numbers.
enum Fault {
    kNoFault = 0,
    kDropAfter = 1,
    kLate = 2,
    kTwice = 3,
    kRefuseWrite = 4,
    kNoWriteResponse = 5,
    kSilence = 6
};

struct FaultCase {
    const char* name;
    int fault;
    int param;
    bool jobDone;      // else: failed with one 32808
    uint8_t state;     // the transport's connection state afterwards
    uint32_t boundMs;  // the job's time on the fake clock at most
};

class BtJobFaults : public jobtest::JobTest, public ::testing::WithParamInterface<FaultCase> {
protected:
    void SetUp() override {
        JobTest::SetUp();
        if (!QFileInfo::exists(StandIn())) GTEST_SKIP() << "stand-in library not built";
        BtEnvironment env = lib.Environment();
        env.makeLibrary = [] { return std::make_unique<BleDllApi>(StandIn()); };
        // The transport's time moves the job's clock: a fault's waits show in the job's time.
        env.clock = std::make_shared<CallerTimeBtClock>(10.0, [this](uint32_t ms) { clock.Advance(ms); });
        g_ComIO.Transport().Reinitialize(env);
        api = std::make_unique<BleDllApi>(StandIn());  // keeps the module for the look-ups below
        void* module = dlopen(QFile::encodeName(StandIn()).constData(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(module, nullptr);
        setFault = reinterpret_cast<void (*)(int, int)>(dlsym(module, "StandInSetFault"));
        connected = reinterpret_cast<int (*)()>(dlsym(module, "StandInConnected"));
        dlclose(module);
        ASSERT_NE(setFault, nullptr);
        ASSERT_NE(connected, nullptr);
        setFault(kNoFault, 0);
    }
    void TearDown() override {
        if (setFault) setFault(kNoFault, 0);
        JobTest::TearDown();
        g_ComIO.Transport().Reinitialize(BtEnvironment{});
    }
    bool Connect(bool lowEnergy) {
        DeviceRecord r;
        r.address = QStringLiteral("00:18:da:10:20:30");
        r.id = (lowEnergy ? QStringLiteral("BluetoothLE#BluetoothLE00:1a:7d:da:71:13-")
                          : QStringLiteral("Bluetooth#Bluetooth00:1a:7d:da:71:13-")) +
               r.address;
        r.kind = lowEnergy ? 2 : 1;
        g_ComIO.Transport().OnDeviceFound(r);
        g_ComIO.ConnectBluetooth(r.id);
        for (int i = 0; i < 20000 && g_ComIO.Transport().GetConnectionState() == 0; ++i)
            std::this_thread::sleep_for(1ms);
        return g_ComIO.Transport().GetConnectionState() == 1;
    }

    FakeBleLibrary lib;
    std::unique_ptr<BleDllApi> api;
    void (*setFault)(int, int) = nullptr;
    int (*connected)() = nullptr;
};

TEST_P(BtJobFaults, EndsInItsOutcomeWithinBoundedTime) {
    const FaultCase& c = GetParam();
    ASSERT_TRUE(Connect(true));
    setFault(c.fault, c.param);

    const uint32_t start = clock.Now();
    CReadAllJob job;
    job.SetDocument(doc.get());
    ASSERT_TRUE(RunToEnd(job));  // never hangs
    const uint32_t spent = clock.Now() - start;
    std::printf("[ fault    ] %s: %u ms on the job's clock\n", c.name, spent);
    EXPECT_LE(spent, c.boundMs);

    EXPECT_EQ(g_ComIO.Transport().GetConnectionState(), c.state);
    EXPECT_EQ(g_nInterfaceType, 1);
    if (c.jobDone) {
        EXPECT_EQ(LastJobOutcome().result, kJobDone);
        EXPECT_TRUE(messages.Shown().empty());
        EXPECT_EQ(g_ParameterSet.byValidMarker, kValidMarker);
        EXPECT_EQ(jobtest::Text(g_ParameterSet.szOrderNumber), QStringLiteral("8QA75305EE204AA1"));
        EXPECT_EQ(jobtest::Text(g_ParameterSet.szFirmwareVersion), QStringLiteral("318000123"));
    } else {
        EXPECT_EQ(LastJobOutcome().result, kJobFailed);
        EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{32808});
        EXPECT_NE(g_ParameterSet.byValidMarker, kValidMarker);
    }
    EXPECT_EQ(progress.open, false);

    // Once the fault is gone the same link object reads again (after a reconnect when the
    // link fell).
    setFault(kNoFault, 0);
    if (c.state != 1) {
        ASSERT_TRUE(Connect(true));
    }
    messages.Clear();
    CReadAllJob again;
    again.SetDocument(doc.get());
    ASSERT_TRUE(RunToEnd(again));
    EXPECT_EQ(LastJobOutcome().result, kJobDone);
    EXPECT_TRUE(messages.Shown().empty());
}

// Bounds: a fault-free read takes about 3.7 s on the job's clock (its poll periods). A silent
// or late link costs each of the 4 handshake tries its receive window (2 x 2000 ms, doubled on
// Bluetooth, served by the transport's 3000 ms receives: about 6.5 s); a refused write fails
// each try at once; a fallen link ends every further exchange at once.
const FaultCase kFaults[] = {
    {"LinkFallsMidExchange", kDropAfter, 30, false, 0, 5000},
    {"ReplyAfterTheWindow", kLate, 0, false, 1, 30000},
    {"ReplyTwice", kTwice, 0, true, 1, 10000},
    {"WriteRefused", kRefuseWrite, 0, false, 1, 1000},
    {"WriteNotConfirmed", kNoWriteResponse, 2, true, 1, 10000},
    {"Silence", kSilence, 0, false, 1, 30000},
};

INSTANTIATE_TEST_SUITE_P(Faults, BtJobFaults, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

#endif
