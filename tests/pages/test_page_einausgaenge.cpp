// The inputs/outputs page (tab 2): exact round trips with only the documented changes, the
// control-mode offers by firmware and option, the signal lists, the message sets, "Einstellung
// festhalten", the spins and kill-focus clamps, the time-control button through the host, the
// structure-code bits of every analogue list, and screenshots.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "PageTestKit.h"
#include "app/PageInputs.h"
#include "controls/OwnStatic.h"
#include "dialogs/DiaZeitsteuerungEinst.h"
#include "model/SignalOutputPresets.h"
#include "model/TimerControlTable.h"
#include "model/ValueFormat.h"
#include "pages/PageEinAusgaenge.h"
#include "pages/PageHost.h"
#include "pages/PageTable.h"
#include "platform/DataExchangeTyped.h"
#include "platform/SpinButton.h"

namespace page_einausgaenge_test {

namespace {

using P = CPageEinAusgaenge;

// These are the fixtures written for this page; the exact round trip and the line-break test run
// over all of them.
const char* const kIoFixtures[] = {
    "io-advanced-3.16-ae2-process", "io-basic-newgen-set2", "io-older-2.40", "io-type-G-15-14", "io-split-range",
    "io-time-control-313000001"};

class PageEinAusgaengeTest : public ::testing::Test {
protected:
    // The control is looked up and cast on every call; the helpers below dereference the result,
    // so they work only with ids of lists.
    QComboBox* List(unsigned id) { return t.page.GetDlgItemAs<QComboBox>(int(id)); }
    // The codes come back in display order, and an item with no code becomes -1, so a missing code
    // shows up in the comparison instead of shortening the vector.
    std::vector<qlonglong> Codes(unsigned id) {
        std::vector<qlonglong> codes;
        for (int i = 0; i < List(id)->count(); ++i) codes.push_back(plat::ItemCode(List(id), i).value_or(-1));
        return codes;
    }
    // This plays a user's choice: setCurrentIndex alone does not emit activated, so the signal is
    // sent by hand to reach the page's handler. A code that is missing fails the assertion and
    // returns from Pick without touching the list.
    void Pick(unsigned id, qlonglong code) {
        const int index = plat::FindItemCode(List(id), code);
        ASSERT_GE(index, 0) << id << " has no code " << code;
        List(id)->setCurrentIndex(index);
        emit List(id)->activated(index);
    }
    pagekit::PageFixture<CPageEinAusgaenge> t;
};

}  // namespace

TEST_F(PageEinAusgaengeTest, PageFixturesRoundTripExactly) {
    // No member may change here, unlike the test below.
    for (const char* name : kIoFixtures) EXPECT_TRUE(pagekit::ExactRoundTrip(t.page, t.doc, name));
}

TEST_F(PageEinAusgaengeTest, EveryKitFixtureChangesOnlyTheDocumentedMembers) {
    // Outputs 6-8 of the basic newer generation, the AA2 bits without the second analogue input,
    // the switch-over while no alternative mode is set, and the alternative mode of
    // "Binär: Impulskontakt".
    const std::set<std::string> documented = {"byOutputSignal6", "byOutputSignal7",     "byOutputSignal8",
                                              "wStructureCode2", "byControlKindSwitch", "byAltControlMode"};
    // The kit's shared fixtures were not written for this page, so only the members in the
    // documented set may differ after a load and store.
    for (const std::string& name : pagekit::FixtureNames())
        EXPECT_TRUE(pagekit::ExactRoundTrip(t.page, t.doc, name, documented));
}

TEST_F(PageEinAusgaengeTest, DocumentedChangesHappenAndNothingElse) {
    struct Case {
        const char* name;
        std::function<void()> setup;
        std::set<std::string> changed;
    };
    const Case cases[] = {
        {"pulse contact forces no alternative mode",
         [] {
             pagekit::SetFirmware("315000000");
             g_ParameterSet.byControlMode = P::kModeBinaryPulse;
         },
         {"byAltControlMode", "byControlKindSwitch"}},
        {"switch-over without alternative mode",
         [] {
             pagekit::SetFirmware("315000000");
             g_ParameterSet.byAltControlMode = 255;
         },
         {"byControlKindSwitch"}},
        {"switch-over up to 3.14 untouched",
         [] {
             pagekit::SetFirmware("314000000");
             g_ParameterSet.byAltControlMode = 255;
         },
         {}},
        // The limits live in parameters 534/535: a stored value off the edit's range and the
        // neighbouring parameters 665/666 come back as they were.
        {"line-break limits off their range, parameters 665/666 beside them",
         [] {
             g_ParameterSet.byLineBreakLow = 90;
             g_ParameterSet.byLineBreakHigh = 250;
             g_ParameterSet.byParam665[0] = 5;
             g_ParameterSet.byParam665[1] = 0;
         },
         {}},
        {"AA2 bits without second input", [] { g_VariantFlags.bAnalogExtension = 0; }, {"wStructureCode2"}},
    };
    // Each case starts from the same fixture and then runs its setup, and the snapshot is taken
    // only after that, so the set of changed members is exactly what one load followed by one
    // store did. For example, firmware 3.14 with an alternative mode of 255 must change nothing.
    for (const Case& c : cases) {
        pagekit::ApplyFixture(t.doc, "io-advanced-3.16-ae2-process");
        c.setup();
        const auto before = pagekit::SetSnapshot::Take();
        t.page.UpdatePage(1);
        t.page.UpdatePage(0);
        const auto changed = pagekit::ChangedMembers(before, pagekit::SetSnapshot::Take());
        EXPECT_EQ(std::set<std::string>(changed.begin(), changed.end()), c.changed) << c.name;
    }
    // The last case cleared the analogue extension, so bits 3 to 6 of wStructureCode2 (mask
    // 0x0078, the AA2 quantity, range and characteristic bits checked further down) must be 0
    // after its store.
    EXPECT_EQ(g_ParameterSet.wStructureCode2 & 0x0078, 0);
    // Basic newer generation: outputs 6-8 become "Nicht verwendet".
    pagekit::ApplyFixture(t.doc, "io-basic-newgen-set2");
    g_ParameterSet.byOutputSignal7 = 16;
    t.page.UpdatePage(1);
    t.page.UpdatePage(0);
    // Output 7 was given code 16 before the load and comes back as 0 once the page is stored.
    EXPECT_EQ(g_ParameterSet.byOutputSignal7, 0);
}

TEST_F(PageEinAusgaengeTest, OfferTablesByFirmwareAndOptions) {
    struct Row {
        const char* firmware;
        bool positioner, process, ae2, bus;
        std::vector<qlonglong> modes, alternatives;
    };
    // Below 3.00 the set is of the older generation: two-wire and threshold are offered, the
    // AE2 modes are not.
    const Row rows[] = {
        {"240000000", true, false, false, false, {6, 8, 9, 3, 5}, {6, 9, 3, 5, 255}},
        {"250000001", true, true, true, true, {6, 8, 9, 3, 0, 5, 7, 4, 1, 2}, {6, 9, 3, 0, 5, 7, 4, 1, 2, 255}},
        {"252999999", true, false, false, true, {6, 8, 9, 3, 5, 7, 4, 1}, {6, 9, 3, 5, 7, 4, 255}},
        {"253000000", true, false, false, false, {6, 8, 10, 9, 3, 5}, {6, 10, 9, 3, 5, 255}},
        {"313000000", false, true, false, true, {6, 8, 7, 1, 2}, {6, 0, 7, 1, 2, 255}},
        {"313000001",
         true,
         true,
         true,
         true,
         {6, 8, 10, 3, 0, 13, 12, 7, 4, 1, 11, 14, 2},
         {6, 10, 3, 0, 13, 12, 7, 4, 1, 11, 14, 2, 255}},
        // Newer generation without the second input: no process controller on AE1 in 1008.
        {"313000001", false, true, false, false, {6, 8, 14, 2}, {6, 0, 14, 2, 255}},
    };
    // Every row starts from the same fixture and sets every option flag, so the lists depend only
    // on the row. In each row the alternative list lacks code 8 and ends with 255.
    for (const Row& r : rows) {
        pagekit::ApplyFixture(t.doc, "io-advanced-3.16-ae2-process");
        pagekit::SetFirmware(r.firmware);
        // The firmware generation flag is read from the new firmware string before the page builds
        // its lists.
        t.doc.UpdateFirmwareGenerationFlag();
        VariantFlags& vf = g_VariantFlags;
        vf.bPositioner = r.positioner;
        vf.bSplitRange = 0;
        vf.bProcessController = r.process;
        vf.bAnalogExtension = r.ae2;
        vf.bProfibus = r.bus;
        vf.bModbus = vf.bProfinet = vf.bHart = 0;
        // The current mode is 6 in every row, so the selection cannot explain a difference between
        // rows.
        g_ParameterSet.byControlMode = 6;
        t.page.UpdatePage(1);
        EXPECT_EQ(Codes(P::IDC_CONTROL_MODE), r.modes) << r.firmware;
        EXPECT_EQ(Codes(P::IDC_ALT_CONTROL_MODE), r.alternatives) << r.firmware;
    }
}

TEST_F(PageEinAusgaengeTest, BasicVariantModeLists) {
    t.Load("io-basic-newgen-set2");  // no fieldbus, newer generation, pulse contact
    EXPECT_EQ(Codes(P::IDC_CONTROL_MODE), (std::vector<qlonglong>{6, 8}));
    EXPECT_EQ(List(P::IDC_CONTROL_MODE)->currentText(), QString("Binär: Impulskontakt"));
    EXPECT_EQ(List(P::IDC_ALT_CONTROL_MODE)->currentText(), QString("Binär: Dauerkontakt"));
    // In the basic variant the alternative mode is shown but cannot be changed.
    EXPECT_FALSE(pagekit::IsEnabled(t.page, P::IDC_ALT_CONTROL_MODE));
    // A code the basic list maps ("Binär: Dauerkontakt" for 3) is kept unless the user picks.
    g_ParameterSet.byControlMode = 3;
    t.page.UpdatePage(1);
    EXPECT_EQ(List(P::IDC_CONTROL_MODE)->currentText(), QString("Binär: Dauerkontakt"));
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.byControlMode, 3);
    // Only an explicit pick replaces the stored code, here with 8.
    Pick(P::IDC_CONTROL_MODE, 8);
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.byControlMode, 8);
}

TEST_F(PageEinAusgaengeTest, SignalListsByFirmwareAndType) {
    const struct {
        int64_t firmware;
        bool typeG;
        size_t count;
    } rows[] = {{142000000, false, 17}, {142000001, true, 18},  {304000000, false, 19},
                {310000000, false, 22}, {314000000, false, 24}, {314000001, false, 26}};
    // The number of signal codes grows with the firmware, and type G adds one code at the same
    // firmware: 142000001 gives 18 codes against 17 for 142000000.
    for (const auto& r : rows) EXPECT_EQ(P::SignalCodes(r.firmware, r.typeG).size(), r.count) << r.firmware;
    // Type G: code 15 sits at index 14; a stored 14 selects nothing and stays.
    t.Load("io-type-G-15-14");
    EXPECT_EQ(List(P::SignalId(1))->count(), 18);
    EXPECT_EQ(List(P::SignalId(1))->currentIndex(), 14);
    EXPECT_EQ(List(P::SignalId(1))->currentText(), QString("Störung.ext. Spannung"));
    EXPECT_EQ(List(P::SignalId(2))->currentIndex(), -1);
    EXPECT_EQ(List(P::LevelId(2))->currentText(), QString("RS"));
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.byOutputSignal2, 15);
    // Bit 0x80 holds the level of an output: output 3 keeps its unlisted code 14 and its RS level,
    // 14 | 0x80 = 142, across the store.
    EXPECT_EQ(g_ParameterSet.byOutputSignal3, 14 | 0x80);
    // Picking a signal keeps the level bit; picking the level keeps the signal.
    Pick(P::SignalId(0), 16);
    Pick(P::LevelId(2), 0);
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.byOutputSignal1, 16);
    EXPECT_EQ(g_ParameterSet.byOutputSignal3, 14);
}

TEST_F(PageEinAusgaengeTest, ControlType1Or6FixesOutput8) {
    t.Load("io-advanced-3.16-ae2-process");
    // With '6' at position 4 of the order number, output 8 offers a single signal and shows level
    // RS, while output 7 keeps the full list of 26. The stored 0x80 | 24 = 152 survives the store.
    g_ParameterSet.szOrderNumber[4] = u'6';
    g_ParameterSet.byOutputSignal8 = 0x80 | 24;
    t.page.UpdatePage(1);
    EXPECT_EQ(List(P::SignalId(7))->count(), 1);
    EXPECT_EQ(List(P::LevelId(7))->currentText(), QString("RS"));
    EXPECT_EQ(List(P::SignalId(6))->count(), 26);
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.byOutputSignal8, 0x80 | 24);
}

TEST_F(PageEinAusgaengeTest, MessageSetButtons) {
    // Each pass reloads the fixture and sets output 6 to 5 first, so the button must write outputs
    // 1 to 5 from its preset row and clear outputs 6 to 8.
    for (int set = 1; set <= 4; ++set) {
        t.Load("io-basic-newgen-set2");
        g_ParameterSet.byOutputSignal6 = 5;
        pagekit::Click(t.page, P::IDC_MESSAGE_SET_1 + unsigned(set) - 1);
        const uint8_t out[8] = {g_ParameterSet.byOutputSignal1, g_ParameterSet.byOutputSignal2,
                                g_ParameterSet.byOutputSignal3, g_ParameterSet.byOutputSignal4,
                                g_ParameterSet.byOutputSignal5, g_ParameterSet.byOutputSignal6,
                                g_ParameterSet.byOutputSignal7, g_ParameterSet.byOutputSignal8};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i], kSignalOutputPresets[size_t(set - 1)][size_t(i)]) << set;
        for (int i = 5; i < 8; ++i) EXPECT_EQ(out[i], 0) << set;
        EXPECT_EQ(g_ParameterSet.byMessageSet, set);
        // The preset the outputs now form is recognised as the same set number, and only that
        // set's button is checked.
        EXPECT_EQ(FindSignalOutputPreset(), set);
        EXPECT_EQ(t.page.IsDlgButtonChecked(int(P::IDC_MESSAGE_SET_1) + set - 1), 1);
        EXPECT_EQ(List(P::SignalId(0))->currentText(),
                  set == 1 || set == 4 ? QString("Zwischenkontakt AUF") : QString("Endlage AUF"));
    }
    // In the basic newer generation the set buttons are enabled and the signal and level lists are
    // not; with firmware below 3.00 and the older generation the set buttons are disabled.
    pagekit::RunRuleTable(t.page, t.doc, "io-basic-newgen-set2",
                          {{"basic newer",
                            nullptr,
                            {{P::IDC_MESSAGE_SET_1, pagekit::kAny, pagekit::kOn},
                             {P::IDC_MESSAGE_SET_1 + 3, pagekit::kAny, pagekit::kOn},
                             {P::SignalId(0), pagekit::kAny, pagekit::kOff},
                             {P::LevelId(7), pagekit::kAny, pagekit::kOff}}},
                           {"basic older",
                            [] {
                                pagekit::SetFirmware("240000000");
                                g_ParameterSet.bNewGeneration = 0;
                            },
                            {{P::IDC_MESSAGE_SET_1, pagekit::kAny, pagekit::kOff}}}});
    // After the older case ran last, the button for set 2 is no longer checked.
    EXPECT_EQ(t.page.IsDlgButtonChecked(P::IDC_MESSAGE_SET_1 + 1), 0);
    t.Load("io-older-2.40");
    // In the older fixture all four set buttons are disabled and none of them is checked.
    for (unsigned k = 0; k < 4; ++k) {
        EXPECT_FALSE(pagekit::IsEnabled(t.page, P::IDC_MESSAGE_SET_1 + k));
        EXPECT_EQ(t.page.IsDlgButtonChecked(int(P::IDC_MESSAGE_SET_1 + k)), 0);
    }
}

TEST_F(PageEinAusgaengeTest, KeepSettingDisablesTheOutputsAndStoresThePage) {
    t.Load("io-older-2.40");
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(pagekit::IsEnabled(t.page, P::SignalId(i)));
    // The pick goes into the list while the set is then overwritten with 1. Only a store of the
    // whole page can bring 10 back, which the click is expected to do.
    Pick(P::SignalId(0), 10);
    g_ParameterSet.byOutputSignal1 = 1;
    pagekit::Click(t.page, P::IDC_KEEP_OUTPUTS);
    EXPECT_EQ(g_ParameterSet.bKeepOutputSetting, 1);
    EXPECT_EQ(g_ParameterSet.byOutputSignal1, 10);  // the whole page was stored
    // While the setting is kept, every signal and level list of the eight outputs is disabled.
    for (int i = 0; i < 8; ++i) {
        EXPECT_FALSE(pagekit::IsEnabled(t.page, P::SignalId(i)));
        EXPECT_FALSE(pagekit::IsEnabled(t.page, P::LevelId(i)));
    }
    // A second click clears the flag and enables the lists again.
    pagekit::Click(t.page, P::IDC_KEEP_OUTPUTS);
    EXPECT_EQ(g_ParameterSet.bKeepOutputSetting, 0);
    EXPECT_TRUE(pagekit::IsEnabled(t.page, P::LevelId(7)));
}

TEST_F(PageEinAusgaengeTest, PulseContactAndTimeControlRules) {
    // Time control follows the active modes: it is enabled by the fixture's mode, disabled by mode
    // 6, and enabled again by alternative mode 14.
    t.Load("io-time-control-313000001");
    EXPECT_TRUE(pagekit::IsEnabled(t.page, P::IDC_TIME_CONTROL));
    Pick(P::IDC_CONTROL_MODE, 6);
    EXPECT_FALSE(pagekit::IsEnabled(t.page, P::IDC_TIME_CONTROL));
    Pick(P::IDC_ALT_CONTROL_MODE, 14);
    EXPECT_TRUE(pagekit::IsEnabled(t.page, P::IDC_TIME_CONTROL));
    EXPECT_EQ(g_ParameterSet.byAltControlMode, 14);
    // Choosing the pulse contact forces the alternative mode to 255, leaves "nicht aktiv" as the
    // only entry, and disables time control and valve adaptation.
    Pick(P::IDC_CONTROL_MODE, P::kModeBinaryPulse);
    EXPECT_EQ(g_ParameterSet.byAltControlMode, 255);
    EXPECT_EQ(Codes(P::IDC_ALT_CONTROL_MODE), (std::vector<qlonglong>{255}));
    EXPECT_EQ(List(P::IDC_ALT_CONTROL_MODE)->currentText(), QString("nicht aktiv"));
    EXPECT_FALSE(pagekit::IsEnabled(t.page, P::IDC_TIME_CONTROL));
    EXPECT_FALSE(pagekit::IsEnabled(t.page, P::IDC_VALVE_ADAPTATION));
    // Above 3.14 the switch-over goes to 0 and its list is emptied.
    t.Load("io-advanced-3.16-ae2-process");
    // A pick on the switch-over list reaches the set at once, with no store of the page needed.
    EXPECT_EQ(Codes(P::IDC_KIND_SWITCH), (std::vector<qlonglong>{2, 1, 0}));
    EXPECT_EQ(List(P::IDC_KIND_SWITCH)->currentText(), QString("Binäreingang Stopp"));
    Pick(P::IDC_KIND_SWITCH, 2);
    EXPECT_EQ(g_ParameterSet.byControlKindSwitch, 2);
    // With firmware above 3.14 the pulse contact sets the switch-over to 0, empties its list and
    // disables it.
    Pick(P::IDC_CONTROL_MODE, P::kModeBinaryPulse);
    EXPECT_EQ(g_ParameterSet.byControlKindSwitch, 0);
    EXPECT_EQ(List(P::IDC_KIND_SWITCH)->count(), 0);
    EXPECT_FALSE(pagekit::IsEnabled(t.page, P::IDC_KIND_SWITCH));
}

TEST_F(PageEinAusgaengeTest, ValveAdaptationEnabling) {
    t.Load("io-time-control-313000001");  // alternative mode 3
    // The feedback quantity is enabled only while valve adaptation is 2. Going back to 0 disables
    // it again and resets its list to index 0.
    EXPECT_TRUE(pagekit::IsEnabled(t.page, P::IDC_VALVE_ADAPTATION));
    EXPECT_FALSE(pagekit::IsEnabled(t.page, P::IDC_FEEDBACK_QUANTITY));
    Pick(P::IDC_VALVE_ADAPTATION, 2);
    EXPECT_TRUE(pagekit::IsEnabled(t.page, P::IDC_FEEDBACK_QUANTITY));
    Pick(P::IDC_FEEDBACK_QUANTITY, 1);
    Pick(P::IDC_VALVE_ADAPTATION, 0);
    EXPECT_FALSE(pagekit::IsEnabled(t.page, P::IDC_FEEDBACK_QUANTITY));
    EXPECT_EQ(List(P::IDC_FEEDBACK_QUANTITY)->currentIndex(), 0);
    Pick(P::IDC_VALVE_ADAPTATION, 1);
    t.page.UpdatePage(0);
    // The mask 0x1F00 covers bits 8 to 12: adaptation 1 sets bit 8, and bit 12, the feedback
    // quantity, stays 0 after the reset above.
    EXPECT_EQ(g_ParameterSet.wStructureCode2 & 0x1F00, 0x0100);
}

TEST_F(PageEinAusgaengeTest, StructureCodeBitsOfEveryAnalogueList) {
    const struct {
        unsigned id;
        bool second;  // wStructureCode2
        unsigned bit;
    } lists[] = {{P::IDC_INPUT_LEVEL, false, 7},         {P::IDC_INPUT4_LEVEL, false, 6},
                 {P::IDC_AE1_RANGE, false, 9},           {P::IDC_AE1_CHARACTERISTIC, false, 10},
                 {P::IDC_AE2_RANGE, false, 11},          {P::IDC_AE2_CHARACTERISTIC, false, 12},
                 {P::IDC_AA1_QUANTITY, false, 13},       {P::IDC_AA1_RANGE, false, 14},
                 {P::IDC_AA1_CHARACTERISTIC, false, 15}, {P::IDC_AA2_RANGE, true, 5},
                 {P::IDC_AA2_CHARACTERISTIC, true, 6},   {P::IDC_FEEDBACK_QUANTITY, true, 12}};
    // Each list owns one bit of one structure word. Both values are picked from a fresh load, and
    // the other word must come back unchanged. For example, bit 7 with value 1 gives (code1 &
    // ~0x0080) | 0x0080.
    for (const auto& l : lists) {
        for (int value : {0, 1}) {
            t.Load("io-advanced-3.16-ae2-process");
            const uint16_t code1 = g_ParameterSet.wStructureCode1, code2 = g_ParameterSet.wStructureCode2;
            Pick(l.id, value);
            t.page.UpdatePage(0);
            const uint16_t mask = uint16_t(1u << l.bit);
            const uint16_t expect = uint16_t(((l.second ? code2 : code1) & ~mask) | (value ? mask : 0));
            EXPECT_EQ(l.second ? g_ParameterSet.wStructureCode2 : g_ParameterSet.wStructureCode1, expect) << l.id;
            EXPECT_EQ(l.second ? g_ParameterSet.wStructureCode1 : g_ParameterSet.wStructureCode2,
                      l.second ? code1 : code2)
                << l.id;
        }
    }
    // AA2 quantity: bits 3 and 4.
    const struct {
        qlonglong code;
        uint16_t bits;
    } aa2[] = {{0, 0x00}, {1, 0x08}, {3, 0x18}};
    // The AA2 quantity is a two-bit field at bits 3 and 4: code 1 gives 0x08 and code 3 gives
    // 0x18.
    for (const auto& a : aa2) {
        t.Load("io-advanced-3.16-ae2-process");
        Pick(P::IDC_AA2_QUANTITY, a.code);
        t.page.UpdatePage(0);
        EXPECT_EQ(g_ParameterSet.wStructureCode2 & 0x18, a.bits) << a.code;
    }
    // Basic variant: fixed texts, nothing stored.
    t.Load("io-basic-newgen-set2");
    EXPECT_EQ(List(P::IDC_AA1_RANGE)->currentText(), QString("4 - 20 mA"));
    EXPECT_FALSE(pagekit::IsEnabled(t.page, P::IDC_AA1_RANGE));
    g_ParameterSet.wStructureCode1 = 0x1234;
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.wStructureCode1, 0x1234);
    // Split range hides the AE1 lists.
    t.Load("io-split-range");
    // With split range the AE1 range and characteristic lists are hidden.
    EXPECT_FALSE(pagekit::IsShown(t.page, P::IDC_AE1_RANGE));
    EXPECT_FALSE(pagekit::IsShown(t.page, P::IDC_AE1_CHARACTERISTIC));
}

TEST_F(PageEinAusgaengeTest, SpinsStayInsideTheirRanges) {
    t.Load("io-advanced-3.16-ae2-process");
    auto* open = t.page.GetDlgItemAs<plat::CSpinButtonCtrl>(P::IDC_INTERMEDIATE_OPEN_SPIN);
    ASSERT_NE(open, nullptr);
    // Twelve steps up stop at 100, and one large step down stops at 0 instead of wrapping below
    // it.
    for (int i = 0; i < 12; ++i) open->Step(+1, 1);
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_INTERMEDIATE_OPEN), QString("100"));
    open->Step(-1, 500);
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_INTERMEDIATE_OPEN), QString("0"));
    auto* high = t.page.GetDlgItemAs<plat::CSpinButtonCtrl>(P::IDC_LINE_BREAK_HIGH_SPIN);
    // The line-break limits are stored in tenths: the high limit stops at 220, shown as "22.0",
    // and at 200 going down; the low limit stops at 36.
    for (int i = 0; i < 30; ++i) high->Step(+1, 1);
    EXPECT_EQ(g_ParameterSet.byLineBreakHigh, 220);
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_LINE_BREAK_HIGH), QString("22.0"));
    for (int i = 0; i < 30; ++i) high->Step(-1, 1);
    EXPECT_EQ(g_ParameterSet.byLineBreakHigh, 200);
    auto* low = t.page.GetDlgItemAs<plat::CSpinButtonCtrl>(P::IDC_LINE_BREAK_LOW_SPIN);
    for (int i = 0; i < 50; ++i) low->Step(+1, 1);
    EXPECT_EQ(g_ParameterSet.byLineBreakLow, 36);
    // A store writes the spun values: the open position the spin left at 0 and the low limit of
    // 36.
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.byIntermediateOpen, 0);
    EXPECT_EQ(g_ParameterSet.byLineBreakLow, 36);
}

// Leaving a line-break field or stepping its spin shows the values again: every other input
// must still show what a load shows (the lists with a fixed "nicht vorhanden" kept theirs).
TEST_F(PageEinAusgaengeTest, LineBreakEditsLeaveTheOtherInputsAsALoadShowsThem) {
    const struct {
        unsigned edit;
        const char* typed;  // nullptr: the spin steps up instead
    } edits[] = {{P::IDC_LINE_BREAK_HIGH, "21.0"},  // taken
                 {P::IDC_LINE_BREAK_HIGH, "12.5"},  // refused and limited
                 {P::IDC_LINE_BREAK_LOW, "25"},     // refused and limited
                 {P::IDC_LINE_BREAK_LOW, nullptr}};
    // Fixtures whose line-break edit is disabled are skipped, and the final check needs at least
    // one case that really ran.
    int withLineBreak = 0;
    for (const char* fixture : kIoFixtures) {
        for (const auto& e : edits) {
            t.Load(fixture);
            if (!pagekit::IsEnabled(t.page, e.edit)) continue;
            ++withLineBreak;
            t.boxes.Clear();
            auto* edit = t.page.GetDlgItemAs<QLineEdit>(int(e.edit));
            ASSERT_NE(edit, nullptr);
            if (e.typed) {
                // Typing is played out in full: focus, the modified text, textEdited, and then a
                // focus-out event, which is what triggers the page's kill-focus check.
                edit->setFocus(Qt::OtherFocusReason);
                edit->setText(e.typed);
                edit->setModified(true);
                Q_EMIT edit->textEdited(e.typed);
                QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
                QCoreApplication::sendEvent(edit, &out);
            } else {
                t.page.GetDlgItemAs<plat::CSpinButtonCtrl>(P::IDC_LINE_BREAK_LOW_SPIN)->Step(+1, 1);
            }
            // What the inputs show after the edit or the step must match what a fresh load of the
            // set shows.
            const QStringList shown = PageInputState({&t.page});
            t.page.UpdatePage(1);
            EXPECT_EQ(shown, PageInputState({&t.page})) << fixture << " " << (e.typed ? e.typed : "spin");
        }
    }
    EXPECT_GT(withLineBreak, 0);
}

TEST_F(PageEinAusgaengeTest, RefusedEntriesAreClampedNeverWrapped) {
    const struct {
        unsigned id;
        const char* typed;
        int expect;
    } cases[] = {{P::IDC_INTERMEDIATE_OPEN, "300", 100}, {P::IDC_INTERMEDIATE_CLOSE, "-5", 0},
                 {P::IDC_LINE_BREAK_LOW, "3.9", 36},     {P::IDC_LINE_BREAK_HIGH, "19.5", 200},
                 {P::IDC_LINE_BREAK_HIGH, "2.5", 200},   {P::IDC_LINE_BREAK_HIGH, "21.75", 218}};
    for (const auto& c : cases) {
        t.Load("io-advanced-3.16-ae2-process");
        t.boxes.Clear();
        t.page.SetDlgItemText(int(c.id), c.typed);
        t.page.UpdatePage(0);
        // Whatever is typed, the value stored for each field stays inside its range. For example,
        // "3.9" means 39 tenths and is limited to the low maximum of 36; "2.5" is raised to 200,
        // not wrapped; "21.75" is rounded to 218.
        const int got = c.id == P::IDC_INTERMEDIATE_OPEN    ? g_ParameterSet.byIntermediateOpen
                        : c.id == P::IDC_INTERMEDIATE_CLOSE ? g_ParameterSet.byIntermediateClose
                        : c.id == P::IDC_LINE_BREAK_LOW     ? g_ParameterSet.byLineBreakLow
                                                            : g_ParameterSet.byLineBreakHigh;
        EXPECT_EQ(got, c.expect) << c.typed;
    }
    // The range message names the field.
    t.Load("io-advanced-3.16-ae2-process");
    t.boxes.Clear();
    t.page.SetDlgItemText(P::IDC_LINE_BREAK_LOW, "25");
    t.page.UpdatePage(0);
    ASSERT_FALSE(t.boxes.Shown().empty());
    // A refused entry raises a message whose text contains the edit's resource name.
    EXPECT_TRUE(t.boxes.Shown().front().text.contains("IDC_PAGE_EA_AE_LIMITLOW_EDIT"));
}

namespace {

// A host that runs the real time-control dialog and plays the user: one row gets a new
// command, then OK or Cancel.
class TimeControlHost : public PageHost {
public:
    // The host reports that it is not in explorer mode.
    int IsExplorerMode() const override { return 0; }
    bool OpenTimeControlDialog() override {
        ++opened;
        CDiaZeitsteuerungEinst dlg;
        // The queued callback runs only once DoModal's event loop is running. It sets the first
        // command row to kOpen and then presses OK or Cancel, depending on pressOk.
        QTimer::singleShot(0, &dlg, [this, &dlg] {
            auto* command = dlg.GetDlgItemAs<QComboBox>(CDiaZeitsteuerungEinst::IDC_COMMAND_FIRST);
            if (command) command->setCurrentIndex(TimerControlTable::kOpen);
            dlg.GetDlgItemAs<QPushButton>(pressOk ? plat::IDOK : plat::IDCANCEL)->click();
        });
        // The page sees true only when the dialog closed with OK.
        return dlg.DoModal() == plat::IDOK;
    }
    int opened = 0;
    bool pressOk = true;
};

}  // namespace

TEST_F(PageEinAusgaengeTest, TimeControlButtonOpensTheDialogThroughTheHost) {
    TimeControlHost host;
    SetPageHost(&host);
    t.Load("io-time-control-313000001");
    // Row 0 is set to close at hour 6, so the cancelled run must leave kClose and the confirmed
    // run must leave kOpen while keeping hour 6.
    g_TimerControlTable.SetRow(0, {6, 30, TimerControlTable::kClose});
    host.pressOk = false;
    pagekit::Click(t.page, P::IDC_TIME_CONTROL);
    EXPECT_EQ(host.opened, 1);
    EXPECT_EQ(g_TimerControlTable.GetRow(0).nCommand, TimerControlTable::kClose);
    host.pressOk = true;
    pagekit::Click(t.page, P::IDC_TIME_CONTROL);
    EXPECT_EQ(host.opened, 2);
    EXPECT_EQ(g_TimerControlTable.GetRow(0).nCommand, TimerControlTable::kOpen);
    EXPECT_EQ(g_TimerControlTable.GetRow(0).byHour, 6);
    // The host lives on this test's stack, so it is unregistered before the test returns.
    SetPageHost(nullptr);
}

TEST_F(PageEinAusgaengeTest, ModeInputAndCaptions) {
    t.Load("io-advanced-3.16-ae2-process");
    // The advanced fixture offers the four mode-input codes and captions the input list with Mode.
    // The older 2.40 fixture shows "nicht vorhanden" there and disables the mode input and the low
    // line-break limit.
    EXPECT_EQ(Codes(P::IDC_MODE_INPUT), (std::vector<qlonglong>{0, 1, 2, 3}));
    EXPECT_EQ(List(P::IDC_MODE_INPUT)->currentText(), QString("Motorbetrieb aktivieren"));
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_INPUT_LIST_CAPTION), QString("(AUF, ZU, STOPP, Mode)"));
    t.Load("io-older-2.40");
    EXPECT_EQ(List(P::IDC_MODE_INPUT)->currentText(), QString("nicht vorhanden"));
    EXPECT_FALSE(pagekit::IsEnabled(t.page, P::IDC_MODE_INPUT));
    EXPECT_FALSE(pagekit::IsEnabled(t.page, P::IDC_LINE_BREAK_LOW));
    pagekit::ApplyFixture(t.doc, "io-older-2.40");
    // At firmware 2.14 the fourth input is NOT, and the level list of input 4 is left empty.
    pagekit::SetFirmware("214000000");
    t.page.UpdatePage(1);
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_INPUT_LIST_CAPTION), QString("(AUF, ZU, STOPP, NOT)"));
    EXPECT_EQ(List(P::IDC_INPUT4_LEVEL)->count(), 0);
}

TEST_F(PageEinAusgaengeTest, RegisteredAsTab2) {
    InstallProgramPages();
    EXPECT_EQ(GetPage(kTabEinAusgaenge), &PageEinAusgaenge());
}

TEST_F(PageEinAusgaengeTest, Screenshots) {
    for (const char* fixture : {"io-advanced-3.16-ae2-process", "io-basic-newgen-set2"}) {
        t.Load(fixture);
        // The files are named page_133_ followed by the fixture name.
        pagekit::SaveScreenshot(t.page, QStringLiteral("page_133_%1").arg(fixture));
    }
}

TEST(PageEinAusgaengeTemplate, EveryIdTheCodeUsesExistsWithItsKind) {
    // Each id the page uses must exist in the template as the named control class.
    std::vector<pagekit::ControlKind> controls = {{1008, "COwnComboBox"},
                                                  {1009, "COwnComboBox"},
                                                  {1011, "COwnComboBox"},
                                                  {1214, "QPushButton"},
                                                  {1266, "QCheckBox"},
                                                  {1082, "COwnComboBox"},
                                                  {1086, "COwnComboBox"},
                                                  {1083, "QLineEdit"},
                                                  {1085, "plat::CSpinButtonCtrl"},
                                                  {1084, "QLineEdit"},
                                                  {1010, "plat::CSpinButtonCtrl"},
                                                  {1088, "QLineEdit"},
                                                  {1089, "plat::CSpinButtonCtrl"},
                                                  {1090, "QLineEdit"},
                                                  {1091, "plat::CSpinButtonCtrl"},
                                                  {1439, "COwnComboBox"},
                                                  {1440, "COwnComboBox"},
                                                  {1637, "COwnComboBox"},
                                                  {1141, "QLabel"},
                                                  {1298, "QLabel"},
                                                  {1239, "QComboBox"}};
    for (unsigned id : {1081, 1075, 1076, 1079, 1080, 1077, 1078, 1561, 1562, 1563})
        controls.push_back({id, "COwnComboBox"});
    // Every one of the eight outputs needs both a signal list and a level list.
    for (int i = 0; i < 8; ++i) {
        controls.push_back({P::SignalId(i), "COwnComboBox"});
        controls.push_back({P::LevelId(i), "COwnComboBox"});
    }
    for (unsigned k = 0; k < 4; ++k) controls.push_back({P::IDC_MESSAGE_SET_1 + k, "QPushButton"});
    for (unsigned id : P::kCaptions) controls.push_back({id, "COwnStatic"});
    EXPECT_TRUE(pagekit::TemplateHasControls(P::kTemplateId, controls));
}

TEST_F(PageEinAusgaengeTest, NavigationEntriesMarkTheirCaption) {
    t.Load("io-advanced-3.16-ae2-process");
    // Each of these ids must be a COwnStatic caption in the template and must show a highlight
    // once it is marked.
    for (unsigned id :
         {1463u, 1464u, 1638u, 1465u, 1466u, 1728u, 1467u, 1142u, 1639u, 1441u, 1468u, 1469u, 1470u, 1471u}) {
        t.page.MarkItem(id, 0);
        auto* caption = t.page.GetDlgItemAs<COwnStatic>(int(id));
        ASSERT_NE(caption, nullptr) << id;
        EXPECT_TRUE(caption->IsMarked()) << id;
    }
}

}  // namespace page_einausgaenge_test
