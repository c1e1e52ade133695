// The two ways of moving a buffer into the target's RAM: hex lines or binary bursts.
#pragma once

#include <cstdint>

#include "quillo/Flash.h"

namespace quillo {

using EncoderFn = ErrorText (*)(HandlerData& ctx, TransferContext& tc, int notFirst, uint64_t& position, uint32_t count,
                                const uint8_t* data);
struct BufferEncoder {
    const char* name;
    EncoderFn encode;
};
constexpr int kEncoderCount = 2;
extern const BufferEncoder bufferEncoder[kEncoderCount];

ErrorText hexEncoder(HandlerData& ctx, TransferContext& tc, int notFirst, uint64_t& position, uint32_t count,
                     const uint8_t* data);
ErrorText binaryEncoder(HandlerData& ctx, TransferContext& tc, int notFirst, uint64_t& position, uint32_t count,
                        const uint8_t* data);
// Sum of little-endian words; a last partial word is completed with 0xFF.
uint32_t burstChecksum(const uint8_t* data, uint32_t n);

}  // namespace quillo
