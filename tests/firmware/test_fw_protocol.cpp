// The direct upload's own sender against the simulated actuator in memory: the bytes of the
// connection request, plain and masked connections, the next request masked as computed by
// hand, and the retries.

#include <gtest/gtest.h>

#include <vector>

#include "firmware/FwProtocol.h"
#include "link/ComIoFW.h"
#include "platform/SerialPort.h"
#include "platform/TickClock.h"
#include "sim/actuator/SimActuator.h"
#include "sim/actuator/SimSerialPort.h"
#include "support/FakeTickClock.h"

namespace test_fw_protocol {

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kCom = 11;

// Passes everything to the actuator and keeps the raw bytes the program sent.
class RawLog : public sim::SimDevice {
public:
    explicit RawLog(std::shared_ptr<sim::SimActuator> dev) : m_dev(std::move(dev)) {}
    void Receive(const uint8_t* data, size_t n) override {
        raw.insert(raw.end(), data, data + n);
        m_dev->Receive(data, n);
    }
    size_t Take(uint8_t* out, size_t max) override { return m_dev->Take(out, max); }
    bool Disconnected() const override { return m_dev->Disconnected(); }
    Bytes raw;

private:
    std::shared_ptr<sim::SimActuator> m_dev;
};

class FwProtocolTest : public ::testing::Test {
protected:
    void Open(sim::SimActuator::Config config) {
        dev->SetConfig(std::move(config));
        log->raw.clear();
        ASSERT_EQ(port.OpenComPort(kCom, 9600, plat::EVENPARITY), 1);
    }
    int Connect() {
        uint32_t v = 255;
        return protocol.ProtocolTransaction(0, v, CFwProtocol::kWrite, 2000);
    }
    Bytes Sent(size_t from) const { return Bytes(log->raw.begin() + long(from), log->raw.end()); }

    plat::FakeTickClock clock;
    std::shared_ptr<sim::SimActuator> dev = std::make_shared<sim::SimActuator>();
    std::shared_ptr<RawLog> log = std::make_shared<RawLog>(dev);
    sim::SimPortInstallation install = sim::InstallSimPort(log, kCom);
    CComIoFW port;
    CFwProtocol protocol{port};
};

TEST_F(FwProtocolTest, ConnectionRequestPlainAndMasked) {
    sim::SimActuator::Config plain;
    plain.mask = false;
    Open(plain);
    ASSERT_EQ(Connect(), 1);
    EXPECT_EQ(log->raw, (Bytes{0x02, 0x0C, 0x01, 0x20, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xD0}));
    EXPECT_FALSE(protocol.Masked());
    uint32_t v = 0;
    ASSERT_EQ(protocol.ProtocolTransaction(211, v, CFwProtocol::kRead, 2000), 1);
    EXPECT_EQ(v, dev->GetRegister(211, 211));
    port.ClosePort();

    // A 0x03 hand-out: the mask from reply bytes 5, 1, 8, 12, 10, 2, 4, 7, 9, 3, 6, 11.
    protocol.ResetConnection();
    Open({});
    ASSERT_EQ(Connect(), 1);
    ASSERT_TRUE(protocol.Masked());
    const std::array<uint8_t, 12> mask = {0x5A, 0xC3, 0x11, 0x13, 0x0A, 0x0D, 0xFF, 0x03, 0x96, 0x21, 0xE7, 0x4C};
    EXPECT_EQ(protocol.Mask(), mask);
    const size_t before = log->raw.size();
    v = 0;  // a read sends the value it is given
    ASSERT_EQ(protocol.ProtocolTransaction(211, v, CFwProtocol::kRead, 2000), 1);
    // Read of register 211 (0x10D3), bytes 1..12 masked, check byte over the masked bytes.
    EXPECT_EQ(Sent(before),
              (Bytes{0x02, 0x56, 0xC2, 0x01, 0xC0, 0x0A, 0x0D, 0xFF, 0x03, 0x96, 0x21, 0xE7, 0x4C, 0xB0}));
    EXPECT_EQ(v, dev->GetRegister(211, 211));
    EXPECT_TRUE(dev->Requests().back().masked);
}

TEST_F(FwProtocolTest, RetriesAndFailures) {
    const struct {
        const char* name;
        sim::FaultMode fault;
        int count;
        uint16_t kind;
        int result;
        size_t requests;  // after the connection
    } cases[] = {
        {"three bad check bytes", sim::FaultMode::BadCheckByte, 3, CFwProtocol::kRead, 0, 3},
        {"two bad check bytes, then good", sim::FaultMode::BadCheckByte, 2, CFwProtocol::kRead, 1, 3},
        // Nothing is drained between the tries: after a stray byte each try reads the last
        // byte of the reply before, and the exchange fails.
        {"stray byte, then good replies", sim::FaultMode::StrayByte, 1, CFwProtocol::kRead, 0, 3},
        {"wrong write echo", sim::FaultMode::WrongWriteEcho, 3, CFwProtocol::kWrite, 0, 3},
        {"silence", sim::FaultMode::Silence, 3, CFwProtocol::kRead, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        protocol.ResetConnection();
        sim::SimActuator::Config config;
        config.fault = c.fault;
        config.faultAfter = 1;  // the connection request goes through
        config.faultCount = c.count;
        config.strayByte = 0x02;
        dev->ClearLog();
        Open(config);
        ASSERT_EQ(Connect(), 1);
        uint32_t v = 1234;
        EXPECT_EQ(protocol.ProtocolTransaction(3, v, c.kind, 2000), c.result);
        EXPECT_EQ(dev->RequestCount(), 1 + c.requests);
        port.ClosePort();
    }
}

}  // namespace

}  // namespace test_fw_protocol
