/*
 * Lays out the data sheet as a stack of rows. OnPrint resets the per-sheet context, reads the
 * firmware number, the order-number type letter, the actuator kind and today's date, then calls
 * the block drawers in page order. Every row helper first moves m_nPrintY down by a fixed step and
 * then draws its label and value texts at fixed column x positions, so the call order alone
 * decides the vertical layout. Texts are shortened to their column width in the font selected just
 * before measuring. Every font is built with the charset stored by OnBeginPrinting, so that call
 * must come before OnPrint.
 */
#include "app/DataSheetPrinter.h"

#include <QDateTime>

#include "app/DataSheetTexts.h"
#include "model/FirmwareNumber.h"
#include "model/ParameterSet.h"
#include "model/SpeedConversion.h"
#include "platform/Strings.h"

using plat::DrawContext;
using plat::FontSpec;

namespace {

// Steps are in logical units: a plain row moves 32 down and a section title 64, which leaves a
// blank row's gap above each section.
constexpr int kRowStep = -32;
constexpr int kSectionStep = -64;

// x positions of the columns.
constexpr int kLabelX = 240;
// Indented labels sit 50 units right of their column's plain label, and the second column's
// positions are the first column's plus 870.
constexpr int kIndentedLabelX = 290;
constexpr int kValueX = 740;
constexpr int kLabel2X = 1110;
constexpr int kIndentedLabel2X = 1160;
constexpr int kValue2X = 1610;

}  // namespace

// Defaults to the current UTC date. SetToday can replace it, and OnPrint reads it once per sheet.
CDataSheetPrinter::CDataSheetPrinter() : m_today([] { return QDateTime::currentDateTimeUtc().date(); }) {}

// In this mode y grows upward, which is why every row step is negative and rows below the header
// have negative y.
void CDataSheetPrinter::OnPrepareDC(DrawContext& dc) {
    dc.SetMapMode(plat::MM_LOMETRIC);
    dc.SetViewportOrg(100, 100);
}

// Heights are negative logical units. An enum value outside the switch falls through to a
// default-constructed spec.
FontSpec CDataSheetPrinter::FontOf(SheetFont font, uint8_t charset) {
    const QString arial = QStringLiteral("Arial");
    switch (font) {
        case kCompanyFont:
            return {arial, -45, plat::FW_BOLD, false, true, charset};
        case kHeaderFont:
            return {arial, -35, plat::FW_NORMAL, false, false, charset};
        case kSectionFont:
            return {arial, -26, plat::FW_BOLD, false, false, charset};
        case kLabelFont:
            return {arial, -26, plat::FW_NORMAL, false, false, charset};
        case kValueFont:
            return {arial, -26, plat::FW_NORMAL, true, false, charset};
        case kMarkFont:
            return {QStringLiteral("Symbol"), -26, plat::FW_NORMAL, false, false, charset};
    }
    return {};
}

// Every sheet font uses the charset stored by OnBeginPrinting; if that was never called, the
// charset stays 0.
void CDataSheetPrinter::SelectSheetFont(DrawContext& dc, SheetFont font) {
    dc.SelectFont(FontOf(font, m_nPrintCharset));
}

// Modes follow the columns the row helpers use: 1 first label, 2 indented first label, 3 first
// value, 4 second label, 5 indented second label, 6 second value.
int CDataSheetPrinter::ColumnWidth(int mode) {
    static constexpr int kWidths[6] = {500, 450, 370, 500, 450, 370};
    return mode >= 1 && mode <= 6 ? kWidths[mode - 1] : 0;
}

// Measures with whatever font the context currently has, so the caller must select the target font
// first, as DrawFitted does.
QString CDataSheetPrinter::FitTextToColumn(DrawContext& dc, const QString& text, int mode) {
    const int width = ColumnWidth(mode);
    if (text.isEmpty()) return text;
    if (dc.GetTextExtent(text).width() <= width) return text;
    // Drops one character at a time and appends a dot, and a shortened candidate needs a 10-unit
    // margin that the full text does not. For example, a too-wide 12-character label tries 11
    // characters plus a dot, then 10, and so on down to 2. If nothing fits, the first character
    // plus a dot is returned.
    for (qsizetype n = text.size() - 1; n >= 2; --n) {
        const QString candidate = text.left(n) + u'.';
        if (dc.GetTextExtent(candidate).width() + 10 <= width) return candidate;
    }
    return text.left(1) + u'.';
}

void CDataSheetPrinter::DrawRangeValue(DrawContext& dc, int x, int y, const QString& text) {
    // Splits at the first dash and trims the spaces next to it. For example, "4 - 20" becomes "4"
    // ending at x+110, "-" ending at x+120 and "20" ending at x+210. Text without a dash is drawn
    // left-aligned at x like any value. Alignment goes back to left/top afterwards because the
    // other helpers draw left-aligned.
    const qsizetype dash = text.indexOf(u'-');
    if (dash < 0) {  // not a range: shown as a plain value
        m_nPrintX = x;
        dc.TextOut(x, y, text);
        return;
    }
    QString from = text.left(dash);
    while (from.endsWith(u' ')) from.chop(1);
    QString to = text.mid(dash + 1);
    while (to.startsWith(u' ')) to.remove(0, 1);
    m_nPrintX = x;
    dc.SetTextAlign(plat::TA_RIGHT);
    dc.TextOut(x + 110, y, from);
    dc.TextOut(x + 120, y, QStringLiteral("-"));
    dc.TextOut(x + 210, y, to);
    dc.SetTextAlign(plat::TA_LEFT | plat::TA_TOP);
}

// Draws on the current m_nPrintY, so row helpers step y before calling this. m_nPrintX records the
// last x used.
void CDataSheetPrinter::DrawText(DrawContext& dc, int x, const QString& text) {
    m_nPrintX = x;
    dc.TextOut(x, m_nPrintY, text);
}

void CDataSheetPrinter::DrawFitted(DrawContext& dc, SheetFont font, int x, int mode, const QString& text) {
    SelectSheetFont(dc, font);
    DrawText(dc, x, FitTextToColumn(dc, text, mode));
}

void CDataSheetPrinter::DrawSectionTitle(DrawContext& dc, unsigned id) {
    // Section titles start at x 200, left of the label column at 240, after a double row step.
    m_nPrintY += kSectionStep;
    SelectSheetFont(dc, kSectionFont);
    DrawText(dc, 200, plat::LoadResString(id));
}

void CDataSheetPrinter::DrawTextRow(DrawContext& dc, const QString& text) {
    m_nPrintY += kRowStep;
    SelectSheetFont(dc, kLabelFont);
    DrawText(dc, kLabelX, text);
}

void CDataSheetPrinter::DrawRow(DrawContext& dc, const QString& label, const QString& value) {
    m_nPrintY += kRowStep;
    DrawFitted(dc, kLabelFont, kLabelX, 1, label);
    DrawFitted(dc, kValueFont, kValueX, 3, value);
}

void CDataSheetPrinter::DrawRowId(DrawContext& dc, unsigned labelId, const QString& value) {
    DrawRow(dc, plat::LoadResString(labelId), value);
}

void CDataSheetPrinter::DrawIndentedRow(DrawContext& dc, const QString& label, const QString& value) {
    m_nPrintY += kRowStep;
    DrawFitted(dc, kLabelFont, kIndentedLabelX, 2, label);
    DrawFitted(dc, kValueFont, kValueX, 3, value);
}

void CDataSheetPrinter::DrawIndentedRowId(DrawContext& dc, unsigned labelId, const QString& value) {
    DrawIndentedRow(dc, plat::LoadResString(labelId), value);
}

void CDataSheetPrinter::DrawDoubleRow(DrawContext& dc, const QString& label1, const QString& value1,
                                      const QString& label2, const QString& value2, bool bRange) {
    m_nPrintY += kRowStep;
    DrawFitted(dc, kLabelFont, kLabelX, 1, label1);
    // A range value is drawn unshortened in three pieces; the plain path fits it to the first
    // value column instead.
    if (bRange) {
        SelectSheetFont(dc, kValueFont);
        DrawRangeValue(dc, kValueX, m_nPrintY, value1);
    } else {
        DrawFitted(dc, kValueFont, kValueX, 3, value1);
    }
    DrawFitted(dc, kLabelFont, kLabel2X, 4, label2);
    DrawFitted(dc, kValueFont, kValue2X, 6, value2);
}

void CDataSheetPrinter::DrawDoubleRowId(DrawContext& dc, unsigned label1, const QString& value1, unsigned label2,
                                        const QString& value2) {
    DrawDoubleRow(dc, plat::LoadResString(label1), value1, plat::LoadResString(label2), value2, false);
}

void CDataSheetPrinter::DrawIndentedDoubleRow(DrawContext& dc, const QString& label1, const QString& value1,
                                              const QString& label2, const QString& value2) {
    m_nPrintY += kRowStep;
    DrawFitted(dc, kLabelFont, kIndentedLabelX, 2, label1);
    DrawFitted(dc, kValueFont, kValueX, 3, value1);
    DrawFitted(dc, kLabelFont, kIndentedLabel2X, 5, label2);
    DrawFitted(dc, kValueFont, kValue2X, 6, value2);
}

void CDataSheetPrinter::DrawIndentedDoubleRowId(DrawContext& dc, unsigned label1, const QString& value1,
                                                unsigned label2, const QString& value2) {
    DrawIndentedDoubleRow(dc, plat::LoadResString(label1), value1, plat::LoadResString(label2), value2);
}

void CDataSheetPrinter::DrawHeader(DrawContext& dc) {
    // Block 1: company line.
    SelectSheetFont(dc, kCompanyFont);
    m_nPrintX = 200;
    // DrawHeader resets the row position, so it must run before any other block; everything below
    // is placed relative to this top line.
    m_nPrintY = 0;
    dc.TextOut(200, 0, QStringLiteral("TORVA Kalmet GmbH"));

    // Block 2: title and date of the set.
    SelectSheetFont(dc, kHeaderFont);
    m_nPrintY -= 64;
    QString title = plat::LoadResString(10198);
    const qsizetype five = title.indexOf(u'5');
    // For a new-generation set, the first '5' in the title resource is replaced by a fixed word. A
    // title without a '5' is left unchanged.
    if (g_ParameterSet.bNewGeneration && five >= 0) title.replace(five, 1, QStringLiteral("VELOR"));
    DrawText(dc, 200, title);
    unsigned day = g_DataSetDate.day, month = g_DataSetDate.month, year = g_DataSetDate.year;
    // A set whose stored day and month are both zero counts as undated and shows the sheet's own
    // date; the year is not checked. The date is printed without zero padding.
    if (day == 0 && month == 0) {
        day = unsigned(m_ctx.today.day());
        month = unsigned(m_ctx.today.month());
        year = unsigned(m_ctx.today.year());
    }
    DrawText(dc, 1480, QStringLiteral("%1 %2.%3.%4").arg(plat::LoadResString(10199)).arg(day).arg(month).arg(year));

    // Block 3: project line, then a gap before the first section.
    m_nPrintY -= 64;
    DrawText(dc, 200, plat::LoadResString(10280));
    DrawText(dc, 320, SheetText(g_ParameterSet.szProjectText));
    // This is only half a row step, because the first section title adds its own 64.
    m_nPrintY -= 32;
}

void CDataSheetPrinter::OnPrint(DrawContext& dc) {
    // The context is reset so that no value from an earlier sheet survives. typeLetter is
    // character 2 of the order number, and GetActuatorKind combines it with the gearbox kind.
    m_ctx = SheetContext{};
    m_ctx.firmware = StoredFirmwareNumber();
    m_ctx.typeLetter = g_ParameterSet.szOrderNumber[2];
    m_ctx.motionKind = GetActuatorKind(g_ParameterSet.byAddGearboxKind, m_ctx.typeLetter);
    m_ctx.today = m_today();

    DrawHeader(dc);
    DrawDeviceInfo(dc);
    DrawValve(dc);
    DrawInputsOutputs(dc);
    DrawSafety(dc);
    DrawOtherSettings(dc);
    DrawFieldbus(dc);
    DrawDiagnosis(dc);
    DrawDeviceState(dc);
}
