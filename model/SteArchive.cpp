/*
 * Moves 8-bit text blocks between a .ste archive and 16-bit character arrays, summing their bytes.
 * Reads optional tail blocks against a position the caller tracks. Compares checksums modulo
 * 65536.
 */
#include "model/SteArchive.h"

float ReadByteArrayWithSum(plat::ArchiveReader& ar, char16_t* chars, size_t count) {
    float sum = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t b = ar.U8();
        chars[i] = char16_t(b);
        sum += float(b);
    }
    return sum;
}

float WriteByteArrayWithSum(plat::ArchiveWriter& ar, const char16_t* chars, size_t count) {
    float sum = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        // A character above 0xFF keeps only its low byte, and the sum counts that byte.
        const uint8_t b = uint8_t(chars[i] & 0xFF);
        ar.U8(b);
        sum += float(b);
    }
    return sum;
}

int ReadOptionalByteArray(plat::ArchiveReader& ar, char16_t* chars, size_t count, size_t& position, double& sum) {
    const size_t length = ar.Size();
    // More than count bytes must remain: with length 1000, position 990 and count 10, nothing is
    // read.
    if (position >= length || count >= length - position) return 0;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t b = ar.U8();
        chars[i] = char16_t(b);
        sum += double(b);
    }
    position += count;
    return 1;
}

#include <cmath>

bool SteChecksumAccepted(double stored, double computed, uint16_t* difference) {
    const double diff = stored - computed;
    if (!std::isfinite(diff) || diff <= -2147483649.0 || diff >= 2147483648.0) {
        if (difference) *difference = 0xFFFF;
        return false;
    }
    const int32_t truncated = int32_t(diff);  // in range: truncation towards zero is defined
    if (difference) *difference = uint16_t(uint32_t(truncated) & 0xFFFF);
    // For example, stored 70000 and computed 4464 differ by 65536, which is accepted with
    // *difference 0.
    return truncated % 65536 == 0;
}
