#pragma once
// What the valve-settings page does with the additional gearbox beyond reading its values:
// the type list offered for a kind, the values a chosen type (or the user-defined default)
// writes into the set, and the signalling-gear text.

#include <QString>
#include <cstdint>
#include <vector>

// String ids of the fixed type-list entries.
constexpr unsigned IDS_GEARBOX_USER_DEFINED = 10500;  // "Benutzerdefiniert"
constexpr unsigned IDS_GEARBOX_NONE = 10059;          // " nicht vorhanden"

// One entry of the type list: either a string-table text (stringId) or a product row's
// designation (text). code is the row's code byte (the stored type code), row its index.
struct GearboxTypeItem {
    unsigned stringId = 0;
    QString text;
    uint8_t code = 0;
    int row = 0;
};

// The type list of a kind for an actuator of size digit `sizeDigit` (0..9): kinds 1..3 start
// with "Benutzerdefiniert" (code 0, row 0), then every row offered for that size in table
// order, marked "*" when its code lies above `limit` (the highest code the actuator knows).
// Any other kind: the single entry " nicht vorhanden".
std::vector<GearboxTypeItem> GearboxTypeList(int kind, int sizeDigit, uint8_t limit);

// The highest type code the actuator knows for a kind (dwAddGearboxLimits), 0 for others.
uint8_t GearboxKindLimit(int kind);

// Writes a kind's values into the set: row 0 the user-defined defaults, another row of the
// kind's table that row's data. Returns true when a product row was copied. A row the table
// does not hold, and kind 0, change nothing and count as user-defined (false).
bool ApplyGearboxType(int kind, int typeIndex);

// The signalling-gear setting (tenths of a turn per stroke) as shown: one decimal up to a
// stored 100, whole numbers above.
QString FormatSignalGearSetting(unsigned value);
