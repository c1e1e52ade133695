// The data sheet's blocks for three fixture sets, their conditions and the guards against
// values from outside (short firmware texts, gearbox indexes past a table).

#include <gtest/gtest.h>

#include "app/DataSheetPrinter.h"
#include "app/DataSheetTexts.h"
#include "test_data_sheet_support.h"

namespace data_sheet_content_test {

using plat::DrawOp;
using plat::RecordingDrawContext;
using sheet_test::Block;
using sheet_test::HasText;

namespace {

// Gearbox table 1 for the tests: index 0 has an empty name and indexes 1 and 2 have names; in the
// printed sheet the third number of a row shows as the maximum output torque and the fourth as the
// maximum input speed, e.g. 4000 and 1500 for index 2.
const GearboxTypeRow kTestRotaryRows[] = {
    {0, "", 0, 0, 0, 0, {255, 255}},
    {1, "GHT 100", 400, 35, 1000, 1500, {255, 255}},
    {2, "GHT 320.3", 800, 35, 4000, 1500, {255, 255}},
};

class DataSheetContent : public ::testing::Test {
protected:
    // Table 1 is emptied after each test so rows set by one test never reach the next.
    void TearDown() override { SetGearboxTypeTable(1, {}); }
    void Print() {
        // A fresh recording context for each print, so texts from an earlier print never mix into
        // Block or HasText.
        dc = RecordingDrawContext();
        CDataSheetPrinter sheet;
        // A fixed today keeps any date on the sheet independent of the day the test runs.
        sheet.SetToday([] { return QDate(2025, 1, 2); });
        CDataSheetPrinter::OnPrepareDC(dc);
        sheet.OnPrint(dc);
    }
    RecordingDrawContext dc;
};

// The expected rows give x, a y that starts at 0 on the label's row and falls by 32 per line, then
// the text.
TEST_F(DataSheetContent, BasicVariantWithoutGearbox) {
    sheet_test::BasicFixture();
    Print();
    // Device information, with the 13-digit works number and the older firmware form.
    EXPECT_EQ(Block(dc, "Antriebsinfo", 19),
              QStringList({"200 0 Antriebsinfo", "240 -32 Stellantriebs-Anlagenkennzeichen", "740 -32 AKZ-4711",
                           "240 -64 Bestellnummer", "740 -64 8QA5001-5EB20-4AB1", "1110 -64 Firmware Version",
                           "1610 -64 2.14 00.00.00", "240 -96 Seriennummer", "740 -96 0123456789012", "1110 -96 Typ",
                           "1610 -96 Steuer", "240 -128 Ursprungs Seriennummer", "740 -128 ", "1110 -128 Motorgarantie",
                           "1610 -128 nicht vorhanden", "240 -160 Meldegetriebeeinstellung [U/Hub]", "740 -160 0",
                           "240 -192 Anmerkung", "740 -192 --"}));
    // No gearbox: "Armatur" runs from block 12 straight to the speeds.
    const QStringList valve = Block(dc, "Armatur", 7);
    // Only the first six rows are compared; the seventh row is fetched but left unchecked.
    EXPECT_EQ(valve.mid(0, 6),
              QStringList({"200 0 Armatur", "240 -32 Schließrichtung ZU", "740 -32 linksdrehend",
                           "1110 -32 NOT-Position [%]", "1610 -32 50", "240 -64 Drehzahl ZU [1/min]"}));
    EXPECT_FALSE(HasText(dc, "Zusatzgetriebe"));
    EXPECT_EQ(Block(dc, "Abschaltmoment ZU [Nm]", 4),
              QStringList({"240 0 Abschaltmoment ZU [Nm]", "740 0 60", "1110 0 Abschaltmoment AUF [Nm]", "1610 0 48"}));
    // Basic variant: no emergency input type, no mode input, the remote source by code.
    EXPECT_EQ(Block(dc, "Binäreingänge (AUF,ZU,STOPP,Mode)", 8),
              QStringList({"240 0 Binäreingänge (AUF,ZU,STOPP,Mode)", "740 0 AS", "1110 0 NOT-Eingang", "1610 0 -----",
                           "240 -32 Ansteuerung FERN", "740 -32 Binär: Dauerkontakt",
                           "1110 -32 Alternative Ansteuerung", "1610 -32 nicht aktiv"}));
    EXPECT_EQ(Block(dc, "Analogausgang 1 (AA1)", 11),
              QStringList({"240 0 Analogausgang 1 (AA1)", "740 0 Stellungs-Istwert", "1110 0 Analogausgang 2 (AA2)",
                           "1610 0 nicht vorhanden", "740 -32 0 mA - 20 mA", "740 -64 fallende Kennlinie",
                           "240 -96 Analogeingang 1 (AE1)", "740 -96 nicht vorhanden", "1110 -96 Analogeingang 2 (AE2)",
                           "1610 -96 nicht vorhanden", "740 -128 "}));
    EXPECT_EQ(Block(dc, "Displaysprache", 2), QStringList({"240 0 Displaysprache", "740 0 nicht vorhanden"}));
    // The basic fixture lacks the conditions for these sections, so none of their labels may
    // appear anywhere on the sheet.
    for (const char* absent : {"Mode-Eingang", "Stellungsregler Totzone Min. [%]", "LC-Filter (getrennte Aufstellung)",
                               "Endlagen-Drehzahl", "Feldbus", "Verzögerungszeit Netzfehlermeldung [s]"})
        EXPECT_FALSE(HasText(dc, absent)) << absent;
    // Fault history: two faults in entry 1, the message of the highest one.
    EXPECT_EQ(Block(dc, "1 (2 Störungen)", 10),
              QStringList({"290 0 1 (2 Störungen)", "740 0 03 Weg blockiert", "1160 0 4", "1610 0 nicht vorhanden",
                           "290 -32 2", "740 -32 nicht vorhanden", "1160 -32 5", "1610 -32 nicht vorhanden",
                           "290 -64 3", "740 -64 nicht vorhanden"}));
    // Not ready: a minus in the mark font on the label's line.
    const auto texts = dc.Texts();
    // Counted from the end of the drawn texts: the mark is the 12th text from the last and its
    // label the 13th, so a text added or removed after them moves both indexes.
    const DrawOp& mark = texts[texts.size() - 12];
    EXPECT_EQ(mark.text, "-");
    EXPECT_EQ(mark.x, 740);
    EXPECT_EQ(mark.font.face, "Symbol");
    EXPECT_EQ(texts[texts.size() - 13].text, "Betriebsbereit FERN");
    EXPECT_EQ(texts[texts.size() - 13].y, mark.y);
}

TEST_F(DataSheetContent, AdvancedVariantWithGearboxRedundantProfibusAndSplitRange) {
    sheet_test::AdvancedGearboxFixture();
    SetGearboxTypeTable(1, kTestRotaryRows);
    Print();
    // The older firmware form puts one space before the second part and newer ones put two; see
    // the firmware cases in GuardsAgainstOutsideValues.
    EXPECT_EQ(Block(dc, "Firmware Version", 2), QStringList({"1110 0 Firmware Version", "1610 0 3.05  01.00.00"}));
    EXPECT_EQ(Block(dc, "Meldegetriebeeinstellung [U/Hub]", 4),
              QStringList(
                  {"240 0 Meldegetriebeeinstellung [U/Hub]", "740 0 0", "1110 0 PROFIBUS-Identnummer", "1610 0 056D"}));
    EXPECT_EQ(Block(dc, "Zusatzgetriebe", 16),
              QStringList({"240 0 Zusatzgetriebe", "740 0 Drehgetriebe", "1110 0 Getriebetyp", "1610 0 GHT 320.3",
                           "290 -32 Untersetzungsverhältnis", "740 -32 123", "1160 -32 Faktor Aus-/Eingangsmoment",
                           "1610 -32 3.50", "290 -64 Maximales Ausgangsmoment [Nm]", "740 -64 4000",
                           "1160 -64 Maximale Eingangsdrehzahl[1/min]", "1610 -64 1500", "290 -96 U/Hub",
                           "740 -96 12.5", "1160 -96 Meldegetriebeeinstellung", "1610 -96 7.5"}));
    EXPECT_EQ(Block(dc, "Binäreingänge (AUF,ZU,STOPP,Mode)", 10),
              QStringList({"240 0 Binäreingänge (AUF,ZU,STOPP,Mode)", "740 0 RS", "1110 0 NOT-Eingang", "1610 0 RS",
                           "240 -32 Mode-Eingang", "740 -32 Keine Funktion", "240 -64 Ansteuerung FERN",
                           "740 -64 Feldbus: Stellungsregler", "1110 -64 Alternative Ansteuerung", "1610 -64 "}));
    // Split range: both points in the range layout, AE2 and its characteristic beside them.
    EXPECT_EQ(Block(dc, "Analogeingang 1 (AE1)", 10),
              QStringList({"240 0 Analogeingang 1 (AE1)", "850 0 right 0% AUF", "860 0 right -", "950 0 right 4.0 mA",
                           "1110 0 Analogeingang 2 (AE2)", "1610 0 4 mA - 20 mA", "850 -32 right 100% AUF",
                           "860 -32 right -", "950 -32 right 20.0 mA", "1610 -32 steigende Kennlinie"}));
    EXPECT_EQ(Block(dc, "LC-Filter (getrennte Aufstellung)", 4),
              QStringList({"240 0 LC-Filter (getrennte Aufstellung)", "740 0 nicht vorhanden",
                           "1110 0 Drehmomentmessflansch", "1610 0 nicht vorhanden"}));
    // With PROFIBUS, each PZD slot prints a named channel, or ParNr and the number when the
    // channel has no name (here 200).
    EXPECT_EQ(Block(dc, "Feldbus", 14),
              QStringList({"200 0 Feldbus", "240 -32 PROFIBUS", "290 -64 Adresse 1", "740 -64 3", "1160 -64 Adresse 2",
                           "1610 -64 4", "290 -96 PZD 3", "740 -96 Zustandswort 1", "1160 -96 PZD 5",
                           "1610 -96 Störmeldung 2", "290 -128 PZD 4", "740 -128 Störmeldung 1", "1160 -128 PZD 6",
                           "1610 -128 ParNr 200"}));
    EXPECT_TRUE(HasText(dc, "Stellungsregler Totzone Min. [%]"));
}

TEST_F(DataSheetContent, NewerGenerationWithTwoChannelModbusAndTorqueFlange) {
    sheet_test::VelorModbusFixture();
    Print();
    EXPECT_EQ(Block(dc, "Firmware Version", 2), QStringList({"1110 0 Firmware Version", "1610 0 3.18  25.10.21"}));
    EXPECT_EQ(Block(dc, "Analogausgang 1 (AA1)", 8),
              QStringList({"240 0 Analogausgang 1 (AA1)", "740 0 Stellungs-Istwert", "1110 0 Analogausgang 2 (AA2)",
                           "1610 0 Prozess-Istwert", "740 -32 0 mA - 20 mA", "1610 -32 4 mA - 20 mA",
                           "740 -64 fallende Kennlinie", "1610 -64 fallende Kennlinie"}));
    EXPECT_EQ(Block(dc, "Mode-Eingang", 6),
              QStringList({"240 0 Mode-Eingang", "740 0 Umschaltsperre ORT/FERN", "240 -32 Ansteuerung FERN",
                           "740 -32 Intern: Zeitsteuerung", "1110 -32 Alternative Ansteuerung",
                           "1610 -32 Binär: Dauerkontakt"}));
    EXPECT_EQ(
        Block(dc, "LC-Filter (getrennte Aufstellung)", 12),
        QStringList({"240 0 LC-Filter (getrennte Aufstellung)", "740 0 vorhanden", "240 -32 Drehmomentmessflansch",
                     "740 -32 Analogeingang AE2", "1110 -32 Typ", "1610 -32 120 Nm", "240 -64 Endlagen-Drehzahl",
                     "740 -64 Schnell-Start/Stopp", "1110 -64 Leittechnik-Akzeptanzzeit [s]", "1610 -64 1.5",
                     "240 -96 Konnektivität", "290 -128 Bluetooth"}));
    EXPECT_EQ(Block(dc, "Feldbus", 21), QStringList({"200 0 Feldbus",
                                                     "240 -32 MODBUS Kanal 1",
                                                     "740 -32 ",
                                                     "1110 -32 MODBUS Kanal 2",
                                                     "1610 -32 ",
                                                     "290 -64 Adresse",
                                                     "740 -64 247",
                                                     "1160 -64 Adresse",
                                                     "1610 -64 12",
                                                     "290 -96 Baudrate",
                                                     "740 -96 19200 bit/s",
                                                     "1160 -96 Baudrate",
                                                     "1610 -96 115200 bit/s",
                                                     "290 -128 Parität",
                                                     "740 -128 gerade",
                                                     "1160 -128 Parität",
                                                     "1610 -128 ",
                                                     "290 -160 Überwachungungszeit",
                                                     "740 -160 3.0 s",
                                                     "1160 -160 Überwachungungszeit",
                                                     "1610 -160 0.5 s"}));
    // Ready for remote: the check mark of the Symbol font.
    EXPECT_TRUE(HasText(dc, QString(QChar(0xD6))));
    // The second text line is the sheet's heading, which names the actuator's line for this
    // fixture.
    EXPECT_EQ(sheet_test::TextLines(dc)[1], "200 -64 Anlagendokumentation Stellantrieb TORVA VELOR");
}

// Firmware-dependent rows at their thresholds, and the field-bus section by bus kind.
TEST_F(DataSheetContent, ConditionsAtTheirEdges) {
    // Cases sit on both sides of each step: the emergency input shows from 214000001 and only in
    // the advanced variant; the deadband rows appear from 238000001, also only in the advanced
    // variant; the filter rows appear for both variants from 258290711; the speed mode appears
    // from 304000001 in the advanced variant and from 305000001 in the basic one.
    struct Case {
        const char* firmware;
        bool advanced;
        const char* emergency;  // value of "NOT-Eingang"
        bool deadbands, filter, speedMode;
    } cases[] = {
        {"214000000", true, "-----", false, false, false}, {"214000001", true, "AS", false, false, false},
        {"238000001", true, "AS", true, false, false},     {"238000001", false, "-----", false, false, false},
        {"258290711", true, "AS", true, true, false},      {"304000001", true, "AS", true, true, true},
        {"304000001", false, "-----", false, true, false}, {"305000001", false, "-----", false, true, true},
        {"x", true, "-----", false, false, false},  // not a number: N = 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firmware);
        sheet_test::BasicFixture();
        sheet_test::SetChars(g_ParameterSet.szFirmwareVersion, c.firmware);
        g_VariantFlags.bAdvancedVariant = c.advanced;
        Print();
        // value(1) gives an empty text when the block has fewer rows, so a missing row fails the
        // check without indexing past the list.
        EXPECT_EQ(Block(dc, "NOT-Eingang", 2).value(1), QStringLiteral("1610 0 %1").arg(c.emergency));
        EXPECT_EQ(HasText(dc, "Stellungsregler Totzone Min. [%]"), c.deadbands);
        EXPECT_EQ(HasText(dc, "LC-Filter (getrennte Aufstellung)"), c.filter);
        EXPECT_EQ(HasText(dc, "Endlagen-Drehzahl"), c.speedMode);
    }

    // Only one bus kind at a time; the row of "Diagnose" moves down with the bus rows above it,
    // from -96 for PROFINET to -160 for HART and -224 for MODBUS.
    struct Bus {
        int profibus, modbus, hart, profinet;
        QStringList rows;
    } buses[] = {
        {0, 0, 0, 1, {"200 0 Feldbus", "240 -32 PROFINET ", "740 -32 ", "200 -96 Diagnose"}},
        {0,
         0,
         1,
         1,
         {"200 0 Feldbus", "240 -32 HART ", "740 -32 ", "290 -64 Adresse", "740 -64 9", "290 -96 Überwachungungszeit",
          "740 -96 2.5 s", "200 -160 Diagnose"}},
        {0,
         1,
         0,
         0,
         {"200 0 Feldbus", "240 -32 MODBUS Kanal 1", "740 -32 ", "1110 -32 ", "1610 -32 ", "290 -64 Adresse",
          "740 -64 0", "290 -96 Baudrate", "740 -96 300 bit/s", "290 -128 Parität", "740 -128 keine",
          "290 -160 Überwachungungszeit", "740 -160 0.0 s", "200 -224 Diagnose"}},
    };
    for (const Bus& b : buses) {
        sheet_test::BasicFixture();
        g_VariantFlags.bProfibus = b.profibus;
        g_VariantFlags.bModbus = b.modbus;
        g_VariantFlags.bHart = b.hart;
        g_VariantFlags.bProfinet = b.profinet;
        // The HART rows print what the fieldbus page edits, not the message set beside it.
        g_ParameterSet.byHartAddress = 9;
        g_ParameterSet.wHartMonitorTime = 25;
        g_ParameterSet.byMessageSet = 3;
        g_ParameterSet.wOfs692 = 77;
        Print();
        // The expected row count is handed to Block, so a missing or extra row shows up as a
        // difference between the lists.
        EXPECT_EQ(Block(dc, "Feldbus", int(b.rows.size())), b.rows);
    }
}

// Values from outside that a careless sheet would read past: short firmware texts, gearbox
// indexes at and past the end of their table, unknown kinds and codes.
TEST_F(DataSheetContent, GuardsAgainstOutsideValues) {
    sheet_test::BasicFixture();
    // Texts shorter than nine characters, the empty one included, are printed as they stand, with
    // no formatting.
    for (const char* fw : {"", "3", "30500000"}) {
        sheet_test::SetChars(g_ParameterSet.szFirmwareVersion, fw);
        EXPECT_EQ(FirmwareVersionText(), QString::fromLatin1(fw));
    }
    // Nine digits print the first three as a version and the last six as three pairs in reverse
    // order, e.g. 318211025 gives 3.18 and 25.10.21; in these cases the gap is one space when the
    // last six digits are all zero and two otherwise.
    sheet_test::SetChars(g_ParameterSet.szFirmwareVersion, "300000000");
    EXPECT_EQ(FirmwareVersionText(), "3.00 00.00.00");
    sheet_test::SetChars(g_ParameterSet.szFirmwareVersion, "300000001");
    EXPECT_EQ(FirmwareVersionText(), "3.00  01.00.00");

    // Index 0 prints its own text rather than the row's empty name; 3 is one past the three rows
    // and 255 far past them, and both print an empty type; kind 7 has no name at all.
    SetGearboxTypeTable(1, kTestRotaryRows);
    struct Gear {
        uint8_t kind, index;
        const char* kindText;
        const char* typeText;
    } gears[] = {
        {1, 0, "Drehgetriebe", "Benutzerdefiniert"},
        {1, 2, "Drehgetriebe", "GHT 320.3"},
        {1, 3, "Drehgetriebe", ""},
        {1, 255, "Drehgetriebe", ""},
        {2, 197, "Schwenkgetriebe", ""},
        {3, 21, "Lineareinheit", ""},
        {7, 1, "", ""},
    };
    for (const Gear& g : gears) {
        SCOPED_TRACE(int(g.index));
        g_ParameterSet.byAddGearboxKind = g.kind;
        g_ParameterSet.byAddGearboxTypeIndex = g.index;
        Print();
        const QStringList rows = Block(dc, "Zusatzgetriebe", 5);
        // Asserted so that rows[1], rows[3] and rows[4] below always exist.
        ASSERT_EQ(rows.size(), 5);
        EXPECT_EQ(rows[1], QStringLiteral("740 0 %1").arg(g.kindText));
        EXPECT_EQ(rows[3], QStringLiteral("1610 0 %1").arg(g.typeText));
        if (g.kind == 7) {
            EXPECT_EQ(rows[4], "290 -32 ");  // kind-dependent labels stay empty
        }
    }

    // Codes outside their tables print their fallback texts.
    g_ParameterSet.byAddGearboxKind = 0;
    g_VariantFlags.bAdvancedVariant = 1;
    // An advanced variant with newer firmware, so the rows that carry these codes are on the
    // sheet.
    sheet_test::SetChars(g_ParameterSet.szFirmwareVersion, "318000000");
    // Each code lies outside the ones the sheet names; the checks below show what is printed
    // instead: the remote source text as in the basic fixture, empty texts for the alternative
    // source and the mode input, and a text of its own for language 31.
    g_ParameterSet.byControlMode = 200;
    g_ParameterSet.byAltControlMode = 20;
    g_ParameterSet.byModeInput = 9;
    g_ParameterSet.byLcdLanguage = 31;
    Print();
    EXPECT_EQ(Block(dc, "Ansteuerung FERN", 4).mid(1),
              QStringList({"740 0 Binär: Dauerkontakt", "1110 0 Alternative Ansteuerung", "1610 0 "}));
    EXPECT_EQ(Block(dc, "Mode-Eingang", 2).value(1), "740 0 ");
    EXPECT_EQ(Block(dc, "Displaysprache", 2).value(1), "740 0 fränggisch");
    // Starting from -1 shows that FaultListText sets the count even when no fault bit is set.
    int count = -1;
    EXPECT_EQ(FaultListText(0, count), "nicht vorhanden");
    EXPECT_EQ(count, 0);
    // The top bit counts as one fault but has no message, so the text falls back to the same text
    // as for no faults.
    EXPECT_EQ(FaultListText(1u << 31, count), "nicht vorhanden");  // bit without a message
    EXPECT_EQ(count, 1);
    EXPECT_EQ(ChannelNameText(99), "ParNr 99");
    // Works numbers are padded with zeros to 13 digits; a longer number prints in full.
    EXPECT_EQ(WorksNumberText(0), "0000000000000");
    EXPECT_EQ(WorksNumberText(12345678901234ull), "12345678901234");
}

// With a zero ident the text is a default chosen by firmware generation, order letter and bus
// bits; a nonzero ident prints as lowercase hex without padding, 0xABC giving abc.
TEST(DataSheetTexts, ProfibusIdentDefaults) {
    struct Case {
        const char* firmware;
        char letter;
        uint8_t busBits;
        uint16_t ident;
        const char* expected;
    } cases[] = {
        {"300000000", 'C', 0, 0, "056D"}, {"200000000", 'C', 0, 0, "8063"}, {"300000000", 'G', 0, 0, "8063"},
        {"200000000", 'G', 0, 0, ""},     {"200000000", 'H', 4, 0, "8062"}, {"300000000", 'X', 2, 0, "056D"},
        {"300000000", 'X', 6, 0, "056E"}, {"300000000", 'E', 0, 0, "8060"}, {"300000000", 'C', 0, 0xABC, "abc"},
    };
    for (const Case& c : cases) {
        sheet_test::BasicFixture();
        sheet_test::SetChars(g_ParameterSet.szFirmwareVersion, c.firmware);
        // The letter goes to position 13 of the order number, and the bus bits to the high byte of
        // wStatusBitsB; 6 becomes 0x0600.
        g_ParameterSet.szOrderNumber[13] = char16_t(c.letter);
        g_ParameterSet.wStatusBitsB = uint16_t(c.busBits << 8);
        g_ParameterSet.wProfibusIdent = c.ident;
        EXPECT_EQ(ProfibusIdentText(), c.expected) << c.firmware << ' ' << c.letter;
    }
}

}  // namespace

}  // namespace data_sheet_content_test
