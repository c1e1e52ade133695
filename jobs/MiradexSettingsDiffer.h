#pragma once
// The MIRADEX switches and potentiometers read from the actuator (g_MiradexReadings) against
// what the parameter set asks for. The read-all job and the settings dialog use the same
// comparison, so the dialog never opens over settings it then shows as equal.

#include <cstdint>

constexpr int kMiradexSwitchCount = 8;

// One comparison of the readings with the set.
struct MiradexComparison {
    uint8_t switchesExpectedOn = 0;  // bit i: the set asks for switch i + 1 to be on
    uint8_t switchesDiffer = 0;      // bit i: switch i + 1 is not where the set asks
    bool speedDiffers = false;
    bool torque1Differs = false;  // closing direction (byTorqueClose)
    bool torque2Differs = false;  // opening direction (byTorqueOpen)

    bool Any() const { return switchesDiffer || speedDiffers || torque1Differs || torque2Differs; }
};

// The switches the parameter set asks to be on, bit 0 = switch 1. Switches 7 and 8 are never
// asked for.
uint8_t MiradexSwitchesExpectedOn();
MiradexComparison CompareMiradexSettings();
// 1 when a switch or a potentiometer differs from the parameter set, else 0.
int MiradexSettingsDiffer();
