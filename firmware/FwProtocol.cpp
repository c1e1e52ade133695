/*
 * Builds, sends and checks the 14-byte requests, retrying a failed exchange up to kTries times. A
 * connection request answered with 0x03 fills m_Mask and sets m_bMasked. From then on BuildRequest
 * XORs bytes 1 to 12 of each request with the mask and TryOnce unmasks read replies, until
 * ResetConnection or a plain connection reply clears it.
 */
#include "firmware/FwProtocol.h"

#include "link/ComIoFW.h"
#include "platform/TickClock.h"

namespace {

constexpr uint8_t kStart = 0x02;
constexpr uint8_t kMaskStart = 0x03;
// Where the mask bytes stand in the hand-out reply, in mask order.
constexpr std::array<uint8_t, 12> kMaskOrder = {5, 1, 8, 12, 10, 2, 4, 7, 9, 3, 6, 11};

// XOR of the first n bytes, 0 when n is 0; the check byte covers bytes 0 to 12.
uint8_t XorOf(const uint8_t* p, size_t n) {
    uint8_t x = 0;
    for (size_t i = 0; i < n; ++i) x ^= p[i];
    return x;
}

}  // namespace

std::array<uint8_t, 14> CFwProtocol::BuildRequest(uint16_t reg, uint32_t value, uint16_t kind, bool masked,
                                                  const std::array<uint8_t, 12>& mask) {
    // Register 0x0005 read gives command 0x1005, sent as 0x10, 0x05; value 0x01020304 goes out as
    // 01 02 03 04.
    const uint16_t command = uint16_t(reg | kind);
    std::array<uint8_t, 14> r = {kStart,
                                 0x0C,
                                 0x01,
                                 uint8_t(command >> 8),
                                 uint8_t(command),
                                 uint8_t(value >> 24),
                                 uint8_t(value >> 16),
                                 uint8_t(value >> 8),
                                 uint8_t(value),
                                 0,
                                 0,
                                 0,
                                 0,
                                 0};
    // Byte 0 stays plain, and the check byte is taken over the masked bytes.
    if (masked)
        for (size_t k = 1; k <= 12; ++k) r[k] ^= mask[k - 1];
    r[13] = XorOf(r.data(), 13);
    return r;
}

void CFwProtocol::ResetConnection() {
    m_Mask = {};
    m_bMasked = false;
}

int CFwProtocol::ProtocolTransaction(uint16_t reg, uint32_t& value, uint16_t kind, uint32_t timeoutMs) {
    // The tries follow one another at once: the input is not drained in between, so what a
    // line still holds is read as the next reply.
    for (int attempt = 0; attempt < kTries; ++attempt) {
        const bool ok = TryOnce(reg, value, kind, timeoutMs);
        plat::Sleep(1);
        if (ok) return 1;
        // A cancel ended the wait for the reply: no further try.
        if (m_port.Interrupted()) return 0;
    }
    return 0;
}

bool CFwProtocol::TryOnce(uint16_t reg, uint32_t& value, uint16_t kind, uint32_t timeoutMs) {
    const std::array<uint8_t, 14> request = BuildRequest(reg, value, kind, m_bMasked, m_Mask);
    if (!m_port.Write(request.data(), uint32_t(request.size())) || m_port.LastCount() != request.size()) return false;
    std::array<uint8_t, 14> reply{};
    if (m_port.Read(reply.data(), uint32_t(reply.size()), timeoutMs) != int(reply.size())) return false;
    if (XorOf(reply.data(), 13) != reply[13]) return false;

    const bool connect = reg == 0 && kind == kWrite && value == 255;
    // A mask reply is accepted on its check byte alone; the mask bytes come from the reply
    // positions kMaskOrder lists.
    if (connect && reply[0] == kMaskStart) {
        for (size_t i = 0; i < m_Mask.size(); ++i) m_Mask[i] = reply[kMaskOrder[i]];
        m_bMasked = true;
        return true;
    }
    // Compared as they stand on the line, so a masked connection compares masked bytes.
    if (reply[0] != request[0] || reply[1] != request[1] || reply[2] != request[2] || reply[4] != request[4])
        return false;
    if (connect) {
        m_bMasked = false;
        return true;
    }
    const uint8_t mask2 = m_bMasked ? m_Mask[2] : 0;
    // After unmasking, the high nibble must be 1 for reads and writes alike: 0x1A passes, 0x2A
    // fails.
    if (((reply[3] ^ mask2) >> 4) != 1) return false;
    if (kind != kWrite) {
        if (m_bMasked)
            for (size_t k = 1; k <= 12; ++k) reply[k] ^= m_Mask[k - 1];
        value = uint32_t(reply[5]) << 24 | uint32_t(reply[6]) << 16 | uint32_t(reply[7]) << 8 | reply[8];
        return true;
    }
    // A write counts only when bytes 5 to 8 echo the request unchanged.
    for (size_t k = 5; k <= 8; ++k)
        if (reply[k] != request[k]) return false;
    return true;
}
