// The fieldbus page (tab 6): exact round trips over the fixture sets (times, codes no list
// holds, addresses outside their range), the state texts and lamps, the show/enable rules by
// variant and firmware, the kill-focus and spin limits, the PZD/baud/redundancy helpers, the
// live refresh that leaves typed settings alone, navigation marks and screenshots.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include "PageTestKit.h"
#include "controls/OwnStatic.h"
#include "link/CommState.h"
#include "model/StatusChannelTable.h"
#include "pages/PageBusstatus.h"
#include "platform/RangeCheck.h"
#include "platform/SpinButton.h"

namespace page_busstatus_test {

namespace {

using P = CPageBusstatus;
using pagekit::kAny;
using pagekit::kOff;
using pagekit::kOn;

// Each test gets a fresh PageFixture; SetUp refills the global status-channel table first, because
// the PZD and status-channel lists are filled from it.
class PageBusstatusTest : public ::testing::Test {
protected:
    void SetUp() override { FillChannelTable(); }
    QString Text(unsigned id) { return t.page.GetDlgItemText(int(id)); }
    QComboBox* List(unsigned id) { return t.page.GetDlgItemAs<QComboBox>(int(id)); }
    // Types into an edit and moves the focus away, as the user does.
    void TypeAndLeave(unsigned id, const QString& text) {
        t.page.SetDlgItemText(int(id), text);
        emitKillFocus(id);
    }
    // Sends the focus-loss event to its handler: the two Modbus times go to one handler with their
    // channel number, the HART time has its own, and every other id goes to the address handler.
    void emitKillFocus(unsigned id) {
        if (id == P::IDC_MODBUS_TIME1)
            t.page.OnModbusTimeKillFocus(1);
        else if (id == P::IDC_MODBUS_TIME2)
            t.page.OnModbusTimeKillFocus(2);
        else if (id == P::IDC_HART_TIME)
            t.page.OnHartTimeKillFocus();
        else
            t.page.OnAddressKillFocus(id);
    }
    pagekit::PageFixture<CPageBusstatus> t;
};

// Present in the fieldbus sets on purpose: without PROFIBUS and a baud code the address shows
// (and stores) 126.
const std::set<std::string> kAddress126 = {"byProfibusAddr1", "byProfibusAddr2"};

}  // namespace

// Round trip over all fixtures; an address may change only where a channel has neither its
// PROFIBUS variant flag nor a baud code.
TEST_F(PageBusstatusTest, LoadAndStoreLeaveTheSetAsItWas) {
    for (const std::string& name : pagekit::FixtureNames()) {
        pagekit::ApplyFixture(t.doc, name);
        // Channel 1 depends on bProfibus and channel 2 on bProfibusRedundant, each together with
        // its own baud code.
        const bool noProfibus1 = !g_VariantFlags.bProfibus && !g_ParameterSet.byProfibusBaud1;
        const bool noProfibus2 = !g_VariantFlags.bProfibusRedundant && !g_ParameterSet.byProfibusBaud2;
        EXPECT_TRUE(pagekit::ExactRoundTrip(t.page, t.doc, name,
                                            noProfibus1 || noProfibus2 ? kAddress126 : std::set<std::string>{}));
        // Only channel 1 is checked for the stored 126.
        if (noProfibus1) {
            EXPECT_EQ(g_ParameterSet.byProfibusAddr1, 126) << name;
        }
    }
    // A loaded address outside its range and the times at their edges pass without a message.
    EXPECT_TRUE(t.boxes.Shown().empty());
}

// Codes with no list entry must come back unchanged from a store.
TEST_F(PageBusstatusTest, CodesNoListHoldsSurviveAStore) {
    t.Load("profibus2-pzd99");
    // PZD code 99 has no row and is shown as the text ParNr99.
    EXPECT_EQ(List(P::IDC_PZD3)->currentText(), QString("ParNr99"));
    // A Modbus baud code with no list entry leaves the list with no selection, and the list is not
    // editable.
    EXPECT_EQ(List(P::IDC_MODBUS_BAUD1)->currentIndex(), -1);
    EXPECT_EQ(List(P::IDC_MODBUS_BAUD1)->isEditable(), false);
    // The store keeps 99, 0xFF, 14 and 0xFFFF exactly as loaded.
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.byPzd3, 99);
    EXPECT_EQ(g_ParameterSet.byPzd5, 0xFF);
    EXPECT_EQ(g_ParameterSet.wModbusBaud1, 14);
    EXPECT_EQ(g_ParameterSet.wModbusBaud2, 0xFFFF);
    // Rows 8 and 9 exist above firmware 2.30 only; their code shows no selection and stays.
    const uint8_t row8 = uint8_t(g_StatusChannelTable.rows[7].code);
    QComboBox list;
    // At firmware 230000000 the list lacks rows 8 and 9, so row 8's code selects nothing and
    // reading returns the code passed in.
    P::FillStatusChannelList(&list, row8, 230000000);
    EXPECT_EQ(list.count(), kStatusChannelRows - 2);
    EXPECT_EQ(list.currentIndex(), -1);
    EXPECT_EQ(P::ReadStatusChannelList(&list, row8), row8);
    // One step above, all rows are listed and row 8 is selected, so the fallback argument 0 is
    // ignored.
    P::FillStatusChannelList(&list, row8, 230000001);
    EXPECT_EQ(list.count(), kStatusChannelRows);
    EXPECT_EQ(P::ReadStatusChannelList(&list, 0), row8);
}

TEST_F(PageBusstatusTest, ValueTables) {
    // Code 7 maps to 1500 kbit/s; 0 and 11 both give 0.
    EXPECT_EQ(P::ProfibusBaudKbit(7), 1500.0f);
    EXPECT_EQ(P::ProfibusBaudKbit(0), 0.0f);
    EXPECT_EQ(P::ProfibusBaudKbit(11), 0.0f);
    // RedundancyStateText gives an empty text for state 13 and for firmware below 255000000.
    EXPECT_EQ(P::RedundancyStateText(9, 255000000), QString("PRIMARY"));
    EXPECT_EQ(P::RedundancyStateText(12, 318000000), QString("NIL"));
    EXPECT_EQ(P::RedundancyStateText(13, 318000000), QString());
    EXPECT_EQ(P::RedundancyStateText(0, 254999999), QString());
    QComboBox list;
    // At firmware 300000000 there are eight rates and code 9 is not among them; from 300000001
    // there are ten and code 9 selects 115200.
    P::FillBaudRateList(&list, 9, 300000000);
    EXPECT_EQ(list.count(), 8);
    EXPECT_EQ(list.currentIndex(), -1);
    P::FillBaudRateList(&list, 9, 300000001);
    EXPECT_EQ(list.count(), 10);
    EXPECT_EQ(list.currentText(), QString("115200"));

    t.Load("profibus2-pzd99");
    EXPECT_EQ(Text(P::IDC_BAUD1), QString("1500"));
    EXPECT_EQ(Text(P::IDC_BAUD2), QString("0"));
    EXPECT_EQ(Text(P::IDC_ACTIVE_CHANNEL), QString("2"));
    EXPECT_EQ(Text(P::IDC_REDUNDANCY_KIND), QString("TORVA-Redundanz"));
    t.Load("modbus2-times-3.09");
    EXPECT_EQ(Text(P::IDC_MB_STATE1), QString("Data Exchange"));
    EXPECT_EQ(Text(P::IDC_MODBUS_TIME1), QString("0.7"));
    EXPECT_EQ(List(P::IDC_MODBUS_PARITY1)->currentText(), QString("ungerade, 1 Stopp-Bit"));
    // This fixture titles the status group MODBUS.
    EXPECT_EQ(t.page.GetDlgItemAs<COwnStatic>(P::IDC_GROUP_STATUS)->title(), QString("MODBUS"));
    t.Load("hart-3600");
    EXPECT_EQ(Text(P::IDC_HART_TIME), QString("3600"));
    EXPECT_EQ(Text(P::IDC_HART_TYPE), QString("Actuator"));
    EXPECT_EQ(Text(P::IDC_HART_COMM), QString("Data Exchange"));
    EXPECT_EQ(Text(P::IDC_HART_WIRELESS), QString("ja"));
}

TEST_F(PageBusstatusTest, TimeStampingFollowsThePrimaryChannel) {
    struct Case {
        uint16_t state1, state2;
        const char* caption;
        bool okLit, overflowLit;
    };
    // State 9 counts as primary here. The caption searches from channel 1 and the lamps follow
    // channel 2 when it is primary; with no primary channel the parentheses stay empty and both
    // lamps are off.
    const Case cases[] = {
        {9, 4, "Status TS Primary-Kanal (Kanal 1)", true, false},
        {4, 9, "Status TS Primary-Kanal (Kanal 2)", false, true},
        // Both primary: the caption names channel 1, the lamps show channel 2.
        {9, 9, "Status TS Primary-Kanal (Kanal 1)", false, true},
        {0, 0, "Status TS Primary-Kanal ()", false, false},
    };
    for (const Case& c : cases) {
        // The fixture is reapplied for each case so no state is carried over from the previous
        // one.
        pagekit::ApplyFixture(t.doc, "profibus-timestamp-3.18");
        g_ParameterSet.wRedundancyState1 = c.state1;
        g_ParameterSet.wRedundancyState2 = c.state2;
        t.page.UpdatePage(1);
        EXPECT_EQ(Text(P::IDC_TS_CAPTION), QString(c.caption));
        // The two lamps are read as the enabled state of controls 1414 and 1014.
        EXPECT_EQ(pagekit::IsEnabled(t.page, 1414), c.okLit) << c.state1 << "/" << c.state2;
        EXPECT_EQ(pagekit::IsEnabled(t.page, 1014), c.overflowLit) << c.state1 << "/" << c.state2;
    }
    // These two texts come from the fixture as loaded by the last case.
    EXPECT_EQ(Text(P::IDC_REDUNDANCY_KIND), QString("PNO-System-Redundanz"));
    EXPECT_EQ(Text(P::IDC_HOLD_TIME), QString("1500"));
}

TEST_F(PageBusstatusTest, ShowAndEnableRules) {
    const std::vector<pagekit::RuleCase> cases = {
        {"dp-v2 by firmware",
         nullptr,
         {{1498, kOn, kAny},
          {1413, kAny, kOn},
          {1499, kOff, kAny},
          {1152, kAny, kOn},
          {1109, kAny, kOff},
          {1108, kAny, kOn},
          {1551, kAny, kOn},
          {1407, kOn, kAny},
          {1410, kOff, kAny}}},
        {"firmware 3.03 basic",
         [] {
             pagekit::SetFirmware("303000000");
             g_VariantFlags.bAdvancedVariant = 0;
         },
         {{1413, kAny, kOff}, {1418, kAny, kOff}}},
        {"firmware 2.55 advanced",
         [] {
             pagekit::SetFirmware("255000001");
             g_VariantFlags.bAdvancedVariant = 1;
         },
         {{1413, kAny, kOn}}},
        {"no interface", [] { g_nInterfaceType = 0; }, {{1551, kAny, kOff}}},
        {"modbus",
         [] { g_VariantFlags.bModbus = 1; },
         {{1410, kOn, kAny}, {1407, kOff, kAny}, {1109, kAny, kOn}, {1115, kAny, kOff}}},
        {"hart",
         [] { g_VariantFlags.bHart = 1; },
         {{1499, kOn, kAny}, {1498, kOff, kAny}, {1414, kOff, kAny}, {1110, kAny, kOn}, {1122, kAny, kOn}}},
    };
    // All cases start from the profibus-timestamp-3.18 fixture; nullptr setups check it unchanged.
    pagekit::RunRuleTable(t.page, t.doc, "profibus-timestamp-3.18", cases);
    // HART hides the time stamping; a later set brings it back only under the DP-V2 rule.
    t.Load("hart-3600");
    EXPECT_FALSE(pagekit::IsShown(t.page, 1498));
    t.Load("modbus2-times-3.09");
    EXPECT_FALSE(pagekit::IsShown(t.page, 1498));
    EXPECT_FALSE(pagekit::IsShown(t.page, 1499));
    t.Load("profibus-timestamp-3.18");
    EXPECT_TRUE(pagekit::IsShown(t.page, 1498));
}

TEST_F(PageBusstatusTest, ProfibusAddressReadOnlyFollowsTheLoadedSet) {
    auto readOnly = [&](unsigned id) { return t.page.GetDlgItemAs<QLineEdit>(int(id))->isReadOnly(); };
    t.Load("modbus2-3.16");  // no PROFIBUS, baud codes 0
    // Read-only and showing 126 when the set has neither PROFIBUS nor a baud code.
    EXPECT_TRUE(readOnly(P::IDC_PROFIBUS_ADDR1));
    EXPECT_EQ(Text(P::IDC_PROFIBUS_ADDR1), QString("126"));
    t.Load("profibus2-pzd99");
    EXPECT_FALSE(readOnly(P::IDC_PROFIBUS_ADDR1));
    // The same set again but with another firmware string: the address must turn read-only once
    // more.
    pagekit::ApplyFixture(t.doc, "profibus2-pzd99");
    pagekit::SetFirmware("122040698");
    t.page.UpdatePage(1);
    // Not left editable from the previous set.
    EXPECT_TRUE(readOnly(P::IDC_PROFIBUS_ADDR1));
}

TEST_F(PageBusstatusTest, KillFocusLimits) {
    t.Load("profibus2-pzd99");
    // 200 over 5: the range message, then 0.
    TypeAndLeave(P::IDC_PROFIBUS_ADDR1, "200");
    // The out-of-range entry is followed by the range message and the field is reset to 0.
    EXPECT_TRUE(t.boxes.WasShown(plat::IDS_RANGE_ERROR));
    EXPECT_EQ(Text(P::IDC_PROFIBUS_ADDR1), QString("0"));
    // A loaded 200 the user did not edit stays as it is, without a message, also through a store.
    t.boxes.Clear();
    t.Load("profibus2-pzd99");
    const uint8_t loaded = g_ParameterSet.byProfibusAddr2;
    // A focus loss without any edit must leave the loaded value alone.
    emitKillFocus(P::IDC_PROFIBUS_ADDR2);
    EXPECT_TRUE(t.boxes.Shown().empty());
    EXPECT_EQ(Text(P::IDC_PROFIBUS_ADDR2), QString::number(loaded));
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.byProfibusAddr2, loaded);
    EXPECT_TRUE(t.boxes.Shown().empty());

    struct TimeCase {
        const char* fixture;
        unsigned id;
        const char* typed;
        const char* shown;
        int stored;
    };
    // Modbus times are in tenths: 30 is clamped to 25.5 and stored as 255, 3.17 is cut to 3.1 and
    // stored as 31, and 0 is raised to 0.1 in one fixture but kept in the b variant. HART 4000 is
    // clamped to 3600 and stored as 36000.
    const TimeCase times[] = {
        {"modbus2-times-3.09", P::IDC_MODBUS_TIME1, "30", "25.5", 255},
        {"modbus2-times-3.09", P::IDC_MODBUS_TIME1, "3.17", "3.1", 31},
        {"modbus2-times-3.09", P::IDC_MODBUS_TIME1, "0", "0.1", 1},
        {"modbus2-times-3.09b", P::IDC_MODBUS_TIME1, "0", "0", 0},
        {"hart-3600", P::IDC_HART_TIME, "4000", "3600", 36000},
    };
    for (const TimeCase& c : times) {
        t.boxes.Clear();
        t.Load(c.fixture);
        TypeAndLeave(c.id, c.typed);
        EXPECT_EQ(Text(c.id), QString(c.shown)) << c.typed;
        t.page.UpdatePage(0);
        const int stored =
            c.id == P::IDC_HART_TIME ? g_ParameterSet.wHartMonitorTime : g_ParameterSet.byModbusMonitorTime1;
        EXPECT_EQ(stored, c.stored) << c.typed;
    }
    // Above 36000 the HART time is refused and the old value returns.
    t.boxes.Clear();
    t.Load("hart-3600");
    // A stored 123 loaded into the field shows as 12.3, so the refused entry is visibly restored.
    g_ParameterSet.wHartMonitorTime = 123;
    t.page.UpdatePage(1);
    TypeAndLeave(P::IDC_HART_TIME, "40000");
    EXPECT_TRUE(t.boxes.WasShown(plat::IDS_RANGE_ERROR));
    EXPECT_EQ(Text(P::IDC_HART_TIME), QString("12.3"));
}

// Text left in the fields without a focus loss is clamped by UpdatePage(0): 30 would be 300
// tenths, which a byte would wrap to 44, so 255 is stored.
TEST_F(PageBusstatusTest, TimesTypedWithoutLeavingTheFieldAreLimitedByTheStore) {
    t.Load("modbus2-times-3.09");
    t.page.SetDlgItemText(P::IDC_MODBUS_TIME1, "30");
    t.page.SetDlgItemText(P::IDC_MODBUS_TIME2, "3.17");
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.byModbusMonitorTime1, 255);  // never wraps to 44
    EXPECT_EQ(g_ParameterSet.byModbusMonitorTime2, 31);
    t.Load("hart-3600");
    // 36000 typed is 360000 tenths, which would wrap the WORD to 32320; the store writes 36000.
    t.page.SetDlgItemText(P::IDC_HART_TIME, "36000");
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.wHartMonitorTime, 36000);  // never wraps the WORD
}

TEST_F(PageBusstatusTest, SpinsStayInsideTheirBounds) {
    t.Load("modbus2-times-3.09");
    auto* spin = t.page.GetDlgItemAs<plat::CSpinButtonCtrl>(P::IDC_MODBUS_SPIN1);
    ASSERT_NE(spin, nullptr);
    // Stepping up from 254 passes the maximum of 255 and stops there, showing 25.5.
    spin->SetPos32(254);
    spin->Step(1, 5);
    EXPECT_EQ(Text(P::IDC_MODBUS_TIME1), QString("25.5"));
    // The field shows the position the arrow stands at, as after the user's own steps.
    spin->SetPos32(2);
    t.page.SetDlgItemText(P::IDC_MODBUS_TIME1, "0.2");
    // Stepping down from 2 stops at the minimum of 1 for this fixture, shown as 0.1.
    spin->Step(-1, 5);
    EXPECT_EQ(Text(P::IDC_MODBUS_TIME1), QString("0.1"));
    t.Load("hart-3600");
    auto* hart = t.page.GetDlgItemAs<plat::CSpinButtonCtrl>(P::IDC_HART_SPIN);
    // The loaded HART time is already at its top, so stepping up leaves 3600, while position 0
    // stepped down stays at 0.
    hart->Step(1, 20);
    EXPECT_EQ(Text(P::IDC_HART_TIME), QString("3600"));
    hart->SetPos32(0);
    hart->Step(-1);
    EXPECT_EQ(Text(P::IDC_HART_TIME), QString("0"));
}

// RefreshLive rewrites the state texts from the set but not the edits the user typed into; state 1
// reads Baudrate OK, and the typed 42 is stored later.
TEST_F(PageBusstatusTest, LiveRefreshKeepsTypedSettings) {
    t.Load("modbus2-times-3.09");
    t.page.SetDlgItemText(P::IDC_MODBUS_ADDR1, "42");
    g_ParameterSet.byModbusState1 = 1;
    t.page.RefreshLive();
    EXPECT_EQ(Text(P::IDC_MB_STATE1), QString("Baudrate OK"));
    EXPECT_EQ(Text(P::IDC_MODBUS_ADDR1), QString("42"));
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.byModbusAddr1, 42);
}

TEST_F(PageBusstatusTest, PzdChoiceMarksTheAssignmentValid) {
    t.Load("profibus2-pzd99");
    g_ParameterSet.bPzdAssignmentValid = 0;
    // The list after IDC_PZD3 is the PZD4 list, as the byPzd4 check below confirms.
    QComboBox* list = List(P::IDC_PZD3 + 1);
    list->setCurrentIndex(2);
    // activated is emitted by hand because setCurrentIndex does not emit it, and only activation
    // marks the assignment valid.
    emit list->activated(2);
    EXPECT_EQ(g_ParameterSet.bPzdAssignmentValid, 1);
    t.page.UpdatePage(0);
    // Index 2 stores the code of table row 2, so the list order follows the table rows.
    EXPECT_EQ(g_ParameterSet.byPzd4, uint8_t(g_StatusChannelTable.rows[2].code));
}

TEST_F(PageBusstatusTest, NavigationEntriesMarkTheirCaption) {
    t.Load("profibus-timestamp-3.18");
    // For each navigation id, MarkItem must mark the COwnStatic control with that same id.
    for (unsigned id : {1412u, 1498u, 1497u, 1480u, 1479u}) {
        t.page.MarkItem(id, 0);
        auto* caption = t.page.GetDlgItemAs<COwnStatic>(int(id));
        ASSERT_NE(caption, nullptr) << id;
        EXPECT_TRUE(caption->IsMarked()) << id;
    }
}

TEST_F(PageBusstatusTest, Screenshots) {
    for (const char* fixture : {"profibus-timestamp-3.18", "modbus2-times-3.09", "hart-3600"}) {
        t.Load(fixture);
        // The host is sized to the page before showing; the name is page_287_ plus the fixture,
        // and an empty returned path counts as a failed save.
        t.host.resize(t.page.size());
        t.host.show();
        t.page.show();
        EXPECT_FALSE(pagekit::SaveScreenshot(t.host, QString("page_287_%1").arg(fixture)).isEmpty());
    }
}

}  // namespace page_busstatus_test
