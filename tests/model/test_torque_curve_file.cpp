// Torque-curve files: both cell separators, both number forms, the version, order-number and
// flange lines, and malformed input that must leave the curves as they were.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <clocale>
#include <sstream>
#include <string>

#include "model/Globals.h"
#include "model/TorqueCurveFile.h"

namespace {

// Gives every array and sample its own value, with negative and fractional ones included, so that
// any cell a failed parse overwrote would show.
void FillCurves(double offset) {
    for (int a = 0; a < kTorqueCurveArrays; ++a)
        for (int i = 0; i < kTorqueCurveSamples; ++i)
            g_TorqueCurves.adCurve[size_t(a)][size_t(i)] = offset + a * 100.0 + i * 0.37 - 20.0;
}

// Builds a title followed by `kTorqueCurveSamples` cells, each preceded by `sep`. The values are
// first, first+1, and so on; `std::to_string` gives six decimals, and the point becomes a comma
// when `comma` is set.
std::string Row(const std::string& title, char sep, double first, bool comma) {
    std::string s = title;
    for (int i = 0; i < kTorqueCurveSamples; ++i) {
        std::string v = std::to_string(first + i);  // "12.000000"
        if (comma) v[v.find('.')] = ',';
        s += sep + v;
    }
    return s + "\n";
}

// A file in the given form; chart rows carry first values 1000*chart + 100*row.
std::string MakeFile(char sep, bool comma, bool german, const std::string& version, const std::string& tail) {
    std::string s;
    if (!version.empty()) s += "Version:" + std::string(1, sep) + version + "\n\n";
    for (int chart = 1; chart <= 3; ++chart) {
        for (int row = 0; row < 4; ++row) {
            std::string title;
            if (german)
                title = row == 0 ? "Drehmo-Kurve " + std::to_string(chart - 1) + " => Wegposition Richtung ZU:"
                                 : "Drehmo-Kurve x";
            else
                title = "Torque chart " + std::to_string(chart) + " => Position CLOSE:";
            s += Row(title, sep, 1000.0 * chart + 100.0 * row, comma);
        }
        s += "\n";
    }
    return s + tail;
}

class TorqueCurveFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_TorqueCurves = TorqueCurves{};
        g_TorqueCurveInfo = TorqueCurveInfo{};
        g_bCurvePresent = 0;
    }
    // Wraps the text in a stream; `csv` is passed through to the parser.
    static bool Parse(const std::string& text, bool csv) {
        std::istringstream in(text);
        return ParseTorqueCurveFile(in, csv);
    }
};

// The chart and row to array mapping is not sequential: chart 1 row 0 goes to 6, chart 2 row 3 to
// 3, and chart 3 row 1 to 11. Version "1.0" gives `nVersion` 10.
TEST_F(TorqueCurveFileTest, ChartRowsLandInTheirArrays) {
    const std::string tail = "Order number:\t8QA7301-5EB20-4AB1\nTorque measurement flange:\tYes\t\n";
    ASSERT_TRUE(Parse(MakeFile('\t', true, false, "1.0", tail), false));
    for (int chart = 1; chart <= 3; ++chart)
        for (int row = 0; row < 4; ++row) {
            const auto& a = g_TorqueCurves.adCurve[size_t(TorqueCurveArrayIndex(chart, row))];
            EXPECT_DOUBLE_EQ(a[0], 1000.0 * chart + 100.0 * row);
            EXPECT_DOUBLE_EQ(a[109], 1000.0 * chart + 100.0 * row + 109);
        }
    EXPECT_EQ(TorqueCurveArrayIndex(1, 0), 6);
    EXPECT_EQ(TorqueCurveArrayIndex(2, 3), 3);
    EXPECT_EQ(TorqueCurveArrayIndex(3, 1), 11);
    EXPECT_EQ(g_TorqueCurveInfo.strVersion, "1.0");
    EXPECT_EQ(g_TorqueCurveInfo.nVersion, 10);
    EXPECT_EQ(g_TorqueCurveInfo.strOrderNumber, "8QA7301-5EB20-4AB1");
    EXPECT_EQ(g_TorqueCurveInfo.bTorqueFlange, 1);
    EXPECT_EQ(g_bCurvePresent, 1);
}

// The same data in every accepted form loads alike.
TEST_F(TorqueCurveFileTest, AllFormsLoadAlike) {
    struct Form {
        char sep;
        bool csv, comma, german;
        const char* tail;
    } forms[] = {
        {'\t', false, true, false, "Order number:\tX1\nTorque measurement flange:\tYes\t\n"},
        {';', true, true, false, "Order number:;X1\nTorque measurement flange:;Yes;\n"},
        {'\t', false, false, false, "Order number:\tX1\nTorque measurement flange:\tYes\t\n"},
        {';', true, false, true, "Bestellbezeichnung:X1\nZusatzgetriebe: Drehgetriebe\nDrehmomentmessflansch: Ja\n"},
        {'\t', false, true, true, "Bestellbezeichnung:\tX1\r\nDrehmomentmessflansch:\tJa\r\n"},
    };
    // The first form's curves become the reference, so the first form is compared with itself and
    // each later form with it.
    TorqueCurves first{};
    for (const Form& f : forms) {
        SCOPED_TRACE(f.tail);
        // `SetUp` is called again to reset the globals between forms.
        SetUp();
        ASSERT_TRUE(Parse(MakeFile(f.sep, f.comma, f.german, "1.0", f.tail), f.csv));
        EXPECT_EQ(g_bCurvePresent, 1);
        EXPECT_EQ(g_TorqueCurveInfo.strOrderNumber, "X1");
        EXPECT_EQ(g_TorqueCurveInfo.bTorqueFlange, 1);
        if (&f == forms) first = g_TorqueCurves;
        EXPECT_EQ(g_TorqueCurves.adCurve, first.adCurve);
    }
}

TEST_F(TorqueCurveFileTest, GermanTitlesCountFromZeroOrOne) {
    std::string text = MakeFile('\t', true, true, "", "Bestellbezeichnung: A\n");
    // Renumbers from chart 3 down to 1. Going upward, turning 0 into 1 first would make the next
    // search for "Drehmo-Kurve 1 =>" hit the title just renamed.
    for (int chart = 3; chart >= 1; --chart) {  // renumber 0-based titles to 1-based
        const std::string from = "Drehmo-Kurve " + std::to_string(chart - 1) + " =>";
        text.replace(text.find(from), from.size(), "Drehmo-Kurve " + std::to_string(chart) + " =>");
    }
    ASSERT_TRUE(Parse(text, false));
    EXPECT_EQ(g_bCurvePresent, 1);
}

// Without a version line no gearbox or flange line is read: the flag stays 0.
TEST_F(TorqueCurveFileTest, WithoutVersionTheFlangeLineIsIgnored) {
    g_TorqueCurveInfo.strVersion = "2.0";
    g_TorqueCurveInfo.nVersion = 20;
    ASSERT_TRUE(Parse(MakeFile('\t', true, false, "", "Order number:\tQ\nTorque measurement flange:\tYes\t\n"), false));
    // The preset "2.0"/20 are cleared, not kept, when the file has no version line.
    EXPECT_EQ(g_TorqueCurveInfo.nVersion, 0);
    EXPECT_EQ(g_TorqueCurveInfo.strVersion, "");
    EXPECT_EQ(g_TorqueCurveInfo.bTorqueFlange, 0);
    EXPECT_EQ(g_TorqueCurveInfo.strOrderNumber, "Q");
}

TEST_F(TorqueCurveFileTest, UnknownTitlesLoadNumbersButNoCurveAndKeepOrderNumber) {
    g_TorqueCurveInfo.strOrderNumber = "OLD";
    g_bCurvePresent = 1;
    std::string text = MakeFile('\t', true, false, "1.0", "Order number:\tNEW\n");
    // Overwrites the first 12 characters, "Torque chart", of chart 2's first title. Its numbers
    // still land in array 8, which gets 2000, but the curve flag drops to 0 and "NEW" is not
    // taken.
    text.replace(text.find("Torque chart 2 => Position CLOSE:"), 12, "Something el");
    ASSERT_TRUE(Parse(text, false));
    EXPECT_EQ(g_bCurvePresent, 0);
    EXPECT_EQ(g_TorqueCurveInfo.strOrderNumber, "OLD");
    EXPECT_DOUBLE_EQ(g_TorqueCurves.adCurve[8][0], 2000.0);
}

TEST_F(TorqueCurveFileTest, CellsThatAreNoNumbersReadAsZero) {
    std::string text = MakeFile('\t', true, false, "1.0", "");
    // These are the first two cells of chart 1 row 0 (array 6). An empty cell still takes a
    // column, since 1002 stays in sample 2.
    const std::string first = "\t1000,000000\t";
    text.replace(text.find(first), first.size(), "\tabc\t");
    const std::string second = "\t1001,000000\t";
    text.replace(text.find(second), second.size(), "\t\t");
    ASSERT_TRUE(Parse(text, false));
    EXPECT_DOUBLE_EQ(g_TorqueCurves.adCurve[6][0], 0.0);
    EXPECT_DOUBLE_EQ(g_TorqueCurves.adCurve[6][1], 0.0);
    EXPECT_DOUBLE_EQ(g_TorqueCurves.adCurve[6][2], 1002.0);
}

// Malformed files leave every curve and the curve info as they were.
TEST_F(TorqueCurveFileTest, MalformedFilesChangeNothing) {
    const std::string good = MakeFile('\t', true, false, "1.0", "Order number:\tN\n");
    // Removes cells 50 to 109 of chart 2 row 3, the ones from 2250 up, so that row comes 60 cells
    // short.
    std::string shortRow = good;
    {
        const size_t rowStart = shortRow.find("\t2200,000000");       // chart 2, row 3
        const size_t cut = shortRow.find("\t2250,000000", rowStart);  // drop the last 60 cells of a row
        const size_t eol = shortRow.find('\n', cut);
        shortRow.erase(cut, eol - cut);
    }
    std::string noValues = good;
    noValues.insert(noValues.find("Torque chart 3 => Position CLOSE"), "Torque chart 3 alone\n");
    const std::string longCell = "Version:\t1.0\n\n" + std::string(5000, 'x') + "\n";
    // Besides the empty and truncated texts, the cases cover a title line without values, a
    // 5000-character cell, NUL bytes, and a title followed only by blank lines; each is parsed in
    // both separator modes.
    const std::string cases[] = {
        "",
        "Version:\t1.0\n",
        "V",
        good.substr(0, good.size() / 2),
        good.substr(0, good.find("Order number") - 20),  // cut inside the last value row
        shortRow,
        noValues,
        longCell,
        std::string("\0\0\0\t\t\n", 6),
        "Torque chart 1 => Position CLOSE:\n\n\n",
    };
    FillCurves(5.0);
    // A non-default curve info and curve flag make any partial write by a failed parse visible.
    g_TorqueCurveInfo = {"0.9", 9, "KEEP", 1};
    g_bCurvePresent = 1;
    const TorqueCurves before = g_TorqueCurves;
    for (const std::string& text : cases) {
        for (bool csv : {false, true}) {
            SCOPED_TRACE(text.substr(0, 40));
            EXPECT_FALSE(Parse(text, csv));
            EXPECT_EQ(g_TorqueCurves.adCurve, before.adCurve);
            EXPECT_EQ(g_TorqueCurveInfo.strVersion, "0.9");
            EXPECT_EQ(g_TorqueCurveInfo.strOrderNumber, "KEEP");
            EXPECT_EQ(g_TorqueCurveInfo.bTorqueFlange, 1);
            EXPECT_EQ(g_bCurvePresent, 1);
        }
    }
}

TEST_F(TorqueCurveFileTest, OverlongCellsAreCutNotOverrun) {
    std::string text = MakeFile('\t', true, false, "1.0", "Order number:\t" + std::string(300, 'Z') + "\n");
    ASSERT_TRUE(Parse(text, false));
    // 14 is the length of "Order number:\t", so the whole line is capped at `kTorqueCurveMaxCell`
    // and the number keeps the rest.
    EXPECT_EQ(g_TorqueCurveInfo.strOrderNumber.size(), kTorqueCurveMaxCell - 14);
}

// Accepts the English and German labels with tab, blank or ';' after the colon; any other label,
// or an empty stream, gives 0.
TEST_F(TorqueCurveFileTest, FlangeLineForms) {
    struct Case {
        const char* text;
        int flag;
    } cases[] = {
        {"Torque measurement flange:\tYes\t\n", 1}, {"Torque measurement flange:\tNo\t\n", 0},
        {"Drehmomentmessflansch: Ja\n", 1},         {"Drehmomentmessflansch:\tYes\n", 1},
        {"Drehmomentmessflansch: Nein\n", 0},       {"Order number:\tYes\n", 0},
        {"Torque measurement flange:;Yes;\n", 1},   {"", 0},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        EXPECT_EQ(ReadFlangeLine(in), c.flag) << c.text;
    }
}

// Save then load reproduces every value to two decimals, also under a German number locale.
TEST_F(TorqueCurveFileTest, SaveAndLoadRoundTrip) {
    // If the German locale is missing, `setlocale` returns null, the test runs under the current
    // locale, and the locale is only reset when it was changed.
    const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FillCurves(0.004);
    g_TorqueCurveInfo = {"", 0, "8QB7411-6HA21-2CA1", 1};
    const TorqueCurves saved = g_TorqueCurves;
    const QString xls = dir.filePath("4711_TGraph.xls");
    ASSERT_TRUE(SaveTorqueCurveFile(xls));

    g_TorqueCurves = TorqueCurves{};
    g_TorqueCurveInfo = TorqueCurveInfo{};
    ASSERT_EQ(LoadTorqueCurveFile(xls), CurveLoadResult::Loaded);
    // Values are written with two decimals, so each one comes back within 0.005.
    for (int a = 0; a < kTorqueCurveArrays; ++a)
        for (int i = 0; i < kTorqueCurveSamples; ++i)
            EXPECT_NEAR(g_TorqueCurves.adCurve[size_t(a)][size_t(i)], saved.adCurve[size_t(a)][size_t(i)], 0.005);
    EXPECT_EQ(g_TorqueCurveInfo.strOrderNumber, "8QB7411-6HA21-2CA1");
    EXPECT_EQ(g_TorqueCurveInfo.bTorqueFlange, 1);  // kept: an unset version is written as 1.0
    EXPECT_EQ(g_TorqueCurveInfo.nVersion, 10);

    // The same file with ';' cells as ".csv" loads alike.
    QFile in(xls);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    // Swaps every tab for ';' and saves the result with the upper-case extension ".CSV"; the
    // curves must equal those read from the tab file.
    bytes.replace('\t', ';');
    QFile out(dir.filePath("curve.CSV"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    const TorqueCurves fromXls = g_TorqueCurves;
    g_TorqueCurves = TorqueCurves{};
    ASSERT_EQ(LoadTorqueCurveFile(out.fileName()), CurveLoadResult::Loaded);
    EXPECT_EQ(g_TorqueCurves.adCurve, fromXls.adCurve);
    EXPECT_EQ(LoadTorqueCurveFile(dir.filePath("missing.xls")), CurveLoadResult::CannotOpen);
    if (german) std::setlocale(LC_NUMERIC, "C");
}

TEST_F(TorqueCurveFileTest, WrittenFormStartsAndEndsAsExpected) {
    g_TorqueCurveInfo = {"1.0", 10, "ABC", 0};
    g_TorqueCurves.adCurve[6][0] = 12.345;
    g_TorqueCurves.adCurve[6][1] = -0.5;
    std::ostringstream out;
    WriteTorqueCurveFile(out);
    const std::string s = out.str();
    // `rfind` from position 0 is a starts-with check. The written form uses a decimal comma and
    // two decimals: 12.345 becomes "12,35", -0.5 becomes "-0,50", and an unset cell becomes
    // "0,00".
    EXPECT_EQ(s.rfind("Version:\t1.0\n\nTorque chart 1 => Position CLOSE:\t12,35\t-0,50\t0,00\t", 0), 0u)
        << s.substr(0, 80);
    EXPECT_NE(s.find("\nTorque chart 3 => Torque OPEN:\t"), std::string::npos);
    const std::string end = "\n\nOrder number:\tABC\nTorque measurement flange:\tNo\t\n";
    // Flag 0 is written as "No", followed by a trailing tab.
    EXPECT_EQ(s.substr(s.size() - end.size()), end);
    // Only the extension of the last path component counts, in any letter case: "a.csv/b" is not a
    // csv file.
    EXPECT_TRUE(IsCsvCurveFile("a/b.Csv"));
    EXPECT_FALSE(IsCsvCurveFile("a.csv/b"));
    EXPECT_FALSE(IsCsvCurveFile("b.xls"));
}

}  // namespace
