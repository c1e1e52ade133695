// "Bestelldaten / Ausstattung": serial-number forms, the report lines by kind and generation,
// the additional-equipment list with its marked ranges, and how the dialog closes.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "dialogs/DiaBestelldaten.h"
#include "model/ParameterSet.h"
#include "model/VariantFlags.h"
#include "platform/GuiTestApp.h"
#include "platform/MessageBox.h"
#include "support/TestPaths.h"

namespace orderdata_dialog_test {

namespace {

class OrderData : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        g_ParameterSet = ParameterSet{};
        g_VariantFlags = VariantFlags{};
        SetOrderTextSource({});
    }
    void TearDown() override { SetOrderTextSource({}); }
    // Copies the ASCII text into szOrderNumber, widening each char to char16_t, and stops after 16
    // characters. It then writes the terminator at index i. A full 16-character number such as
    // "8QA50100CA000AA0" ends the loop with i = 16, so the array needs room for 17 elements.
    static void SetOrder(const char* text) {
        size_t i = 0;
        for (; text[i] && i < 16; ++i) g_ParameterSet.szOrderNumber[i] = char16_t(text[i]);
        g_ParameterSet.szOrderNumber[i] = 0;
    }
    // Keeps only each report line's text, so the tests can compare plain strings with contains()
    // and indexing.
    static QStringList Lines(const OrderDataReport& r) {
        QStringList out;
        for (const auto& l : r.lines) out << l.text;
        return out;
    }
};

// DoModal blocks in its own event loop. The zero-delay single-shot timer queues act to run once
// that loop spins, with the dialog already shown. act must end the dialog itself, or DoModal never
// returns. With dlg as the context object, Qt drops the call if dlg is destroyed first. The return
// value is the dialog's result code.
int RunModal(plat::CDialog& dlg, std::function<void()> act) {
    QTimer::singleShot(0, &dlg, [act] { act(); });
    return dlg.DoModal();
}

// Both serial-number fields show the works number as the number it is: nine digits at least,
// the part above 10^9 in front; only 0 (no number) leaves a field empty.
TEST_F(OrderData, SerialNumberFieldsShowTheWholeNumber) {
    // number is the works number put into the set, and text is the string expected both from
    // FormatWorksNumber and in each dialog field.
    const struct {
        uint64_t number;
        const char* text;
    } cases[] = {
        {0, ""},
        {1, "000000001"},
        {123, "000000123"},
        {999999999, "999999999"},
        {1000000000, "1000000000"},
        {3000000000ULL, "3000000000"},
        {12000000345ULL, "12000000345"},
        // The largest a ".ste" file carries (high part a full 32-bit word), and the largest at all.
        {4294967295999999999ULL, "4294967295999999999"},
        {UINT64_MAX, "18446744073709551615"},
    };
    // Each case checks the formatter directly, then through a fresh dialog. For example, 123 is
    // padded to the nine digits "000000123", while 1000000000 has ten digits and is shown whole.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(FormatWorksNumber(c.number), text);
        // Both numbers get the same value, so both fields must show the same text.
        g_ParameterSet.nWorksNumber = c.number;
        g_ParameterSet.nFirstWorksNumber = c.number;
        // A new dialog per case, so its fields are filled from the set as it stands for this case.
        CDiaBestelldaten dlg;
        RunModal(dlg, [&] {
            EXPECT_EQ(dlg.GetDlgItemText(CDiaBestelldaten::IDC_WORKS_NUMBER), text);
            EXPECT_EQ(dlg.GetDlgItemText(CDiaBestelldaten::IDC_FIRST_WORKS_NUMBER), text);
            // Ending with IDOK lets DoModal return before the next case builds its dialog.
            dlg.EndDialog(plat::IDOK);
        });
    }
}

TEST_F(OrderData, KindLineByGenerationTypeAndControlMode) {
    // velor chooses the generation flag and the order-number prefix, and mode is the fifth
    // character of the number.
    const struct {
        bool velor;
        int kind;  // 0 rotary, 1 linear, 2 part-turn, 3 small part-turn
        char mode;
        bool modulating;
        const char* line;
    } cases[] = {
        {false, 0, '0', false, "- Drehantrieb für Steuereinrichtungen"},
        {false, 1, '5', true, "- Schubantrieb für Regeleinrichtungen"},
        {false, 2, '8', true, "- Schwenkantrieb für Regelung im Dauerbetrieb"},
        {false, 3, '0', false, "- Kleiner Schwenkantrieb für Steuereinrichtungen"},
        {true, 0, '0', false, "- Elektrischer Drehantrieb für AUF-ZU-Betrieb"},
        {true, 0, '3', false, "- Elektrischer Drehantrieb für Inching-/Positionierbetrieb"},
        {true, 0, '5', true, "- Elektrischer Drehantrieb für Modulationsbetrieb"},
        {true, 0, '8', true, "- Elektrischer Drehantrieb für permanenten Modulationsbetrieb"},
        // A VELOR part-turn actuator is not called a rotary one.
        {true, 2, '5', true, "- Schwenkantrieb für Regeleinrichtungen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Flags are reset per case so that exactly one kind flag is set below and no earlier
        // modulating value stays.
        g_VariantFlags = VariantFlags{};
        g_ParameterSet.bNewGeneration = c.velor;
        g_VariantFlags.bRotary = c.kind == 0;
        g_VariantFlags.bLinear = c.kind == 1;
        g_VariantFlags.bPartTurn = c.kind == 2;
        g_VariantFlags.bSmallPartTurn = c.kind == 3;
        g_VariantFlags.bModulating = c.modulating;
        // Builds a 16-character number: the four-character prefix, the mode character as fifth,
        // then an 11-character tail. For example, "8QA7" + '3' + "0100CA000AA0" gives
        // "8QA730100CA000AA0".
        std::string order = c.velor ? "8QA7" : "8QA5";
        order += c.mode;
        order += "0100CA000AA0";
        SetOrder(order.c_str());
        const QStringList lines = Lines(BuildOrderDataReport());
        // ASSERT rather than EXPECT, so lines[1] is never read from a shorter list.
        ASSERT_GE(lines.size(), 2);
        // The first line names only the generation, taken from bNewGeneration.
        EXPECT_EQ(lines[0], c.velor ? QStringLiteral("- TORVA VELOR") : QStringLiteral("- TORVA 5"));
        EXPECT_EQ(lines[1], QString::fromUtf8(c.line));
    }
}

TEST_F(OrderData, RangesFunctionsAndSuppliedProductTexts) {
    SetOrder("8QB50100CA000AH0");
    // A linear actuator with 25000 N nominal force gives 30 % × 25000 N = 7.5 kN as the lower
    // limit and 100 % × 25000 N = 25.0 kN as the upper.
    g_VariantFlags.bLinear = 1;
    g_VariantFlags.nNominalTorque = 25000;  // N
    g_VariantFlags.nMinTrippingPercent = 30;
    g_ParameterSet.byMaxTorquePercent = 100;
    // Positioner and split-range together are expected as one combined line, not two.
    g_VariantFlags.bPositioner = 1;
    g_VariantFlags.bSplitRange = 1;
    QStringList lines = Lines(BuildOrderDataReport());
    // On failure the whole report is printed, one line each, so a mismatch in wording is visible.
    EXPECT_TRUE(lines.contains(QStringLiteral("- Stellkraftbereich [kN]: 7.5 - 25.0")))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("- Stellungsregler + Split-range-Funktion")));
    // Without product data no dimension line is invented.
    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(), [](const QString& l) { return l.contains("Gewinde"); }));

    // The source also checks that it is asked with the stored order number. It answers only Thread
    // and Stroke and returns an empty string for every other text, so only those two product lines
    // can appear.
    SetOrderTextSource([](OrderText which, const QString& order) {
        EXPECT_EQ(order, QStringLiteral("8QB50100CA000AH0"));
        switch (which) {
            case OrderText::Thread:
                return QStringLiteral("M20x1.5");
            case OrderText::Stroke:
                return QStringLiteral("650");
            default:
                return QString();
        }
    });
    // The report is kept whole here so its line count can be checked against the dialog's label
    // count.
    const OrderDataReport report = BuildOrderDataReport();
    lines = Lines(report);
    EXPECT_TRUE(lines.contains(QStringLiteral("- Schubstange (ohne Laterne) Gewinde: M20x1.5")));
    EXPECT_TRUE(lines.contains(QStringLiteral("- Hub [mm]: 400")));  // the stroke is capped
    // The report may never hold more lines than the dialog has labels for.
    EXPECT_LE(report.lines.size(), size_t(CDiaBestelldaten::kLineCount));

    // Flags are reset so the linear and positioner settings of the first part do not leak in.
    // byMaxTorquePercent stays at 100 from above, so 60 Nm at 50 % and 100 % gives "30 - 60".
    g_VariantFlags = VariantFlags{};
    g_VariantFlags.bRotary = 1;
    g_VariantFlags.nNominalTorque = 60;
    g_VariantFlags.nMinTrippingPercent = 50;
    EXPECT_TRUE(Lines(BuildOrderDataReport()).contains(QStringLiteral("- Drehmomentbereich [Nm]: 30 - 60")));
    // The upper limit is the highest tripping setting the set allows.
    g_ParameterSet.byMaxTorquePercent = 80;
    EXPECT_TRUE(Lines(BuildOrderDataReport()).contains(QStringLiteral("- Drehmomentbereich [Nm]: 30 - 48")));
}

TEST_F(OrderData, MountingLineByKind) {
    SetOrder("8QC50100CA000AA0");
    // The mounting line is checked on a part-turn actuator.
    g_VariantFlags.bPartTurn = 1;
    const struct {
        OrderText which;
        const char* line;
    } cases[] = {
        {OrderText::Flange, "- Flanschgröße: F10"},
        {OrderText::DirectMounting, "- Direktanbau: F10"},
        {OrderText::FootLeverMounting, "- Fuß + Hebel: F10"},
    };
    for (const auto& c : cases) {
        // Each pass installs a source that answers only its own OrderText with "F10". The label in
        // front of "F10" therefore shows which text the report asked for.
        SetOrderTextSource(
            [&c](OrderText which, const QString&) { return which == c.which ? QStringLiteral("F10") : QString(); });
        const QStringList lines = Lines(BuildOrderDataReport());
        EXPECT_TRUE(lines.contains(QString::fromUtf8(c.line))) << lines.join('\n').toStdString();
    }
}

// One fixture set per equipment flag: the additional equipment names exactly what the set
// holds, in the fixed order.
TEST_F(OrderData, AdditionalEquipmentListsEachFlagOnItsOwn) {
    // The converter line every VELOR case expects first, from wConverterClass 150 set in the loop.
    const QString power = QStringLiteral("- Umrichterleistung: 150");
    const struct {
        const char* name;
        bool velor;
        // set runs after the globals are reset and the number is stored, so its flags and words
        // override the defaults.
        std::function<void()> set;
        QStringList lines;
    } cases[] = {
        {"older, nothing", false, [] {}, {}},
        {"older, modulating",
         false,
         [] { g_VariantFlags.bModulating = 1; },
         {"- Elektronikeinheit für Regel- und Steuerantrieb verwendbar"}},
        {"VELOR modulating",
         true,
         [] {
             g_VariantFlags.bModulating = 1;
             g_VariantFlags.bNonIntrusiveOrdered = 1;
         },
         {power, "- Wegerfassung: non-intrusive",
          "- Elektronikeinheit für AUF-ZU-Betrieb und Modulationsbetrieb verwendbar"}},
        {"VELOR permanent modulation",
         true,
         [] {
             g_VariantFlags.bModulating = 1;
             g_VariantFlags.bPermanentModulationOrdered = 1;
             g_VariantFlags.bNonIntrusiveOrdered = 1;
         },
         {power, "- Wegerfassung: non-intrusive",
          "- Elektronikeinheit für AUF-ZU-Betrieb und Modulationsbetrieb verwendbar",
          "- Elektronikeinheit für permanenten Modulationsbetrieb verwendbar"}},
        {"VELOR inching",
         true,
         [] {
             g_VariantFlags.bPositioning = 1;
             g_VariantFlags.bNonIntrusiveFitted = 1;
         },
         {power, "- Wegerfassung: non-intrusive nachgerüstet", "- Elektronikeinheit für Inching-Betrieb verwendbar"}},
        {"VELOR open-close with potentiometer", true, [] {}, {power, "- Stillstandssensor vorhanden"}},
        {"control potentiometer",
         false,
         [] { g_VariantFlags.bStandardElectronics = 1; },
         {"- Steuerantrieb mit Regelpotentiometer (K71)"}},
        {"fibre optic",
         false,
         [] { g_ParameterSet.wEquipmentWord = 0x2; },
         {"- Bus-Anschluss über Lichtwellenleiter (LWL)"}},
        {"magnetic travel sensor",
         true,
         [] {
             g_VariantFlags.bTravelSensingForm3 = 1;
             g_VariantFlags.bNonIntrusiveFitted = 1;
         },
         {power, "- Magnetischer Wegaufnehmer vorhanden"}},
        {"Bluetooth", false, [] { g_VariantFlags.bBluetoothModule = 1; }, {"- Bluetooth-Modul vorhanden"}},
        {"analogue module",
         false,
         [] { g_VariantFlags.bAnalogExtension = 1; },
         {"- Analog-Zusatzmodul AE2/AA2 vorhanden"}},
    };
    // Both globals are reset whole on each pass, because some set lambdas write to g_ParameterSet
    // (wEquipmentWord) as well as to the flags.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_ParameterSet = ParameterSet{};
        g_VariantFlags = VariantFlags{};
        SetOrder(c.velor ? "8QA75305EE204AD1" : "8QA55305EE201AD1");
        g_ParameterSet.bNewGeneration = c.velor;
        // Every case gets converter class 150, yet only the VELOR cases list the power line.
        g_ParameterSet.wConverterClass = 150;
        // The VELOR open-close case sets nothing and still expects the standstill-sensor line,
        // from its order number and generation alone.
        c.set();
        const QString text = BuildOrderDataReport().strEquipment;
        // strEquipment joins the lines with CRLF and no trailing separator, so an empty list must
        // give an empty string.
        EXPECT_EQ(text, c.lines.join(QStringLiteral("\r\n"))) << text.toStdString();
    }
}

TEST_F(OrderData, DialogShowsTheSetAndMarksRetrofittedEquipment) {
    SetOrder("8QA73305DE027CA1");
    g_ParameterSet.bNewGeneration = 1;
    // 4000012345 is above 10^9 and is shown whole, while 77 is padded to "000000077".
    g_ParameterSet.nWorksNumber = 4000012345ULL;
    g_ParameterSet.nFirstWorksNumber = 77;
    g_VariantFlags.bRotary = 1;
    // Fitted without the ordered flag is what the dialog marks as retrofitted ("nachgerüstet") and
    // colours.
    g_VariantFlags.bNonIntrusiveFitted = 1;  // fitted but not ordered
    g_VariantFlags.bBluetoothModule = 1;

    CDiaBestelldaten dlg;
    EXPECT_EQ(RunModal(dlg,
                       [&] {
                           EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Bestelldaten / Ausstattung"));
                           EXPECT_EQ(dlg.GetDlgItemText(CDiaBestelldaten::IDC_WORKS_NUMBER), "4000012345");
                           EXPECT_EQ(dlg.GetDlgItemText(CDiaBestelldaten::IDC_FIRST_WORKS_NUMBER), "000000077");
                           // The 16-character number is shown in groups of 7, 5 and 4 characters
                           // joined by dashes.
                           EXPECT_EQ(dlg.GetDlgItemText(CDiaBestelldaten::IDC_ORDER_NUMBER), "8QA7330-5DE02-7CA1");
                           EXPECT_EQ(dlg.GetDlgItemAs<QLabel>(CDiaBestelldaten::LineId(0))->text(), "- TORVA VELOR");
                           // The line label at index 13 is expected to stay hidden for this set.
                           EXPECT_FALSE(dlg.GetDlgItemAs<QLabel>(CDiaBestelldaten::LineId(13))->isVisibleTo(&dlg));
                           auto* edit = dlg.GetDlgItemAs<QTextEdit>(CDiaBestelldaten::IDC_EQUIPMENT);
                           const QString text = edit->toPlainText();
                           // wConverterClass is left at 0 here, and the power line reads
                           // "unbekannt". The edit's plain text separates lines with '\n'.
                           EXPECT_TRUE(text.startsWith("- Umrichterleistung: unbekannt\n")) << text.toStdString();
                           EXPECT_TRUE(text.contains("- Wegerfassung: non-intrusive nachgerüstet\n"));
                           EXPECT_TRUE(text.endsWith("- Bluetooth-Modul vorhanden"));
                           // QTextCursor::charFormat returns the format of the character before
                           // the cursor, so the cursor is placed at pos + 1 to read the colour of
                           // the character at pos.
                           auto colourAt = [&](int pos) {
                               QTextCursor c(edit->document());
                               c.setPosition(pos + 1);
                               return c.charFormat().foreground().color();
                           };
                           // The retrofitted word is expected in red (200, 0, 0), and the
                           // Bluetooth line in a dark blue (10, 10, 100).
                           EXPECT_EQ(colourAt(int(text.indexOf("nachgerüstet"))), QColor(200, 0, 0));
                           EXPECT_EQ(colourAt(int(text.indexOf("Bluetooth"))), QColor(10, 10, 100));
                           const QString folder = plat::BuildPath(QStringLiteral("/screenshots"));
                           // mkpath creates the folder first, since QPixmap::save does not create
                           // missing directories.
                           QDir().mkpath(folder);
                           dlg.grab().save(folder + "/orderdata_258.png");
                           // Clicking OK ends the modal loop, and RunModal's result is then
                           // checked against IDOK.
                           dlg.GetDlgItemAs<QAbstractButton>(plat::IDOK)->click();
                       }),
              plat::IDOK);
}

TEST_F(OrderData, EmptySetShowsEmptySerialNumbersAndCloseBoxMeansOk) {
    CDiaBestelldaten dlg;
    EXPECT_EQ(RunModal(dlg,
                       [&] {
                           // With the fixture's zeroed set, both works numbers are 0 and both
                           // fields must stay empty.
                           EXPECT_TRUE(dlg.GetDlgItemText(CDiaBestelldaten::IDC_WORKS_NUMBER).isEmpty());
                           EXPECT_TRUE(dlg.GetDlgItemText(CDiaBestelldaten::IDC_FIRST_WORKS_NUMBER).isEmpty());
                           // Closing through the window's close box must still report IDOK.
                           dlg.close();
                       }),
              plat::IDOK);
    // A second dialog object, so that the Cancel button's own result code is checked separately.
    CDiaBestelldaten cancelled;
    EXPECT_EQ(RunModal(cancelled, [&] { cancelled.GetDlgItemAs<QAbstractButton>(plat::IDCANCEL)->click(); }),
              plat::IDCANCEL);
}

}  // namespace

}  // namespace orderdata_dialog_test
