/*
 * Builds the status channel table from a fixed list of codes and string ids. Each name is loaded
 * in the current language into the fixed, terminated array of its row.
 */
#include "model/StatusChannelTable.h"

#include <QString>
#include <algorithm>

#include "platform/Strings.h"

StatusChannelTable g_StatusChannelTable;

namespace {

struct ChannelDef {
    uint16_t code;
    unsigned stringId;
};

// Entry i fills row i + 1, so this order sets the row numbers.
constexpr ChannelDef kChannels[kStatusChannelRows] = {
    {10, 10290}, {11, 10291}, {12, 10292}, {13, 10293}, {15, 10294}, {16, 10295}, {17, 10296}, {18, 10461}, {19, 10462},
    {20, 10297}, {21, 10298}, {22, 10299}, {23, 10300}, {25, 10301}, {26, 10302}, {27, 10303}, {30, 10304}, {31, 10305},
    {32, 10306}, {33, 10307}, {34, 10308}, {35, 10309}, {36, 10310}, {50, 10311}, {51, 10312}, {52, 10313}, {67, 10556},
    {70, 10314}, {71, 10315}, {80, 10316}, {81, 10317}, {82, 10318}, {83, 10319},
};

}  // namespace

void SetChannelEntry(int row, uint16_t code, unsigned stringId) {
    if (row < 1 || row > kStatusChannelRows) return;
    StatusChannelRow& r = g_StatusChannelTable.rows[row - 1];
    // Only the low byte is kept; the listed codes all fit in it.
    r.code = code & 0xFF;
    const QString text = plat::LoadResString(stringId);
    const qsizetype n = std::min<qsizetype>(text.size(), kStatusChannelNameChars - 1);
    // Clearing first removes the tail of a longer name left by the previous language and keeps the
    // terminator.
    std::fill(std::begin(r.name), std::end(r.name), u'\0');
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), n, r.name);
}

void FillChannelTable() {
    for (int i = 0; i < kStatusChannelRows; ++i) SetChannelEntry(i + 1, kChannels[i].code, kChannels[i].stringId);
}
