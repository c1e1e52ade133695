// The in-memory serial port to the simulated actuator: time-out rules, pacing and purge on
// the injectable clock (no real waiting), hang-up, and the COM-number installation.
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "platform/TickClock.h"
#include "sim/actuator/SimSerialPort.h"
#include "support/FakeTickClock.h"

namespace test_sim_serial_port {

namespace {

using sim::SimActuator;
using sim::SimSerialPort;

const std::vector<uint8_t> kWrite93 = {0x02, 0x0C, 0x01, 0x20, 0x00, 0x00, 0x00,
                                       0x00, 0x5D, 0x00, 0x00, 0x00, 0x00, 0x72};

// The link's time-outs: return what is there, or wait up to 100 ms for the first byte.
plat::SerialTimeouts LinkTimeouts() {
    return {plat::MAXDWORD, plat::MAXDWORD, 100, 14, 100};
}

std::shared_ptr<SimActuator> PlainActuator(sim::FaultMode fault = sim::FaultMode::None) {
    SimActuator::Config c;
    c.mask = false;
    c.fault = fault;
    return std::make_shared<SimActuator>(c);
}

struct SimPortTest : ::testing::Test {
    plat::FakeTickClock clock{5000};
};

TEST_F(SimPortTest, FirstByteTimeoutWaitsOnlyOnTheFakeClock) {
    auto act = PlainActuator(sim::FaultMode::Silence);
    SimSerialPort port(act);
    ASSERT_TRUE(port.SetTimeouts(LinkTimeouts()));
    size_t n = 0;
    ASSERT_TRUE(port.Write(kWrite93.data(), kWrite93.size(), n));
    uint8_t buf[14];
    size_t got = 99;
    const uint32_t t0 = clock.Now();
    EXPECT_TRUE(port.Read(buf, sizeof buf, got));  // a time-out is no error
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(clock.Now() - t0, 100u);

    // Answered at once: no time passes.
    ASSERT_TRUE(port.Write(kWrite93.data(), kWrite93.size(), n));
    const uint32_t t1 = clock.Now();
    EXPECT_TRUE(port.Read(buf, sizeof buf, got));
    EXPECT_EQ(got, 14u);
    EXPECT_EQ(clock.Now(), t1);
}

TEST_F(SimPortTest, IntervalAndTotalTimeouts) {
    auto act = PlainActuator();
    SimSerialPort port(act);
    // The firmware loader's time-outs: 20 ms between bytes, 3 ms per byte + 500 ms in total.
    ASSERT_TRUE(port.SetTimeouts({20, 3, 500, 14, 500}));
    size_t n = 0;
    ASSERT_TRUE(port.Write(kWrite93.data(), kWrite93.size(), n));
    uint8_t buf[100];
    size_t got = 0;
    uint32_t t0 = clock.Now();
    EXPECT_TRUE(port.Read(buf, sizeof buf, got));
    EXPECT_EQ(got, 14u);
    EXPECT_EQ(clock.Now() - t0, 20u);  // the interval after the last byte ended it
    // Nothing at all: the total limit, 3 * 10 + 500 ms.
    t0 = clock.Now();
    EXPECT_TRUE(port.Read(buf, 10, got));
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(clock.Now() - t0, 530u);
    // Interval MAXDWORD with both totals 0: at once.
    ASSERT_TRUE(port.SetTimeouts({plat::MAXDWORD, 0, 0, 0, 0}));
    t0 = clock.Now();
    EXPECT_TRUE(port.Read(buf, 10, got));
    EXPECT_EQ(clock.Now(), t0);
}

TEST_F(SimPortTest, PacingAccountsBothDirectionsOnTheClock) {
    auto act = PlainActuator();
    SimSerialPort port(act, sim::kLineRate9600_8E1);
    ASSERT_TRUE(port.SetTimeouts({0, 0, 2000, 0, 0}));
    const uint32_t t0 = clock.Now();
    size_t n = 0;
    ASSERT_TRUE(port.Write(kWrite93.data(), kWrite93.size(), n));
    EXPECT_EQ(clock.Now(), t0);  // the write is queued
    ASSERT_TRUE(port.Drain());
    EXPECT_EQ(clock.Now() - t0, 17u);  // 14 bytes x 1.146 ms, rounded up
    uint8_t buf[14];
    size_t got = 0;
    ASSERT_TRUE(port.Read(buf, sizeof buf, got));
    EXPECT_EQ(got, 14u);
    // 28 bytes on the wire: 32.08 ms; the clock only moves in whole milliseconds.
    EXPECT_GE(clock.Now() - t0, 32u);
    EXPECT_LE(clock.Now() - t0, 34u);
}

TEST_F(SimPortTest, PurgeDropsOnlyWhatHasArrived) {
    auto act = PlainActuator();
    SimSerialPort port(act, sim::kLineRate9600_8E1);
    ASSERT_TRUE(port.SetTimeouts(LinkTimeouts()));
    size_t n = 0;
    ASSERT_TRUE(port.Write(kWrite93.data(), kWrite93.size(), n));
    clock.Advance(16 + 8);  // request sent, about 7 bytes of the answer in
    ASSERT_TRUE(port.Purge(true, false));
    uint8_t buf[14];
    size_t got = 0;
    ASSERT_TRUE(port.SetTimeouts({0, 0, 100, 0, 0}));
    ASSERT_TRUE(port.Read(buf, sizeof buf, got));
    EXPECT_GT(got, 0u);
    EXPECT_LT(got, 14u);
}

TEST_F(SimPortTest, DisconnectFailsReadsWritesAndOpens) {
    auto act = PlainActuator(sim::FaultMode::Disconnect);
    auto guard = sim::InstallSimPort(act, 7);
    plat::SerialError err;
    auto port = plat::OpenComPort(7, &err);
    ASSERT_TRUE(port);
    size_t n = 0;
    EXPECT_TRUE(port->Write(kWrite93.data(), kWrite93.size(), n));  // the request that hangs up
    uint8_t buf[14];
    EXPECT_FALSE(port->Read(buf, sizeof buf, n));
    EXPECT_EQ(port->LastError().code, EIO);
    EXPECT_FALSE(port->Write(kWrite93.data(), kWrite93.size(), n));
    port->Close();
    EXPECT_FALSE(plat::OpenComPort(7, &err));
    EXPECT_EQ(err.code, ENOENT);
}

TEST_F(SimPortTest, InstallationMapsComNumbersExclusively) {
    plat::SerialPortFactory before = plat::SetSerialPortFactory(nullptr);
    {
        auto a = PlainActuator();
        auto b = PlainActuator();
        auto guardA = sim::InstallSimPort(a, 3);
        auto guardB = sim::InstallSimPort(b, 4);
        plat::SerialError err;
        auto p3 = plat::OpenComPort(3, &err);
        ASSERT_TRUE(p3);
        EXPECT_FALSE(plat::OpenComPort(3, &err));  // in use
        EXPECT_EQ(err.code, EBUSY);
        EXPECT_FALSE(plat::OpenComPort(5, &err));  // never a real device
        EXPECT_EQ(err.code, ENOENT);
        auto p4 = plat::OpenComPort(4, &err);
        ASSERT_TRUE(p4);
        size_t n = 0;
        ASSERT_TRUE(p4->Write(kWrite93.data(), kWrite93.size(), n));
        EXPECT_EQ(b->RequestCount(), 1u);
        EXPECT_EQ(a->RequestCount(), 0u);
        p3->Close();
        EXPECT_FALSE(guardA.PortOpen());
        EXPECT_TRUE(plat::OpenComPort(3, &err));  // closed by the temporary's destructor again
        EXPECT_EQ(guardA.OpenCount(), 2);
    }
    // The factory in force before is back: a probe factory sees the call.
    int probed = 0;
    plat::SetSerialPortFactory([&probed](int, plat::SerialError*) {
        ++probed;
        return std::unique_ptr<plat::SerialPort>();
    });
    {
        auto guard = sim::InstallSimPort(PlainActuator(), 3);
        EXPECT_TRUE(plat::OpenComPort(3));
    }
    EXPECT_FALSE(plat::OpenComPort(3));
    EXPECT_EQ(probed, 1);
    plat::SetSerialPortFactory(std::move(before));
}

}  // namespace

}  // namespace test_sim_serial_port
