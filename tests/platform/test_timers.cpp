#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <utility>
#include <vector>

#include "platform/GuiTestApp.h"
#include "platform/TickClock.h"
#include "platform/Timers.h"
#include "support/FakeTickClock.h"
#include "support/ManualTimers.h"

using namespace plat;

namespace {

// Records (id, tick) of every firing; optional hook runs inside the handler.
class Recorder : public TimerOwner {
public:
    void OnTimer(unsigned id) override {
        fired.emplace_back(id, GetTickCount());
        if (hook) hook(id);
    }
    std::vector<std::pair<unsigned, uint32_t>> fired;
    std::function<void(unsigned)> hook;
};

}  // namespace

TEST(Timers, FireUnderFakeClockWithoutSleeping) {
    FakeTickClock clock(1000);
    ManualTimers timers;
    Recorder r;
    EXPECT_EQ(r.SetTimer(1, 100), 1u);
    EXPECT_EQ(r.SetTimer(2, 250), 2u);
    EXPECT_EQ(timers.RunDue(), 0);

    EXPECT_EQ(timers.Advance(clock, 99), 0);
    EXPECT_EQ(timers.Advance(clock, 1), 1);    // timer 1 at 1100
    EXPECT_EQ(timers.Advance(clock, 400), 6);  // 1 at 1200..1500, 2 at 1250 and 1500
    const std::vector<std::pair<unsigned, uint32_t>> expected = {{1, 1100}, {1, 1200}, {2, 1250}, {1, 1300},
                                                                 {1, 1400}, {1, 1500}, {2, 1500}};
    EXPECT_EQ(r.fired, expected);
    EXPECT_EQ(clock.Now(), 1500u);

    // Restarting sets the new period from now; killing stops it.
    r.fired.clear();
    r.SetTimer(1, 30);
    EXPECT_TRUE(r.KillTimer(2));
    EXPECT_FALSE(r.KillTimer(2));
    EXPECT_EQ(timers.Pending(), 1);
    timers.Advance(clock, 60);
    EXPECT_EQ(r.fired, (std::vector<std::pair<unsigned, uint32_t>>{{1, 1530}, {1, 1560}}));
}

TEST(Timers, HandlersMayKillRestartAndSleep) {
    FakeTickClock clock(0xFFFFFF00u);  // across the 32-bit wrap
    ManualTimers timers;
    Recorder r;
    r.hook = [&](unsigned id) {
        if (id == 1 && r.fired.size() == 3) r.KillTimer(1);  // its second firing
        if (id == 3) Sleep(40);                              // a handler that blocks moves the clock on
    };
    r.SetTimer(1, 100);
    r.SetTimer(3, 150);
    timers.Advance(clock, 0x200);
    ASSERT_GE(r.fired.size(), 4u);
    EXPECT_EQ(r.fired[0], std::make_pair(1u, 0xFFFFFF64u));
    EXPECT_EQ(r.fired[1], std::make_pair(3u, 0xFFFFFF96u));
    EXPECT_EQ(r.fired[2], std::make_pair(1u, 0xFFFFFFC8u));  // then killed by its own handler
    // Timer 3 re-armed after its handler had slept 40 ms: due again 150 ms after it fired.
    EXPECT_EQ(r.fired[3], std::make_pair(3u, 0xFFFFFF96u + 150u));
    EXPECT_FALSE(r.IsTimerRunning(1));
    EXPECT_TRUE(r.IsTimerRunning(3));
}

TEST(Timers, OwnerDestructionStopsItsTimers) {
    FakeTickClock clock(0);
    ManualTimers timers;
    {
        Recorder r;
        r.SetTimer(5, 10);
        r.SetTimer(6, 10);
        EXPECT_EQ(timers.Pending(), 2);
    }
    EXPECT_EQ(timers.Pending(), 0);
    EXPECT_EQ(timers.Advance(clock, 100), 0);
}

TEST(Timers, RealTimersFireInTheEventLoop) {
    testing_support::GuiApp();
    Recorder r;
    QEventLoop loop;
    r.hook = [&](unsigned) {
        if (r.fired.size() == 3) loop.quit();
    };
    r.SetTimer(7, 10);
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);  // guard against a hang
    loop.exec();
    r.KillAllTimers();
    EXPECT_EQ(r.fired.size(), 3u);
}
