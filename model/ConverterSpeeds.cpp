/*
 * Holds a replaceable table of converter speed rows and answers whether a row allows a speed code.
 */
#include "model/ConverterSpeeds.h"

namespace {

std::span<const ConverterSpeedRow>& Rows() {
    // The maker's list is still to be supplied.
    static std::span<const ConverterSpeedRow> rows;
    return rows;
}

}  // namespace

std::span<const ConverterSpeedRow> ConverterSpeedTable() {
    return Rows();
}

void SetConverterSpeedTable(std::span<const ConverterSpeedRow> rows) {
    Rows() = rows;
}

int ConverterDrivesSpeed(uint16_t power, bool modulating, char16_t speedCode) {
    for (const ConverterSpeedRow& row : Rows()) {
        if (row.converterPower != power) continue;
        // A negative duty entry matches either duty.
        if (row.modulating >= 0 && (row.modulating != 0) != modulating) continue;
        for (const char16_t* c = row.speedCodes; c && *c; ++c)
            if (*c == speedCode) return 1;
        // Only the first matching row is checked; a row with null or empty codes refuses every
        // code.
        return 0;
    }
    return 1;
}
