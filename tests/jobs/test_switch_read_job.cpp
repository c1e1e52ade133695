// Job 19, the MIRADEX switch read, against the simulated actuator: the registers it reads by
// firmware, where the readings go, the firmware gate of the display, and a give-up.

#include "test_live_support.h"

#ifdef COMTORVA_HAVE_SIM

namespace test_switch_read_job {

namespace {

using namespace livetest;
using Seq = std::vector<std::string>;

constexpr unsigned kJob = 19;
// The version read that opens the job (after its handshake).
const Seq kVersionRead = {"W0=93", "R213", "R212", "R211", "R208", "W0=0"};

class SwitchReadJob : public DispatchTest {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        g_MiradexReadings = MiradexReadings{};
        g_bMiradexRead = 0;
    }
    void TearDown() override {
        g_MiradexReadings = MiradexReadings{};
        g_bMiradexRead = 0;
        DispatchTest::TearDown();
    }
    // An actuator with `firmware` whose set (with that firmware) was read before; its service
    // banks hold the switch byte 0xA5, raw potentiometer readings in 35-37 and steps in 38.
    void Actuator(const char* firmware) {
        sim::SimActuator::Config config;
        config.orderNumber = "8QA75305EC200AA1";
        config.firmware = firmware;
        for (int bank : {67, 38}) {
            config.banks[bank][12] = 0xA5;
            config.banks[bank][35] = 774;  // interval 5
            config.banks[bank][36] = 169;  // step 5
            config.banks[bank][37] = 1023;
            config.banks[bank][38] = 0x00060214;  // speed code 20, torque steps 2 and 6
        }
        Configure(config);
        for (int i = 0; i < 9; ++i) g_ParameterSet.szFirmwareVersion[i] = char16_t(firmware[i]);
        g_ParameterSet.bySpeedStepFirst = 10;
        g_VariantFlags.bModulating = g_VariantFlags.bSmallPartTurn = 0;
        dev->ClearLog();
        messages.Clear();
        ui = UiRecorder{};
    }
    Seq AfterVersionRead() const {
        const Seq log = Log();
        if (log.size() < kVersionRead.size() || !std::equal(kVersionRead.begin(), kVersionRead.end(), log.begin()))
            return {"no version read"};
        return Seq(log.begin() + long(kVersionRead.size()), log.end());
    }
};

TEST_F(SwitchReadJob, ReadsTheSwitchesByFirmwareAndAsksForTheDialogOnce) {
    const struct {
        const char* firmware;
        Seq requests;
        MiradexReadings readings;
    } cases[] = {
        // Up to 2.39 the raw readings, converted; access 38 below 2.30.
        {"220000000", {"W0=0", "W0=38", "R12", "R35", "R36", "R37", "W0=0"}, {0xA5, 15, 5, 0}},
        {"239000000", {"W0=0", "W0=67", "R12", "R35", "R36", "R37", "W0=0"}, {0xA5, 15, 5, 0}},
        // From 2.39.000001 one register with the three steps as they are.
        {"239000001", {"W0=0", "W0=67", "R12", "R38", "W0=0"}, {0xA5, 20, 2, 6}},
        {"250000000", {"W0=0", "W0=67", "R12", "R38", "W0=0"}, {0xA5, 20, 2, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firmware);
        Actuator(c.firmware);
        g_bMiradexRead = 0;
        ASSERT_TRUE(Run(kJob));
        ExpectDone(kJob);
        EXPECT_EQ(AfterVersionRead(), c.requests);
        EXPECT_EQ(g_MiradexReadings.nMiradexDipSwitches, c.readings.nMiradexDipSwitches);
        EXPECT_EQ(g_MiradexReadings.nMiradexSpeedStep, c.readings.nMiradexSpeedStep);
        EXPECT_EQ(g_MiradexReadings.nMiradexTorqueStep1, c.readings.nMiradexTorqueStep1);
        EXPECT_EQ(g_MiradexReadings.nMiradexTorqueStep2, c.readings.nMiradexTorqueStep2);
        EXPECT_EQ(g_bMiradexRead, 1);
        EXPECT_EQ(ui.miradex, 1);
    }
}

TEST_F(SwitchReadJob, NewerFirmwareHasNoSwitchDisplay) {
    for (const char* firmware : {"300000000", "318000123"}) {
        SCOPED_TRACE(firmware);
        Actuator(firmware);
        ASSERT_TRUE(Run(kJob));
        EXPECT_EQ(dispatcher.m_nJobDone, CJobDispatcher::kJobFailed);
        EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{10611});
        EXPECT_EQ(AfterVersionRead(), Seq{});
        EXPECT_EQ(g_bMiradexRead, 0);
        EXPECT_EQ(ui.miradex, 0);
        EXPECT_EQ(g_bComBusy, 0);
        EXPECT_FALSE(install.PortOpen());
    }
    // 2.99.999999 still has it.
    Actuator("299999999");
    ASSERT_TRUE(Run(kJob));
    ExpectDone(kJob);
    EXPECT_EQ(ui.miradex, 1);
}

TEST_F(SwitchReadJob, ActuatorFallingSilentEndsTheJobWithoutAReading) {
    Actuator("250000000");
    sim::SimActuator::Config config = dev->GetConfig();
    SilenceFrom(10, config);  // after the version read, in the middle of the switch read
    ASSERT_TRUE(Run(kJob));
    ExpectGaveUp(kJob);
    EXPECT_EQ(g_bMiradexRead, 0);
    EXPECT_EQ(ui.miradex, 0);
}

}  // namespace

#endif

}  // namespace test_switch_read_job
