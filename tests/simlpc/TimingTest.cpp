// Time behaviour of the simulated target on a fake clock: split replies, slow erase, pacing.
#include <gtest/gtest.h>

#include "SimHost.h"

using simtest::Ok;
using simtest::SimHost;

TEST(LpcTiming, SplitReplyComesInChunksWithGaps) {
    sim::LpcTarget::Config cfg;
    cfg.splitChunkBytes = 4;
    cfg.splitGapMs = 10;
    SimHost h(cfg);
    h.AdvanceMs(1000);  // the batchmode reply has gone out
    h.target->TakeAll();
    EXPECT_EQ(h.Cmd("print 123456"), "1234");  // "123456\r\nLPC_OK\r\n" in chunks of 4
    EXPECT_EQ(*h.target->NextOutputInNs(), 10000000u);
    h.AdvanceMs(9.9);
    EXPECT_EQ(h.target->Available(), 0u);
    h.AdvanceMs(0.1);
    EXPECT_EQ(h.target->TakeAll(), "56\r\n");
    h.AdvanceMs(25);  // two more gaps have passed: both chunks at once
    EXPECT_EQ(h.target->TakeAll(), "LPC_OK\r\n");
    EXPECT_FALSE(h.target->NextOutputInNs().has_value());
}

TEST(LpcTiming, SlowEraseSendsNothingUntilDoneAndDelaysLaterCommands) {
    sim::LpcTarget::Config cfg;
    cfg.eraseMs = 3000;
    SimHost h(cfg, false);
    EXPECT_EQ(h.Cmd("eraseFlash 14000000"), "=eraseFlash 14000000\r\n");  // only the echo
    h.AdvanceMs(1000);
    EXPECT_EQ(h.Cmd("print 4"), "");  // the target is busy: not even the echo
    h.AdvanceMs(1999);
    EXPECT_EQ(h.target->Available(), 0u);
    h.AdvanceMs(1);
    EXPECT_EQ(h.target->TakeAll(), "LPC_OK\r\n=print 4\r\n4\r\nLPC_OK\r\n");
}

TEST(LpcTiming, PacingHoldsBothDirectionsToTheLineRate) {
    sim::LpcTarget::Config cfg;
    cfg.lineRateBaud = 10000;  // 1000 bytes per second: one byte per ms
    SimHost h(cfg, false);
    h.AdvanceMs(1000);
    h.target->TakeAll();
    // 10 bytes in ("=print 12\r"), then the reply "12\r\nLPC_OK\r\n" (12 bytes) out.
    EXPECT_EQ(h.Raw("=batchmode 1\r"), "");
    h.AdvanceMs(13);
    EXPECT_EQ(h.target->TakeAll(), "");  // 13 bytes in took 13 ms; no byte out yet
    h.AdvanceMs(1);
    EXPECT_EQ(h.target->TakeAll(), "=");
    h.AdvanceMs(40);
    h.target->TakeAll();
    EXPECT_EQ(h.Raw("=print 12\r"), "");
    h.AdvanceMs(10 + 5);
    EXPECT_EQ(h.target->TakeAll(), "12\r\nL");
    EXPECT_EQ(*h.target->NextOutputInNs(), 1000000u);
    h.AdvanceMs(6.5);
    EXPECT_EQ(h.target->TakeAll(), "PC_OK\r");
    h.AdvanceMs(100);
    EXPECT_EQ(h.target->TakeAll(), "\n");
}

TEST(LpcTiming, PacedBurstTransferTakesItsWireTime) {
    sim::LpcTarget::Config cfg;
    cfg.lineRateBaud = 256000;  // 25600 bytes per second
    SimHost h(cfg);
    h.AdvanceMs(100);
    h.target->TakeAll();
    h.Raw("=dataSet 800 ff\r");
    h.AdvanceMs(5);
    EXPECT_EQ(h.target->TakeAll(), Ok());
    h.Raw("=databurst 2000 0 0\r" + std::string(0x2000, '\0'));
    // 20 line bytes + 8192 data bytes are 320.8 ms on the wire, the reply another 0.3 ms.
    h.AdvanceMs(320);
    EXPECT_EQ(h.target->TakeAll(), Ok());  // the head reply went out long before
    EXPECT_EQ(h.target->Available(), 0u);
    h.AdvanceMs(1.2);
    EXPECT_EQ(h.target->TakeAll(), Ok());
}
