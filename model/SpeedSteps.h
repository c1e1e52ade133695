#pragma once
// Motor speed steps: a speed in 1/min (or per mille of the top speed) maps to the step code
// the actuator stores, and back. The device's step range comes from the order-number decoding:
// bySpeedStepFirst (code of 125 1/min) and bySpeedStepTop of the set, and the top speed
// nTopRelativeSpeed of its variant flags.

#include <array>
#include <cstdint>

struct ParameterSet;
struct VariantFlags;

// Rows 0..6 of the speed-step table, 1/min.
inline constexpr std::array<uint16_t, 7> kSpeedStepTable = {125, 175, 250, 350, 500, 700, 1000};

// Step code meaning "no speed".
inline constexpr uint8_t kSpeedStepNone = 15;

// The step range of one set: a copy of a set is coded with its own range, never with the one
// the globals hold at the moment.
struct SpeedStepRange {
    uint8_t first = 0;
    uint8_t top = 0;
    uint16_t topRelative = 0;
};
SpeedStepRange SpeedStepRangeOf(const ParameterSet& set, const VariantFlags& flags);
// The range of the set in the globals.
SpeedStepRange StoredSpeedStepRange();

// Speed to step code. 0 gives 15; with bRelative the row (0..6) is returned, otherwise the
// device's first step code is added.
uint8_t SpeedToStep(unsigned speed, int bRelative, const SpeedStepRange& range);
uint8_t SpeedToStep(unsigned speed, int bRelative);

// Step code to speed in 1/min: 15 gives 0; at or below the first code 125; at or above the
// top code the top speed; a row beyond the table (possible only with a damaged range) 0.
uint16_t StepToSpeed(uint8_t code, const SpeedStepRange& range);
uint16_t StepToSpeed(uint8_t code);
