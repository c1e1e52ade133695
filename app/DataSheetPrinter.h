#pragma once
// The printed data sheet of the parameter set: one page of label/value rows under a header.
//
// Coordinates are MM_LOMETRIC logical units (0.1 mm, y up) with the viewport origin 100/100
// device units from the printable area's corner. m_nPrintY is the top edge of the current row:
// 0 at the top of the page, negative below; every row operation first moves it down by its
// step and then draws all of its texts on the new line. Columns: first label at 240 (indented
// 290), first value at 740, second label at 1110 (indented 1160), second value at 1610.
//
// The parameter view creates one printer per page drawing (print or each preview repaint):
//   CDataSheetPrinter sheet;  sheet.OnBeginPrinting(charset);
//   CDataSheetPrinter::OnPrepareDC(dc);  sheet.OnPrint(dc);

#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>

#include "platform/DrawContext.h"

class ConnectivityInfo;

class CDataSheetPrinter {
public:
    enum SheetFont { kCompanyFont, kHeaderFont, kSectionFont, kLabelFont, kValueFont, kMarkFont };

    CDataSheetPrinter();

    // Mapping mode MM_LOMETRIC and viewport origin (100, 100), for printing and preview only.
    static void OnPrepareDC(plat::DrawContext& dc);
    // The character set every font of the sheet is created with (by user-interface language).
    void OnBeginPrinting(uint8_t charset) { m_nPrintCharset = charset; }
    // Draws blocks 1 to 68.
    void OnPrint(plat::DrawContext& dc);

    // Today's date (UTC) for a set without date; tests fix it.
    void SetToday(std::function<QDate()> today) { m_today = std::move(today); }

    // ---- fonts and row operations ----
    static plat::FontSpec FontOf(SheetFont font, uint8_t charset);
    void SelectSheetFont(plat::DrawContext& dc, SheetFont font);

    // Column widths by mode 1..6 (500, 450, 370, 500, 450, 370); 0 for any other mode.
    static int ColumnWidth(int mode);
    // The text shortened to "prefix." until it fits the column (measured in the selected font).
    static QString FitTextToColumn(plat::DrawContext& dc, const QString& text, int mode);
    // "A - B" as three right-aligned pieces ending at x+110, x+120 and x+210.
    void DrawRangeValue(plat::DrawContext& dc, int x, int y, const QString& text);

    void DrawSectionTitle(plat::DrawContext& dc, unsigned id);
    void DrawTextRow(plat::DrawContext& dc, const QString& text);
    void DrawRow(plat::DrawContext& dc, const QString& label, const QString& value);
    void DrawRowId(plat::DrawContext& dc, unsigned labelId, const QString& value);
    void DrawIndentedRow(plat::DrawContext& dc, const QString& label, const QString& value);
    void DrawIndentedRowId(plat::DrawContext& dc, unsigned labelId, const QString& value);
    void DrawDoubleRow(plat::DrawContext& dc, const QString& label1, const QString& value1, const QString& label2,
                       const QString& value2, bool bRange);
    void DrawDoubleRowId(plat::DrawContext& dc, unsigned label1, const QString& value1, unsigned label2,
                         const QString& value2);
    void DrawIndentedDoubleRow(plat::DrawContext& dc, const QString& label1, const QString& value1,
                               const QString& label2, const QString& value2);
    void DrawIndentedDoubleRowId(plat::DrawContext& dc, unsigned label1, const QString& value1, unsigned label2,
                                 const QString& value2);

    int m_nPrintX = 0;
    int m_nPrintY = 0;
    uint8_t m_nPrintCharset = 0;

private:
    // Per-sheet values taken once when the sheet starts.
    struct SheetContext {
        int64_t firmware = 0;  // N
        int motionKind = 1;    // GetActuatorKind of the gearbox kind and the type letter
        char16_t typeLetter = 0;
        QDate today;
    };

    void DrawText(plat::DrawContext& dc, int x, const QString& text);
    void DrawFitted(plat::DrawContext& dc, SheetFont font, int x, int mode, const QString& text);

    // Blocks, grouped by section.
    void DrawHeader(plat::DrawContext& dc);             // 1-3
    void DrawDeviceInfo(plat::DrawContext& dc);         // 4-10
    void DrawValve(plat::DrawContext& dc);              // 11-21
    void DrawAdditionalGearbox(plat::DrawContext& dc);  // 13-16
    void DrawInputsOutputs(plat::DrawContext& dc);      // 22-35
    void DrawAnalogInputs(plat::DrawContext& dc);       // 30-31
    void DrawSafety(plat::DrawContext& dc);             // 36-42
    void DrawOtherSettings(plat::DrawContext& dc);      // 43-51
    void DrawFilterAndFlange(plat::DrawContext& dc);    // 48
    void DrawFieldbus(plat::DrawContext& dc);           // 52-56
    void DrawDiagnosis(plat::DrawContext& dc);          // 57-62
    void DrawDeviceState(plat::DrawContext& dc);        // 63-68

    SheetContext m_ctx;
    std::function<QDate()> m_today;
};
