// The service jobs against the simulated actuator: the requests each sends, where the answers
// go, the firmware gates, and that a give-up ends the job as failed with the connection message.

#include "test_live_support.h"

#ifdef COMTORVA_HAVE_SIM

#include <algorithm>

#include "model/FactoryValues.h"
#include "model/ParameterSet.h"

namespace test_service_jobs {

namespace {

using namespace livetest;
using Seq = std::vector<std::string>;

// The version read that opens jobs 19 to 22 (after its handshake).
const Seq kVersionRead = {"W0=93", "R213", "R212", "R211", "R208", "W0=0"};

Seq After(const Seq& log, size_t n) {
    return n <= log.size() ? Seq(log.begin() + long(n), log.end()) : Seq{};
}

class ServiceJobsTest : public DispatchTest {
protected:
    void Fresh(sim::SimActuator::Config config = {}) {
        Configure(std::move(config));
        dev->ClearLog();
        messages.Clear();
        ui = UiRecorder{};
    }
};

// Job 10 on an older actuator sends the control word as pulses until the status bit
// changes; one that answers every pulse but never switches ends the job as failed instead
// of holding the link for ever.
TEST_F(ServiceJobsTest, ControlWordGivesUpOnAnActuatorThatNeverSwitches) {
    sim::SimActuator::Config config;
    config.firmware = "250000000";
    Fresh(config);
    ASSERT_TRUE(Run(10, 0, {}, 5000));
    EXPECT_EQ(dispatcher.m_nJobDone, CJobDispatcher::kJobFailed);
    ASSERT_FALSE(ui.finished.empty());
    EXPECT_EQ(ui.finished.back().job, 10u);
    EXPECT_EQ(g_bComBusy, 0);
    EXPECT_FALSE(install.PortOpen());
}

TEST_F(ServiceJobsTest, ClearFaultHistoryReadsTheHistoryBack) {
    sim::SimActuator::Config config;
    for (uint16_t r = 80; r <= 84; ++r) config.banks[211][r] = 1000u + r;
    Fresh(config);
    ASSERT_TRUE(Run(16));
    ExpectDone(16);
    EXPECT_EQ(Log(), (Seq{"W0=211", "W197=1", "R80", "R81", "R82", "R83", "R84", "W0=0"}));
    EXPECT_EQ(g_ParameterSet.dwFaultHistory1, 1080u);
    EXPECT_EQ(g_ParameterSet.dwFaultHistory5, 1084u);
    EXPECT_EQ(ui.deviceState, 1);
    EXPECT_EQ(progress.starts.back(), QStringLiteral("Stoerhistorie löschen"));

    SilenceFrom(4);
    ASSERT_TRUE(Run(16));
    ExpectGaveUp(16);
    EXPECT_EQ(messages.Shown().size(), 1u);
    EXPECT_FALSE(progress.open);
}

TEST_F(ServiceJobsTest, MinMaxResetByModeAndFirmware) {
    // The reset sends what the service page put in first: the temperatures of now.
    struct Case {
        int mode;
        const char* firmware;
        Seq writes;  // after the version read and the access value
    };
    const Case cases[] = {
        {0, "318000123", {"W116=61", "W0=0"}},
        {1, "318000123", {"W168=251", "W169=31", "W0=0"}},
        {1, "256000000", {"W0=0"}},  // nothing but register 0
        {2, "318000123", {"W171=0", "W0=0"}},
        {2, "256220210", {"W0=0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.firmware);
        sim::SimActuator::Config config;
        config.firmware = c.firmware;
        Fresh(config);
        g_ParameterSet.byMaxMotorTemp = 61;
        g_FactoryValues.cMinElectronicsTemp = -5;
        g_FactoryValues.cMaxElectronicsTemp = 31;
        ASSERT_TRUE(Run(21, c.mode));
        ExpectDone(21);
        const Seq log = Log();
        ASSERT_GE(log.size(), kVersionRead.size() + 1);
        EXPECT_EQ(Seq(log.begin(), log.begin() + 6), kVersionRead);
        EXPECT_EQ(log[6], "W0=67");
        EXPECT_EQ(After(log, 7), c.writes);
    }
    SilenceFrom(8);
    ASSERT_TRUE(Run(21, 0));
    ExpectGaveUp(21);
}

TEST_F(ServiceJobsTest, TransmitterReadAndWriteShiftTheEndPositions) {
    sim::SimActuator::Config config;
    config.banks[211][9] = 0x200;
    config.banks[211][0xA6] = 20;
    config.banks[211][0xA7] = 900;
    config.banks[211][0x15] = 100;
    Fresh(config);
    ASSERT_TRUE(Run(22));
    ExpectDone(22);
    EXPECT_EQ(After(Log(), 6), (Seq{"W0=93", "R9", "W0=0", "W0=67", "R166", "R167", "R21", "W0=0"}));
    EXPECT_EQ(g_VariantFlags.bNonIntrusiveFitted, 1);
    EXPECT_EQ(g_ServiceData.nEndPosition1, 20);
    EXPECT_EQ(g_ServiceData.nTransmitterRef, 100);

    // The new transmitter reads 150: both end positions move by 50.
    dev->SetRegister(211, 0x15, 150);
    dev->ClearLog();
    ASSERT_TRUE(Run(23));
    ExpectDone(23);
    EXPECT_EQ(Log(), (Seq{"W0=67", "W157=0", "W157=1", "R21", "W0=0", "W0=67", "W166=70", "W167=950", "W0=0"}));
    EXPECT_EQ(g_ServiceData.nTransmitterRef, 150);

    // Firmware up to 2.56 has no transmitter exchange: the message, nothing read.
    config.firmware = "256000000";
    Fresh(config);
    ASSERT_TRUE(Run(22));
    EXPECT_EQ(dispatcher.m_nJobDone, CJobDispatcher::kJobFailed);
    EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{10591});
    EXPECT_EQ(Count("R166"), 0);

    Fresh();
    SilenceFrom(10);
    ASSERT_TRUE(Run(22));
    ExpectGaveUp(22);
}

TEST_F(ServiceJobsTest, ShiftEndPositions) {
    struct Case {
        int32_t ref, reading, e1, e2, x1, x2;
    };
    const Case cases[] = {{100, 150, 20, 900, 70, 950},
                          {100, 100, 20, 900, 20, 900},
                          {100, 40, 20, 900, -40, 840},
                          {INT32_MAX, INT32_MIN, 0, 1, 1, 2}};
    for (const Case& c : cases) {
        g_ServiceData.nTransmitterRef = c.ref;
        g_ServiceData.nTransmitterReading = c.reading;
        g_ServiceData.nEndPosition1 = c.e1;
        g_ServiceData.nEndPosition2 = c.e2;
        ShiftEndPositions();
        EXPECT_EQ(g_ServiceData.nEndPosition1, c.x1);
        EXPECT_EQ(g_ServiceData.nEndPosition2, c.x2);
        EXPECT_EQ(g_ServiceData.nTransmitterRef, c.reading);
    }
}

TEST_F(ServiceJobsTest, CancelClosesTheConversationAndFailsTheJob) {
    // Cancel right after the access write: the closing write comes next, the job counts as
    // failed, and neither the cancel nor the stop request outlives it.
    struct Case {
        const char* name;
        unsigned job;
        int value;
        size_t cancelAfter;  // requests seen (without handshakes)
    };
    const Case cases[] = {
        {"clock read", 26, 0, kVersionRead.size() + 1},
        {"min/max reset", 21, 1, kVersionRead.size() + 1},
        {"flange zero", 25, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        bool cancelled = false;
        ASSERT_TRUE(Run(c.job, c.value, [&](int) {
            if (!cancelled && Log().size() >= c.cancelAfter && !g_bAwaitingAnswer) {
                g_bAbortRequested = 1;
                cancelled = true;
            }
        }));
        ASSERT_TRUE(cancelled);
        EXPECT_EQ(dispatcher.m_nJobDone, CJobDispatcher::kJobFailed);
        const Seq log = Log();
        EXPECT_EQ(After(log, c.cancelAfter), Seq{"W0=0"});
        EXPECT_EQ(g_bResetAfterRead, 0);
        EXPECT_EQ(g_bAbortRequested, 0);
    }
}

TEST_F(ServiceJobsTest, PotDeviationReadsUntilTheDisplayCloses) {
    sim::SimActuator::Config config;
    config.banks[211][0x1F5] = (1u << 16) | 25u;
    Fresh(config);
    int reads = 0;
    int32_t seen = 0;
    ASSERT_TRUE(Run(20, 0, [&](int) {
        seen = std::max(seen, g_ServiceData.nPotDeviation);
        if (g_ServiceData.wPotiDirection == 1 && ++reads == 30) g_bAbortRequested = 1;
    }));
    ExpectDone(20);
    EXPECT_EQ(seen, int32_t((1u << 16) | 25u));
    EXPECT_GT(Count("R501"), 5);
    const Seq log = Log();
    EXPECT_EQ(log.back(), "W0=0");
    EXPECT_EQ(std::count(log.begin(), log.end(), "W0=0"), 2);  // the version read's and the closing one
    EXPECT_EQ(g_ServiceData.nPotDeviation, -1);
    EXPECT_EQ(g_bResetAfterRead, 0);

    // An older target: the message, and the potentiometer register is never asked.
    config.firmware = "263000000";
    Fresh(config);
    ASSERT_TRUE(Run(20));
    EXPECT_EQ(dispatcher.m_nJobDone, CJobDispatcher::kJobFailed);
    EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{10564});
    EXPECT_EQ(Count("R501"), 0);
}

TEST_F(ServiceJobsTest, LocalRemoteCheckAndServiceFlag) {
    sim::SimActuator::Config config;
    config.statusWord = 0x0001;
    config.actualValue = 1234;
    Fresh(config);
    g_wPcCommandWord = 0x02;
    ASSERT_TRUE(Run(12));
    ExpectDone(12);
    // The first exchange asks for the status without the command; then three with it; then
    // register 0 goes back to 0.
    EXPECT_EQ(Log(), (Seq{"W0=93", "W0=93", "W0=93", "W0=93", "W0=0"}));
    EXPECT_EQ(dev->Requests().back().aux, 0x02);
    EXPECT_FLOAT_EQ(g_ParameterSet.fActualPosition, 12.34f);
    EXPECT_EQ(ui.observe, 1);

    // Job 24 turns the service flag over, waits a moment and reads it back.
    Fresh();
    ASSERT_TRUE(Run(24));
    ExpectDone(24);
    // Started alone, no actuator was identified: the set's firmware 3.18 gives access 38.
    EXPECT_EQ(Log(), (Seq{"W0=0", "W0=38", "R209", "W209=1", "R209", "W0=0"}));
    EXPECT_EQ(g_ServiceData.dwServiceFlag, 1u);
}

// Job 17 after a firmware upload: the restarted actuator is identified; unless it is a newer
// firmware with word A, the user is told once to set the boot switch off. Otherwise register 3
// under access 93 tells the switch: 0 (still on) asks again after OK, Cancel stops asking.
TEST_F(ServiceJobsTest, EndOfUploadAsksUntilTheBootSwitchIsOff) {
    struct Case {
        const char* name;
        const char* firmware;
        uint32_t switchRegister;
        std::vector<int> answers;
        bool switchOffAfterFirstAsk;
        unsigned flags;  // of the one box shown, 0 for none
        int reads;       // of register 3
    };
    const Case cases[] = {
        {"switched off already", "262000001", 1, {}, false, 0, 1},
        {"still on, OK, then switched off",
         "262000001",
         0,
         {plat::IDOK},
         true,
         plat::MB_OKCANCEL | plat::MB_ICONEXCLAMATION,
         2},
        {"still on, Cancel", "262000001", 0, {plat::IDCANCEL}, false, plat::MB_OKCANCEL | plat::MB_ICONEXCLAMATION, 1},
        {"older firmware: told once", "232000000", 0, {}, false, plat::MB_OK | plat::MB_ICONEXCLAMATION, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimActuator::Config config;
        config.firmware = c.firmware;
        config.banks[211][4] = 1;  // word A
        // Each guarded request connects afresh, so the switch is read in the common bank.
        config.banks[sim::kBankCommon][3] = c.switchRegister;
        Fresh(config);
        for (int a : c.answers) messages.QueueAnswer(a);
        bool switched = false;
        ASSERT_TRUE(Run(17, 0, [&](int) {
            if (c.switchOffAfterFirstAsk && !switched && !messages.Shown().empty()) {
                dev->SetRegister(sim::kBankCommon, 3, 1);
                switched = true;
            }
        }));
        EXPECT_EQ(dispatcher.m_nJobDone, CJobDispatcher::kJobFinished);
        ASSERT_FALSE(ui.finished.empty());
        EXPECT_EQ(ui.finished.back().result, kJobDone);
        EXPECT_EQ(Count("R3"), c.reads);
        if (c.flags == 0) {
            EXPECT_TRUE(messages.Shown().empty());
        } else {
            ASSERT_EQ(messages.Shown().size(), 1u);
            EXPECT_EQ(messages.Shown()[0].textId, 10042u);
            EXPECT_EQ(messages.Shown()[0].captionId, 10043u);
            EXPECT_EQ(messages.Shown()[0].flags, c.flags);
        }
        if (c.reads > 0) {
            EXPECT_EQ(Log().back(), "W0=0");
        }
        EXPECT_EQ(g_bComBusy, 0);
        EXPECT_FALSE(install.PortOpen());
    }
}

// A version from registers 211-213 that is not nine digits is a failed read: the job fails
// without asking about the boot switch or touching register 3.
TEST_F(ServiceJobsTest, EndOfUploadFailsOnAVersionThatIsNotNineDigits) {
    for (const char* firmware : {"26200001", "2620x0001", "26200000 "}) {
        SCOPED_TRACE(firmware);
        sim::SimActuator::Config config;
        config.firmware = firmware;
        config.banks[sim::kBankCommon][3] = 0;
        Fresh(config);
        ASSERT_TRUE(Run(17, 0));
        ASSERT_FALSE(ui.finished.empty());
        EXPECT_EQ(ui.finished.back().result, kJobFailed);
        EXPECT_FALSE(messages.WasShown(10042));
        EXPECT_EQ(Count("R3"), 0);
        EXPECT_EQ(g_bComBusy, 0);
        EXPECT_FALSE(install.PortOpen());
    }
}

}  // namespace

#endif

}  // namespace test_service_jobs
