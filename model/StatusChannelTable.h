#pragma once
// The 33 status and recorder channels with their names in the current user-interface
// language. Filled at start-up and again after every language switch; the data sheet and
// the fieldbus page scan all rows, the bus page looks a row up by its code.

#include <cstdint>

constexpr int kStatusChannelRows = 33;
constexpr int kStatusChannelNameChars = 30;  // 29 characters and the terminator

struct StatusChannelRow {
    uint16_t code = 0;  // only the low byte is ever written
    char16_t name[kStatusChannelNameChars] = {};
};

// Rows numbered 1 to 33 are rows[0] to rows[32].
struct StatusChannelTable {
    StatusChannelRow rows[kStatusChannelRows];
};

extern StatusChannelTable g_StatusChannelTable;

// Row `row` (1..33) gets `code` and up to 29 characters of string `stringId`; any other row
// number is ignored.
void SetChannelEntry(int row, uint16_t code, unsigned stringId);
// Writes all 33 rows from the string table of the current language.
void FillChannelTable();
