// The firmware loader's byte pipe: its line, reads and writes, and the bounds of its drain and
// reads on a line that keeps talking, on the fake clock.

#include <gtest/gtest.h>

#include "FakeSerialPort.h"
#include "link/ComIoFW.h"
#include "link/CommState.h"
#include "support/FakeTickClock.h"

namespace test_comio_fw {

namespace {

using commtest::FakeLine;
using commtest::FakePortInstall;

TEST(ComIoFW, OpensOnlyPorts1To99WithItsLineAndTimeouts) {
    plat::FakeTickClock clock;
    auto line = std::make_shared<FakeLine>();
    FakePortInstall install(line);
    g_nInterfaceType = 0;  // the loader's pipe is serial whatever link is chosen
    CComIoFW fw;
    EXPECT_EQ(fw.OpenComPort(100, 38400, plat::NOPARITY), 0);
    EXPECT_EQ(fw.OpenComPort(0, 38400, plat::NOPARITY), 0);
    EXPECT_EQ(line->opens, 0);

    ASSERT_EQ(fw.OpenComPort(99, 38400, plat::NOPARITY), 1);
    EXPECT_EQ(line->line.baud, 38400u);
    EXPECT_EQ(line->line.parity, plat::NOPARITY);
    EXPECT_FALSE(line->line.rtsHandshake);  // RTS up, but writes never wait for CTS
    EXPECT_TRUE(line->line.dtr);
    EXPECT_FALSE(line->line.parityCheck);
    EXPECT_EQ(line->timeouts.readInterval, 20u);
    EXPECT_EQ(line->timeouts.readTotalMultiplier, 3u);
    EXPECT_EQ(line->timeouts.readTotalConstant, 500u);
    EXPECT_EQ(line->timeouts.writeTotalMultiplier, 14u);
    EXPECT_EQ(line->timeouts.writeTotalConstant, 500u);

    const uint8_t out[] = {'?', 0x0D, 0x0A};
    EXPECT_EQ(fw.Write(out, 3), 1);
    EXPECT_EQ(fw.LastCount(), 3u);

    uint8_t in[4] = {};
    line->Push({0x11, 0x13});
    EXPECT_EQ(fw.Read(in, 1, 100), 1);  // exactly one byte
    EXPECT_EQ(fw.Read(in, 4, 100), 0);  // only one more came: failure
    line->Push({1, 2, 3, 4});
    EXPECT_EQ(fw.Read(in, 4, 100), 4);
    EXPECT_EQ(in[3], 4);
    EXPECT_EQ(fw.Read(in, 1, 100), 0);

    line->Push({9, 9, 9});
    fw.DrainInput();
    EXPECT_TRUE(line->input.empty());
    EXPECT_EQ(fw.ClosePort(), 1);
    EXPECT_EQ(fw.Write(out, 3), 0);
}

// One byte every `periodMs` from one period after now, `count` of them.
void Talk(FakeLine& line, uint32_t now, uint32_t periodMs, int count) {
    for (int i = 1; i <= count; ++i) line.timed.emplace_back(now + uint32_t(i) * periodMs, uint8_t(0x40 + i % 64));
}

// A drain ends at its time bound on a line that talks on, at its byte bound on a flood, and at
// once when the interrupt asks; it leaves the rest in the line.
TEST(ComIoFW, DrainEndsOnATalkingLineAFloodAndAnInterrupt) {
    const struct {
        const char* name;
        uint32_t periodMs;  // 0: everything waits at once
        int bytes;
        int interruptAfterReads;  // -1: never
        uint32_t minMs, maxMs;
        size_t drained;
        bool interrupted;
    } cases[] = {
        {"a byte every 400 ms", 400, 100, -1, CComIoFW::kDrainMaxMs, CComIoFW::kDrainMaxMs + 400, 5, false},
        {"a flood", 0, 10000, -1, 0, 0, CComIoFW::kDrainMaxBytes, false},
        {"interrupted on the talking line", 400, 100, 3, 1200, 1200, 3, true},
        {"interrupted at once", 400, 100, 0, 0, 0, 0, true},
        {"silence after three bytes", 100, 3, -1, 800, 800, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plat::FakeTickClock clock;
        auto line = std::make_shared<FakeLine>();
        FakePortInstall install(line);
        CComIoFW fw;
        ASSERT_EQ(fw.OpenComPort(3, 9600, plat::EVENPARITY), 1);
        int asked = 0;
        fw.SetInterrupt([&] { return c.interruptAfterReads >= 0 && asked++ >= c.interruptAfterReads; });
        if (c.periodMs == 0)
            line->Push(std::vector<uint8_t>(size_t(c.bytes), 0x55));
        else
            Talk(*line, clock.Now(), c.periodMs, c.bytes);
        const uint32_t start = clock.Now();
        fw.DrainInput();
        const uint32_t took = clock.Now() - start;
        EXPECT_GE(took, c.minMs);
        EXPECT_LE(took, c.maxMs);
        EXPECT_EQ(size_t(c.bytes) - line->input.size() - line->timed.size(), c.drained);
        EXPECT_EQ(fw.Interrupted(), c.interrupted);
    }
}

// A read waits from the last byte, but no longer than its bound in all, so bytes that trickle
// in cannot stretch it; the interrupt ends it at once, as a failed read.
TEST(ComIoFW, ReadsAreBoundedAndEndAtTheInterrupt) {
    plat::FakeTickClock clock;
    auto line = std::make_shared<FakeLine>();
    FakePortInstall install(line);
    CComIoFW fw;
    ASSERT_EQ(fw.OpenComPort(3, 9600, plat::EVENPARITY), 1);
    uint8_t reply[14] = {};

    // 14 bytes 400 ms apart: each comes within the time-out, but all of them would take 5.6 s.
    Talk(*line, clock.Now(), 400, 14);
    uint32_t start = clock.Now();
    EXPECT_EQ(fw.Read(reply, 14, 2000), 0);
    EXPECT_LE(clock.Now() - start, 2000 + 14 * CComIoFW::kReadMsPerByte + 400);
    EXPECT_FALSE(fw.Interrupted());

    // 14 bytes 100 ms apart make a reply within the bound.
    line->timed.clear();
    Talk(*line, clock.Now(), 100, 14);
    EXPECT_EQ(fw.Read(reply, 14, 2000), 14);

    bool stop = false;
    fw.SetInterrupt([&] { return stop; });
    Talk(*line, clock.Now(), 400, 3);
    stop = true;
    start = clock.Now();
    EXPECT_EQ(fw.Read(reply, 1, 2000), 0);
    EXPECT_EQ(clock.Now(), start);
    EXPECT_TRUE(fw.Interrupted());
    EXPECT_EQ(line->timed.size(), 3u);  // nothing taken
    // The next write starts afresh.
    const uint8_t out[] = {1};
    EXPECT_EQ(fw.Write(out, 1), 1);
    EXPECT_FALSE(fw.Interrupted());
    stop = false;
    EXPECT_EQ(fw.Read(reply, 1, 2000), 1);
}

}  // namespace

}  // namespace test_comio_fw
