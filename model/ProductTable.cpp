#include "model/ProductTable.h"

namespace {

// Product list: the maker's data per type and size, to be completed. Sizes per type:
// rotary 'A' '1'-'8', linear 'B' '1'-'6', part-turn 'C' '0'-'6', small part-turn 'G' '0'-'2',
// type 'F' '2'-'3', each with a default row; type 'Q' one row. Refinements: modulating rows
// carry lower nominal values; part-turn open-close sizes have alternatives above firmware
// 259000000, modulating part-turn sizes higher values above 260000000; single rows depend
// on firmware 211000000 and on positions 6 and 8. Until the list is supplied no row matches
// and the decoder leaves nominal torque and gear code as they are.
const ProductRow kBuiltInRows[] = {
    {u'?', 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, false},  // placeholder, matches no type letter
};

std::span<const ProductRow> g_rows = kBuiltInRows;

}  // namespace

std::span<const ProductRow> ProductTable() {
    return g_rows;
}

void SetProductTable(std::span<const ProductRow> rows) {
    g_rows = rows.empty() ? std::span(kBuiltInRows) : rows;
}

const ProductRow* FindProductRow(const ProductKey& key) {
    for (const ProductRow& row : g_rows) {
        if (row.type != key.type) continue;
        if (row.size != 0 && row.size != key.size) continue;
        if (row.modulating >= 0 && bool(row.modulating) != key.modulating) continue;
        if (row.pos6 != 0 && row.pos6 != key.pos6) continue;
        if (row.pos8 != 0 && row.pos8 != key.pos8) continue;
        if (row.firmwareMin != 0 && key.firmware < row.firmwareMin) continue;
        if (row.firmwareMax != 0 && key.firmware > row.firmwareMax) continue;
        return &row;
    }
    return nullptr;
}
