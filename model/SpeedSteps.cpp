#include "model/SpeedSteps.h"

#include "model/ParameterSet.h"
#include "model/VariantFlags.h"

uint8_t SpeedToStep(unsigned speed, int bRelative) {
    if (speed == 0) return kSpeedStepNone;
    const uint8_t first = g_ParameterSet.bySpeedStepFirst;
    const uint8_t top = g_ParameterSet.bySpeedStepTop;
    unsigned row = 0;
    if (speed <= kSpeedStepTable[0]) {
        row = 0;
    } else if (speed >= g_VariantFlags.nTopRelativeSpeed) {
        // A range from a file may be upside down; never wrap below the first step.
        row = top > first ? unsigned(top - first) : 0;
    } else {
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

uint16_t StepToSpeed(uint8_t code) {
    if (code == kSpeedStepNone) return 0;
    const uint8_t first = g_ParameterSet.bySpeedStepFirst;
    if (code <= first) return kSpeedStepTable[0];
    if (code >= g_ParameterSet.bySpeedStepTop) return g_VariantFlags.nTopRelativeSpeed;
    const unsigned n = unsigned(code - first);
    return n < kSpeedStepTable.size() ? kSpeedStepTable[n] : 0;
}
