// The data-sheet engine: text fitting, range values, row layouts, fonts and the header.

#include <gtest/gtest.h>

#include "app/DataSheetPrinter.h"
#include "test_data_sheet_support.h"

namespace data_sheet_engine_test {

using plat::DrawOp;
using plat::RecordingDrawContext;

namespace {

// Every character 10 units wide, 'W' 11 and 'M' 400.
QSize TestMeasure(const plat::FontSpec&, const QString& text) {
    int w = 0;
    // Widths are summed per character, so 37 'a' measure 370 and one 'W' adds a single unit; the
    // height is always 26.
    for (QChar c : text) w += c == u'W' ? 11 : c == u'M' ? 400 : 10;
    return QSize(w, 26);
}

TEST(DataSheetEngine, FitTextToColumnEdges) {
    RecordingDrawContext dc;
    dc.SetMeasure(TestMeasure);
    const QString exact = QString(37, u'a');         // 370: exactly column 3
    const QString wider = u'W' + QString(36, u'a');  // 371
    struct Case {
        QString text;
        int mode;
        QString expected;
    } cases[] = {
        {exact, 3, exact},
        {wider, 3, u'W' + QString(33, u'a') + u'.'},  // 11 + 330 + 10 = 351, plus 10 fits 370
        {QString(50, u'a'), 1, QString(50, u'a')},    // 500 fits column 1
        {QString(50, u'a'), 2, QString(43, u'a') + u'.'},
        {QStringLiteral("M"), 3, QStringLiteral("M.")},  // one character that does not fit
        {QStringLiteral("MM"), 6, QStringLiteral("M.")},
        {QStringLiteral("abc"), 0, QStringLiteral("a.")},  // unknown mode: width 0
        {QString(), 3, QString()},
    };
    // Across the cases, overflowing text keeps at least its first character plus a dot, even when
    // that character alone is too wide ('M' at 400) or the width is 0; in mode 2 the 50 'a' keep
    // 43, which is 430 plus 10 for the dot.
    for (const Case& c : cases) {
        EXPECT_EQ(CDataSheetPrinter::FitTextToColumn(dc, c.text, c.mode), c.expected) << c.text.toStdString();
    }
    EXPECT_EQ(CDataSheetPrinter::ColumnWidth(4), 500);
    EXPECT_EQ(CDataSheetPrinter::ColumnWidth(5), 450);
    // Mode 7 is not a known column and gets width 0, the same width the unknown mode 0 case relies
    // on above.
    EXPECT_EQ(CDataSheetPrinter::ColumnWidth(7), 0);
}

TEST(DataSheetEngine, RangeValueIsDrawnInThreeRightAlignedPieces) {
    RecordingDrawContext dc;
    CDataSheetPrinter sheet;
    // A value split at its dash is drawn right-aligned at x+110, x+120 and x+210, which is 850,
    // 860 and 950 for x 740, with the alignment set to 2 before the pieces and back to 0 after
    // them.
    sheet.DrawRangeValue(dc, 740, -500, QStringLiteral("4 mA - 20 mA"));
    // The spaces after the dash are dropped from the right piece, giving "4.0 mA", while the
    // double space inside the left piece stays.
    sheet.DrawRangeValue(dc, 740, -532, QStringLiteral("0%  AUF -   4.0 mA"));
    sheet.DrawRangeValue(dc, 740, -564, QStringLiteral("no range"));  // guarded: plain value
    EXPECT_EQ(dc.Dump(),
              "align 2\n"
              "text 850 -500 right \"4 mA\"\n"
              "text 860 -500 right \"-\"\n"
              "text 950 -500 right \"20 mA\"\n"
              "align 0\n"
              "align 2\n"
              "text 850 -532 right \"0%  AUF\"\n"
              "text 860 -532 right \"-\"\n"
              "text 950 -532 right \"4.0 mA\"\n"
              "align 0\n"
              "text 740 -564 \"no range\"");
}

TEST(DataSheetEngine, RowOperationsMoveTheCursorAndUseTheirColumns) {
    RecordingDrawContext dc;
    CDataSheetPrinter sheet;
    // Each row first moves the cursor down and then draws, so the title lands 64 below -100 at
    // -164 and every later row lands 32 further down.
    sheet.m_nPrintY = -100;
    sheet.DrawSectionTitle(dc, 10198);
    sheet.DrawTextRow(dc, QStringLiteral("text"));
    sheet.DrawRow(dc, QStringLiteral("L"), QStringLiteral("V"));
    sheet.DrawIndentedRow(dc, QStringLiteral("L"), QStringLiteral("V"));
    // The final true sends the first value through the range drawing, so "1 - 2" appears as three
    // right-aligned pieces.
    sheet.DrawDoubleRow(dc, QStringLiteral("L1"), QStringLiteral("1 - 2"), QStringLiteral("L2"), QStringLiteral("V2"),
                        true);
    sheet.DrawIndentedDoubleRow(dc, QStringLiteral("L1"), QStringLiteral("V1"), QStringLiteral("L2"),
                                QStringLiteral("V2"));
    EXPECT_EQ(sheet.m_nPrintY, -100 - 64 - 5 * 32);
    // The x cursor is left at the last value column drawn, 1610.
    EXPECT_EQ(sheet.m_nPrintX, 1610);
    const QStringList expected = {
        "200 -164 Anlagendokumentation Stellantrieb TORVA 5",
        "240 -196 text",
        "240 -228 L",
        "740 -228 V",
        "290 -260 L",
        "740 -260 V",
        "240 -292 L1",
        "850 -292 right 1",
        "860 -292 right -",
        "950 -292 right 2",
        "1110 -292 L2",
        "1610 -292 V2",
        "290 -324 L1",
        "740 -324 V1",
        "1160 -324 L2",
        "1610 -324 V2",
    };
    EXPECT_EQ(sheet_test::TextLines(dc), expected);
    // Fonts: section bold, labels plain, values italic.
    const auto texts = dc.Texts();
    // Index 0 is the title, 2 and 3 are the label and value of the first plain row, and 7 is the
    // first range piece of the double row.
    EXPECT_EQ(texts[0].font, CDataSheetPrinter::FontOf(CDataSheetPrinter::kSectionFont, 0));
    EXPECT_EQ(texts[2].font.weight, 400);
    EXPECT_FALSE(texts[2].font.italic);
    EXPECT_TRUE(texts[3].font.italic);
    EXPECT_TRUE(texts[7].font.italic);  // range pieces in the value font
}

class DataSheetHeader : public ::testing::Test {
protected:
    void SetUp() override { sheet_test::BasicFixture(); }
    QStringList Header(uint8_t charset = 0) {
        // The context is replaced on each call so the recording holds only this print, and a fresh
        // sheet with a fixed today makes the date fallback repeatable.
        dc = RecordingDrawContext();
        CDataSheetPrinter sheet;
        sheet.SetToday([] { return QDate(2025, 11, 30); });
        sheet.OnBeginPrinting(charset);
        CDataSheetPrinter::OnPrepareDC(dc);
        sheet.OnPrint(dc);
        return sheet_test::TextLines(dc).mid(0, 5);
    }
    RecordingDrawContext dc;
};

TEST_F(DataSheetHeader, CompanyTitleDateAndProject) {
    EXPECT_EQ(Header(), QStringList({"200 0 TORVA Kalmet GmbH", "200 -64 Anlagendokumentation Stellantrieb TORVA 5",
                                     "1480 -64 Datum 7.3.2024", "200 -128 Projekt:", "320 -128 Wasserwerk Nord"}));
    EXPECT_EQ(dc.Ops()[0].ToString(), "mapmode 2");
    EXPECT_EQ(dc.Ops()[1].ToString(), "origin 100 100");
    EXPECT_EQ(dc.Ops()[2].ToString(), "font Arial -45 700 underline cs0");
    EXPECT_EQ(dc.Ops()[4].ToString(), "font Arial -35 400 cs0");
    // The first section starts after the gap: -128 - 32 - 64.
    EXPECT_EQ(sheet_test::TextLines(dc)[5], "200 -224 Antriebsinfo");
}

TEST_F(DataSheetHeader, DateRules) {
    // A day of 0 is printed as 0, but a month of 0 counts as no date, and the injected today is
    // used instead.
    g_DataSetDate = DataSetDate{2023, 5, 0, 0, 0};
    EXPECT_EQ(Header()[2], "1480 -64 Datum 0.5.2023");
    g_DataSetDate = DataSetDate{2023, 0, 0, 0, 0};
    EXPECT_EQ(Header()[2], "1480 -64 Datum 30.11.2025");  // no date: today
}

TEST_F(DataSheetHeader, VelorTitle) {
    // The new-generation flag alone switches the title's ending from "5" to "VELOR".
    g_ParameterSet.bNewGeneration = 1;
    EXPECT_EQ(Header()[1], "200 -64 Anlagendokumentation Stellantrieb TORVA VELOR");
}

TEST_F(DataSheetHeader, EveryFontCarriesTheCharacterSet) {
    Header(204);
    int fonts = 0;
    for (const DrawOp& op : dc.Ops()) {
        if (op.kind != DrawOp::Kind::Font) continue;
        ++fonts;
        EXPECT_EQ(op.font.charset, 204);
        // Only a font of height -26 may use the Symbol face; every other font must be Arial.
        EXPECT_EQ(op.font.face, op.font.height == -26 && op.font.face == "Symbol" ? "Symbol" : "Arial");
    }
    // More than 100 font selections show that the check ran over the whole sheet, not just the
    // header.
    EXPECT_GT(fonts, 100);
}

}  // namespace

}  // namespace data_sheet_engine_test
