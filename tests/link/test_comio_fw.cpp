// The firmware loader's byte pipe.

#include <gtest/gtest.h>

#include "FakeSerialPort.h"
#include "link/ComIoFW.h"
#include "link/CommState.h"
#include "support/FakeTickClock.h"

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
