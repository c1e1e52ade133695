#pragma once
// Archive helpers of the ".ste" format shared by the document's reader and writer and by
// readers of their own (the batch conversion): 8-bit text blocks with their byte sums and
// the optional tail fields.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/Archive.h"

// Reads `count` 8-bit characters into 16-bit characters (0x00-0xFF) and returns their sum.
float ReadByteArrayWithSum(plat::ArchiveReader& ar, char16_t* chars, size_t count);
// Writes the low byte of `count` characters and returns the sum of the bytes.
float WriteByteArrayWithSum(plat::ArchiveWriter& ar, const char16_t* chars, size_t count);

// A tail block: read only when more than `count` bytes remain from `position`; the bytes
// are added to `sum` one by one and `position` advances. 1 when read, else 0.
int ReadOptionalByteArray(plat::ArchiveReader& ar, char16_t* chars, size_t count, size_t& position, double& sum);

// A tail field: read only while the field and the 8-byte checksum still fit behind
// `position` (at least 9 bytes left). Unsigned types count as unsigned in the sum.
// 1 when read; otherwise value, sum and position stay as they were.
template <typename T>
int ReadOptionalField(plat::ArchiveReader& ar, T& value, size_t& position, double& sum) {
    static_assert(std::is_arithmetic_v<T> && (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4),
                  "8-, 16- or 32-bit value");
    const size_t length = ar.Size();
    if (position >= length || length - position < 9) return 0;
    T v{};
    if constexpr (std::is_same_v<T, float>) {
        v = ar.F32();
    } else if constexpr (sizeof(T) == 1) {
        const uint8_t b = ar.U8();
        std::memcpy(&v, &b, 1);
    } else if constexpr (sizeof(T) == 2) {
        const uint16_t w = ar.U16();
        std::memcpy(&v, &w, 2);
    } else {
        const uint32_t d = ar.U32();
        std::memcpy(&v, &d, 4);
    }
    value = v;
    sum += double(v);
    position += sizeof(T);
    return 1;
}

// Compares the stored checksum with the computed one. The file counts as intact when the
// difference, truncated towards zero, is a multiple of 65536 (older writers lost the high
// part). A difference that is not a number or lies outside the 32-bit range is a mismatch.
// *difference receives the low 16 bits of the truncated difference (0xFFFF when it has none).
bool SteChecksumAccepted(double stored, double computed, uint16_t* difference);
