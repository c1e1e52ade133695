// Jobs 26 and 27: reading and setting the actuator's clock, behind the firmware and
// device-code gate, against the simulated actuator.

#include "test_live_support.h"

#ifdef COMTORVA_HAVE_SIM

namespace {

using namespace livetest;
using Seq = std::vector<std::string>;

// Fixture for the clock jobs; each check either runs a job from the fixture's start state or first
// calls Fresh to swap in another simulated actuator.
class ClockJobsTest : public DispatchTest {
protected:
    // Clears the request log and the shown messages along with the new config, so Log, Count and
    // ShownIds see only the next run.
    void Fresh(sim::SimActuator::Config config = {}) {
        Configure(std::move(config));
        dev->ClearLog();
        messages.Clear();
    }
};

// Register layout: date is year<<24 | month<<16 | dayOfWeek<<8 | day, and time is hour<<16 |
// minute<<8 | second. Both are unpacked and then packed back unchanged.
TEST_F(ClockJobsTest, RegisterBytes) {
    ActuatorClock c;
    SetClockDate(c, (24u << 24) | (5u << 16) | (3u << 8) | 3u);
    EXPECT_EQ(c.year, 24);
    EXPECT_EQ(c.month, 5);
    EXPECT_EQ(c.dayOfWeek, 3);
    EXPECT_EQ(c.day, 3);
    SetClockTime(c, (23u << 16) | (59u << 8) | 58u);
    EXPECT_EQ(c.hour, 23);
    EXPECT_EQ(c.minute, 59);
    EXPECT_EQ(c.second, 58);
    EXPECT_EQ(ClockDateRegister(c), (24u << 24) | (5u << 16) | (3u << 8) | 3u);
    EXPECT_EQ(ClockTimeRegister(c), (23u << 16) | (59u << 8) | 58u);
}

TEST_F(ClockJobsTest, ReadAndSet) {
    ASSERT_TRUE(Run(26));
    ExpectDone(26);
    // Two sessions, each closed with W0=0: under access code 93 four registers are read, then
    // under 67 registers 203 to 205.
    EXPECT_EQ(Log(), (Seq{"W0=93", "R213", "R212", "R211", "R208", "W0=0", "W0=67", "R203", "R204", "R205", "W0=0"}));
    const ActuatorClock& c = g_ActuatorClock;
    EXPECT_EQ(c.year, 24);
    EXPECT_EQ(c.month, 5);
    EXPECT_EQ(c.dayOfWeek, 5);
    EXPECT_EQ(c.day, 3);
    EXPECT_EQ(c.hour, 12);
    EXPECT_EQ(c.minute, 34);
    EXPECT_EQ(c.second, 56);
    EXPECT_EQ(c.bClockValid, 1);
    EXPECT_EQ(progress.starts.back(), QStringLiteral("Lese Datum und Uhrzeit aus Antrieb"));

    g_ActuatorClock = ActuatorClock{26, 2, 28, 6, 7, 8, 9, 0};
    Fresh();
    ASSERT_TRUE(Run(27));
    ExpectDone(27);
    EXPECT_EQ(dev->GetRegister(67, 203), (26u << 24) | (2u << 16) | (6u << 8) | 28u);
    EXPECT_EQ(dev->GetRegister(67, 204), (7u << 16) | (8u << 8) | 9u);
    EXPECT_EQ(progress.starts.back(), QStringLiteral("Setze Datum und Uhrzeit im Antrieb"));
}

TEST_F(ClockJobsTest, FirmwareAndDeviceCodeGate) {
    struct Case {
        const char* firmware;
        const char* order;
        bool allowed;
    };
    // The firmware gate lies between 304000000 (refused) and 304000001 (allowed). A device code of
    // '3' in the order number is refused even with newer firmware.
    const Case cases[] = {
        {"304000000", "8QA75305EC204AA1", false},
        {"304000001", "8QA75305EC204AA1", true},
        {"318000123", "8QA75305EC203AA1", false},  // device code '3'
    };
    for (unsigned job : {26u, 27u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(job) + " " + c.firmware + " " + c.order);
            sim::SimActuator::Config config;
            config.firmware = c.firmware;
            config.orderNumber = c.order;
            Fresh(config);
            ASSERT_TRUE(Run(job));
            if (c.allowed) {
                ExpectDone(job);
            } else {
                EXPECT_EQ(dispatcher.m_nJobDone, CJobDispatcher::kJobFailed);
                EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{10688});
                // A refused run neither reads register 203 nor writes the date.
                EXPECT_EQ(Count("R203") + Count("W203=" + std::to_string(ClockDateRegister(g_ActuatorClock))), 0);
                EXPECT_EQ(g_bComBusy, 0);
            }
        }
    }
}

TEST_F(ClockJobsTest, GiveUpKeepsWhatWasRead) {
    // The version read takes its handshake and 6 requests; the clock step's open, access
    // value and register 203 follow, then the actuator falls silent.
    SilenceFrom(10);
    // Cleared first, so the hour staying 0 shows that the time register was never answered, while
    // the date from R203 is kept.
    g_ActuatorClock = ActuatorClock{};
    ASSERT_TRUE(Run(26));
    ExpectGaveUp(26);
    EXPECT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(g_ActuatorClock.year, 24);
    EXPECT_EQ(g_ActuatorClock.hour, 0);
    EXPECT_FALSE(progress.open);
}

}  // namespace

#endif
