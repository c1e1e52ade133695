#pragma once
// Byte-level pieces of the actuator telegram: the 14-byte request/reply frame, its masking
// and check byte, the mask hand-out of the handshake, and the 226-byte block reply.

#include <array>
#include <cstddef>
#include <cstdint>

#include "link/CommState.h"

namespace telegram {

constexpr size_t kFrameSize = 14;
constexpr size_t kBlockSize = 226;
constexpr size_t kBlockWords = 110;
constexpr size_t kMaskSize = 12;
constexpr size_t kRecordingMax = 15000;
constexpr size_t kRecordingMin = 5000;

constexpr uint8_t kStart = 0x02;      // request and answer
constexpr uint8_t kMaskStart = 0x03;  // mask hand-out in the handshake
constexpr uint8_t kLength = 0x0C;
constexpr uint8_t kAddress = 0x01;
constexpr uint8_t kBlockLength = 0xE0;

constexpr uint16_t kCmdRead = 0x1000;
constexpr uint16_t kCmdWrite = 0x2000;
constexpr uint16_t kCmdRecording = 0x3000;

// Mask byte j is taken from byte kMaskPermutation[j] of the (unmasked) hand-out reply.
constexpr std::array<uint8_t, kMaskSize> kMaskPermutation = {5, 1, 8, 12, 10, 2, 4, 7, 9, 3, 6, 11};

using Frame = std::array<uint8_t, kFrameSize>;
using Mask = std::array<uint8_t, kMaskSize>;

// XOR of n bytes.
uint8_t Xor(const uint8_t* bytes, size_t n);

// Fills bytes 3..12 of a plain request from the record (bytes 0..2 are the fixed header).
void FillRequest(const CommState& request, Frame& plain);

// Bytes 1..12 XOR the mask; bytes 0 and 13 are copied unchanged. Its own inverse.
Frame ApplyMask(const Frame& in, const Mask& mask);

// The frame as sent: masked, with the check byte over the masked bytes 0..12.
Frame Seal(const Frame& plain, const Mask& mask);

// The mask a hand-out reply (unmasked) carries.
Mask MaskFromHandout(const Frame& plainReply);

}  // namespace telegram
