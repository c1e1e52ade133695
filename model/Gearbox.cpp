/*
 * Keeps one replaceable type table per gearbox kind, each built-in table holding only row 0, and
 * derives display values from the global parameter set's gearbox members. Every lookup goes
 * through GearboxTypeTable, so a table swapped in by SetGearboxTypeTable is seen alike by row
 * lookups, the part-turn code search and the torque factor. Kinds 1 to 3 map to slots 0 to 2; any
 * other kind yields an empty table, a null row or zero.
 */
#include "model/Gearbox.h"

#include "model/ParameterSet.h"

namespace {

// Product list of the gearbox types: the maker's data, to be completed. Row 0 stands for
// "user-defined values" and is never offered; real rows follow it in list order.
const GearboxTypeRow kMultiTurnRows[] = {
    {0, "", 0, 0, 0, 0, {255, 255}},
};
const GearboxTypeRow kPartTurnRows[] = {
    {0, "", 0, 0, 0, 0, {255, 255}},
};
const GearboxTypeRow kLinearRows[] = {
    {0, "", 0, 0, 0, 0, {255, 255}},
};

// Current table of each kind, indexed kind - 1. It starts at the built-in rows and changes only
// through SetGearboxTypeTable.
std::span<const GearboxTypeRow> g_tables[3] = {kMultiTurnRows, kPartTurnRows, kLinearRows};

}  // namespace

std::span<const GearboxTypeRow> GearboxTypeTable(int kind) {
    if (kind < 1 || kind > 3) return {};
    return g_tables[kind - 1];
}

const GearboxTypeRow* GearboxTypeRowAt(int kind, int index) {
    const auto table = GearboxTypeTable(kind);
    // Index 0 is rejected, so the user-defined row is never returned. With the built-in one-row
    // tables, every index gives null.
    if (index < 1 || size_t(index) >= table.size()) return nullptr;
    return &table[size_t(index)];
}

void SetGearboxTypeTable(int kind, std::span<const GearboxTypeRow> rows) {
    if (kind < 1 || kind > 3) return;
    // Kept apart from g_tables because that array may already have been overwritten; an empty span
    // puts these rows back.
    static const std::span<const GearboxTypeRow> builtIn[3] = {kMultiTurnRows, kPartTurnRows, kLinearRows};
    g_tables[kind - 1] = rows.empty() ? builtIn[kind - 1] : rows;
}

int GearboxTypeToIndex(int kind, uint8_t typeByte) {
    switch (kind) {
        case 1:
        case 3:
            return typeByte;
        // Only the part-turn kind stores a code that can differ from the list index, so its index
        // is found by searching codes. The first matching row wins, and no match gives 0, the
        // user-defined entry.
        case 2: {
            const auto table = GearboxTypeTable(2);
            for (size_t i = 0; i < table.size(); ++i) {
                if (table[i].code == typeByte) return int(i);
            }
            return 0;
        }
        default:
            return 0;
    }
}

double GetAdditionalGearboxTravel(uint8_t kind) {
    const ParameterSet& ps = g_ParameterSet;
    switch (kind) {
        case 1:
            // nTurnsPerStroke holds tenths: a stored 25 gives 2.5 turns.
            return ps.nTurnsPerStroke / 10.0;
        case 2:
            return ps.wSwivelAngle;
        case 3:
            return ps.wLinearStroke;
        default:
            return 0.0;
    }
}

double GetAdditionalGearboxMaxOutput(uint8_t kind) {
    const ParameterSet& ps = g_ParameterSet;
    switch (kind) {
        case 1:
            return ps.nAddGearboxMaxOutput;
        case 2:
            // The part-turn maximum is stored divided by 10 (see ApplyGearboxType): a stored 500
            // gives 5000.
            return ps.nAddGearboxMaxOutput * 10.0;
        case 3:
            return ps.wLinearMaxForce;
        default:
            return 0.0;
    }
}

double GetAdditionalGearboxRatio(uint8_t kind) {
    const ParameterSet& ps = g_ParameterSet;
    switch (kind) {
        case 1:
            // Multi-turn ratio and factor are held in hundredths: the user-defined 100 gives 1.0.
            return ps.nAddGearboxRatio / 100.0;
        case 2:
            return ps.nAddGearboxRatio;
        case 3:
            // The pitch is held in tenths of a millimetre: a 4 mm row stored as 40 gives 4.0.
            return ps.wLinearPitch / 10.0;
        default:
            return 0.0;
    }
}

double GetAdditionalGearboxFactor(uint8_t kind) {
    const ParameterSet& ps = g_ParameterSet;
    switch (kind) {
        case 1:
            return ps.nAddGearboxFactor / 100.0;
        case 2:
            return ps.nAddGearboxFactor / 10.0;
        case 3:
            return ps.wLinearFactor / 10.0;
        default:
            return 0.0;
    }
}

uint16_t GetAdditionalGearboxTorqueFactor(uint8_t kind, uint8_t typeIndex, char16_t typeLetter) {
    // Any letter but 'A' gives 10, the same value the function returns for an unknown kind.
    if (typeLetter != u'A') return 10;
    const ParameterSet& ps = g_ParameterSet;
    // A row the product list does not hold falls back to the set's own factor.
    switch (kind) {
        case 1:
            if (const GearboxTypeRow* row = GearboxTypeRowAt(1, typeIndex)) return uint16_t(row->factor * 10);
            return uint16_t(ps.nAddGearboxFactor);
        case 2:
            if (const GearboxTypeRow* row = GearboxTypeRowAt(2, typeIndex)) return row->factor;
            return uint16_t(ps.nAddGearboxFactor);
        case 3:
            // The linear row's factor is cut to its low byte, as ApplyGearboxType stores it.
            if (const GearboxTypeRow* row = GearboxTypeRowAt(3, typeIndex)) return uint8_t(row->factor);
            return ps.wLinearFactor;
        default:
            return 10;
    }
}
