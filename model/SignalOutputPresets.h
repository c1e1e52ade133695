#pragma once
// The four preset message sets of the binary signal outputs: for outputs 1 to 5 one byte each,
// the signal code in bits 0-6 and the level in bit 7 (set = "RS"). The inputs/outputs page
// copies a row into the set; FindSignalOutputPreset recognises a set that equals a row.

#include <array>
#include <cstdint>

constexpr int kSignalOutputPresetCount = 4;
constexpr int kSignalOutputPresetWidth = 5;
constexpr uint8_t kSignalLevelRs = 0x80;

inline constexpr std::array<std::array<uint8_t, kSignalOutputPresetWidth>, kSignalOutputPresetCount>
    kSignalOutputPresets = {{
        {12, 11, 5 | kSignalLevelRs, 9, 14 | kSignalLevelRs},
        {2, 1, 7, 9, 14 | kSignalLevelRs},
        {2, 1, 6 | kSignalLevelRs, 10, 14 | kSignalLevelRs},
        {12, 11, 9, 4 | kSignalLevelRs, 3 | kSignalLevelRs},
    }};
