#pragma once
// Which speed codes (order-number position 9) a frequency converter drives, by its power class
// and by the duty (modulating or open-close). These are the maker's product data: the
// built-in list is empty until they are supplied, and a converter the list has no row for is
// not judged (a write is neither refused nor allowed on a guess).

#include <cstdint>
#include <span>

struct ConverterSpeedRow {
    uint16_t converterPower;     // converter class as the actuator reports it (25, 75, 150, ...)
    int8_t modulating;           // -1 both duties, 0 open-close only, 1 modulating only
    const char16_t* speedCodes;  // the letters of position 9 this converter drives
};

// The rows in force; the first row that matches power and duty wins.
std::span<const ConverterSpeedRow> ConverterSpeedTable();
// Replaces the rows (tests, or a product list supplied later); an empty span restores the
// built-in list. The rows must outlive their use.
void SetConverterSpeedTable(std::span<const ConverterSpeedRow> rows);

// 1 when the row for `power` and the duty lists `speedCode`, or when no row covers the
// converter; 0 when a row covers it and does not list the code.
int ConverterDrivesSpeed(uint16_t power, bool modulating, char16_t speedCode);
