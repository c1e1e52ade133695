#pragma once
// The safety page's rules that need no window: which firmware offers the retry setting, the
// items of the control-source fault list, the fixed maintenance values of the basic variant,
// and the limits of the edits with their spins.

#include <QString>
#include <cstdint>
#include <vector>

namespace sicherheit {

// Control ids of template 136.
enum : unsigned {
    IDC_MOTOR_WARN = 1095,
    IDC_MOTOR_WARN_SPIN = 1086,
    IDC_MOTOR_WARN_CAPTION = 1233,
    IDC_MOTOR_WARN_MAX = 1234,
    IDC_MOTOR_PROTECTION = 1020,
    IDC_MOTOR_HEATING = 1002,
    IDC_FAULT_REACTION = 1096,
    IDC_EMERGENCY_POS = 1312,
    IDC_EMERGENCY_POS_SPIN = 1313,
    IDC_TIGHT_CLOSING = 1003,
    IDC_RETRIES = 1118,
    IDC_CYCLES = 1089,
    IDC_CYCLES_SPIN = 1090,
    IDC_CUTOFFS = 1091,
    IDC_CUTOFFS_SPIN = 1092,
    IDC_HOURS = 1093,
    IDC_HOURS_SPIN = 1094,
    IDC_CAP_FAULT_REACTION = 1471,
    IDC_CAP_MOTOR_PROTECTION = 1472,
    IDC_CAP_TIGHT_CLOSING = 1473,
    IDC_CAP_MOTOR_HEATING = 1474,
    IDC_CAP_RETRIES = 1475,
    IDC_CAP_MAINTENANCE = 1476,
    IDC_CAP_EMERGENCY_POS = 1477,
};

// Limits of the edits. The torque cut-offs are a 16-bit member; the cycles a 32-bit one, whose
// spin counts in thousands.
constexpr int kWarnTempMin = 0, kWarnTempMax = 155;
constexpr int kEmergencyMin = 0, kEmergencyMax = 100;
constexpr unsigned kHoursMin = 1, kHoursMax = 2500;
constexpr unsigned kCutoffsMin = 1, kCutoffsMax = 65535;
constexpr unsigned kCyclesMin = 1, kCyclesMax = 99999999;
constexpr unsigned kCyclesPerSpinStep = 1000;

// The retry setting exists from firmware 2.14 on, and on 1.49 .. 2.00.
bool RetriesAvailable(int64_t firmware);

// One item of the control-source fault list: its text id and the code it stands for.
struct FaultItem {
    unsigned stringId;
    uint8_t data;
};
struct FaultList {
    std::vector<FaultItem> items;
    bool enabled = true;
    int selectedData = -1;  // the code to select; -1 selects nothing
};
struct FaultListInput {
    bool advanced = false;
    int64_t firmware = 0;
    QString firmwareText;  // the 9-digit text (its first three characters are compared)
    bool processController = false;
    uint16_t structureCode1 = 0;
    uint8_t faultReaction = 0;  // byControlFaultReaction
};
FaultList FaultReactionList(const FaultListInput& in);
// The stored code is the separate byte from firmware 3.10 on; before, bits 4-5 of structure
// code 1 (and the byte as their copy), and code 4 has no place.
struct FaultStore {
    bool storeByte = false;
    bool storeBits = false;
};
FaultStore FaultReactionStore(int64_t firmware, uint8_t data);

// The basic variant's fixed maintenance values.
struct FixedMaintenance {
    unsigned hours, cutoffs, cycles;
};
FixedMaintenance BasicMaintenance(bool modulating);

// A spin moved by delta from pos within [lo, hi].
int SpinClamp(int pos, int delta, int lo, int hi);
// A member brought into [lo, hi] after a refused entry.
int64_t ClampInto(int64_t value, int64_t lo, int64_t hi);

}  // namespace sicherheit
