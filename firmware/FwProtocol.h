#pragma once
// The direct upload's own request/reply sender over the dialog's serial link: a 14-byte
// request (0x02, 0x0C, 0x01, command word, value, four zero bytes, check byte) sent up to
// three times, with the connection mask it keeps for itself. The connection request (write
// 255 to register 0) opens a plain connection, or a masked one when the actuator hands out
// a mask (a reply starting 0x03). A try that the link's interrupt cut short ends the exchange.

#include <array>
#include <cstdint>

class CComIoFW;

class CFwProtocol {
public:
    static constexpr uint16_t kRead = 0x1000;
    static constexpr uint16_t kWrite = 0x2000;
    static constexpr int kTries = 3;

    explicit CFwProtocol(CComIoFW& port) : m_port(port) {}

    // One exchange: 1 on success (a read's value in `value`), 0 after three failed tries.
    int ProtocolTransaction(uint16_t reg, uint32_t& value, uint16_t kind, uint32_t timeoutMs);
    // Back to a plain connection with no mask.
    void ResetConnection();

    bool Masked() const { return m_bMasked; }
    const std::array<uint8_t, 12>& Mask() const { return m_Mask; }

    // The request as it goes on the line.
    static std::array<uint8_t, 14> BuildRequest(uint16_t reg, uint32_t value, uint16_t kind, bool masked,
                                                const std::array<uint8_t, 12>& mask);

private:
    bool TryOnce(uint16_t reg, uint32_t& value, uint16_t kind, uint32_t timeoutMs);

    CComIoFW& m_port;
    std::array<uint8_t, 12> m_Mask{};
    bool m_bMasked = false;
};
