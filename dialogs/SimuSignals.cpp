/*
 * Builds the tables that link combo control ids to bit pairs of the simulation block's words. In
 * each pair, bit `bit` holds the forced value and bit+1 says whether it is forced. SignalIndex and
 * SetSignalIndex read and write one pair, and ReleaseSimulation clears every forced flag at once.
 * The analogue helpers convert between raw steps and the text entered in one of three units.
 */
#include "dialogs/SimuSignals.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

std::vector<SimSignalBit> BuildTelegramBits() {
    std::vector<SimSignalBit> bits;
    // Status word: signals 7.0-7.7 in bits 16-31, 8.0-8.7 in bits 0-15.
    for (int k = 0; k < 8; ++k) bits.push_back({1241 + k, SimWord::Status, 16 + 2 * k});
    for (int k = 0; k < 8; ++k) bits.push_back({1249 + k, SimWord::Status, 2 * k});
    // Fault word 1: signals 0-3 on 1258-1261, 4-15 on 1263-1274.
    for (int k = 0; k < 16; ++k) bits.push_back({k < 4 ? 1258 + k : 1259 + k, SimWord::Fault1, 2 * k});
    for (int k = 0; k < 8; ++k) bits.push_back({1275 + k, SimWord::Fault2, 2 * k});
    return bits;
}

std::vector<SimSignalBit> BuildOutputBits() {
    std::vector<SimSignalBit> bits;
    // Controls 1258-1265 map to bits 0, 2 … 14 of wBinaryOutputs.
    for (int n = 0; n < 8; ++n) bits.push_back({1258 + n, SimWord::Outputs, 2 * n});
    return bits;
}

struct UnitScale {
    double max;    // largest entry
    double scale;  // raw steps per entry unit
    const char* format;
};

const UnitScale* Scale(int unit) {
    // Unit 0 is percent with 100 steps each, unit 1 is raw steps, and unit 2 has 500 steps per
    // unit up to 20. The top of each unit is 10000 raw: 100 %, 10000 and 20.
    static const UnitScale kUnits[] = {{100.0, 100.0, "%.1f"}, {10000.0, 1.0, "%.0f"}, {20.0, 500.0, "%.1f"}};
    return unit >= 0 && unit < 3 ? &kUnits[unit] : nullptr;
}

}  // namespace

const std::vector<SimSignalBit>& ControlSystemSignalBits() {
    // Built once on first call; the returned reference stays valid for the rest of the run.
    static const std::vector<SimSignalBit> bits = BuildOutputBits();
    return bits;
}

const std::vector<SimSignalBit>& TelegramSignalBits() {
    static const std::vector<SimSignalBit> bits = BuildTelegramBits();
    return bits;
}

uint32_t SimWordValue(const SimulationBlock& block, SimWord word) {
    switch (word) {
        case SimWord::Status:
            return block.dwStatusWord;
        case SimWord::Fault1:
            return block.dwFaultWord1;
        case SimWord::Fault2:
            return block.wFaultWord2;
        case SimWord::Outputs:
            return block.wBinaryOutputs;
    }
    return 0;
}

namespace {

void SetSimWordValue(SimulationBlock& block, SimWord word, uint32_t value) {
    switch (word) {
        case SimWord::Status:
            block.dwStatusWord = value;
            break;
        case SimWord::Fault1:
            block.dwFaultWord1 = value;
            break;
        case SimWord::Fault2:
            block.wFaultWord2 = uint16_t(value);
            break;
        case SimWord::Outputs:
            block.wBinaryOutputs = uint16_t(value);
            break;
    }
}

}  // namespace

// For bit 2, a clear bit 3 gives "original" whatever bit 2 holds. With bit 3 set, bit 2 gives 0
// (low) or 1 (high).
int SignalIndex(const SimulationBlock& block, SimWord word, int bit) {
    const uint32_t v = SimWordValue(block, word);
    if (!((v >> (bit + 1)) & 1u)) return kSignalOriginal;
    return int((v >> bit) & 1u);
}

void SetSignalIndex(SimulationBlock& block, SimWord word, int bit, int index) {
    uint32_t v = SimWordValue(block, word);
    // Low sets the forced flag and clears the value, high sets both, and original clears only the
    // flag, leaving the value bit.
    const uint32_t value = 1u << bit;
    const uint32_t forced = 1u << (bit + 1);
    switch (index) {
        case kSignalLow:
            v = (v | forced) & ~value;
            break;
        case kSignalHigh:
            v |= forced | value;
            break;
        case kSignalOriginal:
            v &= ~forced;
            break;
        default:
            return;  // no selection: nothing to write
    }
    SetSimWordValue(block, word, v);
}

void ReleaseSimulation(SimulationBlock& block) {
    // The upper bit of every pair.
    block.dwStatusWord &= 0x55555555u;
    block.dwFaultWord1 &= 0x55555555u;
    block.wFaultWord2 &= 0x5555u;
    block.wBinaryOutputs &= 0x5555u;
    block.wAnalogPb &= kAnalogRawMask;
    block.wAnalogLt &= kAnalogRawMask;
}

QString FormatAnalogValue(int raw, int unit) {
    const UnitScale* s = Scale(unit);
    if (!s) return QString();
    // For example, raw 5000 in unit 0 gives "50.0", and raw 6250 in unit 2 gives "12.5".
    return QString::asprintf(s->format, double(raw) / s->scale);
}

bool ParseAnalogValue(const QString& text, int unit, uint16_t& raw) {
    const UnitScale* s = Scale(unit);
    if (!s) return false;
    // A comma is refused rather than taken as a thousands separator: "12,5" is no 125.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double entry = c.toDouble(text.trimmed(), &ok);
    // Rejects non-numbers, infinities, negatives and entries above the unit's maximum. Unit 2 with
    // "12.5" becomes 6250 steps.
    if (!ok || !std::isfinite(entry) || entry < 0.0 || entry > s->max) return false;
    const long steps = std::lround(entry * s->scale);
    // Steps are rounded to the nearest step and capped at kAnalogRawMax.
    raw = uint16_t(std::min<long>(steps, kAnalogRawMax));
    return true;
}
