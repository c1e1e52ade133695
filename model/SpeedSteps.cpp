/*
 * Converts between motor speeds and the step codes the actuator stores, against one set's step
 * range. Each conversion comes in a form taking an explicit range and a form reading the range of
 * the globals.
 */
#include "model/SpeedSteps.h"

#include "model/ParameterSet.h"
#include "model/VariantFlags.h"

SpeedStepRange SpeedStepRangeOf(const ParameterSet& set, const VariantFlags& flags) {
    return SpeedStepRange{set.bySpeedStepFirst, set.bySpeedStepTop, flags.nTopRelativeSpeed};
}

SpeedStepRange StoredSpeedStepRange() {
    return SpeedStepRangeOf(g_ParameterSet, g_VariantFlags);
}

uint8_t SpeedToStep(unsigned speed, int bRelative, const SpeedStepRange& range) {
    if (speed == 0) return kSpeedStepNone;
    const uint8_t first = range.first;
    const uint8_t top = range.top;
    unsigned row = 0;
    // Every speed from 1 to 125 falls on row 0, the slowest step.
    if (speed <= kSpeedStepTable[0]) {
        row = 0;
    } else if (speed >= range.topRelative) {
        // A range from a file may be upside down; never wrap below the first step.
        row = top > first ? unsigned(top - first) : 0;
    } else {
        // Takes the last row at or below the speed, then rounds to the nearer neighbour, with a
        // tie staying low. With first 5 and top speed 1000, 600 gives row 4 (500, midpoint 600),
        // code 9; 601 gives row 5, code 10.
        unsigned r = 0;
        for (unsigned i = 0; i + 1 < kSpeedStepTable.size(); ++i) {
            if (kSpeedStepTable[i] <= speed) r = i;
        }
        if (r + 1 < kSpeedStepTable.size()) {
            const unsigned lo = kSpeedStepTable[r];
            const unsigned hi = kSpeedStepTable[r + 1];
            if (speed > lo + (hi - lo) / 2) ++r;
        }
        row = r;
    }
    if (bRelative) return uint8_t(row);
    return uint8_t(first + row);
}

uint8_t SpeedToStep(unsigned speed, int bRelative) {
    return SpeedToStep(speed, bRelative, StoredSpeedStepRange());
}

uint16_t StepToSpeed(uint8_t code, const SpeedStepRange& range) {
    // The no-speed test comes first, so code 15 gives 0 even above the top code.
    if (code == kSpeedStepNone) return 0;
    const uint8_t first = range.first;
    if (code <= first) return kSpeedStepTable[0];
    if (code >= range.top) return range.topRelative;
    // With first 5, code 8 gives row 3, 350.
    const unsigned n = unsigned(code - first);
    return n < kSpeedStepTable.size() ? kSpeedStepTable[n] : 0;
}

uint16_t StepToSpeed(uint8_t code) {
    return StepToSpeed(code, StoredSpeedStepRange());
}
