/*
 * Converts raw parameter-set fields into the bytes and strings that the data sheet pages print.
 * The SheetFields accessors read g_ParameterSet at call time: they split status words into bytes,
 * reduce the LC filter to 0 or 1 and pick split-range slots. The free functions build display
 * texts from those fields, the stored firmware number and string resources. None of them keep
 * state, so each result reflects the set loaded at the moment of the call.
 */
#include "app/DataSheetTexts.h"

#include <bit>

#include "model/StatusChannelTable.h"
#include "model/FirmwareNumber.h"
#include "model/ParameterSet.h"
#include "model/ValueText.h"
#include "platform/Strings.h"

// The motor and bus options are the two bytes of the second status word, as the pages show
// them: bits 6 and 7 motor protection and guarantee, bits 9 and 10 the PROFIBUS channels.
uint8_t SheetFields::MotorOptionByte() {
    return uint8_t(g_ParameterSet.wStatusBitsB & 0xFF);
}
uint8_t SheetFields::BusOptionByte() {
    return uint8_t(g_ParameterSet.wStatusBitsB >> 8);
}
uint8_t SheetFields::ModeInputFunction() {
    return g_ParameterSet.byModeInput;
}
uint8_t SheetFields::LcFilterFlag() {
    // Any nonzero filter value becomes 1, so callers can use the result directly as a flag.
    return g_ParameterSet.nLcFilter != 0 ? 1 : 0;
}
uint8_t SheetFields::TorqueFlangeInput() {
    return g_ParameterSet.byFlangeConnection;
}
uint8_t SheetFields::TorqueFlangeType() {
    return g_ParameterSet.byFlangeType;
}
// Bit 0 is the ready bit of the first status word, the device-state page's lamp.
uint8_t SheetFields::DeviceStateByte() {
    return uint8_t(g_ParameterSet.wStatusBitsA & 0xFF);
}
uint8_t SheetFields::HartAddress() {
    return g_ParameterSet.byHartAddress;
}
uint16_t SheetFields::HartMonitorTime() {
    return g_ParameterSet.wHartMonitorTime;
}
uint8_t SheetFields::SplitRangeCurrent(int point) {
    // Point 2 reads slot 1; every other point value reads slot 0.
    return g_ParameterSet.byOfs452[point == 2 ? 1 : 0];
}
uint8_t SheetFields::SplitRangePercent(int point) {
    return g_ParameterSet.byOfs450[point == 2 ? 1 : 0];
}

QString FirmwareVersionText() {
    const QString fw = SheetText(g_ParameterSet.szFirmwareVersion);
    // Shorter strings are returned unchanged, which keeps the index 8 used below in range.
    if (fw.size() < 9) return fw;
    const auto c = [&fw](int i) { return fw.at(i); };
    // Separators are inserted from the right so that earlier indices stay valid: "123456789"
    // becomes "1.23 45.67.89". Newer firmware instead reorders the pieces into "1.23  89.67.45".
    if (StoredFirmwareNumber() <= 300000000) {
        QString s = fw.left(9);
        s.insert(7, u'.');
        s.insert(5, u'.');
        s.insert(3, u' ');
        s.insert(1, u'.');
        return s;
    }
    return QString(c(0)) + u'.' + c(1) + c(2) + QStringLiteral("  ") + c(7) + c(8) + u'.' + c(5) + c(6) + u'.' + c(3) +
           c(4);
}

QString MotorGuaranteeText() {
    return plat::LoadResString((SheetFields::MotorOptionByte() & 0x80) ? 10453 : 10454);
}

QString ProfibusIdentText() {
    // A nonzero stored ident is printed as lowercase hex without padding. Otherwise the
    // order-number character 13 chooses a fixed text, and 'G' and 'H' fall through to the bus
    // option bits on firmware up to 200000000.
    if (g_ParameterSet.wProfibusIdent != 0) return QString::number(g_ParameterSet.wProfibusIdent, 16);
    const bool newer = StoredFirmwareNumber() > 200000000;
    switch (g_ParameterSet.szOrderNumber[13]) {
        case u'C':
            return newer ? QStringLiteral("056D") : QStringLiteral("8063");
        case u'D':
            return newer ? QStringLiteral("056E") : QStringLiteral("8062");
        case u'E':
            return QStringLiteral("8060");
        case u'F':
            return QStringLiteral("8061");
        case u'G':
            if (newer) return QStringLiteral("8063");
            break;
        case u'H':
            if (newer) return QStringLiteral("8062");
            break;
        default:
            break;
    }
    // Bits 1 and 2 of the bus option byte: 0 gives an empty text, 1 gives one ident and 2 or 3
    // give the other.
    switch ((SheetFields::BusOptionByte() >> 1) & 3) {
        case 0:
            return QString();
        case 1:
            return newer ? QStringLiteral("056D") : QStringLiteral("8063");
        default:
            return newer ? QStringLiteral("056E") : QStringLiteral("8062");
    }
}

QString ClosingDirectionText() {
    return plat::LoadResString((g_ParameterSet.wStructureCode1 & 1) ? 10141 : 10140);
}

QString CharacteristicText(int bRising) {
    return plat::LoadResString(bRising ? 10104 : 10105) + plat::LoadResString(10106);
}

QString LcdLanguageText() {
    const int id = LanguageTextId(g_ParameterSet.byLcdLanguage);
    return id < 0 ? QStringLiteral("fränggisch") : plat::LoadResString(unsigned(id));
}

QString TorqueFlangeInputText(int code) {
    return plat::LoadResString(code == 1 ? 10678 : code == 2 ? 10679 : 10084);
}

QString TorqueFlangeTypeText(int code) {
    return plat::LoadResString(code == 1 ? 165 : code == 2 ? 166 : 164);
}

QString ChannelNameText(int code) {
    const StatusChannelRow* match = nullptr;
    // The loop keeps scanning, so the last matching row wins. A code not in the table prints
    // resource 10481 followed by the number.
    for (const StatusChannelRow& row : g_StatusChannelTable.rows)
        if (row.code == code) match = &row;
    if (match) return SheetText(match->name);
    return QStringLiteral("%1 %2").arg(plat::LoadResString(10481)).arg(code);
}

QString FaultListText(uint32_t mask, int& count) {
    // For example, mask 0x12 has two bits set, so count is 2, and the text comes from the highest
    // bit, 31 - 27 = 4. An empty mask or empty text gives resource 10752.
    count = std::popcount(mask);
    const QString text = mask ? FaultMessageText(31 - std::countl_zero(mask)) : QString();
    return text.isEmpty() ? plat::LoadResString(10752) : text;
}

QString WorksNumberText(uint64_t number) {
    // Printf precision on integers sets a minimum digit count. For example, 12345678901 splits
    // into 12 and 345678901 and prints as "0012345678901".
    return QString::asprintf("%.4llu%.9llu", (unsigned long long)(number / 1000000000ull),
                             (unsigned long long)(number % 1000000000ull));
}

QString SheetSignalGearSetting(uint16_t tenths) {
    // Up to 100 tenths keep one decimal ("10.0"); above that the value is rounded to whole units,
    // so 101 prints "10".
    return QString::asprintf(tenths <= 100 ? "%.1f" : "%.0f", tenths / 10.0);
}

// When minutes is nonzero, the text inside the first '[' up to the last ']' becomes the resource
// text, so "Time [s]" turns into "Time [" plus the resource plus "]". Without a ']', everything
// after '[' is dropped.
QString SheetUnitInMinutes(const QString& caption, int minutes) {
    const qsizetype open = caption.indexOf(u'[');
    if (!minutes || open < 0) return caption;
    QString out = caption.left(open + 1) + plat::LoadResString(value_text_ids::kMinPer90);
    const qsizetype close = caption.lastIndexOf(u']');
    if (close >= 0) out += caption.mid(close);
    return out;
}
