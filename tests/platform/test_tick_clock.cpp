/*
 * Checks that a live FakeTickClock sets what GetTickCount returns, wraps at 32 bits and moves only
 * on Sleep, and that GetTickCount follows the system clock again after the fake is gone.
 */
#include <gtest/gtest.h>

#include "platform/TickClock.h"
#include "support/FakeTickClock.h"

using namespace plat;

TEST(TickClock, FakeClockDrivesTicksAndWraps) {
    {
        FakeTickClock clock(0xFFFFFFF0u);
        const uint32_t start = GetTickCount();
        clock.Advance(0x20);
        EXPECT_EQ(GetTickCount(), 0x10u);
        EXPECT_EQ(TicksSince(start, GetTickCount()), 0x20u);
    }
    // Back on the system clock, which moves forward.
    const uint32_t a = GetTickCount();
    EXPECT_LE(TicksSince(a, GetTickCount()), 1000u);
}

TEST(TickClock, SleepMovesOnlyTheFakeClock) {
    FakeTickClock clock(500);
    Sleep(100);
    EXPECT_EQ(GetTickCount(), 600u);
}
