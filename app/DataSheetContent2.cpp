// Blocks 36 to 68 of the data sheet: safety, other settings, field bus, diagnosis and
// device state.

#include "app/DataSheetPrinter.h"
#include "app/DataSheetTexts.h"
#include "model/ExportText.h"
#include "model/ParameterSet.h"
#include "model/ValueFormat.h"
#include "model/ValueText.h"
#include "model/VariantFlags.h"
#include "platform/Strings.h"

using plat::DrawContext;
using sheet::Bit;
using sheet::Dec;
using sheet::Res;

namespace {

// Resource 10148 when on is true, otherwise 10149.
QString OnOff(bool on) {
    return Res(on ? 10148 : 10149);
}
// Divides a raw integer field by its scale and keeps one decimal. For example, a ramp time of 25
// with divisor 10 prints "2.5", and a deadband of 150 with divisor 100 prints "1.5".
QString Tenths(double v, double divisor) {
    return QString::asprintf("%.1f", v / divisor);
}

// Codes 0 to 2 map to resources 10380 to 10382. Any other code yields an empty string, so the
// value column stays blank instead of showing a number.
QString ParityText(int code) {
    switch (code) {
        case 0:
            return Res(10380);
        case 1:
            return Res(10381);
        case 2:
            return Res(10382);
        default:
            return QString();
    }
}

}  // namespace

void CDataSheetPrinter::DrawSafety(DrawContext& dc) {
    const ParameterSet& ps = g_ParameterSet;
    // Both structure codes are copied once because several rows test single bits of them.
    const uint16_t code1 = ps.wStructureCode1, code2 = ps.wStructureCode2;
    DrawSectionTitle(dc, 10003);                                                                         // 36
    // For small part-turn variants, resource 10084 replaces the motor temperature warning. The
    // right column shows bit 6 of the motor option byte.
    DrawDoubleRowId(dc, 10258, g_VariantFlags.bSmallPartTurn ? Res(10084) : Dec(ps.byMotorTempWarning),  // 37
                    10260, OnOff(Bit(SheetFields::MotorOptionByte(), 6)));
    // Indexed by structure-code-1 bits 5 and 4 read as a two-bit number, so each of the four
    // combinations has an entry. For example, bit 5 set and bit 4 clear gives index 2 and resource
    // 10576.
    static constexpr unsigned kFaultSource[4] = {10146, 10147, 10576, 10577};
    DrawDoubleRowId(dc, 10259, OnOff(Bit(code2, 0)), 10264,  // 38
                    Res(kFaultSource[(Bit(code1, 5) << 1) | Bit(code1, 4)]));
    DrawDoubleRowId(dc, 10261, OnOff(Bit(code1, 3)), 10262, Dec(ps.byMoveAgainBlock));  // 39
    // This row is only a caption; the interval counters after it are indented beneath it.
    DrawTextRow(dc, Res(10263));                                                        // 40
    DrawIndentedDoubleRowId(dc, 10268, Dec(int32_t(ps.nIntervalCycles)), 10269,         // 41
                            Dec(ps.wIntervalTorqueTrips));
    DrawIndentedRowId(dc, 10271, Dec(ps.wIntervalMotorHours));  // 42
}

void CDataSheetPrinter::DrawFilterAndFlange(DrawContext& dc) {
    const int64_t n = m_ctx.firmware;
    const bool advanced = g_VariantFlags.bAdvancedVariant;
    // The flag is always 0 or 1, selecting resource 10083 or 10084.
    const QString lc = Res(SheetFields::LcFilterFlag() ? 10083 : 10084);
    const uint8_t input = SheetFields::TorqueFlangeInput();
    // Below firmware 304000000, or on non-advanced variants, only the LC filter row is drawn. From
    // 304000000 up to 310999999, LC filter and flange input share one row. From 311000000, the
    // flange gets its own row.
    if (n < 304000000 || !advanced) {
        DrawRowId(dc, 10691, lc);
    } else if (n < 311000000) {
        DrawDoubleRowId(dc, 10691, lc, 10677, TorqueFlangeInputText(input));
    } else {
        DrawRowId(dc, 10691, lc);
        // Input 0 has no flange type, so only the input text is drawn; every other input adds the
        // flange type in the right column.
        if (input == 0)
            DrawRowId(dc, 10677, TorqueFlangeInputText(0));
        else
            DrawDoubleRowId(dc, 10677, TorqueFlangeInputText(input), 10209,
                            TorqueFlangeTypeText(SheetFields::TorqueFlangeType()));
    }
}

void CDataSheetPrinter::DrawOtherSettings(DrawContext& dc) {
    const ParameterSet& ps = g_ParameterSet;
    const VariantFlags& vf = g_VariantFlags;
    const int64_t n = m_ctx.firmware;
    DrawSectionTitle(dc, 10004);                                                        // 43
    // Non-advanced variants show resource 10084 instead of the LCD language.
    DrawRowId(dc, 10217, vf.bAdvancedVariant ? LcdLanguageText() : Res(10084));         // 44
    DrawDoubleRowId(dc, 10275, Dec(ps.byDcBrake), 10274, Tenths(ps.byRampTime, 10.0));  // 45
    // From firmware 238000001, the power-supply error delay (scaled by 10) fills the right column;
    // older sets get a single-column row.
    if (n >= 238000001)                                                                 // 46
        DrawDoubleRowId(dc, 10216, Dec(ps.byCustomerVariant), 10458, Tenths(ps.byPowerSupplyErrDelay, 10.0));
    else
        DrawRowId(dc, 10216, Dec(ps.byCustomerVariant));
    // Deadband limits are stored scaled by 100 and printed with one decimal. For older firmware or
    // non-advanced variants the row is skipped entirely, so the following rows move up.
    if (n >= 238000001 && vf.bAdvancedVariant)  // 47
        DrawDoubleRowId(dc, 10459, Tenths(ps.wPosDeadbandMin, 100.0), 10460, Tenths(ps.wPosDeadbandMax, 100.0));
    // DrawFilterAndFlange adds one or two rows itself, depending on firmware and flange input.
    if (n >= 258290711) DrawFilterAndFlange(dc);                    // 48
    // Advanced variants get this row from firmware 304000001, and all variants from 305000001.
    if ((n >= 304000001 && vf.bAdvancedVariant) || n >= 305000001)  // 49
        DrawDoubleRowId(dc, 10673, SpeedModeText(ps.byEndPosSpeedMode, 0), 10690, Tenths(ps.byDcsAcceptTime, 10.0));
    DrawTextRow(dc, Res(10747));  // 50
    // The connectivity state is built from the firmware version text, the Bluetooth module flag,
    // the generation flag and the stored connectivity byte. Both columns query it with a second
    // argument of 1.
    const ConnectivityInfo info(SheetText(ps.szFirmwareVersion), vf.bBluetoothModule, ps.bNewGeneration,
                                ps.byConnectivityBt);
    DrawIndentedDoubleRowId(dc, 10748, info.StateText(0, 1), 10749, info.StateText(1, 1));  // 51
}

void CDataSheetPrinter::DrawFieldbus(DrawContext& dc) {
    const ParameterSet& ps = g_ParameterSet;
    const VariantFlags& vf = g_VariantFlags;
    // With no bus flag set, the whole section, title included, is left out. When several flags are
    // set, only the first in the order PROFIBUS, Modbus, HART, PROFINET is printed.
    if (!vf.bProfibus && !vf.bModbus && !vf.bHart && !vf.bProfinet) return;
    DrawSectionTitle(dc, 10535);  // 52
    const QString address = Res(10379);

    if (vf.bProfibus) {
        DrawTextRow(dc, QStringLiteral("PROFIBUS"));  // 53
        // A redundant PROFIBUS shows both addresses; otherwise only address 1 appears, still
        // labelled " 1".
        if (vf.bProfibusRedundant)                    // 54
            DrawIndentedDoubleRow(dc, address + QStringLiteral(" 1"), Dec(ps.byProfibusAddr1),
                                  address + QStringLiteral(" 2"), Dec(ps.byProfibusAddr2));
        else
            DrawIndentedRow(dc, address + QStringLiteral(" 1"), Dec(ps.byProfibusAddr1));
        // PZD slots 3 and 5 share a row, then 4 and 6.
        DrawIndentedDoubleRow(dc, QStringLiteral("PZD 3"), ChannelNameText(ps.byPzd3), QStringLiteral("PZD 5"),  // 55
                              ChannelNameText(ps.byPzd5));
        DrawIndentedDoubleRow(dc, QStringLiteral("PZD 4"), ChannelNameText(ps.byPzd4), QStringLiteral("PZD 6"),  // 56
                              ChannelNameText(ps.byPzd6));
    } else if (vf.bModbus) {
        const bool two = vf.bModbusTwoChannel;
        const QString channel = QStringLiteral("MODBUS ") + Res(10378);
        // Header row with empty values. For a single-channel Modbus the second label is empty, so
        // only the first column prints.
        DrawDoubleRow(dc, channel + QStringLiteral(" 1"), QString(), two ? channel + QStringLiteral(" 2") : QString(),
                      QString(), false);  // 53
        if (two) {
            // With two channels, each setting row repeats the same label id in both columns, with
            // channel 1 on the left and channel 2 on the right.
            DrawIndentedDoubleRowId(dc, 10379, Dec(ps.byModbusAddr1), 10379, Dec(ps.byModbusAddr2));  // 54
            DrawIndentedDoubleRowId(dc, 10383, SerialBaudRateText(ps.wModbusBaud1), 10383,            // 55
                                    SerialBaudRateText(ps.wModbusBaud2));
            DrawIndentedDoubleRowId(dc, 10376, ParityText(ps.byModbusParity1), 10376,  // 56
                                    ParityText(ps.byModbusParity2));
            DrawIndentedDoubleRowId(dc, 10377, FormatDeciSeconds(ps.byModbusMonitorTime1), 10377,
                                    FormatDeciSeconds(ps.byModbusMonitorTime2));
        } else {
            DrawIndentedRowId(dc, 10379, Dec(ps.byModbusAddr1));
            DrawIndentedRowId(dc, 10383, SerialBaudRateText(ps.wModbusBaud1));
            DrawIndentedRowId(dc, 10376, ParityText(ps.byModbusParity1));
            DrawIndentedRowId(dc, 10377, FormatDeciSeconds(ps.byModbusMonitorTime1));
        }
    } else if (vf.bHart) {
        DrawRow(dc, QStringLiteral("HART "), QString());                                                   // 53
        DrawIndentedRowId(dc, 10379, Dec(SheetFields::HartAddress()));                                     // 54
        // The HART monitor time is stored in tenths, so 25 prints "2.5 s".
        DrawIndentedRowId(dc, 10377, QString::asprintf("%.1f s", SheetFields::HartMonitorTime() / 10.0));  // 55
    } else {
        // PROFINET has no settings rows, only its name.
        DrawRow(dc, QStringLiteral("PROFINET "), QString());  // 53
    }
}

void CDataSheetPrinter::DrawDiagnosis(DrawContext& dc) {
    const ParameterSet& ps = g_ParameterSet;
    DrawSectionTitle(dc, 10006);  // 57
    // Caption row. The counters below are indented, two per row, with the duty cycle alone on the
    // last row.
    DrawTextRow(dc, Res(10265));  // 58
    DrawIndentedDoubleRowId(dc, 10288, Dec(int32_t(ps.nSwitchingCycles)), 10289,
                            Dec(ps.wSwitchingCyclesPerHour));                                                 // 59
    DrawIndentedDoubleRowId(dc, 10269, Dec(int32_t(ps.nTorqueTrips)), 10270, Dec(int32_t(ps.nTravelTrips)));  // 60
    DrawIndentedDoubleRowId(dc, 10271, Dec(ps.wMotorHours), 10272, Dec(int32_t(ps.nElectronicsHours)));       // 61
    DrawIndentedRowId(dc, 10286, Dec(ps.byDutyCycle));                                                        // 62
}

void CDataSheetPrinter::DrawDeviceState(DrawContext& dc) {
    const ParameterSet& ps = g_ParameterSet;
    DrawSectionTitle(dc, 10007);  // 63

    // 64: ready for remote, with a check mark or a minus in the mark font.
    DrawTextRow(dc, Res(10287));
    SelectSheetFont(dc, kMarkFont);
    // Ready only when structure-code-2 bit 1 is clear and bit 0 of the device state byte is set.
    const bool ready = !Bit(ps.wStructureCode2, 1) && Bit(SheetFields::DeviceStateByte(), 0);
    // The mark is drawn at the value column on the label's row without stepping y. The mark font
    // stays selected until the next row helper selects its own font.
    DrawText(dc, 740, QString(QChar(ready ? 0xD6 : 0x2D)));

    DrawTextRow(dc, Res(10218));  // 65

    // 66-68: fault history; entries 1/4, 2/5, 3.
    const uint32_t history[5] = {ps.dwFaultHistory1, ps.dwFaultHistory2, ps.dwFaultHistory3, ps.dwFaultHistory4,
                                 ps.dwFaultHistory5};
    // Each entry's text comes from its highest set fault bit. When more than one bit is set, the
    // label gains the count and resource 10219; for example, entry 2 with three bits reads "2 (3 "
    // followed by the resource and ")".
    QString label[5], value[5];
    for (int k = 0; k < 5; ++k) {
        int count = 0;
        value[k] = FaultListText(history[k], count);
        label[k] = count > 1 ? QStringLiteral("%1 (%2 %3)").arg(k + 1).arg(count).arg(Res(10219)) : Dec(k + 1);
    }
    // Entries 1 and 4 share a row, then 2 and 5, and entry 3 stands alone last.
    DrawIndentedDoubleRow(dc, label[0], value[0], label[3], value[3]);
    DrawIndentedDoubleRow(dc, label[1], value[1], label[4], value[4]);
    DrawIndentedRow(dc, label[2], value[2]);
}
