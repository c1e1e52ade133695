// Blocks 4 to 35 of the data sheet: device information, valve and additional gearbox,
// inputs and outputs.

#include "app/DataSheetPrinter.h"
#include "app/DataSheetTexts.h"
#include "model/Gearbox.h"
#include "model/OrderNumber.h"
#include "model/ParameterSet.h"
#include "model/SpeedConversion.h"
#include "model/ValueFormat.h"
#include "model/ValueText.h"
#include "model/VariantFlags.h"
#include "platform/Strings.h"

using plat::DrawContext;
using sheet::Bit;
using sheet::Dec;
using sheet::Res;

namespace {

// Callers pass a single structure-code bit, so a set bit prints the 4 mA range.
QString CurrentRange(bool live0) {
    return live0 ? QStringLiteral("4 mA - 20 mA") : QStringLiteral("0 mA - 20 mA");
}

// Text of a remote-control source code (0..14); empty for any other code.
QString ControlSourceText(int code) {
    // The table is indexed directly by the code, so the bound check on the next line keeps codes
    // such as 15 or -1 out of it; those codes give an empty text.
    static constexpr unsigned kIds[15] = {10109, 10110, 10111, 10112, 10113, 10114, 10115, 10116,
                                          10117, 10118, 10497, 10498, 10657, 10658, 10745};
    return code >= 0 && code < 15 ? Res(kIds[code]) : QString();
}

// The current is divided by 10 and printed with one decimal. Example: percent 50 and current 125
// give "50% ", then the text of 10358, then " - 12.5 mA".
QString SplitRangePointText(int point) {
    return QString::asprintf("%d%% ", int(SheetFields::SplitRangePercent(point))) + Res(10358) +
           QString::asprintf(" - %2.1f mA", SheetFields::SplitRangeCurrent(point) / 10.0);
}

}  // namespace

void CDataSheetPrinter::DrawDeviceInfo(DrawContext& dc) {
    const ParameterSet& ps = g_ParameterSet;
    const VariantFlags& vf = g_VariantFlags;
    DrawSectionTitle(dc, 10000);                                                       // 4
    DrawRowId(dc, 10200, SheetText(ps.szActuatorTag));                                 // 5
    DrawDoubleRowId(dc, 10374, FormatOrderNumber(SheetText(ps.szOrderNumber)), 10204,  // 6
                    FirmwareVersionText());
    DrawDoubleRowId(dc, 10205, WorksNumberText(ps.nWorksNumber), 10209, ControlTypeText());               // 7
    // A first works number of 0 leaves the value empty instead of printing 0.
    DrawDoubleRowId(dc, 10375, ps.nFirstWorksNumber ? WorksNumberText(ps.nFirstWorksNumber) : QString(),  // 8
                    10210, MotorGuaranteeText());

    // 9: signalling gear or stroke, PROFIBUS ident.
    if (vf.bSmallPartTurn) {
        // Row 9 of a small part-turn device has no signalling gear value. It shows only the
        // PROFIBUS ident, or a row with empty texts when there is no PROFIBUS.
        if (vf.bProfibus)
            DrawRowId(dc, 10208, ProfibusIdentText());
        else
            DrawRow(dc, QString(), QString());
    } else {
        // With the non-intrusive option the setting is printed with one decimal (125 gives 12.5)
        // under a label that carries the stroke unit. Otherwise it is printed as a whole number.
        const QString label =
            vf.bNonIntrusiveFitted ? QStringLiteral("%1 [%2]").arg(Res(10551), StrokeUnitText()) : Res(10211);
        const QString value = vf.bNonIntrusiveFitted ? QString::asprintf("%.1f", ps.nSignalGearSetting / 10.0)
                                                     : Dec(int32_t(ps.nSignalGearSetting));
        if (vf.bProfibus)
            DrawDoubleRow(dc, label, value, Res(10208), ProfibusIdentText(), false);
        else
            DrawRow(dc, label, value);
    }
    DrawRowId(dc, 10278, SheetText(ps.szRemarks));  // 10
}

void CDataSheetPrinter::DrawAdditionalGearbox(DrawContext& dc) {
    const ParameterSet& ps = g_ParameterSet;
    const int kind = ps.byAddGearboxKind;
    // Without an additional gearbox, blocks 13 to 16 are not drawn at all.
    if (kind == 0) return;
    const int index = ps.byAddGearboxTypeIndex;

    // 13: kind and type; the index is checked against the table of its kind.
    QString kindText, typeText;
    // A kind outside 1 to 3 leaves the kind text empty, but the rows are still drawn.
    if (kind >= 1 && kind <= 3) kindText = Res(kind == 1 ? 10700 : kind == 2 ? 10701 : 10702);
    if (index == 0) {
        typeText = Res(10500);
    } else {
        // An index past the end of its kind's table, or an entry without a designation, prints an
        // empty type.
        const auto table = GearboxTypeTable(kind);
        if (size_t(index) < table.size() && table[size_t(index)].designation)
            typeText = QString::fromUtf8(table[size_t(index)].designation);
    }
    DrawDoubleRowId(dc, 10711, kindText, 10712, typeText);

    const bool rotaryOrPartTurn = kind == 1 || kind == 2;
    // Picks the rotary or part-turn label for kinds 1 and 2, the linear label for kind 3, and no
    // label for any other kind.
    const auto label = [&](unsigned rotaryId, unsigned linearId) {
        return rotaryOrPartTurn ? Res(rotaryId) : kind == 3 ? Res(linearId) : QString();
    };
    const uint8_t k = uint8_t(kind);
    DrawIndentedDoubleRow(dc, label(10704, 10705), FormatAutoDecimals(GetAdditionalGearboxRatio(k)),  // 14
                          label(10692, 10695), FormatAutoDecimals(GetAdditionalGearboxFactor(k)));
    DrawIndentedDoubleRow(dc, label(10693, 10696), FormatAutoDecimals(GetAdditionalGearboxMaxOutput(k)),  // 15
                          Res(10713), Dec(ps.wAddGearboxMaxInputSpeed));
    const QString travelLabel = kind == 1 ? Res(10694) : kind == 2 ? Res(10698) : kind == 3 ? Res(10697) : QString();
    DrawIndentedDoubleRow(dc, travelLabel, FormatAutoDecimals(GetAdditionalGearboxTravel(k)),  // 16
                          Res(10714), SheetSignalGearSetting(ps.wSignalGearSetting));
}

void CDataSheetPrinter::DrawValve(DrawContext& dc) {
    const ParameterSet& ps = g_ParameterSet;
    const VariantFlags& vf = g_VariantFlags;
    DrawSectionTitle(dc, 10001);                                                             // 11
    DrawDoubleRowId(dc, 10206, ClosingDirectionText(), 10207, Dec(ps.byEmergencyPosition));  // 12
    DrawAdditionalGearbox(dc);                                                               // 13-16

    // 17, 18: speeds or positioning times.
    const char16_t letter = m_ctx.typeLetter;
    const int minutes = IsPositioningTimeInMinutes(letter);
    const auto speed = [&](uint16_t rel) { return FormatAutoDecimals(ConvertSpeedToDisplay(rel, letter, minutes)); };
    // The four label ids are copied into one array so that speedLabel can index them. Motion kind
    // 1 takes the rotary set, 4 the linear set, and any other kind the positioning-time set.
    unsigned ids[4];
    if (m_ctx.motionKind == 1) {
        const unsigned rotary[4] = {10226, 10227, 10228, 10229};
        std::copy(rotary, rotary + 4, ids);
    } else if (m_ctx.motionKind == 4) {
        const unsigned linear[4] = {10230, 10231, 10232, 10233};
        std::copy(linear, linear + 4, ids);
    } else {
        const unsigned times[4] = {10234, 10235, 10236, 10237};
        std::copy(times, times + 4, ids);
    }
    // Only the positioning-time labels go through SheetUnitInMinutes. They use the same minutes
    // flag that the speed lambda passes to the conversion of their values.
    const auto speedLabel = [&](int i) {
        return m_ctx.motionKind == 1 || m_ctx.motionKind == 4 ? Res(ids[i]) : SheetUnitInMinutes(Res(ids[i]), minutes);
    };
    DrawDoubleRow(dc, speedLabel(0), speed(ps.wSpeedClose), speedLabel(1), speed(ps.wSpeedOpen), false);
    DrawDoubleRow(dc, speedLabel(2), speed(ps.wSpeedEmergencyClose), speedLabel(3), speed(ps.wSpeedEmergencyOpen),
                  false);

    // 19: tripping torque, or thrust for linear motion.
    const int factor = GetAdditionalGearboxTorqueFactor(ps.byAddGearboxKind, ps.byAddGearboxTypeIndex, letter);
    const bool thrust = m_ctx.motionKind == 4;
    DrawDoubleRowId(
        dc, thrust ? 10240 : 10238, FormatTrippingTorque(ps.byTorqueClose, vf.nNominalTorque, vf.bLinear, factor),
        thrust ? 10241 : 10239, FormatTrippingTorque(ps.byTorqueOpen, vf.nNominalTorque, vf.bLinear, factor));

    // An end position of 30 for close prints "0 - 30"; one of 70 for open prints "70 - 100".
    DrawDoubleRowId(dc, 10242, QStringLiteral("0 - %1").arg(ps.byEndPositionClose), 10243,  // 20
                    QStringLiteral("%1 - 100").arg(ps.byEndPositionOpen));
    const uint16_t code1 = ps.wStructureCode1;
    DrawDoubleRowId(dc, 10244, Res(Bit(code1, 1) ? 10143 : 10142), 10245,  // 21
                    Res(Bit(code1, 2) ? 10143 : 10142));
}

void CDataSheetPrinter::DrawAnalogInputs(DrawContext& dc) {
    const uint16_t code1 = g_ParameterSet.wStructureCode1;
    const VariantFlags& vf = g_VariantFlags;
    // The inputs count as absent on the basic variant, and on a new-generation set without the
    // analogue extension. Both columns then print text 10084.
    const bool absent = !vf.bAdvancedVariant || (g_ParameterSet.bNewGeneration && !vf.bAnalogExtension);

    // 30
    if (absent) {
        DrawDoubleRowId(dc, 10255, Res(10084), 32814, Res(10084));
    } else if (vf.bSplitRange) {
        DrawDoubleRow(dc, Res(10255), SplitRangePointText(1), Res(32814), CurrentRange(Bit(code1, 11)), true);
    } else {
        DrawDoubleRowId(dc, 10255, CurrentRange(Bit(code1, 9)), 32814, CurrentRange(Bit(code1, 11)));
    }

    // 31: second line, in the value font of block 30.
    m_nPrintY -= 32;
    if (absent) {
        DrawText(dc, 740, QString());
        return;
    }
    if (vf.bSplitRange)
        DrawRangeValue(dc, 740, m_nPrintY, SplitRangePointText(2));
    else
        DrawText(dc, 740, CharacteristicText(Bit(code1, 10)));
    DrawText(dc, 1610, CharacteristicText(Bit(code1, 12)));
}

void CDataSheetPrinter::DrawInputsOutputs(DrawContext& dc) {
    const ParameterSet& ps = g_ParameterSet;
    const VariantFlags& vf = g_VariantFlags;
    const int64_t n = m_ctx.firmware;
    const uint16_t code1 = ps.wStructureCode1, code2 = ps.wStructureCode2;
    DrawSectionTitle(dc, 10002);  // 22

    // 23: binary inputs and emergency input contact types.
    const QString emergency =
        n < 214000001 || !vf.bAdvancedVariant ? QStringLiteral("-----") : Res(Bit(code1, 6) ? 10108 : 10107);
    DrawDoubleRowId(dc, 10249, Res(Bit(code1, 7) ? 10108 : 10107), 10250, emergency);

    // 24: mode input.
    if (n >= 305000001 && vf.bAdvancedVariant) {
        static constexpr unsigned kModeIds[4] = {10717, 10718, 10169, 139};
        const uint8_t fn = SheetFields::ModeInputFunction();
        DrawRowId(dc, 10722, fn < 4 ? Res(kModeIds[fn]) : QString());
    }

    // 25: remote and alternative control source.
    const int mode = ps.byControlMode, mode2 = ps.byAltControlMode;
    QString remote, alternative;
    if (vf.bAdvancedVariant) {
        remote = mode <= 14 ? ControlSourceText(mode) : Res(10115);
        // Examples on the advanced variant: mode 3 with mode2 8 leaves the alternative empty, and
        // mode 3 with mode2 2 prints source 2. Mode 8 prints text 10100 whatever mode2 holds.
        if (mode == 8 || mode2 == 255)
            alternative = Res(10100);
        else if (mode2 != 8)
            alternative = ControlSourceText(mode2);
    } else {
        // On the basic variant, remote has its own texts only for modes 7 and 8, and alternative
        // only for modes 6 and 7. Any other mode falls back to 10115 for remote and 10100 for
        // alternative.
        remote = Res(mode == 7 ? 10116 : mode == 8 ? 10117 : 10115);
        alternative = Res(mode == 6 ? 10115 : mode == 7 ? 10116 : 10100);
    }
    DrawDoubleRowId(dc, 10246, remote, 10247, alternative);

    DrawDoubleRowId(dc, 10285, QStringLiteral("0 - %1").arg(ps.byIntermediateClose), 10284,  // 26
                    QStringLiteral("%1 - 100").arg(ps.byIntermediateOpen));

    // 27-29: analogue outputs.
    const bool aa2 = vf.bAnalogExtension && Bit(code2, 3);
    QString aa2Text = !vf.bAnalogExtension ? Res(10084)
                      : !Bit(code2, 3)     ? Res(10100)
                                           : Res(Bit(code2, 4) ? 10254 : 10103);
    DrawDoubleRowId(dc, 10253, Res(Bit(code1, 13) ? 10254 : 10103), 10659, aa2Text);
    m_nPrintY -= 32;  // 28, in the value font of block 27
    DrawText(dc, 740, CurrentRange(Bit(code1, 14)));
    if (aa2) DrawText(dc, 1610, CurrentRange(Bit(code2, 5)));
    m_nPrintY -= 32;  // 29
    DrawText(dc, 740, CharacteristicText(Bit(code1, 15)));
    if (aa2) DrawText(dc, 1610, CharacteristicText(Bit(code2, 6)));

    DrawAnalogInputs(dc);  // 30-31

    // 32-35: binary outputs 1/5, 2/6, 3/7, 4/8.
    const uint8_t outputs[8] = {ps.byOutputSignal1, ps.byOutputSignal2, ps.byOutputSignal3, ps.byOutputSignal4,
                                ps.byOutputSignal5, ps.byOutputSignal6, ps.byOutputSignal7, ps.byOutputSignal8};
    const QString output = Res(10257);
    // Each row pairs output i+1 on the left with output i+5 on the right: the first row shows
    // outputs 1 and 5, the last shows 4 and 8.
    for (int i = 0; i < 4; ++i) {
        DrawDoubleRow(dc, output + QStringLiteral(" %1").arg(i + 1), BinaryOutputSignalText(outputs[i]),
                      output + QStringLiteral(" %1").arg(i + 5), BinaryOutputSignalText(outputs[i + 4]), false);
    }
}
