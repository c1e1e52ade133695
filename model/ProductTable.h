#pragma once
// Product rows of the order-number decoding: per actuator type letter and size digit the
// nominal torque (thrust for the linear type), the highest settable tripping torque, the
// converter class, the gear code and the part-turn size-0 marker.

#include <cstdint>
#include <span>

struct ProductRow {
    char16_t type;            // type letter (order position 2)
    char16_t size;            // size digit (position 5); 0 = default row of the type
    int8_t modulating;        // -1 any control, 0 open-close rows only, 1 modulating rows only
    char16_t pos6;            // second size digit the row needs; 0 = any
    char16_t pos8;            // speed/flange letter the row needs; 0 = any
    int64_t firmwareMin;      // row applies from this firmware number on (inclusive); 0 = any
    int64_t firmwareMax;      // row applies up to this firmware number (inclusive); 0 = any
    uint32_t nominal;         // Nm, or N for the linear type
    uint8_t maxPercent;       // highest tripping torque in percent; 0 = 100
    uint16_t converterClass;  // 0 = the default class from position 12 (25 small, 75 otherwise)
    uint16_t gearCode;        // 0 = row names none
    bool size0;               // part-turn size '0'
};

// The rows in force, searched in order: the first row that matches wins, so refined rows
// stand before the plain row of their size and the default row of a type comes last.
std::span<const ProductRow> ProductTable();
// Replaces the rows (tests, or a product list supplied later); an empty span restores the
// built-in list. The rows must outlive their use.
void SetProductTable(std::span<const ProductRow> rows);

struct ProductKey {
    char16_t type, size, pos6, pos8;
    bool modulating;
    int64_t firmware;
};
// First row that matches, or nullptr.
const ProductRow* FindProductRow(const ProductKey& key);
