// The observe and operate page (tab 9): the live values and their texts at their edges, the
// show/enable rules by firmware, options and type, the command buttons (command word and PC
// command word, nothing but the word and the radio during the cyclic update), the refusals
// while a job runs, an exact round trip except the two documented corrections, navigation
// marks and screenshots.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "PageTestKit.h"
#include "controls/OwnStatic.h"
#include "jobs/LiveJobs.h"
#include "link/CommState.h"
#include "pages/PageBeobachten.h"
#include "platform/Strings.h"

namespace page_beobachten_test {

namespace {

using P = CPageBeobachten;
using pagekit::kAny;
using pagekit::kOff;
using pagekit::kOn;

// Each test gets a fresh PageFixture holding the page, its document, the message-box recorder and
// the host widget; Text reads one control's text by its unsigned id.
class PageBeobachtenTest : public ::testing::Test {
protected:
    QString Text(unsigned id) { return t.page.GetDlgItemText(int(id)); }
    pagekit::PageFixture<CPageBeobachten> t;
};

// Written by every load on purpose: the torque-switch flags follow their word. (A position
// above 300 % is the actuator's 16-bit complement of a negative one: only its text shows it
// converted, the set keeps it as read.)
const std::set<std::string> kObserveMutations = {"bTorqueSwitchClose", "bTorqueSwitchOpen"};

}  // namespace

// Every fixture must come back unchanged from a load and a store, apart from the two torque-switch
// fields; the observe-edges set then checks the position above 300.
TEST_F(PageBeobachtenTest, LoadAndStoreChangeOnlyTheDocumentedCorrections) {
    for (const std::string& name : pagekit::FixtureNames())
        EXPECT_TRUE(pagekit::ExactRoundTrip(t.page, t.doc, name, kObserveMutations));
    pagekit::ApplyFixture(t.doc, "observe-edges");
    // The raw value is taken before any page cycle, so any change made by the load/store rounds
    // below shows up as a difference.
    const float asRead = g_ParameterSet.fActualPosition;
    // Precondition: without a stored position above 300 the complement case would not be exercised
    // and the drift check would prove nothing.
    ASSERT_GT(asRead, 300.0f);
    // Three load/store rounds: a store that wrote back the converted text instead of the raw value
    // would change the set by the second round at the latest.
    for (int round = 0; round < 3; ++round) {
        // UpdatePage(1) fills the controls from g_ParameterSet and UpdatePage(0) writes the
        // controls back into it.
        t.page.UpdatePage(1);
        t.page.UpdatePage(0);
    }
    EXPECT_EQ(g_ParameterSet.fActualPosition, asRead) << "no drift however often the page is loaded";
    EXPECT_EQ(Text(P::IDC_POSITION), QString("-0.4"));
    // Both flags read 1 after the load, which is why the round trip above allows exactly these two
    // names to change.
    EXPECT_EQ(g_ParameterSet.bTorqueSwitchClose, 1);
    EXPECT_EQ(g_ParameterSet.bTorqueSwitchOpen, 1);
    // Neither the edge values nor the repeated loads show a message box.
    EXPECT_TRUE(t.boxes.Shown().empty());
}

TEST_F(PageBeobachtenTest, ValuesAtTheirEdges) {
    t.Load("observe-edges");
    EXPECT_EQ(Text(P::IDC_SETPOINT), QString("-1.0"));
    EXPECT_EQ(Text(P::IDC_POSITION), QString("-0.4"));
    EXPECT_EQ(Text(P::IDC_CONTROL_SOURCE), QString("FERN - Feldbus: Proportionalfahrt"));
    EXPECT_EQ(Text(P::IDC_COMMAND), QString("ZU"));
    EXPECT_EQ(Text(P::IDC_SWITCH_OFF), QString("Moment ZU erreicht"));
    // The DC-link text of the edge fixture is the full 16-bit maximum.
    EXPECT_EQ(Text(P::IDC_DC_LINK), QString("65535"));
    EXPECT_EQ(Text(P::IDC_IN_CLOSE), QString("high"));
    EXPECT_EQ(Text(P::IDC_IN_OPEN), QString("low"));
    EXPECT_EQ(Text(P::IDC_IN_MODE), QString("high"));
    EXPECT_EQ(Text(P::IDC_SQ_CLOSE), QString("low"));
    struct Ma {
        int16_t stored;
        const char* shown;
    };
    // The expected texts fit stored / 500 rounded to one decimal: 2000 gives 4.0 and 10000 gives
    // 20.0; 25 gives 0.05 and shows 0.1, 24 gives 0.048 and shows 0.0, and -24 also shows 0.0 with
    // no minus sign.
    for (const Ma& m :
         {Ma{24, "0.0"}, Ma{-24, "0.0"}, Ma{25, "0.1"}, Ma{2000, "4.0"}, Ma{10000, "20.0"}, Ma{-2000, "-4.0"}})
        EXPECT_EQ(P::MilliampText(m.stored), QString(m.shown)) << m.stored;
    // The same conversion through the page: the stored value is set, the page is reloaded, and AE1
    // shows 2000 / 500 = 4.0.
    g_ParameterSet.sAnalogIn1 = 2000;
    t.page.UpdatePage(1);
    EXPECT_EQ(Text(P::IDC_AE1), QString("4.0"));
}

TEST_F(PageBeobachtenTest, ControlSourceAndSwitchOffTexts) {
    // A zero-initialised set, so only the bits set below take part.
    ParameterSet ps{};
    // Bit 9 of wStatusBitsA alone makes every source text start with FERN.
    ps.wStatusBitsA = 1u << 9;
    // Operating-mode codes 0 to 11; codes whose entry is nullptr are checked only for the FERN
    // prefix.
    const char* sources[] = {"Analog: Prozessregler AE1",
                             nullptr,
                             nullptr,
                             "Analog: Stellungsregler AE1",
                             nullptr,
                             nullptr,
                             nullptr,
                             nullptr,
                             nullptr,
                             "Binär: Zweileiter",
                             "Binär: Proportionalfahrt",
                             "Feldbus: Proportionalfahrt"};
    for (uint8_t code = 0; code < 12; ++code) {
        ps.byOpMode = code;
        const QString text = P::ControlSourceText(0, ps, "x");
        EXPECT_TRUE(text.startsWith("FERN - ")) << int(code);
        if (sources[code]) {
            EXPECT_EQ(text, QString("FERN - ") + sources[code]);
        }
    }
    // Code 12 has no source text and yields plain FERN with no separator.
    ps.byOpMode = 12;
    EXPECT_EQ(P::ControlSourceText(0, ps, "x"), QString("FERN"));
    // Bit 8 together with bit 9 gives Handrad, so bit 8 is tested before the remote branch.
    ps.wStatusBitsA = 1u << 8 | 1u << 9;
    EXPECT_EQ(P::ControlSourceText(0, ps, "x"), QString("Handrad"));
    // With neither bit set, byLocalRemote decides: 0 gives ORT, 2 gives Aus, and 1 returns the
    // third argument unchanged.
    ps.wStatusBitsA = 0;
    ps.byLocalRemote = 0;
    EXPECT_EQ(P::ControlSourceText(0, ps, "x"), QString("ORT"));
    ps.byLocalRemote = 2;
    EXPECT_EQ(P::ControlSourceText(0, ps, "x"), QString("Aus"));
    ps.byLocalRemote = 1;
    EXPECT_EQ(P::ControlSourceText(0, ps, "x"), QString("x"));
    // With first argument 2 the function reads wStatusWordExt, where bit 10 yields ORT even though
    // byLocalRemote is still 1.
    ps.wStatusWordExt = 1u << 10;
    EXPECT_EQ(P::ControlSourceText(2, ps, "x"), QString("ORT"));
    // Switch-off: the first bit in order wins.
    ps.wStatusBitsA = (1u << 13) | (1u << 11);
    EXPECT_EQ(P::SwitchOffText(0, ps), QString("Endlage Auf"));
    ps.wStatusBitsA = 0;
    EXPECT_EQ(P::SwitchOffText(0, ps), QString("nein"));
    // With selector 2 the same text comes from bits 9 and 13 of the extended word, so the bit
    // positions differ between the two words.
    ps.wStatusWordExt = (1u << 9) | (1u << 13);
    EXPECT_EQ(P::SwitchOffText(2, ps), QString("Endlage Auf"));
    // Units.
    EXPECT_EQ(plat::LoadResString(P::SpeedUnitId(2, true)), QString("min/90°"));
    EXPECT_EQ(plat::LoadResString(P::SpeedUnitId(3, false)), QString("sec/90°"));
    EXPECT_EQ(plat::LoadResString(P::SpeedUnitId(1, true)), QString("1/min"));
    EXPECT_EQ(plat::LoadResString(P::SpeedUnitId(4, false)), QString("mm/min"));
    EXPECT_EQ(plat::LoadResString(P::SpeedCaptionId(5)), QString("aktuelle Stellzeit"));
}

// Each case runs its setup on the base fixture and lists control ids with an expected shown and
// enabled state; kAny leaves that state unchecked.
TEST_F(PageBeobachtenTest, ShowAndEnableRules) {
    // fw builds a setup lambda that only sets the firmware string.
    auto fw = [](const char* f) { return [f] { pagekit::SetFirmware(f); }; };
    const std::vector<pagekit::RuleCase> cases = {
        {"firmware 2.00",
         fw("200000000"),
         {{1165, kAny, kOff}, {1038, kAny, kOff}, {1033, kAny, kOn}, {1229, kOff, kAny}, {1228, kOff, kAny}}},
        {"firmware 2.30", fw("230000000"), {{1165, kAny, kOn}, {1229, kOff, kAny}, {1228, kOff, kAny}}},
        {"firmware 2.34",
         fw("234000000"),
         {{1229, kOn, kAny}, {1058, kOn, kAny}, {1059, kOff, kAny}, {1063, kOff, kAny}}},
        {"firmware 2.56 status word 2 bit 8",
         [] {
             // Firmware and bit 8 of wStructureCode2 are set together for this case.
             pagekit::SetFirmware("256000000");
             g_ParameterSet.wStructureCode2 = 1u << 8;
         },
         {{1059, kOn, kAny}, {1451, kOn, kAny}, {1116, kOn, kAny}}},
        {"firmware 2.56 without bits", fw("256000000"), {{1451, kOff, kAny}}},
        {"firmware 3.05", fw("305000000"), {{1063, kOff, kAny}}},
        {"firmware 3.11 flange",
         [] {
             pagekit::SetFirmware("311000000");
             g_ParameterSet.byFlangeConnection = 1;
         },
         {{1602, kOn, kAny}, {1214, kOn, kOn}, {1215, kOff, kAny}}},
        {"firmware 3.12 flange",
         [] {
             pagekit::SetFirmware("311000001");
             g_ParameterSet.byFlangeConnection = 2;
         },
         {{1215, kOn, kOn}, {1063, kOn, kAny}}},
        {"no option flag",
         [] { g_VariantFlags.bAdvancedVariant = 0; },
         {{1228, kOff, kAny}, {1058, kOff, kAny}, {1063, kOff, kAny}, {1229, kOn, kAny}}},
        {"analog module",
         [] { g_VariantFlags.bAnalogExtension = 1; },
         {{1566, kOn, kAny}, {1062, kOn, kAny}, {1054, kOn, kAny}}},
        {"no analog module, new generation",
         [] { g_VariantFlags.bAnalogExtension = 0; },
         {{1566, kOff, kAny}, {1054, kOff, kAny}, {1051, kOn, kAny}}},
        {"type G", [] { g_VariantFlags.bSmallPartTurn = 1; }, {{1045, kOff, kAny}, {1053, kOff, kAny}}},
        {"type Q", [] { g_VariantFlags.bPartTurnQ = 1; }, {{1608, kOn, kAny}, {1609, kOn, kAny}}},
        {"no flange", nullptr, {{1602, kOff, kAny}, {1214, kOff, kAny}, {1215, kOff, kAny}, {1608, kOff, kAny}}},
        {"status word 2 bit 1", [] { g_ParameterSet.wStructureCode2 = 2; }, {{1044, kOff, kAny}, {1078, kOff, kAny}}},
        {"electronics temperature", [] { g_ParameterSet.wElectronicUnit = 1u << 8; }, {{1052, kOn, kAny}}},
        {"no interface",
         [] { g_nInterfaceType = 0; },
         {{1165, kAny, kOff},
          {1164, kAny, kOff},
          {1166, kAny, kOff},
          {1167, kAny, kOff},
          {1038, kAny, kOff},
          {1033, kAny, kOff}}},
        {"bus group", nullptr, {{1493, kOff, kAny}, {1034, kOff, kAny}, {1176, kOff, kAny}}},
    };
    // Every case starts from the advanced-3.18-profibus2-analog fixture; the cases with a nullptr
    // setup check that fixture exactly as loaded.
    pagekit::RunRuleTable(t.page, t.doc, "advanced-3.18-profibus2-analog", cases);
    // The bus group stays hidden even on this fieldbus fixture.
    EXPECT_EQ(t.page.IsItemShown(P::IDC_GROUP_BUS), 0);
}

TEST_F(PageBeobachtenTest, CommandsWriteBothWordsAndOnlyThemDuringCyclicUpdate) {
    t.Load("advanced-3.18-profibus2-analog");
    g_wPcCommandWord = 0x0010;  // a pending single command of another page stays
    // The live copies the cyclic read has filled.
    std::copy(std::begin(g_ParameterSet.szFirmwareVersion), std::end(g_ParameterSet.szFirmwareVersion),
              g_LiveValues.szFirmwareVersion);
    // The cyclic-update flag is set by hand, so the clicks below start no job in this fixture.
    g_bCyclicUpdate = 1;
    pagekit::Click(t.page, P::IDC_CLOSE);
    // ZU replaces the command word with its own bit, but is ORed into the PC command word next to
    // the foreign 0x0010.
    EXPECT_EQ(g_ParameterSet.wCommandWord, P::kBitClose);
    EXPECT_EQ(g_wPcCommandWord, 0x0010 | P::kBitClose);
    // After ZU the command radio selection is index 0.
    EXPECT_EQ(t.page.SelectedCommand(), 0);
    pagekit::Click(t.page, P::IDC_EMERGENCY);
    // The emergency command replaces ZU in the command word instead of adding to it.
    EXPECT_EQ(g_ParameterSet.wCommandWord, P::kBitEmergency);
    pagekit::Click(t.page, P::IDC_STOP);
    // STOP clears the command word and takes this page's bits back out of the PC word, leaving
    // only the foreign 0x0010.
    EXPECT_EQ(g_ParameterSet.wCommandWord, 0);
    EXPECT_EQ(g_wPcCommandWord, 0x0010);
    EXPECT_TRUE(t.boxes.Shown().empty());
    // g_bCyclicUpdate is a global, so it is reset here to keep later tests free of it.
    g_bCyclicUpdate = 0;
}

// Each of the three busy flags alone must refuse both buttons; the command word is preset to
// kBitOpen so that an untouched word can be seen.
TEST_F(PageBeobachtenTest, LocalRemoteAndFlangeRefusedWhileAnythingRuns) {
    // The loop takes the flags by address so one body can raise and clear each of them in turn.
    for (int* flag : {&g_bCyclicUpdate, &g_bComBusy, &g_bJobActive}) {
        t.Load("observe-edges");
        g_ParameterSet.wCommandWord = P::kBitOpen;
        *flag = 1;
        t.boxes.Clear();
        pagekit::Click(t.page, P::IDC_LOCAL_REMOTE);
        EXPECT_TRUE(t.boxes.WasShown(P::IDS_STOP_CYCLIC_LOCAL_REMOTE));
        EXPECT_EQ(g_ParameterSet.wCommandWord, P::kBitOpen);
        // The refused switch leaves byLocalRemote at its loaded 2 and the page state at 0.
        EXPECT_EQ(g_ParameterSet.byLocalRemote, 2);
        EXPECT_EQ(t.page.LocalRemoteState(), 0);
        pagekit::Click(t.page, P::IDC_FLANGE_ZERO);
        // The flange zero adjustment is refused with its own message.
        EXPECT_TRUE(t.boxes.WasShown(P::IDS_STOP_CYCLIC_FLANGE));
        *flag = 0;
    }
    // Without a host that runs jobs the start is refused: nothing changes, no message.
    t.boxes.Clear();
    pagekit::Click(t.page, P::IDC_LOCAL_REMOTE);
    // All flags are clear now, and the values from the last loop load are still in place to be
    // compared.
    EXPECT_EQ(g_ParameterSet.wCommandWord, P::kBitOpen);
    EXPECT_EQ(g_ParameterSet.byLocalRemote, 2);
    EXPECT_EQ(t.page.LocalRemoteState(), 0);
    EXPECT_TRUE(t.boxes.Shown().empty());
}

TEST_F(PageBeobachtenTest, NavigationEntriesMarkTheirCaption) {
    t.Load("observe-edges");
    // For each navigation id, MarkItem must mark the COwnStatic control with that same id.
    for (unsigned id : {1229u, 1228u, 1491u, 1451u, 1492u, 1602u}) {
        t.page.MarkItem(id, 0);
        auto* caption = t.page.GetDlgItemAs<COwnStatic>(int(id));
        // ASSERT_NE ends the test if the control is missing or of another type, before it is
        // dereferenced.
        ASSERT_NE(caption, nullptr) << id;
        EXPECT_TRUE(caption->IsMarked()) << id;
    }
}

TEST_F(PageBeobachtenTest, Screenshots) {
    for (const char* fixture : {"observe-edges", "type-Q-3.12", "advanced-3.18-profibus2-analog"}) {
        t.Load(fixture);
        // Flange is forced on for this fixture only, so the flange controls appear in its picture.
        if (std::string(fixture) == "advanced-3.18-profibus2-analog") {
            g_ParameterSet.byFlangeConnection = 1;
            t.page.UpdatePage(1);
        }
        // The host is sized to the page before both are shown, so the capture covers the whole
        // page.
        t.host.resize(t.page.size());
        t.host.show();
        t.page.show();
        // The file name is page_131_ followed by the fixture name; an empty returned path counts
        // as a failed save.
        EXPECT_FALSE(pagekit::SaveScreenshot(t.host, QString("page_131_%1").arg(fixture)).isEmpty());
    }
}

}  // namespace page_beobachten_test
