/*
 * Turns a 10-bit potentiometer reading into a step by finding its interval in a fixed bound table,
 * starting the search at a guess proportional to the reading. Speed steps add the set's first step
 * code. Torque steps count down from 7, so a higher reading gives a lower step.
 */
#include "model/PotReading.h"

#include <algorithm>

#include "model/ParameterSet.h"
#include "model/VariantFlags.h"

namespace {

// The interval n with bounds[n] <= r <= bounds[n + 1], searched from a first guess.
int IntervalOf(int r, const int* bounds, int intervals, int guess) {
    int n = std::clamp(guess, 0, intervals - 1);
    while (n > 0 && r < bounds[n]) --n;
    while (n < intervals - 1 && r > bounds[n + 1]) ++n;
    return n;
}

}  // namespace

uint8_t SpeedStepFromPotReading(uint16_t reading) {
    static constexpr int kBounds[] = {0, 92, 250, 424, 599, 774, 932, 1023};
    const int r = reading;
    int n = IntervalOf(r, kBounds, 7, r / 147);
    // Readings just above 92 stay at step 0. For example, 95 falls in interval 1, but 95 < 97
    // turns it back to 0.
    if (n == 1 && r < 92 + 5) n = 0;
    return uint8_t(n + g_ParameterSet.bySpeedStepFirst);
}

uint8_t TorqueStepFromPotReading(uint16_t reading) {
    if (g_VariantFlags.bSmallPartTurn) return 0;
    static constexpr int kBounds[] = {0, 30, 168, 342, 506, 672, 849, 993, 1023};
    const int r = reading;
    int n = IntervalOf(r, kBounds, 8, r / 128);
    // Near the top the result rounds up. For example, 990 > 988 gives interval 7 and returns step
    // 0.
    if (n == 6 && r > 993 - 5) n = 7;
    if (g_VariantFlags.bModulating) n = std::max(n, 4);
    return uint8_t(7 - n);
}
