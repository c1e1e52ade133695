// Hex lines ("dataPacket") and binary bursts ("databurst") into the target's RAM buffer.
#include "quillo/Encoders.h"

#include <algorithm>

#include "quillo/Protocol.h"

namespace quillo {

// The order is the index set by the -a option, which accepts only 0 or 1: 0 sends hex lines, 1
// binary bursts.
const BufferEncoder bufferEncoder[kEncoderCount] = {
    {"Hex Encoder", hexEncoder},
    {"Binary Encoder", binaryEncoder},
};

namespace {
// Builds a little-endian word from up to four bytes; each position at or past `avail` takes `pad`.
// Example: bytes 01 02 with avail 2 and pad 0xff give 0xffff0201.
uint32_t wordAt(const uint8_t* p, uint32_t avail, uint8_t pad) {
    uint32_t w = 0;
    for (uint32_t i = 0; i < 4; ++i) w |= uint32_t(i < avail ? p[i] : pad) << (8 * i);
    return w;
}
}  // namespace

uint32_t burstChecksum(const uint8_t* data, uint32_t n) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < n; i += 4) sum += wordAt(data + i, n - i, 0xff);
    return sum;
}

ErrorText hexEncoder(HandlerData& ctx, TransferContext& tc, int, uint64_t& position, uint32_t count,
                     const uint8_t* data) {
    // A words-per-line setting below 1 is taken as 1, so each line carries at least one word and
    // the loop always advances.
    const uint32_t perLine = uint32_t(fWordsPerLine > 0 ? fWordsPerLine : 1);
    uint32_t i = 0;
    while (i < count) {
        // The line's address is the offset within the target's RAM buffer: with bufferSize 0x400
        // and position 0x404 the line starts "dataPacket 4".
        std::string line = formatText("dataPacket %x", unsigned(tc.bufferSize ? position % tc.bufferSize : position));
        uint32_t startPos = i;
        for (uint32_t w = 0; w < perLine && i < count; ++w, i += 4) {
            // A last partial word is completed with the blank value the buffer was preset with.
            line += formatText(" %x", wordAt(data + i, count - i, tc.blank));
        }
        // A partial last word steps i past count; the clamp keeps position counting real bytes, so
        // count 6 adds 6, not 8.
        if (i > count) i = count;
        if (auto e = sendCommand(ctx, line)) return e;
        position += i - startPos;
    }
    return std::nullopt;
}

ErrorText binaryEncoder(HandlerData& ctx, TransferContext& tc, int, uint64_t& position, uint32_t count,
                        const uint8_t* data) {
    // A burst size of 0 sends the whole chunk as one burst.
    const uint32_t burst = tc.burstSize ? tc.burstSize : count;
    for (uint32_t off = 0; off < count; off += burst) {
        const uint32_t n = std::min(burst, count - off);
        if (auto e = sendCommand(ctx, formatText("databurst %x %x %x", n, off, burstChecksum(data + off, n)))) return e;
        if (writeRaw(ctx, data + off, n) != 0) return serial_get_error();
        if (auto e = getResponse(ctx)) return e;
    }
    // Position moves only after every burst of the chunk was answered; a failing burst leaves it
    // unchanged.
    position += count;
    return std::nullopt;
}

}  // namespace quillo
