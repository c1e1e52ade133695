#pragma once
// The simulation block as the two output-simulation dialogs edit it: which control forces
// which pair of bits, the shown combo index of a pair, and the analogue value in its three
// display units. Plain functions, so the bit layout is checked without a window.
//
// A signal is two bits: the upper one forces the signal, the lower one is the forced value.
// Combo index 0 forces it low ("low"/"nein"), 1 forces it high ("high"/"ja"), 2 releases it
// ("orig.") and keeps the value bit. An analogue word keeps its raw value 0..10000 in bits
// 0-14; bit 15 says the value is simulated.

#include <QString>
#include <cstdint>
#include <vector>

#include "model/ParDoc.h"

using SimulationBlock = CParDoc::SimulationBlock;

// The words of the block that hold signals.
enum class SimWord { Status, Fault1, Fault2, Outputs };

struct SimSignalBit {
    int ctrlId;    // the signal's combo box
    SimWord word;  // where its bits are
    int bit;       // the lower (value) bit; bit + 1 forces
};

// Binary outputs 1-8 of the conventional interface (combos 1258-1265).
const std::vector<SimSignalBit>& ControlSystemSignalBits();
// Status word, fault words 1 and 2 of the fieldbus telegram (combos 1241-1256, 1258-1261,
// 1263-1282).
const std::vector<SimSignalBit>& TelegramSignalBits();

constexpr int kSignalLow = 0;
constexpr int kSignalHigh = 1;
constexpr int kSignalOriginal = 2;

uint32_t SimWordValue(const SimulationBlock& block, SimWord word);
// The combo index the pair at `bit` of `word` shows.
int SignalIndex(const SimulationBlock& block, SimWord word, int bit);
// Writes combo index `index` into the pair; the other bits stay.
void SetSignalIndex(SimulationBlock& block, SimWord word, int bit, int index);

// Releases every signal and both analogue values (forced bits and bit 15 cleared); value
// bits, raw values and units stay. A simulation starts from here, so nothing is forced the
// moment the block is first sent.
void ReleaseSimulation(SimulationBlock& block);

constexpr uint16_t kAnalogSimulated = 0x8000;
constexpr uint16_t kAnalogRawMask = 0x7FFF;
constexpr int kAnalogRawMax = 10000;

// Display units of the analogue value.
constexpr int kUnitPercent = 0;   // "0 - 100 %", raw / 100
constexpr int kUnitRaw = 1;       // "0 - 10000"
constexpr int kUnitMilliamp = 2;  // "0 - 20 mA", raw / 500

// The raw value as the unit shows it; empty for an unknown unit.
QString FormatAnalogValue(int raw, int unit);
// Reads `text` (C locale, decimal point) in `unit`, checks the unit's range and rounds to the
// nearest raw step. False, with `raw` untouched, for text that is no number, out of range or
// an unknown unit.
bool ParseAnalogValue(const QString& text, int unit, uint16_t& raw);
