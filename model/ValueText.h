#pragma once
// Coded parameter values as texts: string-table texts for the pages and the data sheet
// (they follow the user-interface language), fixed technical texts, and the fixed bilingual
// keywords of the text export. Pure mappings; none changes state.

#include <QString>
#include <cstdint>

// ---- texts from the string table ----
QString BinaryOutputSignalText(uint8_t code);
QString FaultMessageText(int code);
QString ProfibusStateText(int code);
// String id of the actuator's display language; -1 for code 31 (no text).
int LanguageTextId(int code);
// By the set's order number: part-turn, linear or rotary.
QString StrokeUnitText();
QString SpeedModeText(int mode, int forExport);
// By the set's order number and generation.
QString ControlTypeText();
// Speed caption of the pages: short form when `shortForm` is 1.
QString SpeedUnitCaption(int shortForm, char16_t letter);

// ---- fixed texts ----
QString SupplyVoltageText(const char16_t* orderNumber);
QString SerialBaudRateText(int code);
QString SerialParityText(int code);
QString ProfibusBaudRateText(int code);
QString BusStateText(int code);
QString LanguageCodeText(int code);

// ---- export keywords ----
QString ControlModeKeyText(int mode);
QString ElectronicsUnitKeyText(uint16_t optionWord);
QString BinaryOutputKeyText(int code);

// The string ids the texts above load.
namespace value_text_ids {
constexpr unsigned kContactNo = 10107;
constexpr unsigned kContactNc = 10108;
constexpr unsigned kDegreeCelsius = 10490;
constexpr unsigned kActive = 10099;
constexpr unsigned kInactive = 10100;
constexpr unsigned kMinPer90 = 10709;
}  // namespace value_text_ids
