/*
 * Builds the type list of a gearbox kind for the valve-settings page, reads the per-kind type-code
 * limit packed into one word of the set, and writes a chosen type's values into the global
 * parameter set. An item's row is the table index that GearboxTypeRowAt, and so ApplyGearboxType,
 * accepts. Units are converted on the way in so that the Gearbox getters read them back: a
 * part-turn maxOutput is stored divided by 10 and read multiplied by 10.
 */
#include "model/GearboxSettings.h"

#include "model/Gearbox.h"
#include "model/ParameterSet.h"

std::vector<GearboxTypeItem> GearboxTypeList(int kind, int sizeDigit, uint8_t limit) {
    std::vector<GearboxTypeItem> items;
    if (kind < 1 || kind > 3) {
        items.push_back({IDS_GEARBOX_NONE, QString(), 0, 0});
        return items;
    }
    items.push_back({IDS_GEARBOX_USER_DEFINED, QString(), 0, 0});
    const auto table = GearboxTypeTable(kind);
    // Starts at 1, so row 0 appears only as the fixed first entry.
    for (size_t i = 1; i < table.size(); ++i) {
        const GearboxTypeRow& row = table[i];
        // A row is kept when either of its two order digits equals the size digit. 255 in both
        // keeps it out of every list.
        if (row.orderDigits[0] != sizeDigit && row.orderDigits[1] != sizeDigit) continue;
        QString text = QString::fromLatin1(row.designation ? row.designation : "");
        // With limit 5, a row with code 7 shows its designation followed by '*'.
        if (row.code > limit) text += QLatin1Char('*');
        items.push_back({0, text, row.code, int(i)});
    }
    return items;
}

uint8_t GearboxKindLimit(int kind) {
    const uint32_t limits = g_ParameterSet.dwAddGearboxLimits;
    switch (kind) {
        case 1:
            // Bits 16-23 hold the multi-turn limit, bits 8-15 the part-turn limit and bits 0-7 the
            // linear limit: 0x00050302 gives 5, 3 and 2.
            return uint8_t(limits >> 16);
        case 2:
            return uint8_t(limits >> 8);
        case 3:
            return uint8_t(limits);
        default:
            return 0;
    }
}

bool ApplyGearboxType(int kind, int typeIndex) {
    ParameterSet& ps = g_ParameterSet;
    if (kind < 1 || kind > 3) return false;
    // Row 0 resets the kind's members to fixed defaults and still returns false, since no product
    // row was copied.
    if (typeIndex == 0) {
        ps.wAddGearboxMaxInputSpeed = 1000;
        switch (kind) {
            case 1:
                ps.nAddGearboxFactor = 100;
                ps.nAddGearboxRatio = 100;
                ps.nAddGearboxMaxOutput = 50000;
                ps.nTurnsPerStroke = 10;
                break;
            case 2:
                ps.nAddGearboxFactor = 10;
                ps.nAddGearboxRatio = 1;
                ps.nAddGearboxMaxOutput = 50000;
                ps.wSwivelAngle = 90;
                break;
            default:
                ps.wLinearFactor = 1000;
                ps.wLinearPitch = 10;
                ps.wLinearMaxForce = 1000;
                ps.wLinearStroke = 10;
                break;
        }
        return false;
    }
    const GearboxTypeRow* row = GearboxTypeRowAt(kind, typeIndex);
    if (!row) return false;
    ps.wAddGearboxMaxInputSpeed = row->maxInputSpeed;
    switch (kind) {
        case 1:
            ps.nTurnsPerStroke = 10;
            ps.nAddGearboxFactor = uint32_t(row->factor) * 10;
            // Rows hold ratio and factor in tenths; multiplying by 10 gives the hundredths that
            // GetAdditionalGearboxRatio divides by 100. A row ratio of 35 is stored as 350 and
            // read as 3.5.
            ps.nAddGearboxRatio = row->ratio * 10;
            ps.nAddGearboxMaxOutput = row->maxOutput;
            break;
        case 2:
            ps.nAddGearboxFactor = row->factor;
            // The part-turn ratio is stored as a whole number: a row ratio of 255 tenths becomes
            // 25.
            ps.nAddGearboxRatio = row->ratio / 10;
            ps.nAddGearboxMaxOutput = row->maxOutput / 10;
            ps.wSwivelAngle = 90;
            break;
        default:
            // The linear rows hold the pitch in mm and the factor as a byte.
            ps.wLinearFactor = uint8_t(row->factor);
            // Only the low byte of the pitch counts; a 4 mm pitch becomes 40 tenths.
            ps.wLinearPitch = uint16_t(uint8_t(row->ratio) * 10);
            ps.wLinearMaxForce = uint16_t(row->maxOutput / 10);
            ps.wLinearStroke = 10;
            break;
    }
    return true;
}

QString FormatSignalGearSetting(unsigned value) {
    const double v = value / 10.0;
    // A stored 25 shows as "2.5", and 150 shows as "15".
    return value <= 100 ? QString::asprintf("%.1f", v) : QString::asprintf("%.0f", v);
}
