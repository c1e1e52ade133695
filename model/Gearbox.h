#pragma once
// The optional additional gearbox of a rotary actuator: its type tables and the values
// derived from the parameter set's gearbox members (params 561-574).
//
// Kinds: 0 none, 1 multi-turn gearbox, 2 part-turn gearbox, 3 linear unit.

#include <cstdint>
#include <span>

// One row of a gearbox type table. For the linear unit `ratio` is the spindle pitch in mm,
// `factor` the force factor in tenths and `maxOutput` the maximum force in tenths of a kN;
// for the other kinds ratio and factor are in tenths and maxOutput is in Nm.
struct GearboxTypeRow {
    uint8_t code;
    const char* designation;
    uint32_t ratio;
    uint16_t factor;
    uint32_t maxOutput;
    uint16_t maxInputSpeed;
    uint8_t orderDigits[2];  // size digits the row is offered for; 255 matches none
};

// The table of a kind (empty span for other kinds). Index = list index; row 0 stands for
// user-defined values and is never offered. Every lookup is bounded by the table's own size.
std::span<const GearboxTypeRow> GearboxTypeTable(int kind);
// The offered row `index` of a kind's table; null for row 0, an index past the table or
// another kind.
const GearboxTypeRow* GearboxTypeRowAt(int kind, int index);
// Replaces the table of a kind (tests, or a product list loaded later); an empty span
// restores the built-in one. The rows must outlive their use.
void SetGearboxTypeTable(int kind, std::span<const GearboxTypeRow> rows);

// List index of a stored type: kind 2 searches the part-turn table's codes (0 when absent),
// kinds 1 and 3 report the index itself, other kinds 0.
int GearboxTypeToIndex(int kind, uint8_t typeByte);

double GetAdditionalGearboxTravel(uint8_t kind);
double GetAdditionalGearboxMaxOutput(uint8_t kind);
double GetAdditionalGearboxRatio(uint8_t kind);
double GetAdditionalGearboxFactor(uint8_t kind);
// Torque factor x 10 from the actuator's output to the gearbox output.
uint16_t GetAdditionalGearboxTorqueFactor(uint8_t kind, uint8_t typeIndex, char16_t typeLetter);
