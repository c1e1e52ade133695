// The actuator-info page (tab 0): its texts from a known parameter set, the show rules of the
// signalling-gear line, and what storing writes back.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <cstring>
#include <iterator>
#include <memory>

#include "PageTestKit.h"
#include "controls/OwnControls.h"
#include "model/FirmwareNumber.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "model/VariantFlags.h"
#include "pages/ActuatorTag.h"
#include "pages/AntriebsinfoText.h"
#include "pages/PageAntriebsinfo.h"
#include "pages/PageHost.h"
#include "platform/ControlText.h"
#include "platform/DialogTemplate.h"
#include "platform/GuiTestApp.h"
#include "platform/MessageBox.h"
#include "support/MessageRecorder.h"

namespace page_antriebsinfo_test {

namespace {

using P = CPageAntriebsinfo;

// Writes the order number through StoreFixedText, bounded by the array's length, so the decode
// calls and the page read the new text.
void SetOrderNumber(const char* order) {
    StoreFixedText(g_ParameterSet.szOrderNumber, std::size(g_ParameterSet.szOrderNumber), QString::fromLatin1(order));
}
void SetFirmware(const char* firmware) {
    StoreFixedText(g_ParameterSet.szFirmwareVersion, std::size(g_ParameterSet.szFirmwareVersion),
                   QString::fromLatin1(firmware));
}

// A parameter set of the newer generation with every field of the page filled.
void FillKnownSet(CParDoc& doc) {
    // The reset keeps the variant flags and part of the set: an earlier test's set must not leak in.
    g_VariantFlags = VariantFlags{};
    // Zeroing the whole set first means every field InitParameterGlobals leaves alone starts at
    // zero and not at whatever an earlier test left in the globals.
    std::memset(&g_ParameterSet, 0, sizeof g_ParameterSet);
    doc.InitParameterGlobals();
    SetOrderNumber("8QA73015EB204AB1");
    SetFirmware("316123456");
    g_ParameterSet.nWorksNumber = 123456;
    // Above nine digits, so the page shows it unpadded as "12345678901", while the nine-digit
    // works number above is shown zero-filled.
    g_ParameterSet.nFirstWorksNumber = 12345678901ull;
    g_DataSetDate = {2024, 3, 5, 14, 7};
    g_ParameterSet.nDataSetVersion = 318;
    // Bit 7 of status word B is what LoadsKnownSet reads as "vorhanden"; clearing it later gives
    // "nicht vorhanden".
    g_ParameterSet.wStatusBitsB = 1u << 7;
    g_ParameterSet.nSignalGearSetting = 35;
    // Filled with a value so that the test can show the field gets its text even though it stays
    // hidden.
    g_ParameterSet.ChecksumDifference = 17;
    StoreActuatorTag("M12");
    StoreFixedText(g_ParameterSet.szProjectText, std::size(g_ParameterSet.szProjectText), "Kraftwerk Nord");
    StoreFixedText(g_ParameterSet.szRemarks, std::size(g_ParameterSet.szRemarks), "geprüft");
    // Decoding comes after the order number and firmware are stored, so the decoded type and
    // generation flag follow this set and not the one before it.
    doc.DecodeOrderNumber();
    doc.UpdateFirmwareGenerationFlag();
}

// UpdatePage(1) reads the globals into the page's fields, and UpdatePage(0) writes the editable
// ones back. The tests lean on that pairing.
class PageAntriebsinfoTest : public ::testing::Test {
protected:
    // The page is created and shown before the set is filled. Every test reads the globals into
    // the page itself with UpdatePage(1).
    void SetUp() override {
        testing_support::GuiApp();
        RegisterOwnControls();
        g_bCyclicUpdate = 0;
        m_host.resize(660, 500);
        ASSERT_TRUE(m_page.Create(&m_host));
        m_page.setGeometry(0, 0, 660, 500);
        // Both page and host are shown because QWidget::isVisible is true only when a widget and
        // all its ancestors are shown; Visible() would report false for every control otherwise.
        m_page.show();
        m_host.show();
        FillKnownSet(m_doc);
    }
    // Each helper looks a control up by its dialog id, so a wrong id or a wrong control kind shows
    // up here as a failing or crashing test.
    QString Text(unsigned id) const { return m_page.GetDlgItemText(int(id)); }
    bool Visible(unsigned id) const { return m_page.GetDlgItem(int(id))->isVisible(); }
    bool ReadOnly(unsigned id) const { return m_page.GetDlgItemAs<QLineEdit>(int(id))->isReadOnly(); }

    QApplication* m_app = testing_support::GuiApp();  // before the first widget member
    plat::MessageRecorder m_boxes;
    CParDoc m_doc;
    QWidget m_host;
    // Declared after m_host, so it is constructed after the host it is created on and destroyed
    // before it.
    CPageAntriebsinfo m_page;
};

}  // namespace

// The failure message names the fixture, so a mismatch points straight to the set that did not
// survive the round trip.
TEST_F(PageAntriebsinfoTest, ExactRoundTripOnEveryKitFixture) {
    for (const std::string& name : pagekit::FixtureNames())
        EXPECT_TRUE(pagekit::ExactRoundTrip(m_page, m_doc, name)) << name;
}

TEST_F(PageAntriebsinfoTest, LoadsKnownSet) {
    m_page.UpdatePage(1);
    struct Case {
        unsigned id;
        const char* text;
    };
    const Case cases[] = {
        {P::IDC_TAG, "M12"},
        {P::IDC_PROJECT, "Kraftwerk Nord"},
        {P::IDC_REMARKS, "geprüft"},
        {P::IDC_DATE, "05.03.2024"},
        {P::IDC_TIME, "14:07"},
        {P::IDC_PROGRAM_VERSION, "3.18"},
        {P::IDC_ORDER_NUMBER, "8QA7301-5EB20-4AB1"},
        {P::IDC_WORKS_NUMBER, "000123456"},
        {P::IDC_FIRST_WORKS_NUMBER, "12345678901"},
        {P::IDC_CONTROL_TYPE, "Positionierung"},
        {P::IDC_MOTOR_WARRANTY, "vorhanden"},
        {P::IDC_FIRMWARE, "3.16  56.34.12"},
        {P::IDC_SIGNAL_GEAR, "35"},
        {P::IDC_SIGNAL_GEAR_CAPTION, "Meldegetriebeeinstellung [U/Hub]"},
        {P::IDC_CHECKSUM_DIFFERENCE, "17"},
    };
    // The id is streamed with a failure so the table row can be found.
    for (const Case& c : cases) EXPECT_EQ(Text(c.id), QString::fromUtf8(c.text)) << c.id;
    EXPECT_FALSE(Visible(P::IDC_FIELDBUS)) << "no fieldbus in this order number";
    EXPECT_FALSE(Visible(P::IDC_FIELDBUS_CAPTION));
    EXPECT_TRUE(Visible(P::IDC_SIGNAL_GEAR_HINT));
    EXPECT_FALSE(Visible(P::IDC_SIGNAL_GEAR_UNIT));
    EXPECT_FALSE(ReadOnly(P::IDC_SIGNAL_GEAR));
    // The field holds "17" in the table above, yet it must stay hidden.
    EXPECT_FALSE(Visible(P::IDC_CHECKSUM_DIFFERENCE)) << "never visible";
    // The page leaves the software-functions group out of the navigation tree.
    EXPECT_EQ(m_page.IsItemShown(P::IDC_GROUP_SW_FUNCTIONS), 0);
    // IsItemShown answers with 0 or 1, not a bool, so the comparisons are with the integers.
    EXPECT_EQ(m_page.IsItemShown(P::IDC_GROUP_GENERAL), 1);

    // Warranty bit clear; a version outside 101..998 leaves the field as it was.
    g_ParameterSet.wStatusBitsB = 0;
    // 95 is outside the range, so the second UpdatePage must keep "3.18" from the first read
    // rather than clear the field.
    g_ParameterSet.nDataSetVersion = 95;
    m_page.UpdatePage(1);
    EXPECT_EQ(Text(P::IDC_MOTOR_WARRANTY), QString("nicht vorhanden"));
    EXPECT_EQ(Text(P::IDC_PROGRAM_VERSION), QString("3.18"));
}

// The first two rows hide the line; the others show it. With electronic-unit bit 9 and status-A
// bit 5 the setting 35 from FillKnownSet appears as the travel "3.5". With status-A bit 5 clear,
// as in the last row, the travel field stays empty.
TEST_F(PageAntriebsinfoTest, SignalGearLineByType) {
    struct Case {
        const char* order;
        uint16_t electronicUnit;  // bit 9: position transmitter fitted
        uint16_t statusA;         // bit 5: end positions set
        bool shown, travel;
        const char* value;
        const char* unit;
    };
    const Case cases[] = {
        {"8QG73015EB204AB1", 0, 0, false, false, "", ""},
        {"8QQ73015EB204AB1", 0, 0, false, false, "", ""},
        {"8QA73015EB204AB1", 0, 0, true, false, "35", ""},
        {"8QA73015EB204AB1", 1u << 9, 1u << 5, true, true, "3.5", "U/Hub"},
        {"8QC73015EB304AB1", 0, 1u << 5, true, true, "3.5", "Hub[°]"},
        {"8QB73015EB304AB1", 0, 0, true, true, "", "Hub[mm]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        SetOrderNumber(c.order);
        g_ParameterSet.wElectronicUnit = c.electronicUnit;
        g_ParameterSet.wStatusBitsA = c.statusA;
        // Decoded again each time so the page works from this row's order number and not from the
        // previous row's.
        m_doc.DecodeOrderNumber();
        m_page.UpdatePage(1);
        EXPECT_EQ(Visible(P::IDC_SIGNAL_GEAR), c.shown);
        EXPECT_EQ(Visible(P::IDC_SIGNAL_GEAR_CAPTION), c.shown);
        // A hidden line must also hide its hint and unit, or they would float without their field.
        if (!c.shown) {
            EXPECT_FALSE(Visible(P::IDC_SIGNAL_GEAR_HINT));
            EXPECT_FALSE(Visible(P::IDC_SIGNAL_GEAR_UNIT));
            continue;
        }
        EXPECT_EQ(Text(P::IDC_SIGNAL_GEAR), QString::fromUtf8(c.value));
        EXPECT_EQ(Text(P::IDC_SIGNAL_GEAR_CAPTION),
                  c.travel ? QString("Stellweg") : QString("Meldegetriebeeinstellung [U/Hub]"));
        EXPECT_EQ(Visible(P::IDC_SIGNAL_GEAR_UNIT), c.travel);
        EXPECT_EQ(Visible(P::IDC_SIGNAL_GEAR_HINT), !c.travel);
        // In the travel case the value is shown but can't be edited; the setting case stays
        // editable.
        EXPECT_EQ(ReadOnly(P::IDC_SIGNAL_GEAR), c.travel);
        if (c.travel) {
            EXPECT_EQ(Text(P::IDC_SIGNAL_GEAR_UNIT), QString::fromUtf8(c.unit));
        }
    }
}

TEST_F(PageAntriebsinfoTest, StoreWritesTagProjectRemarksAndSignalGear) {
    m_page.UpdatePage(1);
    m_page.SetDlgItemText(P::IDC_TAG, "KW 1");
    // Sixty characters fill the project text up to the last place before index 60, which must stay
    // the terminator.
    m_page.SetDlgItemText(P::IDC_PROJECT, QString(60, 'p'));
    m_page.SetDlgItemText(P::IDC_REMARKS, "neu");
    // Leading blanks are skipped and the digits read up to the first non-digit, so "  42abc"
    // stores 42.
    m_page.SetDlgItemText(P::IDC_SIGNAL_GEAR, "  42abc");
    m_page.UpdatePage(0);
    // The tag is kept padded with blanks to its full 20 characters, not cut at the typed end.
    EXPECT_EQ(QString::fromUtf16(g_ParameterSet.szActuatorTag), QString("KW 1").leftJustified(20, ' '));
    EXPECT_EQ(FixedText(g_ParameterSet.szProjectText, 61), QString(60, 'p'));
    EXPECT_EQ(g_ParameterSet.szProjectText[60], u'\0');
    EXPECT_EQ(FixedText(g_ParameterSet.szRemarks, 61), QString("neu"));
    EXPECT_EQ(g_ParameterSet.nSignalGearSetting, 42u);

    // With a position transmitter the value is the travel and not stored.
    g_ParameterSet.wElectronicUnit = 1u << 9;
    m_doc.DecodeOrderNumber();
    m_page.UpdatePage(1);
    m_page.SetDlgItemText(P::IDC_SIGNAL_GEAR, "99");
    m_page.UpdatePage(0);
    // Still 42: in the travel case UpdatePage(0) does not write the field back, so "99" is
    // dropped.
    EXPECT_EQ(g_ParameterSet.nSignalGearSetting, 42u);

    // Non-digits store 0, as the classic conversion reads them.
    g_ParameterSet.wElectronicUnit = 0;
    m_doc.DecodeOrderNumber();
    m_page.UpdatePage(1);
    m_page.SetDlgItemText(P::IDC_SIGNAL_GEAR, "x7");
    m_page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.nSignalGearSetting, 0u);
}

// Blanks at the end of the tag are padding: they are stored and stripped on display, while blanks
// inside, as in "X  Y", are kept.
TEST_F(PageAntriebsinfoTest, TagEdgeCases) {
    m_page.UpdatePage(1);
    auto* tag = m_page.GetDlgItemAs<QLineEdit>(P::IDC_TAG);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->maxLength(), 20);

    struct Case {
        QString typed, stored, shown;
    };
    const Case cases[] = {
        {"A", QString("A").leftJustified(20), "A"},
        {QString(20, 'Z'), QString(20, 'Z'), QString(20, 'Z')},
        {"   ", QString(20, ' '), ""},
        {"X  Y  ", QString("X  Y").leftJustified(20), "X  Y"},
    };
    for (const Case& c : cases) {
        tag->setText(c.typed);
        // The tag is written on leaving the field, not through UpdatePage(0).
        m_page.OnKillFocusTag();
        EXPECT_EQ(QString::fromUtf16(g_ParameterSet.szActuatorTag), c.stored);
        // Index 20 is the terminator after the 20 tag characters and must survive even a
        // full-length tag.
        EXPECT_EQ(g_ParameterSet.szActuatorTag[20], u'\0');
        m_page.UpdatePage(1);
        EXPECT_EQ(tag->text(), c.shown);
    }
    // Too long (only possible from code): refused, the field shows the stored tag again.
    StoreActuatorTag("ALT");
    // Raising the limit lets code put 21 characters in; the length check on leaving the field must
    // still refuse them.
    tag->setMaxLength(100);
    tag->setText(QString(21, 'L'));
    m_page.OnKillFocusTag();
    EXPECT_EQ(ActuatorTagText(), QString("ALT"));
    EXPECT_EQ(tag->text(), QString("ALT"));
    // The recorder catches the message box, so the test runs without a dialog waiting for a click.
    EXPECT_FALSE(m_boxes.Shown().empty()) << "the length check tells the user";

    // A tag field without terminator (as from a damaged file) is read up to 20 characters.
    std::fill(std::begin(g_ParameterSet.szActuatorTag), std::end(g_ParameterSet.szActuatorTag), u'Q');
    EXPECT_EQ(ActuatorTagText(), QString(20, 'Q'));
}

TEST_F(PageAntriebsinfoTest, TagIsReadOnlyInExplorerMode) {
    struct Host : PageHost {
        int IsExplorerMode() const override { return 1; }
    } host;
    // The host is a local object, so it is taken out again before the test ends; a later page call
    // would otherwise reach a destroyed host.
    SetPageHost(&host);
    m_page.UpdatePage(1);
    EXPECT_TRUE(ReadOnly(P::IDC_TAG));
    SetPageHost(nullptr);
    m_page.UpdatePage(1);
    EXPECT_FALSE(ReadOnly(P::IDC_TAG));
}

TEST(AntriebsinfoText, WorksNumbers) {
    struct Case {
        uint64_t n;
        const char* text;
    };
    // Nonzero numbers below 1000000000 are padded to nine digits (1 gives "000000001"); larger
    // ones are printed as they are, and 0 gives an empty text.
    for (const Case& c : {Case{123456, "000123456"}, Case{12345678901ull, "12345678901"}, Case{0, ""},
                          Case{1000000000ull, "1000000000"}, Case{7000000000ull, "7000000000"}, Case{1, "000000001"},
                          Case{999999999, "999999999"}, Case{1000000001ull, "1000000001"}})
        EXPECT_EQ(antriebsinfo::WorksNumberText(c.n), QString(c.text)) << c.n;
}

TEST(AntriebsinfoText, FirmwareDateTimeVersion) {
    // The first three digits become the version. After that, the generation-2 text shows the pairs
    // in order with one blank, while "316123456" shows them reversed with two blanks.
    EXPECT_EQ(antriebsinfo::FirmwareText("216123456"), QString("2.16 12.34.56"));
    EXPECT_EQ(antriebsinfo::FirmwareText("300000000"), QString("3.00 00.00.00"));
    EXPECT_EQ(antriebsinfo::FirmwareText("316123456"), QString("3.16  56.34.12"));
    EXPECT_EQ(antriebsinfo::FirmwareText("31612"), QString("31612")) << "a short text is shown as it is";
    EXPECT_EQ(antriebsinfo::FirmwareText(""), QString());

    struct DateCase {
        DataSetDate d;
        const char* date;
        const char* time;
    };
    // A zero day, month or year empties the date; hour 24 or minute 60 empties the time. The two
    // texts are judged apart, so 2024-03-00 23:59 still shows "23:59".
    for (const DateCase& c :
         {DateCase{{2024, 3, 5, 14, 7}, "05.03.2024", "14:07"}, DateCase{{2024, 3, 0, 23, 59}, "", "23:59"},
          DateCase{{2024, 0, 5, 24, 0}, "", ""}, DateCase{{0, 3, 5, 0, 60}, "", ""},
          DateCase{{1999, 12, 31, 0, 0}, "31.12.1999", "00:00"}}) {
        EXPECT_EQ(antriebsinfo::DateText(c.d), QString(c.date));
        EXPECT_EQ(antriebsinfo::TimeText(c.d), QString(c.time));
    }
    QString v = "alt";
    // Out of range, from 95 up to 100 and 999, VersionText returns false and leaves its output
    // untouched. From 101 to 998 it writes the number as "x.yy", for example 318 gives "3.18".
    EXPECT_FALSE(antriebsinfo::VersionText(95, v));
    EXPECT_FALSE(antriebsinfo::VersionText(100, v));
    EXPECT_FALSE(antriebsinfo::VersionText(999, v));
    EXPECT_EQ(v, QString("alt"));
    EXPECT_TRUE(antriebsinfo::VersionText(318, v));
    EXPECT_EQ(v, QString("3.18"));
    EXPECT_TRUE(antriebsinfo::VersionText(101, v));
    EXPECT_EQ(v, QString("1.01"));
    // Only 0 and 1 have a name; any other origin gives an empty text.
    EXPECT_EQ(antriebsinfo::OriginText(0), QString("PC"));
    EXPECT_EQ(antriebsinfo::OriginText(1), QString("USB-Stick"));
    EXPECT_EQ(antriebsinfo::OriginText(2), QString());
}

TEST(AntriebsinfoText, FieldbusLine) {
    struct Case {
        const char* name;
        int modbus, modbus2, profibus, profinet, s2;
        uint8_t pnPresent, pnS2;
        char16_t busChar;
        uint16_t ident, statusB;
        const char* firmware;
        bool shown;
        const char* caption;
        const char* value;
    };
    // A nonzero Profibus ident is shown as four hex digits, 1390 as "056E". With ident 0 the text
    // comes from the bus character, the firmware and status-B bits 9 and up. PROFINET is shown
    // only with firmware above "316000000".
    const Case cases[] = {
        {"modbus 1", 1, 0, 0, 0, 0, 0, 0, u'E', 0, 0, "316000000", true, "MODBUS", "RTU-1 Kanal"},
        {"modbus 2", 1, 1, 0, 0, 0, 0, 0, u'F', 0, 0, "316000000", true, "MODBUS", "RTU-2 Kanäle"},
        {"modbus tcp", 1, 0, 0, 0, 0, 0, 0, u'M', 0, 0, "316000000", true, "MODBUS", "TCP/IP"},
        {"ident 1390", 0, 0, 1, 0, 0, 0, 0, u'C', 1390, 0, "316000000", true, "Profibus-Typ / Identnr.",
         "DP - 2 Kanäle  /  056E"},
        {"ident 1389", 0, 0, 1, 0, 0, 0, 0, u'C', 1389, 0, "200000000", true, "Profibus-Typ / Identnr.",
         "DP - 1 Kanal  /  056D"},
        {"ident 0x1234", 0, 0, 1, 0, 0, 0, 0, u'C', 0x1234, 0, "316000000", true, "Profibus-Typ / Identnr.",
         "DP -   /  1234"},
        {"C older", 0, 0, 1, 0, 0, 0, 0, u'C', 0, 0, "200000000", true, "Profibus-Typ / Identnr.",
         "DP - 1 Kanal  /  8063"},
        {"C newer", 0, 0, 1, 0, 0, 0, 0, u'C', 0, 0, "200000001", true, "Profibus-Typ / Identnr.",
         "DP - 1 Kanal  /  056D"},
        {"F older", 0, 0, 1, 0, 0, 0, 0, u'F', 0, 0, "150000000", true, "Profibus-Typ / Identnr.",
         "DP - 1 Kanal  /  8061"},
        {"F newer", 0, 0, 1, 0, 0, 0, 0, u'F', 0, 0, "316000000", true, "Profibus-Typ / Identnr.",
         "DP - 2 Kanäle  /  8061"},
        {"G newer", 0, 0, 1, 0, 0, 0, 0, u'G', 0, 0, "316000000", true, "Profibus-Typ / Identnr.",
         "DP - 1 Kanal  /  8063"},
        {"G older by bits 2", 0, 0, 1, 0, 0, 0, 0, u'G', 0, 2u << 9, "150000000", true, "Profibus-Typ / Identnr.",
         "DP - 2 Kanäle  /  8062"},
        {"A by bits 1", 0, 0, 1, 0, 0, 0, 0, u'A', 0, 1u << 9, "316000000", true, "Profibus-Typ / Identnr.",
         "DP - 1 Kanal  /  056D"},
        {"A no bits", 0, 0, 1, 0, 0, 0, 0, u'A', 0, 0, "316000000", true, "Profibus-Typ / Identnr.", ""},
        {"profinet", 0, 0, 0, 1, 0, 0, 0, u'R', 0, 0, "316000001", true, "PROFINET", "inkl. azyklische Dienste"},
        {"profinet s2", 0, 0, 0, 1, 1, 0, 0, u'S', 0, 0, "317000000", true, "PROFINET",
         "Systemred. S2 inkl. azykl. Dienste"},
        {"profinet old fw", 0, 0, 0, 1, 0, 0, 0, u'R', 0, 0, "316000000", false, "", ""},
        {"reported s2", 0, 0, 0, 0, 0, 1, 1, u'A', 0, 0, "317000000", true, "PROFINET",
         "Systemred. S2 inkl. azykl. Dienste"},
        {"none", 0, 0, 0, 0, 0, 0, 0, u'A', 0, 0, "317000000", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetOrderNumber("8QA73015EB204AB1");
        // Index 13 of the order number holds the bus character that FieldbusLineOf reads.
        g_ParameterSet.szOrderNumber[13] = c.busChar;
        SetFirmware(c.firmware);
        g_VariantFlags.bModbus = c.modbus;
        g_VariantFlags.bModbusTwoChannel = c.modbus2;
        g_VariantFlags.bProfibus = c.profibus;
        g_VariantFlags.bProfinet = c.profinet;
        g_VariantFlags.bProfinetS2 = c.s2;
        g_ParameterSet.byProfinetPresent = c.pnPresent;
        g_ParameterSet.byProfinetS2 = c.pnS2;
        g_ParameterSet.wProfibusIdent = c.ident;
        g_ParameterSet.wStatusBitsB = c.statusB;
        const antriebsinfo::FieldbusLine line = antriebsinfo::FieldbusLineOf();
        EXPECT_EQ(line.shown, c.shown);
        if (!c.shown) continue;
        EXPECT_EQ(line.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(line.value, QString::fromUtf8(c.value));
    }
    // These globals outlive the test and are shared with every later test, so the flags and words
    // set by the table are put back.
    g_VariantFlags = VariantFlags{};
    g_ParameterSet.wProfibusIdent = 0;
    g_ParameterSet.wStatusBitsB = 0;
}

TEST(AntriebsinfoText, ControlType) {
    struct Case {
        int newGeneration;
        char16_t control;
        uint16_t equipment;
        const char* text;
    };
    // In the new generation the control character alone picks the text, and '1' has none. In the
    // old one the equipment word decides between "Steuer" and "Standard", and '5' without it gives
    // "Regel".
    const Case cases[] = {
        {1, u'0', 0, "AUF-ZU"},     {1, u'3', 0, "Positionierung"},
        {1, u'5', 0, "Modulation"}, {1, u'8', 0, "permanente Modulation"},
        {1, u'1', 0, ""},           {0, u'0', 0, "Steuer"},
        {0, u'1', 1, "Steuer"},     {0, u'5', 1, "Standard"},
        {0, u'5', 0, "Regel"},
    };
    for (const Case& c : cases) {
        SetOrderNumber("8QA53015EB204AB1");
        g_ParameterSet.szOrderNumber[4] = c.control;
        g_ParameterSet.bNewGeneration = c.newGeneration;
        g_ParameterSet.wEquipmentWord = c.equipment;
        EXPECT_EQ(antriebsinfo::ControlTypeText(), QString::fromUtf8(c.text)) << c.newGeneration << char(c.control);
    }
    g_ParameterSet.wEquipmentWord = 0;
}

TEST(PageTemplates, EveryIdTheCodeUsesExistsWithItsKind) {
    testing_support::GuiApp();
    RegisterOwnControls();
    const QString path = plat::DialogTemplatePath(P::kTemplateId);
    ASSERT_FALSE(path.isEmpty());
    // With the id, CheckTemplateFile must find no problem; the failure message runs it again
    // without the id to list what it found.
    EXPECT_TRUE(plat::CheckTemplateFile(path, P::kTemplateId).isEmpty())
        << plat::CheckTemplateFile(path).join("\n").toStdString();
    std::unique_ptr<QWidget> root(plat::LoadTemplateFile(path, nullptr, true));
    ASSERT_NE(root, nullptr);
    struct Case {
        unsigned id;
        const char* kind;
    };
    const Case cases[] = {
        {P::IDC_TAG, "QLineEdit"},
        {P::IDC_PROJECT, "QLineEdit"},
        {P::IDC_DATE, "QLineEdit"},
        {P::IDC_TIME, "QLineEdit"},
        {P::IDC_PROGRAM_VERSION, "QLineEdit"},
        {P::IDC_ORIGIN, "QLineEdit"},
        {P::IDC_ORDER_NUMBER, "QLineEdit"},
        {P::IDC_WORKS_NUMBER, "QLineEdit"},
        {P::IDC_FIRST_WORKS_NUMBER, "QLineEdit"},
        {P::IDC_CONTROL_TYPE, "QLineEdit"},
        {P::IDC_MOTOR_WARRANTY, "QLineEdit"},
        {P::IDC_FIRMWARE, "QLineEdit"},
        {P::IDC_SIGNAL_GEAR, "QLineEdit"},
        {P::IDC_FIELDBUS, "QLineEdit"},
        {P::IDC_REMARKS, "QLineEdit"},
        {P::IDC_CHECKSUM_DIFFERENCE, "QLineEdit"},
        {P::IDC_SIGNAL_GEAR_CAPTION, "QLabel"},
        {P::IDC_SIGNAL_GEAR_HINT, "QLabel"},
        {P::IDC_SIGNAL_GEAR_UNIT, "QLabel"},
        {P::IDC_FIELDBUS_CAPTION, "QLabel"},
        {P::IDC_PROJECT_CAPTION, "COwnStatic"},
        {P::IDC_GROUP_CREATION, "COwnStatic"},
        {P::IDC_GROUP_GENERAL, "COwnStatic"},
        {P::IDC_GROUP_SW_FUNCTIONS, "COwnStatic"},
    };
    for (const Case& c : cases) {
        QWidget* w = plat::FindControl(root.get(), int(c.id));
        ASSERT_NE(w, nullptr) << c.id;
        // inherits() matches by class name, so a control of a derived class, such as a subclass of
        // QLineEdit, still passes its row.
        EXPECT_TRUE(w->inherits(c.kind)) << c.id << " is " << w->metaObject()->className();
    }
    // The tree's captions of tab 0.
    EXPECT_EQ(plat::GetControlText(plat::FindControl(root.get(), 1458)), QString("Projekt"));
    EXPECT_EQ(plat::GetControlText(plat::FindControl(root.get(), 1455)), QString("Parametersatzerstellung"));
    EXPECT_EQ(plat::GetControlText(plat::FindControl(root.get(), 1456)), QString("Allgemein"));
    EXPECT_EQ(plat::GetControlText(plat::FindControl(root.get(), 1457)), QString("Software-Funktionen"));
}

}  // namespace page_antriebsinfo_test
