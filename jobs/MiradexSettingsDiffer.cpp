/*
 * Works out from g_ParameterSet which MIRADEX switches should be on, then compares them, the speed
 * step and both torque steps with g_MiradexReadings. MiradexSettingsDiffer only reduces that
 * comparison to 1 or 0.
 */
#include "jobs/MiradexSettingsDiffer.h"

#include "jobs/JobGlobals.h"
#include "model/ParameterSet.h"
#include "model/SpeedSteps.h"

uint8_t MiradexSwitchesExpectedOn() {
    const ParameterSet& ps = g_ParameterSet;
    // Signal output 3 asks for switches 4 and 5: its code is 5, 7, 6 or 9 in the four message sets.
    const unsigned code = ps.byOutputSignal3 & 0x7Fu;
    uint8_t on = 0;
    // Switch 1 is on when structure bit 0 is clear, the inverse of switches 2 and 3.
    if (!(ps.wStructureCode1 & 0x01)) on |= 0x01;
    if (ps.wStructureCode1 & 0x02) on |= 0x02;
    if (ps.wStructureCode1 & 0x04) on |= 0x04;
    if (code == 7 || code == 9) on |= 0x08;
    if (code == 6 || code == 9) on |= 0x10;
    if (ps.byControlMode == 8) on |= 0x20;
    return on;
}

MiradexComparison CompareMiradexSettings() {
    const ParameterSet& ps = g_ParameterSet;
    const MiradexReadings& m = g_MiradexReadings;
    MiradexComparison c;
    c.switchesExpectedOn = MiradexSwitchesExpectedOn();
    // XOR marks each switch that differs. For example, expected 0x05 and read 0x04 give 0x01,
    // which is switch 1. A switch 7 or 8 read as on always differs.
    c.switchesDiffer = uint8_t(m.nMiradexDipSwitches ^ c.switchesExpectedOn);
    c.speedDiffers = m.nMiradexSpeedStep != SpeedToStep(ps.wSpeedOpen, 0);
    c.torque1Differs = m.nMiradexTorqueStep1 != ps.byTorqueClose;
    c.torque2Differs = m.nMiradexTorqueStep2 != ps.byTorqueOpen;
    return c;
}

int MiradexSettingsDiffer() {
    return CompareMiradexSettings().Any() ? 1 : 0;
}
