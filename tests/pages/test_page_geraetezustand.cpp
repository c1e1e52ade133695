// The device-state page (tab 11): every lamp on both sides of its condition and of its gate,
// the fixed show rules, the fault history (texts of every set bit, codes without text left
// out), the command buttons' enable rules, an exact round trip, the navigation captions and
// screenshots.

#include <gtest/gtest.h>

#include <QListWidget>
#include <functional>

#include "PageTestKit.h"
#include "controls/OwnStatic.h"
#include "link/CommState.h"
#include "pages/PageGeraetezustand.h"

namespace page_geraetezustand_test {

namespace {

using P = CPageGeraetezustand;
using pagekit::kAny;
using pagekit::kOff;
using pagekit::kOn;
using Step = std::function<void()>;

// Tests the device-state page by writing the global parameter set and variant flags onto shared
// fixtures, then checking which controls are shown and enabled. Quiet sets a baseline with no
// fault bits. Each LampCase supplies one step that lights its lamp and, optionally, steps that
// open and close the gate of its caption; the first test expands these into a rule table with
// Quiet always run first. The other tests read the history list widgets, the command buttons, the
// message boxes, a load and store round trip, the navigation marks and the page template's
// controls.
ParameterSet& ps = g_ParameterSet;
// ps and vf are namespace-scope references to the globals, so the step lambdas below can write
// them without capturing anything.
VariantFlags& vf = g_VariantFlags;

// A quiet actuator of the fixture: no fault, no warning, factory programming present, end
// positions set, old status format, no transmitter.
void Quiet() {
    ps.wErrors1 = ps.wErrors2 = ps.wErrors3 = ps.wErrors4 = 0;
    // Two bits stay set. The end-positions case clears 0x20, so the quiet state counts as end
    // positions set.
    ps.wStatusBitsA = 0x0030;
    ps.wStatusBitsB = 0;
    ps.wStatusWordExt = 0;
    ps.wStructureCode1 = ps.wStructureCode2 = 0;
    // Bit 11 of the fixture's value is kept and every other bit is cleared, so the eu steps start
    // from zero.
    ps.wElectronicUnit = uint16_t(ps.wElectronicUnit & (1u << 11));
    ps.wEquipmentWord = 0;
    vf.bNonIntrusiveOrdered = vf.bNonIntrusiveFitted = vf.bTravelSensingForm3 = 0;
    vf.bSmallPartTurn = 0;
}

// lit sets the lamp's condition. A null open means the lamp has no gate, in which case close is
// unused too.
struct LampCase {
    const char* what;
    unsigned lamp;
    unsigned caption;  // 0: the lamp has no gated caption
    Step lit;
    Step open;   // gate open (null: no gate)
    Step close;  // gate closed
};

std::vector<LampCase> LampCases() {
    // Each helper returns a step that ORs one bit into its word, so several steps can be combined.
    auto e1 = [](int b) { return [b] { ps.wErrors1 |= uint16_t(1u << b); }; };
    auto e2 = [](int b) { return [b] { ps.wErrors2 |= uint16_t(1u << b); }; };
    auto e3 = [](int b) { return [b] { ps.wErrors3 |= uint16_t(1u << b); }; };
    auto e4 = [](int b) { return [b] { ps.wErrors4 |= uint16_t(1u << b); }; };
    auto eu = [](int b) { return [b] { ps.wElectronicUnit |= uint16_t(1u << b); }; };
    auto noTransmitter = [] { vf.bNonIntrusiveOrdered = vf.bNonIntrusiveFitted = vf.bTravelSensingForm3 = 0; };
    auto analog = [] { vf.bAnalogExtension = 1; };
    auto noAnalog = [] { vf.bAnalogExtension = 0; };
    // Several entries share one lamp to cover other conditions or gates; for example 1039 is lit
    // by three different bits.
    return {
        {"ready, old format", 1004, 0, [] { ps.wStatusBitsA |= 1; }, nullptr, nullptr},
        {"ready, new format", 1004, 0, [] { ps.wStructureCode2 = 2; }, nullptr, nullptr},
        {"handwheel", 1005, 1081, [] { ps.wStatusBitsA |= 1u << 8; }, [] {}, [] { ps.wStructureCode2 = 2; }},
        {"handwheel, small part-turn", 1005, 1081, [] { ps.wStatusBitsA |= 1u << 8; }, [] {},
         [] { vf.bSmallPartTurn = 1; }},
        {"emergency", 1006, 0, [] { ps.wStatusBitsB |= 1; }, nullptr, nullptr},
        {"travel blocked", 1007, 0, e2(5), nullptr, nullptr},
        {"local blocked", 1008, 0, [] { ps.wStructureCode2 |= 4; }, nullptr, nullptr},
        {"motor temperature", 1011, 0, e2(7), nullptr, nullptr},
        {"overvoltage", 1012, 0, e1(9), nullptr, nullptr},
        {"undervoltage", 1569, 0, e1(10), nullptr, nullptr},
        {"mains", 1568, 0, e1(8), nullptr, nullptr},
        {"run time", 1014, 0, e2(6), nullptr, nullptr},
        {"end positions, old format", 1020, 0, [] { ps.wStatusBitsA &= uint16_t(~0x20u); }, nullptr, nullptr},
        {"end positions, new format", 1020, 0,
         [] {
             ps.wStructureCode2 = 2;
             ps.wStatusWordExt |= 4;
         },
         nullptr, nullptr},
        {"AE1", 1021, 0, e2(1), nullptr, nullptr},
        {"fieldbus", 1022, 1580, e2(4), [] {},
         [] {
             vf.bProfibus = vf.bProfibusRedundant = vf.bModbus = vf.bModbusTwoChannel = vf.bProfinet = 0;
             ps.byProfinetPresent = 0;
         }},
        {"fieldbus by module", 1022, 1580, e2(4),
         [] {
             vf.bProfibus = vf.bProfibusRedundant = 0;
             ps.byProfinetPresent = 1;
         },
         [] {
             vf.bProfibus = vf.bProfibusRedundant = 0;
             ps.byProfinetPresent = 0;
         }},
        {"hold position", 1023, 0, eu(13), nullptr, nullptr},
        {"emergency position", 1024, 0,
         [] {
             ps.wElectronicUnit |= 1u << 13;
             ps.wStructureCode1 = 0x10;
         },
         nullptr, nullptr},
        {"hold process value", 1025, 0, eu(14), nullptr, nullptr},
        {"fixed setpoint", 1015, 0, eu(15), nullptr, nullptr},
        {"AE2", 1017, 1572, e2(0), analog, noAnalog},
        {"fibre optic", 1013, 1236, e2(8), [] { ps.wEquipmentWord = 2; }, [] {}},
        {"motor temperature signal", 1033, 1565, e1(13), [] {}, [] { vf.bSmallPartTurn = 1; }},
        {"potentiometer", 1032, 1653, e1(12), noTransmitter, [] { vf.bNonIntrusiveFitted = 1; }},
        {"transmitter signal", 1031, 1573, e2(11), [] { vf.bTravelSensingForm3 = 1; }, noTransmitter},
        {"travel exceeded", 1028, 0, e1(11), nullptr, nullptr},
        {"standstill sensor", 1029, 1574, e2(14), noTransmitter, [] { vf.bNonIntrusiveOrdered = 1; }},
        {"standstill sensor, older", 1029, 1574, e2(14), noTransmitter, [] { ps.bNewGeneration = 0; }},
        {"analogue module", 1030, 1575, e3(0), analog, noAnalog},
        {"HART", 1026, 1576, e3(1), eu(12), [] {}},
        {"AA2", 1027, 1577, e3(2), analog, noAnalog},
        {"AA2 signal", 1038, 1578, e4(0), analog, noAnalog},
        {"hardware, bit 7", 1039, 0, e1(7), nullptr, nullptr},
        {"hardware, bit 0", 1039, 0, e1(0), nullptr, nullptr},
        {"hardware, second word", 1039, 0, e2(13), nullptr, nullptr},
        {"EEPROM", 1040, 0, e3(3), nullptr, nullptr},
        {"Bluetooth", 1570, 1370, e2(9), [] { vf.bBluetoothModule = 1; }, [] { vf.bBluetoothModule = 0; }},
        {"electronics temperature", 1571, 1579, e2(10), eu(8), [] {}},
        {"transmitter", 1581, 1582, e2(12), [] { vf.bNonIntrusiveOrdered = 1; }, noTransmitter},
        {"DE switch", 1585, 1587, e4(2), [] { vf.bPartTurnQ = 1; }, [] { vf.bPartTurnQ = 0; }},
        {"remote control unit", 1583, 1584, e4(1), [] { ps.byRemoteUnit = 1; }, [] { ps.byRemoteUnit = 0; }},
        {"remote control unit, other value", 1583, 1584, e4(1), [] { ps.byRemoteUnit = 1; },
         [] { ps.byRemoteUnit = 2; }},
        {"hardware 90", 1724, 1727, e3(4), [] {}, [] { pagekit::SetFirmware("307000000"); }},
        {"hardware 90, basic", 1724, 1727, e3(4), [] {}, [] { vf.bAdvancedVariant = 0; }},
    };
}

class PageGeraetezustandTest : public ::testing::Test {
protected:
    pagekit::PageFixture<CPageGeraetezustand> t;
    QStringList Lines(int list) {
        QStringList lines;
        // The history lists have consecutive ids starting at IDC_HISTORY1. A missing widget yields
        // an empty list.
        auto* w = t.page.GetDlgItemAs<QListWidget>(int(P::IDC_HISTORY1) + list);
        for (int i = 0; w && i < w->count(); ++i) lines << w->item(i)->text();
        return lines;
    }
};

}  // namespace

TEST_F(PageGeraetezustandTest, EveryLampOnBothSidesOfItsConditionAndGate) {
    std::vector<pagekit::RuleCase> cases;
    for (const LampCase& c : LampCases()) {
        // An ungated lamp yields two cases, clear and set; a gated one yields four.
        for (int gate = 0; gate < (c.open ? 2 : 1); ++gate) {
            const bool open = !c.open || gate == 0;
            for (bool lit : {false, true}) {
                const std::string name =
                    std::string(c.what) + (open ? "" : ", gate closed") + (lit ? ", set" : ", clear");
                // The case is captured by value because the vector LampCases returned is destroyed
                // when the loop ends, before RunRuleTable runs the steps.
                Step setup = [c, open, lit] {
                    Quiet();
                    // The gate is applied before the condition, and both after Quiet, so no case
                    // inherits bits from the one before.
                    if (c.open) (open ? c.open : c.close)();
                    if (lit) c.lit();
                };
                // The lamp is always shown but enabled only with its gate open and its condition
                // set. The caption's visibility is not checked; its enabled state follows the gate
                // alone.
                std::vector<pagekit::Expect> expect = {{c.lamp, kOn, (open && lit) ? kOn : kOff}};
                if (c.caption) expect.push_back({c.caption, kAny, open ? kOn : kOff});
                cases.push_back({name, setup, expect});
            }
        }
    }
    pagekit::RunRuleTable(t.page, t.doc, "advanced-3.18-profibus2-analog", cases);
}

TEST_F(PageGeraetezustandTest, FixedShowRules) {
    pagekit::RunRuleTable(
        t.page, t.doc, "advanced-3.18-profibus2-analog",
        {{"factory programming present",
          [] {
              Quiet();
              // Every bit of wErrors1 is set, yet 1010 and 1009 stay hidden while the factory
              // programming is present.
              ps.wErrors1 = 0xFFFF;
          },
          {{1010, kOff, kOff},
           {1586, kOff, kAny},
           {1009, kOff, kOff},
           {1080, kOff, kAny},
           {1082, kOn, kAny},
           {1501, kOff, kAny},
           {1036, kOff, kAny},
           {1037, kOff, kAny},
           {1371, kAny, kOn}}},
         {"factory programming missing",
          [] {
              Quiet();
              ps.wStatusBitsA = 0;
          },
          {{1010, kOn, kOn}, {1586, kOn, kAny}, {1009, kOff, kOff}}},
         {"new status format", [] { ps.wStructureCode2 = 2; }, {{1082, kOff, kAny}, {1004, kOn, kAny}}}});
    // These two checks read the state left by the last case, the new status format.
    EXPECT_EQ(t.page.IsItemShown(1501), 0);
    EXPECT_EQ(t.page.IsItemShown(1499), 1);
}

TEST_F(PageGeraetezustandTest, StatusWordsComeFromTheLiveCopiesDuringCyclicUpdate) {
    t.Load("hart-3.15");
    ps.wStructureCode2 = 0;
    g_LiveValues.wStatusWord2 = 4;  // local blocked, live
    // With the cyclic flag set, the page reads status word 2 from the live copy and ignores the 0
    // in the set.
    g_bCyclicUpdate = 1;
    t.page.UpdatePage(1);
    EXPECT_EQ(t.page.StatusWord2(), 4);
    EXPECT_TRUE(pagekit::IsEnabled(t.page, 1008));
    // The flag is global and would otherwise leak into later tests.
    g_bCyclicUpdate = 0;
}

TEST_F(PageGeraetezustandTest, HistoryListsEveryBitThatHasAText) {
    const struct {
        uint32_t word;
        QStringList lines;
    } cases[] = {
        {0, {}},
        {0x00010001u, {"38 Kein Signal AE2", "14 Netzspannung fehlt"}},
        // Code 9 has no text: left out, the later fault still listed.
        {0x00010201u, {"38 Kein Signal AE2", "14 Netzspannung fehlt"}},
        {0x80000000u, {}},
        {0x40000000u, {"45 Kein Signal Stillstandssensor"}},
    };
    for (const auto& c : cases) {
        pagekit::ApplyFixture(t.doc, "hart-3.15");
        ps.dwFaultHistory3 = c.word;
        t.page.UpdatePage(1);
        EXPECT_EQ(Lines(2), c.lines) << std::hex << c.word;
    }
    // The loop applied the fixture again on each pass, so list 0 shows the fixture's own first
    // history word.
    EXPECT_EQ(Lines(0), (QStringList{"38 Kein Signal AE2", "14 Netzspannung fehlt"}));
    // Firmware 2.14 and older keeps no history.
    for (const char* fw : {"214000000", "214000001"}) {
        pagekit::ApplyFixture(t.doc, "hart-3.15");
        pagekit::SetFirmware(fw);
        t.page.UpdatePage(1);
        for (int i = 0; i < P::kHistoryLists; ++i)
            EXPECT_EQ(Lines(i) == QStringList{"nicht vorhanden"}, fw[8] == '0') << fw << " " << i;
    }
    // A store leaves the lists alone.
    pagekit::ApplyFixture(t.doc, "hart-3.15");
    t.page.UpdatePage(1);
    // Clearing the member and storing must leave the two lines that the load put into list 0.
    ps.dwFaultHistory1 = 0;
    t.page.UpdatePage(0);
    EXPECT_EQ(Lines(0).size(), 2);
}

TEST_F(PageGeraetezustandTest, CommandButtonsFollowTheInterfaceAndFirmware) {
    // Clear history is enabled according to the first argument; reset and cyclic according to the
    // second.
    const auto buttons = [](int clear, int others) {
        return std::vector<pagekit::Expect>{
            {P::IDC_CLEAR_HISTORY, kOn, clear}, {P::IDC_RESET, kOn, others}, {P::IDC_CYCLIC, kOn, others}};
    };
    // 232000000 disables only the clear button and 232000001 enables it again. Without an
    // interface the lamps still follow their bits.
    pagekit::RunRuleTable(t.page, t.doc, "advanced-3.18-profibus2-analog",
                          {{"connected", nullptr, buttons(kOn, kOn)},
                           {"not connected", [] { g_nInterfaceType = 0; }, buttons(kOff, kOff)},
                           {"firmware 2.32", [] { pagekit::SetFirmware("232000000"); }, buttons(kOff, kOn)},
                           {"firmware above 2.32", [] { pagekit::SetFirmware("232000001"); }, buttons(kOn, kOn)},
                           {"not connected, lamps still shown",
                            [] {
                                g_nInterfaceType = 0;
                                ps.wErrors1 = 1u << 9;
                            },
                            {{1012, kOn, kOn}}}});
}

TEST_F(PageGeraetezustandTest, ClearHistoryRefusedWhileAnythingRuns) {
    // Each flag is tested alone: it is set before the click and cleared after it, and exactly one
    // message box must appear each time.
    for (int* flag : {&g_bCyclicUpdate, &g_bComBusy, &g_bJobActive}) {
        t.Load("advanced-3.18-profibus2-analog");
        t.boxes.Clear();
        *flag = 1;
        pagekit::Click(t.page, P::IDC_CLEAR_HISTORY);
        ASSERT_EQ(t.boxes.Shown().size(), 1u);
        EXPECT_EQ(t.boxes.Shown()[0].textId, P::IDS_STOP_CYCLIC_FIRST);
        EXPECT_EQ(t.boxes.Shown()[0].captionId, P::IDS_ATTENTION);
        *flag = 0;
    }
}

TEST_F(PageGeraetezustandTest, LoadAndStoreLeaveTheSetAsItWas) {
    // Unlike the settings page, no member is left out of the comparison here.
    for (const std::string& name : pagekit::FixtureNames()) EXPECT_TRUE(pagekit::ExactRoundTrip(t.page, t.doc, name));
}

TEST_F(PageGeraetezustandTest, NavigationEntriesMarkTheirCaption) {
    t.Load("hart-3.15");
    for (unsigned id : {P::IDC_GROUP_HISTORY, P::IDC_GROUP_PC}) {
        t.page.MarkItem(id, 0);
        auto* caption = t.page.GetDlgItemAs<COwnStatic>(int(id));
        ASSERT_NE(caption, nullptr) << id;
        EXPECT_TRUE(caption->IsMarked()) << id;
    }
}

TEST_F(PageGeraetezustandTest, Screenshots) {
    for (const char* fixture : {"advanced-3.18-profibus2-analog", "odd-values"}) {
        t.Load(fixture);
        // The paths of the saved images are not checked here.
        pagekit::SaveScreenshot(t.page, QStringLiteral("page_135_%1").arg(fixture));
    }
}

TEST(PageGeraetezustandTemplate, EveryIdTheCodeUsesExistsWithItsKind) {
    // Each control is listed with the class it must have in the template. Lamps are push buttons
    // and gated captions are labels.
    std::vector<pagekit::ControlKind> controls = {
        {P::IDC_RESET, "QPushButton"},
        {P::IDC_CYCLIC, "QPushButton"},
        {P::IDC_CLEAR_HISTORY, "QPushButton"},
        {P::IDC_RESET_BUS, "QPushButton"},
        {P::IDC_CYCLIC_BUS, "QPushButton"},
        {P::IDC_GROUP_HISTORY, "COwnStatic"},
        {P::IDC_GROUP_PC, "COwnStatic"},
        {P::IDC_GROUP_BUS, "COwnStatic"},
        {P::IDC_REMOTE_CAPTION, "QLabel"},
        {P::IDC_FACTORY_CAPTION, "QLabel"},
        {P::IDC_COMMISSIONING_CAPTION, "QLabel"},
    };
    for (int i = 0; i < P::kHistoryLists; ++i) controls.push_back({P::IDC_HISTORY1 + unsigned(i), "QListWidget"});
    for (const auto& r : P::LampRules()) {
        controls.push_back({r.lamp, "QPushButton"});
        if (r.caption) controls.push_back({r.caption, "QLabel"});
    }
    // The page has 38 lamp rules; the template must contain a control of the right kind for every
    // one of them.
    EXPECT_EQ(P::LampRules().size(), 38u);
    EXPECT_TRUE(pagekit::TemplateHasControls(P::kTemplateId, controls));
}

}  // namespace page_geraetezustand_test
