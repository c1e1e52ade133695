#pragma once
// Value texts of the data sheet. All read only the globals (parameter set, variant flags,
// status-channel table) and return a text.

#include <QString>
#include <cstddef>
#include <cstdint>

#include "platform/Strings.h"

// Short forms the blocks of the sheet build their texts with.
namespace sheet {
inline QString Dec(long long v) {
    return QString::number(v);
}
inline bool Bit(unsigned word, int bit) {
    return (word >> bit) & 1u;
}
inline QString Res(unsigned id) {
    return plat::LoadResString(id);
}
}  // namespace sheet

// Parameter-set members that the sheet reads and that have no name of their own in the set.
// One place, so that the fields can be re-pointed once their meaning is pinned down.
struct SheetFields {
    static uint8_t MotorOptionByte();    // bit 6 motor protection, bit 7 motor guarantee
    static uint8_t BusOptionByte();      // the byte after it: bits 1-2 default PROFIBUS ident
    static uint8_t ModeInputFunction();  // 0..3
    static uint8_t LcFilterFlag();
    static uint8_t TorqueFlangeInput();
    static uint8_t TorqueFlangeType();
    static uint8_t DeviceStateByte();  // bit 0: ready
    static uint8_t HartAddress();
    static uint16_t HartMonitorTime();  // tenths of a second
    // Split-range point 1 or 2: current in tenths of a mA and position in percent.
    static uint8_t SplitRangeCurrent(int point);
    static uint8_t SplitRangePercent(int point);
};

// A fixed-width 16-bit character field up to its terminator (at most N characters).
template <size_t N>
QString SheetText(const char16_t (&chars)[N]) {
    size_t n = 0;
    while (n < N && chars[n]) ++n;
    return QString::fromUtf16(chars, qsizetype(n));
}

// Firmware version for print: "c0.c1c2 c3c4.c5c6.c7c8" up to 300000000, newer firmware
// "c0.c1c2  c7c8.c5c6.c3c4". A text of fewer than 9 characters is printed as it stands.
QString FirmwareVersionText();
QString MotorGuaranteeText();
QString ProfibusIdentText();
QString ClosingDirectionText();
// "steigende Kennlinie" / "fallende Kennlinie".
QString CharacteristicText(int bRising);
QString LcdLanguageText();
QString TorqueFlangeInputText(int code);
QString TorqueFlangeTypeText(int code);
// Name of the status channel with this code (the last matching row), else "ParNr <code>".
QString ChannelNameText(int code);
// Message of the highest set bit of the fault mask; count := number of set bits.
QString FaultListText(uint32_t mask, int& count);
// 13 digits: "%.4u" of number / 10^9 followed by "%.9u" of the remainder.
QString WorksNumberText(uint64_t number);

// Helpers of the sheet that the parameter pages also offer.
// Setting in tenths: "%.1f" up to 100, else "%.0f".
QString SheetSignalGearSetting(uint16_t tenths);
// "Caption [unit]" with the unit replaced by minutes per 90° when `minutes` is set.
QString SheetUnitInMinutes(const QString& caption, int minutes);
