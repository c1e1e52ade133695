#pragma once
// The firmware number: a 9-digit decimal text (version x.yy as three digits, then a 6-digit
// build) compared as a signed 64-bit number against thresholds vvvbbbbbb.

#include <cstdint>

// Decimal conversion of a 16-bit character text: leading blanks and one sign are accepted,
// the conversion stops at the first non-digit, an empty text gives 0; saturates on overflow.
int64_t FirmwareNumberOf(const char16_t* text);

// A firmware version as the actuator hands it out: exactly nine decimal digits. Anything else
// is a failed read, not a version.
bool IsFirmwareVersionText(const char16_t* text);

// The stored set's firmware number (g_ParameterSet.szFirmwareVersion).
int64_t StoredFirmwareNumber();

// Threshold of a version: FirmwareThreshold(316) == 316000000.
constexpr int64_t FirmwareThreshold(int versionTimes100) {
    return int64_t(versionTimes100) * 1000000;
}
