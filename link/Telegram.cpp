/*
 * Builds and seals the 14-byte telegrams: FillRequest writes a record into a plain frame, Seal
 * masks bytes 1..12 and adds the XOR check byte, and MaskFromHandout takes the mask from an
 * unmasked hand-out reply.
 */
#include "link/Telegram.h"

namespace telegram {

uint8_t Xor(const uint8_t* bytes, size_t n) {
    uint8_t x = 0;
    for (size_t i = 0; i < n; ++i) x ^= bytes[i];
    return x;
}

void FillRequest(const CommState& request, Frame& plain) {
    plain[9] = static_cast<uint8_t>(request.g_wAuxOut >> 8);
    plain[10] = static_cast<uint8_t>(request.g_wAuxOut);
    plain[11] = static_cast<uint8_t>(request.g_wAuxOut2 >> 8);
    plain[12] = static_cast<uint8_t>(request.g_wAuxOut2);
    // With no command, the control and value bytes 3..8 are zeroed, while the aux bytes above are
    // still sent.
    if (request.g_wCommand == 0) {
        for (size_t k = 3; k <= 8; ++k) plain[k] = 0;
        return;
    }
    // For example, read 0x1000 of block 0x0A5 gives control 0x10A5, sent as 0x10 then 0xA5; the
    // value follows, most significant byte first.
    const uint16_t control = static_cast<uint16_t>(request.g_wCommand | request.g_nTransferBlock);
    plain[3] = static_cast<uint8_t>(control >> 8);
    plain[4] = static_cast<uint8_t>(control);
    for (int i = 0; i < 4; ++i) plain[5 + i] = static_cast<uint8_t>(request.g_dwValue >> (24 - 8 * i));
}

Frame ApplyMask(const Frame& in, const Mask& mask) {
    Frame out = in;
    for (size_t k = 1; k <= kMaskSize; ++k) out[k] = in[k] ^ mask[k - 1];
    return out;
}

Frame Seal(const Frame& plain, const Mask& mask) {
    Frame out = ApplyMask(plain, mask);
    out[13] = Xor(out.data(), 13);
    return out;
}

Mask MaskFromHandout(const Frame& plainReply) {
    Mask m{};
    for (size_t j = 0; j < kMaskSize; ++j) m[j] = plainReply[kMaskPermutation[j]];
    return m;
}

}  // namespace telegram
