// The software-functions page (tab 5): exact round trips with only the documented changes,
// the group enabling by firmware and function flag, the red checks of the speed
// characteristic, the split points and both time-table formats, the speed entry and spins,
// the process-controller edits, the format question, the speed input, the characteristic
// display, the navigation marks and screenshots.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <cmath>

#include "PageTestKit.h"
#include "controls/OwnComboBox.h"
#include "controls/OwnStatic.h"
#include "model/SpeedConversion.h"
#include "pages/DiaAnzeigeStellzeitKennl.h"
#include "pages/PageSwOptionen.h"
#include "pages/PageTable.h"
#include "platform/DataExchangeTyped.h"
#include "platform/RangeCheck.h"
#include "platform/SpinButton.h"

namespace page_swoptionen_test {

namespace {

using P = CPageSwOptionen;
using pagekit::kAny;
using pagekit::kOff;
using pagekit::kOn;

// Drives the software-functions page through its load and store paths: a test loads a named set
// into t, types into edits and calls the page's kill-focus handlers directly, then stores with
// UpdatePage(0) and reads g_ParameterSet back, while t.boxes records and answers the message
// boxes. Red marking is read through TextColorOf and, where the widget itself matters, through
// palettes. Ten points per characteristic run through the row helpers, the first five in one pair
// of set arrays and the rest in another. kSwFixtures lists the sets whose trip through the page
// must be exact and silent.
const char* const kSwFixtures[] = {"sw-speed-curve-lists-3.18", "sw-speed-curve-free-3.17", "sw-time-one-3.16",
                                   "sw-time-separate-2.70",     "sw-split-valid-3.12",      "sw-split-invalid-3.11",
                                   "sw-proc-ctrl-2.66",         "sw-speed-input-3.04",      "sw-speed-input-old-3.02"};

// A set without software functions gets the default time table on load.
const std::set<std::string> kBasicTable = {"byOfs435", "wOfs440", "byOfs474", "wOfs479"};

// Maps a table row to its stored position: rows 0 to 4 live in byOfs435, rows 5 to 9 in byOfs474,
// so row 7 reads byOfs474[2].
int RowPos(int r) {
    return r < 5 ? g_ParameterSet.byOfs435[r] : g_ParameterSet.byOfs474[r - 5];
}
// Same split for row times: wOfs440 for rows 0 to 4, wOfs479 for the rest.
int RowTime(int r) {
    return r < 5 ? g_ParameterSet.wOfs440[r] : g_ParameterSet.wOfs479[r - 5];
}

class PageSwOptionenTest : public ::testing::Test {
protected:
    QLineEdit* Edit(unsigned id) { return t.page.GetDlgItemAs<QLineEdit>(int(id)); }
    QComboBox* List(unsigned id) { return t.page.GetDlgItemAs<QComboBox>(int(id)); }
    // Only sets the text; the page reacts when the test calls the matching kill-focus handler or
    // stores. The assertion returns from this helper only, so the calling test goes on after a
    // missing edit.
    void Type(unsigned id, const QString& text) {
        ASSERT_NE(Edit(id), nullptr) << id;
        Edit(id)->setText(text);
    }
    // setCurrentIndex does not emit activated, the signal a user choice raises, so it is emitted
    // by hand for the page to see the pick as a user choice.
    void Pick(unsigned id, int index) {
        List(id)->setCurrentIndex(index);
        emit List(id)->activated(index);
    }
    // Compares with the page's recorded colour, not the widget palette.
    bool Red(unsigned id) { return t.page.TextColorOf(id) == P::kRed; }
    // Rows whose colour is red, as a string of '.' and 'R'.
    std::string RedRows() {
        std::string s;
        for (unsigned id : P::kRowPosIds) s += Red(id) ? 'R' : '.';
        return s;
    }
    std::vector<QString> Totals() {
        std::vector<QString> v;
        for (int r = 0; r < P::kPoints; ++r) v.push_back(t.page.GetDlgItemText(int(P::IDC_TOTAL_1) + r));
        return v;
    }
    pagekit::PageFixture<CPageSwOptionen> t;
};

}  // namespace

// Each listed set must come back byte for byte after a load and a store, with no message box.
TEST_F(PageSwOptionenTest, PageFixturesRoundTripExactly) {
    for (const char* name : kSwFixtures) {
        EXPECT_TRUE(pagekit::ExactRoundTrip(t.page, t.doc, name)) << name;
        EXPECT_TRUE(t.boxes.Shown().empty()) << name;
    }
}

// Every kit fixture, not only the page's own, must round trip; a set without the advanced variant
// may change only the four table members in kBasicTable, which its load resets to the default
// table.
TEST_F(PageSwOptionenTest, EveryKitFixtureChangesOnlyTheDocumentedMembers) {
    for (const std::string& name : pagekit::FixtureNames()) {
        pagekit::ApplyFixture(t.doc, name);
        const bool basic = !g_VariantFlags.bAdvancedVariant;
        EXPECT_TRUE(pagekit::ExactRoundTrip(t.page, t.doc, name, basic ? kBasicTable : std::set<std::string>{}));
    }
}

TEST_F(PageSwOptionenTest, DocumentedChangesHappen) {
    // Speeds below the lowest step are raised when the page loads.
    pagekit::ApplyFixture(t.doc, "sw-speed-curve-lists-3.18");
    // Two speeds below the lowest step, one of them 0, beside a third above it.
    g_ParameterSet.wParam636[3] = 100;
    g_ParameterSet.wParam636[4] = 0;
    t.page.UpdatePage(1);
    // Both are raised to 125, the lowest step, during the load itself, while 700 is untouched.
    EXPECT_EQ(g_ParameterSet.wParam636[3], 125);
    EXPECT_EQ(g_ParameterSet.wParam636[4], 125);
    EXPECT_EQ(g_ParameterSet.wParam636[5], 700);

    // A set without software functions: empty, disabled, and the table back at its defaults
    // (separate characteristics keep their first row).
    for (bool separate : {false, true}) {
        // The separate case puts 100 with time 0 in the first row, the form a
        // separate-characteristics table starts with, and expects that row to survive the reset.
        pagekit::ApplyFixture(t.doc, "sw-basic-3.10");
        if (separate) {
            g_ParameterSet.byOfs435[0] = 100;
            g_ParameterSet.wOfs440[0] = 0;
        }
        t.page.UpdatePage(1);
        for (int r = 0; r < P::kPoints; ++r) {
            // Only row 0 of the separate case keeps 100 and 0; every other row must read position
            // 0 and time 300.
            const bool first = separate && r == 0;
            EXPECT_EQ(RowPos(r), first ? 100 : 0) << r;
            EXPECT_EQ(RowTime(r), first ? 0 : 300) << r;
        }
        for (unsigned id :
             std::initializer_list<unsigned>{P::IDC_SPEED_POS_1, P::IDC_SPEED_LIST_1, P::kRowPosIds[0], P::IDC_GAIN,
                                             P::IDC_SPLIT_POS_1, P::IDC_SPEED_INPUT, P::IDC_CHARACTERISTIC})
            EXPECT_FALSE(pagekit::IsEnabled(t.page, id)) << id;
        EXPECT_EQ(List(P::IDC_SPEED_LIST_1)->count(), 0);
        EXPECT_EQ(List(P::IDC_T_MODE_LOCAL)->count(), 0);
        // Taken after the load has already written the default table, so the comparison covers the
        // store alone.
        const ParameterSet before = g_ParameterSet;
        t.page.UpdatePage(0);
        EXPECT_EQ(std::memcmp(&before, &g_ParameterSet, sizeof before), 0) << "a basic set stores nothing";
    }
}

TEST_F(PageSwOptionenTest, GroupsFollowFirmwareAndFunctionFlags) {
    // firmware changes nothing but the firmware; only clears the five function flags, raises the
    // one named and sets the firmware, so each row sees a single function.
    auto firmware = [](const char* fw) { return [fw] { pagekit::SetFirmware(fw); }; };
    auto only = [](int32_t VariantFlags::*flag, const char* fw) {
        return [flag, fw] {
            VariantFlags& vf = g_VariantFlags;
            vf.bProcessController = vf.bTravelDependentSpeed = vf.bTravelDependentTimes = 0;
            vf.bExternalSpeedSetpoint = vf.bSplitRange = 0;
            vf.*flag = 1;
            pagekit::SetFirmware(fw);
        };
    };
    // The sixth row is the first one 2.35 keeps off and 2.37 turns on.
    const unsigned row6 = P::kRowPosIds[5];
    // The rows bracket each threshold: speed curve at 214000001, process controller at 223000001,
    // split range at 234000001, a five-row time table at 235000001, ten rows with the emergency
    // curve at 237000001, separate characteristics at 264000001. An active function keeps the
    // other groups off, as the process-controller and split rows show. The last row raises
    // bPositioner, which only does not clear, so all five functions are off and every group stays
    // disabled.
    pagekit::RunRuleTable(
        t.page, t.doc, "sw-speed-curve-lists-3.18",
        {
            {"speed curve on 2.13",
             firmware("213999999"),
             {{P::IDC_SPEED_POS_1, kAny, kOff}, {P::IDC_SPEED_LIST_1, kAny, kOff}, {P::IDC_N_MODE_LOCAL, kAny, kOff}}},
            {"speed curve from 2.14",
             firmware("214000001"),
             {{P::IDC_SPEED_POS_1, kAny, kOn},
              {P::IDC_SPEED_LIST_1 + 9, kAny, kOn},
              {P::IDC_N_MODE_REMOTE, kAny, kOn},
              {P::kRowPosIds[0], kAny, kOff}}},
            {"process controller below 2.23",
             only(&VariantFlags::bProcessController, "223000000"),
             {{P::IDC_GAIN, kAny, kOff}, {P::IDC_SETPOINT_SPIN, kAny, kOff}}},
            {"process controller from 2.23",
             only(&VariantFlags::bProcessController, "223000001"),
             {{P::IDC_GAIN, kAny, kOn},
              {P::IDC_RESET_TIME, kAny, kOn},
              {P::IDC_SETPOINT_SPIN, kAny, kOn},
              {P::IDC_SPEED_POS_1, kAny, kOff},
              {P::IDC_SPLIT_POS_1, kAny, kOff}}},
            {"split below 2.34", only(&VariantFlags::bSplitRange, "234000000"), {{P::IDC_SPLIT_CURRENT_2, kAny, kOff}}},
            {"split from 2.34",
             only(&VariantFlags::bSplitRange, "234000001"),
             {{P::IDC_SPLIT_POS_1, kAny, kOn}, {P::IDC_SPLIT_CURRENT_2, kAny, kOn}, {P::IDC_GAIN, kAny, kOff}}},
            {"time table below 2.35",
             only(&VariantFlags::bTravelDependentTimes, "235000000"),
             {{P::kRowPosIds[0], kAny, kOff}, {P::IDC_CHARACTERISTIC, kAny, kOff}}},
            {"time table 2.35: five rows, no emergency choice",
             only(&VariantFlags::bTravelDependentTimes, "235000001"),
             {{P::kRowPosIds[0], kAny, kOn},
              {P::kRowTimeIds[4], kAny, kOn},
              {P::IDC_TOTAL_1 + 4, kAny, kOn},
              {row6, kAny, kOff},
              {P::kRowTimeIds[9], kAny, kOff},
              {P::IDC_T_MODE_LOCAL, kAny, kOn},
              {P::IDC_T_MODE_EMERGENCY, kAny, kOff},
              {P::IDC_FACTOR, kAny, kOff},
              {P::IDC_CHARACTERISTIC, kAny, kOn},
              {P::IDC_FORMAT_SEPARATE, kAny, kOff},
              {P::IDC_VALID_IN_ACTUATOR, kAny, kOff}}},
            {"time table 2.37: ten rows, emergency curve",
             only(&VariantFlags::bTravelDependentTimes, "237000001"),
             {{row6, kAny, kOn},
              {P::kRowTimeIds[9], kAny, kOn},
              {P::IDC_T_MODE_EMERGENCY, kAny, kOn},
              {P::IDC_FACTOR, kAny, kOn},
              {P::IDC_FACTOR_SPIN, kAny, kOn},
              {P::IDC_FORMAT_SEPARATE, kAny, kOff}}},
            {"time table 2.64: separate characteristics",
             only(&VariantFlags::bTravelDependentTimes, "264000001"),
             {{P::IDC_FORMAT_SEPARATE, kAny, kOn}, {P::IDC_VALID_IN_ACTUATOR, kAny, kOn}}},
            {"speed characteristic wins over the time table",
             [] {
                 // This setup keeps the fixture's flags and adds the time-table flag, so with both
                 // on the speed characteristic stays enabled and the table with its button stays
                 // off.
                 g_VariantFlags.bTravelDependentTimes = 1;
                 pagekit::SetFirmware("318000010");
             },
             {{P::IDC_SPEED_POS_1, kAny, kOn}, {P::kRowPosIds[0], kAny, kOff}, {P::IDC_CHARACTERISTIC, kAny, kOff}}},
            {"speed input",
             only(&VariantFlags::bExternalSpeedSetpoint, "303000000"),
             {{P::IDC_INPUT_MODE_LOCAL, kAny, kOn},
              {P::IDC_INPUT_MODE_REMOTE, kAny, kOn},
              {P::IDC_SPEED_INPUT, kAny, kOn},
              {P::IDC_SPEED_POS_1, kAny, kOff}}},
            {"no function",
             only(&VariantFlags::bPositioner, "318000010"),
             {{P::IDC_SPEED_POS_1, kAny, kOff},
              {P::IDC_GAIN, kAny, kOff},
              {P::kRowPosIds[0], kAny, kOff},
              {P::IDC_SPLIT_POS_1, kAny, kOff},
              {P::IDC_SPEED_INPUT, kAny, kOff}}},
        });
}

TEST_F(PageSwOptionenTest, FormatAndRowOneFollowTheTableAndFirmware) {
    // Separate characteristics on 2.70: radio 1514, row 1 read-only, the check box from the
    // option word.
    t.Load("sw-time-separate-2.70");
    // A separate-characteristics set starts at 100, so row 1 is fixed and read-only and the start
    // edit shows 100.
    EXPECT_EQ(t.page.StartPosition(), 100);
    EXPECT_TRUE(t.page.IsDlgButtonChecked(P::IDC_FORMAT_SEPARATE));
    EXPECT_TRUE(Edit(P::kRowPosIds[0])->isReadOnly());
    EXPECT_TRUE(Edit(P::kRowTimeIds[0])->isReadOnly());
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_START_POS), "100");
    EXPECT_FALSE(t.page.IsDlgButtonChecked(P::IDC_VALID_IN_ACTUATOR));
    // Bit 0x400 of the electronic-unit word drives the validity check box, read on the next load.
    g_ParameterSet.wElectronicUnit |= 0x400;
    t.page.UpdatePage(1);
    EXPECT_TRUE(t.page.IsDlgButtonChecked(P::IDC_VALID_IN_ACTUATOR));

    // Below 2.64 the separate format cannot be chosen: 1514 unchecked and disabled.
    pagekit::SetFirmware("263000000");
    // Below 2.64 the start position still comes from the table, but the separate radio is neither
    // checked nor selectable and the check box is off although the bit stays set.
    t.page.UpdatePage(1);
    EXPECT_EQ(t.page.StartPosition(), 100);
    EXPECT_FALSE(t.page.IsDlgButtonChecked(P::IDC_FORMAT_SEPARATE));
    EXPECT_FALSE(pagekit::IsEnabled(t.page, P::IDC_FORMAT_SEPARATE));
    EXPECT_FALSE(t.page.IsDlgButtonChecked(P::IDC_VALID_IN_ACTUATOR));

    // A one-characteristic set starts at 0 and leaves row 1 editable.
    t.Load("sw-time-one-3.16");
    EXPECT_EQ(t.page.StartPosition(), 0);
    EXPECT_TRUE(t.page.IsDlgButtonChecked(P::IDC_FORMAT_ONE));
    EXPECT_FALSE(Edit(P::kRowPosIds[0])->isReadOnly());
    EXPECT_TRUE(t.page.IsDlgButtonChecked(P::IDC_VALID_IN_ACTUATOR));  // fixture carries 0x400
}

TEST_F(PageSwOptionenTest, SpeedCharacteristicTurnsRedFromTheFirstPointNotAboveItsPredecessor) {
    const struct {
        std::vector<int> positions;
        int firstRed;
    } cases[] = {
        {{10, 20, 20, 40, 50, 60, 70, 80, 90, 100}, 2},
        {{5, 20, 35, 50, 60, 70, 80, 90, 95, 100}, 10},
        {{50, 40, 60, 70, 80, 90, 91, 92, 93, 94}, 1},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 8}, 9},
    };
    t.Load("sw-speed-curve-lists-3.18");
    for (const auto& c : cases) {
        // FirstInvalidSpeedPoint gives the first index not above its predecessor, and the page
        // colours it and every later point red. Traced: in 10, 20, 20 the second 20 at index 2
        // comes first; a strictly rising list returns 10, which no index reaches, so nothing is
        // red; 50 then 40 gives 1.
        EXPECT_EQ(P::FirstInvalidSpeedPoint(c.positions), c.firstRed);
        for (int i = 0; i < P::kPoints; ++i) {
            Type(P::IDC_SPEED_POS_1 + unsigned(i), QString::number(c.positions[size_t(i)]));
            // Each point is typed and handled in turn, so colours are checked after the whole list
            // is in.
            t.page.OnSpeedPosKillFocus(i);
        }
        for (int i = 0; i < P::kPoints; ++i) {
            const bool red = i >= c.firstRed;
            EXPECT_EQ(Red(P::IDC_SPEED_POS_1 + unsigned(i)), red) << c.firstRed << " point " << i;
            EXPECT_EQ(Red(P::IDC_SPEED_LIST_1 + unsigned(i)), red) << c.firstRed << " point " << i;
            // The edit's palette and the list's highlight colour are checked too, so the red must
            // reach the widgets and not only the page's record.
            const QColor shown = Edit(P::IDC_SPEED_POS_1 + unsigned(i))->palette().color(QPalette::Text);
            EXPECT_EQ(shown == QColor(255, 0, 0), red);
            auto* list = t.page.GetDlgItemAs<COwnComboBox>(int(P::IDC_SPEED_LIST_1) + i);
            EXPECT_EQ(list->HighlightTextColor() == QColor(255, 0, 0), red);
        }
    }
    // Inconsistent positions are still stored.
    t.page.UpdatePage(0);
    // The last list ends 8, 8 and is red at index 9, yet its 8 is written to the set.
    EXPECT_EQ(g_ParameterSet.byOfs344[9], 8);
    // A position outside 0..100 is refused with its name and clamped.
    t.boxes.Clear();
    // Index 3 is the fourth position, which the message names; 150 is above 100, so a range
    // message appears and the edit falls back to 100.
    Type(P::IDC_SPEED_POS_1 + 3, "150");
    t.page.OnSpeedPosKillFocus(3);
    EXPECT_TRUE(t.boxes.WasShown(plat::IDS_RANGE_ERROR));
    ASSERT_FALSE(t.boxes.Shown().empty());
    EXPECT_TRUE(t.boxes.Shown()[0].text.contains("IDC__PAGE_SW_Position4"));
    EXPECT_EQ(t.page.GetDlgItemText(int(P::IDC_SPEED_POS_1) + 3), "100");
}

TEST_F(PageSwOptionenTest, SplitPointsRedAndKeptWhileInconsistent) {
    // The set's currents fall from 12.0 to 4.0 mA (the first is 120 tenths in the set, the second
    // shows 4.0 after the revert below), so both current edits are red while the positions are
    // not.
    t.Load("sw-split-invalid-3.11");
    EXPECT_TRUE(Red(P::IDC_SPLIT_CURRENT_1));
    EXPECT_TRUE(Red(P::IDC_SPLIT_CURRENT_2));
    EXPECT_FALSE(Red(P::IDC_SPLIT_POS_1));
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_SPLIT_CURRENT_1), "12.0");
    Type(P::IDC_SPLIT_POS_2, "30");
    // Position 2 typed as 30, yet the store writes nothing because the currents still fall: one
    // order message, and the edit shows the set's 90 again.
    t.page.OnSplitPosKillFocus(P::IDC_SPLIT_POS_2);
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.byOfs450[1], 90) << "nothing stored while the currents fall";
    EXPECT_EQ(g_ParameterSet.byOfs452[0], 120);
    // Said, and the page shows the set's values again.
    ASSERT_EQ(t.boxes.Shown().size(), 1u);
    EXPECT_EQ(t.boxes.Shown()[0].textId, plat::IDS_ORDER_BELOW);
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_SPLIT_POS_2), "90");

    // Equal positions: both position edits red, nothing stored either.
    Type(P::IDC_SPLIT_CURRENT_1, "4");
    // The currents now rise from 4 to 20, clearing their red, but position 1 typed as 90 equals
    // position 2, so both position edits turn red.
    t.page.OnSplitCurrentKillFocus(P::IDC_SPLIT_CURRENT_1);
    Type(P::IDC_SPLIT_CURRENT_2, "20");
    t.page.OnSplitCurrentKillFocus(P::IDC_SPLIT_CURRENT_2);
    Type(P::IDC_SPLIT_POS_1, "90");
    t.page.OnSplitPosKillFocus(P::IDC_SPLIT_POS_1);
    EXPECT_FALSE(Red(P::IDC_SPLIT_CURRENT_1));
    EXPECT_TRUE(Red(P::IDC_SPLIT_POS_1));
    EXPECT_TRUE(Red(P::IDC_SPLIT_POS_2));
    // The store again writes nothing and raises a second message; the page falls back to the set,
    // so position 1 shows 10 and current 2 the set's 4.0, not the typed 20.
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.byOfs450[0], 10);
    EXPECT_EQ(g_ParameterSet.byOfs452[0], 120);
    ASSERT_EQ(t.boxes.Shown().size(), 2u);
    EXPECT_EQ(t.boxes.Shown()[1].textId, plat::IDS_ORDER_DIFFERENT);
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_SPLIT_POS_1), "10");
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_SPLIT_CURRENT_2), "4.0");

    // Consistent: everything stored, the currents with lround (0.29 mA stays 3 tenths).
    Type(P::IDC_SPLIT_POS_1, "5");
    // Positions 5 and 30 with currents 0.29 and 20 are consistent, so the store writes all four
    // with no third message; 0.29 mA is 2.9 tenths, which lround makes 3.
    t.page.OnSplitPosKillFocus(P::IDC_SPLIT_POS_1);
    Type(P::IDC_SPLIT_POS_2, "30");
    t.page.OnSplitPosKillFocus(P::IDC_SPLIT_POS_2);
    Type(P::IDC_SPLIT_CURRENT_1, "0.29");
    t.page.OnSplitCurrentKillFocus(P::IDC_SPLIT_CURRENT_1);
    Type(P::IDC_SPLIT_CURRENT_2, "20");
    t.page.OnSplitCurrentKillFocus(P::IDC_SPLIT_CURRENT_2);
    t.page.UpdatePage(0);
    EXPECT_EQ(t.boxes.Shown().size(), 2u);
    EXPECT_EQ(g_ParameterSet.byOfs450[0], 5);
    EXPECT_EQ(g_ParameterSet.byOfs450[1], 30);
    EXPECT_EQ(g_ParameterSet.byOfs452[0], 3);
    EXPECT_EQ(g_ParameterSet.byOfs452[1], 200);

    // Rejected values: above the range the upper bound, no number 0.
    const struct {
        unsigned id;
        const char* typed;
        const char* shown;
    } rejected[] = {{P::IDC_SPLIT_POS_1, "150", "100"},
                    {P::IDC_SPLIT_POS_2, "-3", "0"},
                    {P::IDC_SPLIT_POS_2, "x", "0"},
                    {P::IDC_SPLIT_CURRENT_1, "25", "20.0"},
                    {P::IDC_SPLIT_CURRENT_2, "abc", "0.0"}};
    // Each rejected text is checked right after its handler: positions are held to 0..100,
    // currents to 0..20.0, and text that is no number reads as 0.
    for (const auto& r : rejected) {
        Type(r.id, r.typed);
        if (r.id == P::IDC_SPLIT_POS_1 || r.id == P::IDC_SPLIT_POS_2)
            t.page.OnSplitPosKillFocus(r.id);
        else
            t.page.OnSplitCurrentKillFocus(r.id);
        EXPECT_EQ(t.page.GetDlgItemText(int(r.id)), r.shown) << r.typed;
    }
}

TEST_F(PageSwOptionenTest, TimeTableChecksAndTotalsInBothFormats) {
    const struct {
        const char* name;
        int start;
        std::vector<int> positions, times;
        std::string red;
        std::vector<int> totals;
    } cases[] = {
        {"one, valid",
         0,
         {10, 20, 30, 40, 50, 60, 70, 80, 90, 100},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         "..........",
         {1, 3, 6, 10, 15, 21, 28, 36, 45, 55}},
        {"one, a row not above its predecessor",
         0,
         {10, 20, 20, 40, 50, 60, 70, 80, 90, 100},
         {5, 5, 5, 5, 5, 5, 5, 5, 5, 5},
         "..RRRRRRRR",
         {5, 10, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"one, first row without time",
         0,
         {10, 20, 30, 40, 50, 60, 70, 80, 90, 100},
         {0, 5, 5, 5, 5, 5, 5, 5, 5, 5},
         "RRRRRRRRRR",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"one, first row at 0",
         0,
         {0, 20, 30, 40, 50, 60, 70, 80, 90, 100},
         {5, 5, 5, 5, 5, 5, 5, 5, 5, 5},
         "RRRRRRRRRR",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"one, ends at 100 early",
         0,
         {50, 100, 0, 0, 0, 0, 0, 0, 0, 0},
         {300, 300, 300, 300, 300, 300, 300, 300, 300, 300},
         "..RRRRRRRR",
         {300, 600, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"separate, down and up",
         100,
         {100, 80, 50, 0, 40, 100, 0, 0, 0, 0},
         {0, 20, 30, 40, 30, 20, 300, 300, 300, 300},
         "......RRRR",
         {0, 20, 50, 90, 120, 140, 0, 0, 0, 0}},
        {"separate, rising before 0",
         100,
         {100, 60, 70, 0, 40, 100, 0, 0, 0, 0},
         {0, 10, 10, 10, 10, 10, 10, 10, 10, 10},
         "..RRRRRRRR",
         {0, 10, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"separate, falling after 0",
         100,
         {100, 0, 50, 30, 100, 0, 0, 0, 0, 0},
         {0, 10, 10, 10, 10, 10, 10, 10, 10, 10},
         "...RRRRRRR",
         {0, 10, 20, 0, 0, 0, 0, 0, 0, 0}},
    };
    // Totals are running sums of the times up to the first red row and 0 from there, e.g. 5 then
    // 10 before the repeated 20 stops the sum. With one characteristic a first row at position 0
    // or with time 0 turns every row red, and reaching 100 early turns the later rows red. With
    // separate characteristics positions must fall from the start of 100 to 0 and then rise; the
    // first row breaking that order starts the red, as 100, 60, 70 does at row 2.
    for (const auto& c : cases) {
        t.Load(c.start == 100 ? "sw-time-separate-2.70" : "sw-time-one-3.16");
        pagekit::SetFirmware("318000010");  // ten rows, every edit writable once loaded again
        // Only the first row goes to the set before the reload, because it decides the start
        // position and whether row 1 is read-only; the other rows are typed afterwards.
        g_ParameterSet.byOfs435[0] = uint8_t(c.positions[0]);
        g_ParameterSet.wOfs440[0] = uint16_t(c.times[0]);
        t.page.UpdatePage(1);
        ASSERT_EQ(t.page.StartPosition(), c.start) << c.name;
        for (int r = 0; r < P::kPoints; ++r) {
            Type(P::kRowPosIds[size_t(r)], QString::number(c.positions[size_t(r)]));
            Type(P::kRowTimeIds[size_t(r)], QString::number(c.times[size_t(r)]));
            // Position handler before time handler, row by row.
            t.page.OnTableKillFocus(P::kRowPosIds[size_t(r)]);
            t.page.OnTableKillFocus(P::kRowTimeIds[size_t(r)]);
        }
        EXPECT_EQ(RedRows(), c.red) << c.name;
        for (int r = 0; r < P::kPoints; ++r) {
            EXPECT_EQ(t.page.GetDlgItemText(int(P::IDC_TOTAL_1) + r), QString::number(c.totals[size_t(r)]))
                << c.name << " row " << r;
            // A red row colours its time edit too, by the same pattern string.
            EXPECT_EQ(Red(P::kRowTimeIds[size_t(r)]), c.red[size_t(r)] == 'R') << c.name << " row " << r;
        }
        // Invalid rows are stored all the same.
        t.page.UpdatePage(0);
        // Every row, red or not, must read back exactly as typed.
        for (int r = 0; r < P::kPoints; ++r) {
            EXPECT_EQ(RowPos(r), c.positions[size_t(r)]) << c.name << " row " << r;
            EXPECT_EQ(RowTime(r), c.times[size_t(r)]) << c.name << " row " << r;
        }
    }
}

TEST_F(PageSwOptionenTest, FormatQuestionYesResetsTheTableNoChangesNothing) {
    // Both answers start from the same one-characteristic set on 2.70, where the separate format
    // may be chosen.
    for (int answer : {plat::IDNO, plat::IDYES}) {
        t.Load("sw-time-one-3.16");
        pagekit::SetFirmware("270000000");
        t.page.UpdatePage(1);
        t.boxes.Clear();
        t.boxes.QueueAnswer(answer);
        pagekit::Click(t.page, P::IDC_FORMAT_SEPARATE);
        // The click raises exactly one message, a yes/no question; with no, radios, start position
        // and rows stay as loaded, and the store keeps row 3 at 40 and row 0's time at 30.
        ASSERT_EQ(t.boxes.ShownIds(), std::vector<unsigned>{10595u});
        EXPECT_EQ(t.boxes.Shown()[0].flags, plat::MB_YESNO | plat::MB_ICONQUESTION);
        if (answer == plat::IDNO) {
            EXPECT_EQ(t.page.StartPosition(), 0);
            EXPECT_TRUE(t.page.IsDlgButtonChecked(P::IDC_FORMAT_ONE));
            EXPECT_FALSE(t.page.IsDlgButtonChecked(P::IDC_FORMAT_SEPARATE));
            EXPECT_EQ(RowPos(3), 40);
            EXPECT_EQ(t.page.GetDlgItemText(int(P::kRowPosIds[3])), "40");
            t.page.UpdatePage(0);
            EXPECT_EQ(RowPos(3), 40);
            EXPECT_EQ(RowTime(0), 30);
            continue;
        }
        // Yes switches to separate characteristics at once, without a store: row 0 becomes 100
        // with time 0 and read-only, every other row 0 with time 300.
        EXPECT_EQ(t.page.StartPosition(), 100);
        EXPECT_TRUE(t.page.IsDlgButtonChecked(P::IDC_FORMAT_SEPARATE));
        EXPECT_TRUE(Edit(P::kRowPosIds[0])->isReadOnly());
        EXPECT_EQ(RowPos(0), 100);
        EXPECT_EQ(RowTime(0), 0);
        for (int r = 1; r < P::kPoints; ++r) {
            EXPECT_EQ(RowPos(r), 0);
            EXPECT_EQ(RowTime(r), 300);
        }
        EXPECT_EQ(t.page.GetDlgItemText(int(P::kRowTimeIds[0])), "0");
        EXPECT_EQ(t.page.GetDlgItemText(P::IDC_START_POS), "100");
        // The defaults fall to 0 in row 2 and rise no further.
        EXPECT_EQ(RedRows(), "..RRRRRRRR");

        // And back to one characteristic.
        t.boxes.QueueAnswer(plat::IDYES);
        // Yes on the way back gives the one-characteristic defaults: row 0 becomes position 0 with
        // time 300 and editable again.
        pagekit::Click(t.page, P::IDC_FORMAT_ONE);
        EXPECT_EQ(t.page.StartPosition(), 0);
        EXPECT_FALSE(Edit(P::kRowPosIds[0])->isReadOnly());
        EXPECT_EQ(RowPos(0), 0);
        EXPECT_EQ(RowTime(0), 300);
    }
}

TEST_F(PageSwOptionenTest, SpeedEntrySnapsToStepsOf25) {
    t.Load("sw-speed-curve-free-3.17");
    ASSERT_TRUE(pagekit::IsShown(t.page, P::kSpeedEditIds[0]));
    ASSERT_FALSE(pagekit::IsShown(t.page, P::IDC_SPEED_LIST_1));
    // The third order-number character picks the unit; ref is the display value of relative speed
    // 1000 in it, so typing raw × ref / 1000 means relative speed raw.
    const char16_t letter = g_ParameterSet.szOrderNumber[2];
    const int minutes = IsPositioningTimeInMinutes(letter);
    const double ref = ConvertSpeedToDisplay(1000, letter, minutes);
    ASSERT_TRUE(std::isfinite(ref) && ref > 0);
    const uint16_t top = g_VariantFlags.nTopRelativeSpeed;
    ASSERT_GE(top, 350);
    const struct {
        double raw;  // typed as its display value
        uint16_t stored;
    } cases[] = {{310, 300}, {313, 325}, {60, 125}, {5000, top}};
    // Traced: 310 lies 10 above 300 and 15 below 325, so it snaps to 300; 313 lies 13 above and 12
    // below, so to 325; 60 is raised to the lowest step 125; 5000 is held to the top speed. Each
    // result reaches the set at once and the spin too.
    for (const auto& c : cases) {
        Type(P::kSpeedEditIds[1], QString::number(c.raw * ref / 1000.0, 'f', 4));
        t.page.OnSpeedEditKillFocus(1);
        EXPECT_EQ(g_ParameterSet.wParam636[1], c.stored) << c.raw;
        auto* spin = t.page.GetDlgItemAs<plat::CSpinButtonCtrl>(int(P::kSpeedSpinIds[1]));
        EXPECT_EQ(spin->GetPos32(), c.stored);
    }
    // The free values stay as they are while nobody edits them.
    t.page.UpdatePage(0);
    // Speed 3 was never edited, so its 180, off the 25 grid, is stored as loaded.
    EXPECT_EQ(g_ParameterSet.wParam636[2], 180);
    // An unchanged edit leaves its speed alone.
    t.page.OnSpeedEditKillFocus(5);
    // Calling the handler on an untouched edit leaves 333 in place instead of snapping it.
    EXPECT_EQ(g_ParameterSet.wParam636[5], 333);
}

TEST_F(PageSwOptionenTest, SpeedSpinsStepBy25BetweenTheLowestAndTheTopSpeed) {
    t.Load("sw-speed-curve-free-3.17");
    auto* spin = t.page.GetDlgItemAs<plat::CSpinButtonCtrl>(int(P::kSpeedSpinIds[2]));
    ASSERT_NE(spin, nullptr);
    // A spin step writes the set at once: 180 plus 25 is 205, with no store.
    spin->Step(1, 25);
    EXPECT_EQ(g_ParameterSet.wParam636[2], 205);  // from 180, at once in the set
    g_ParameterSet.wParam636[2] = 130;
    // 130 minus 25 would be 105, below the lowest step, so it stops at 125.
    spin->Step(-1, 25);
    EXPECT_EQ(g_ParameterSet.wParam636[2], 125);
    g_ParameterSet.wParam636[2] = uint16_t(g_VariantFlags.nTopRelativeSpeed - 10);
    // Ten below the top, a step of 25 stops at the top speed rather than passing it.
    spin->Step(1, 25);
    EXPECT_EQ(g_ParameterSet.wParam636[2], g_VariantFlags.nTopRelativeSpeed);
}

TEST_F(PageSwOptionenTest, SpeedListsStoreOnlyAChangedChoice) {
    t.Load("sw-speed-curve-lists-3.18");
    auto* list = List(P::IDC_SPEED_LIST_1 + 1);
    ASSERT_GT(list->count(), 2);
    EXPECT_EQ(plat::ItemCode(list, list->currentIndex()), g_ParameterSet.bySpeedStepFirst + 1);
    g_ParameterSet.wParam636[4] = 180;  // off the steps, not shown again
    // Picking item 2 of the second list stores 250 there; the fifth list was not touched, so its
    // 180 survives the store.
    Pick(P::IDC_SPEED_LIST_1 + 1, 2);
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.wParam636[1], 250);
    EXPECT_EQ(g_ParameterSet.wParam636[4], 180);
    // Back to the loaded choice after a store: stored again.
    Pick(P::IDC_SPEED_LIST_1 + 1, 1);
    t.page.UpdatePage(0);
    // Item 1, the loaded choice, differs from what the last store wrote, so 175 is stored.
    EXPECT_EQ(g_ParameterSet.wParam636[1], 175);
}

TEST_F(PageSwOptionenTest, ProcessControllerEditsAndSpins) {
    t.Load("sw-proc-ctrl-2.66");
    // The setpoint is in hundredths: the spin range -100..100 is -1.00..1.00, and the fixture
    // holds the lower bound.
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_SETPOINT), "-1.00");
    int lo = 0, hi = 0;
    t.page.GetDlgItemAs<plat::CSpinButtonCtrl>(P::IDC_SETPOINT_SPIN)->GetRange32(lo, hi);
    EXPECT_EQ(lo, -100);
    EXPECT_EQ(hi, 100);

    const struct {
        unsigned id;
        const char* typed;
        const char* shown;
    } cases[] = {
        {P::IDC_SETPOINT, "0.29", "0.29"}, {P::IDC_SETPOINT, "-3", "-1.00"},     {P::IDC_SETPOINT, "2", "1.00"},
        {P::IDC_GAIN, "7.3", "7.0"},       {P::IDC_GAIN, "7.8", "7.5"},          {P::IDC_GAIN, "150", "100.0"},
        {P::IDC_RESET_TIME, "0", "0.1"},   {P::IDC_RESET_TIME, "12.34", "12.3"}, {P::IDC_RESET_TIME, "5000", "3000.0"},
    };
    // Traced: the setpoint is held to ±1.00, the gain is cut down to half steps (7.3 to 7.0, 7.8
    // to 7.5) and held to 100.0, the reset time keeps one decimal and lies in 0.1..3000.0.
    for (const auto& c : cases) {
        Type(c.id, c.typed);
        if (c.id == P::IDC_SETPOINT) t.page.OnSetpointKillFocus();
        if (c.id == P::IDC_GAIN) t.page.OnGainKillFocus();
        if (c.id == P::IDC_RESET_TIME) t.page.OnResetTimeKillFocus();
        EXPECT_EQ(t.page.GetDlgItemText(int(c.id)), c.shown) << c.typed;
    }
    Type(P::IDC_SETPOINT, "0.29");
    t.page.OnSetpointKillFocus();
    Type(P::IDC_GAIN, "7.3");
    t.page.OnGainKillFocus();
    // The gain spin counts half steps, so 7.0 is position 14.
    EXPECT_EQ(t.page.GetDlgItemAs<plat::CSpinButtonCtrl>(P::IDC_GAIN_SPIN)->GetPos32(), 14);
    t.page.UpdatePage(0);
    // Hundredths with rounding, so 0.29 gives 29; the reset time still holds 3000.0 from the last
    // case, which is 30000 tenths.
    EXPECT_EQ(g_ParameterSet.byFixSetpoint, 29) << "0.29 x 100 is 29, not 28";
    EXPECT_EQ(g_ParameterSet.sProcCtrlGain, 14);
    EXPECT_EQ(g_ParameterSet.wProcCtrlResetTime, 30000);

    // The spins: setpoint -1.00 at its bound, Tn never below 0.1.
    auto* setpoint = t.page.GetDlgItemAs<plat::CSpinButtonCtrl>(P::IDC_SETPOINT_SPIN);
    setpoint->SetPos32(-100);
    // At -100 a step down stays at -1.00, and one step up gives -0.99.
    setpoint->Step(-1);
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_SETPOINT), "-1.00");
    setpoint->Step(1);
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_SETPOINT), "-0.99");
    auto* reset = t.page.GetDlgItemAs<plat::CSpinButtonCtrl>(P::IDC_RESET_TIME_SPIN);
    reset->SetPos32(1);
    reset->Step(-1);
    // A reset-time spin at 1 cannot go below 0.1.
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_RESET_TIME), "0.1");
    t.page.UpdatePage(0);
    // -0.99 is stored as the byte of -99, and 0.1 as 1.
    EXPECT_EQ(g_ParameterSet.byFixSetpoint, uint8_t(-99));
    EXPECT_EQ(g_ParameterSet.wProcCtrlResetTime, 1);

    // Stored before the edits lost the focus: the same bounds, Kp cut to half steps.
    const struct {
        unsigned id;
        const char* typed;
    } typedOnly[] = {{P::IDC_GAIN, "7.8"}, {P::IDC_SETPOINT, "3"}, {P::IDC_RESET_TIME, "0"}};
    for (const auto& c : typedOnly) Type(c.id, c.typed);
    // Stored with no kill-focus handler, the typed values still pass the same bounds: 7.8 becomes
    // 15 half steps, 3 is held to 100 hundredths and 0 is raised to 1.
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.sProcCtrlGain, 15);
    EXPECT_EQ(g_ParameterSet.byFixSetpoint, 100);
    EXPECT_EQ(g_ParameterSet.wProcCtrlResetTime, 1);

    // Below 2.66 the setpoint starts at 0.
    pagekit::SetFirmware("265000000");
    // Below 2.66 the setpoint's lower bound is 0, so -0.5 is shown as 0.00.
    t.page.UpdatePage(1);
    Type(P::IDC_SETPOINT, "-0.5");
    t.page.OnSetpointKillFocus();
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_SETPOINT), "0.00");
}

TEST_F(PageSwOptionenTest, EmergencyFactorAndItsChoice) {
    t.Load("sw-time-separate-2.70");
    // The set's factor shows 0.3 and is enabled under the loaded emergency choice.
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_FACTOR), "0.3");
    EXPECT_TRUE(pagekit::IsEnabled(t.page, P::IDC_FACTOR));  // "via NOT-Kennlinie"
    // Item 0 turns both the factor edit and its spin off, item 1 on again.
    Pick(P::IDC_T_MODE_EMERGENCY, 0);
    EXPECT_FALSE(pagekit::IsEnabled(t.page, P::IDC_FACTOR));
    EXPECT_FALSE(pagekit::IsEnabled(t.page, P::IDC_FACTOR_SPIN));
    Pick(P::IDC_T_MODE_EMERGENCY, 1);
    EXPECT_TRUE(pagekit::IsEnabled(t.page, P::IDC_FACTOR_SPIN));
    Type(P::IDC_FACTOR, "20");
    // 20 is held to 10.0; a spin step down gives 9.9, stored as a float, and the earlier pick of
    // item 1 reads back as 1.
    t.page.OnFactorKillFocus();
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_FACTOR), "10.0");
    auto* spin = t.page.GetDlgItemAs<plat::CSpinButtonCtrl>(P::IDC_FACTOR_SPIN);
    spin->Step(-1);
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_FACTOR), "9.9");
    t.page.UpdatePage(0);
    EXPECT_FLOAT_EQ(g_ParameterSet.fOfs501, 9.9f);
    EXPECT_EQ(g_ParameterSet.nOfs489[2], 1);
}

TEST_F(PageSwOptionenTest, SpeedInputOffersAE1AboveFirmware303) {
    const struct {
        const char* fixture;
        int count;
        QString shown;
        int pick;  // -1: none
        int32_t stored;
    } cases[] = {
        {"sw-speed-input-3.04", 2, "Analogeingang 1 (AE1)", -1, 1},
        {"sw-speed-input-3.04", 2, "Analogeingang 1 (AE1)", 1, 0},
        {"sw-speed-input-old-3.02", 1, "Analogeingang 2 (AE2)", -1, 0},
    };
    // Traced: 3.04 lists two inputs and shows AE1 for the stored 1, picking item 1 stores 0, and
    // 3.02 lists only AE2.
    for (const auto& c : cases) {
        t.Load(c.fixture);
        EXPECT_EQ(List(P::IDC_SPEED_INPUT)->count(), c.count) << c.fixture;
        EXPECT_EQ(List(P::IDC_SPEED_INPUT)->currentText(), c.shown) << c.fixture;
        if (c.pick >= 0) Pick(P::IDC_SPEED_INPUT, c.pick);
        t.page.UpdatePage(0);
        EXPECT_EQ(g_ParameterSet.nOfs684, c.stored) << c.fixture << " " << c.pick;
    }
    // The edge: AE1 is offered above 303000000 only.
    for (const auto& [fw, count] : {std::pair{"303000000", 1}, std::pair{"303000001", 2}}) {
        t.Load("sw-speed-input-3.04");
        // Same set, only the firmware changes, so the item count follows 303000000 against
        // 303000001 alone.
        pagekit::SetFirmware(fw);
        t.page.UpdatePage(1);
        EXPECT_EQ(List(P::IDC_SPEED_INPUT)->count(), count) << fw;
    }
    // A stored mode no list item has is kept.
    t.Load("sw-speed-input-3.04");
    // 7 is no item's code: nothing is selected and the store leaves 7 as it was.
    g_ParameterSet.nSpeedSourceLocal = 7;
    t.page.UpdatePage(1);
    EXPECT_EQ(List(P::IDC_INPUT_MODE_LOCAL)->currentIndex(), -1);
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.nSpeedSourceLocal, 7);
}

TEST_F(PageSwOptionenTest, CharacteristicButtonStoresThenShowsTheStoredTable) {
    t.Load("sw-time-one-3.16");
    // Typed but not stored; the button must store the page before the dialog reads the set.
    Type(P::kRowTimeIds[2], "44");
    std::vector<int32_t> times;
    std::vector<int> positions;
    // The button opens a modal dialog whose loop blocks the click; this zero-time timer fires
    // inside that loop, copies the shown table and closes the dialog so the click returns.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<CDiaAnzeigeStellzeitKennl*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        times = dlg->Times();
        positions = dlg->Positions();
        dlg->EndDialog(plat::IDOK);
    });
    pagekit::Click(t.page, P::IDC_CHARACTERISTIC);
    EXPECT_EQ(g_ParameterSet.wOfs440[2], 44) << "the page is stored first";
    ASSERT_FALSE(times.empty());
    // One characteristic from 0: a leading point at 0, then the rows' running sums.
    EXPECT_EQ(positions.front(), 0);
    EXPECT_EQ(positions.back(), 100);
    // The last time is the sum of all ten row times with the typed 44 in the third row, 224 in
    // all.
    EXPECT_EQ(times.back(), 30 + 25 + 44 + 15 + 10 + 10 + 15 + 20 + 25 + 30);
}

TEST_F(PageSwOptionenTest, NavigationMarksEveryGroup) {
    t.Load("sw-speed-curve-lists-3.18");
    // Marking each caption in turn moves the page's mark to it.
    for (unsigned id : {1487u, 1488u, 1489u, 1490u, 1200u}) {
        t.page.MarkItem(id, 0);
        auto* caption = t.page.GetDlgItemAs<COwnStatic>(int(id));
        ASSERT_NE(caption, nullptr) << id;
        EXPECT_TRUE(caption->IsMarked()) << id;
        EXPECT_EQ(t.page.GetMarkedId(), id);
    }
}

TEST_F(PageSwOptionenTest, EnterAndEscapeKeepThePage) {
    t.Load("sw-time-one-3.16");
    t.page.show();
    // A dialog would hide on accept or reject; the page must stay open and visible.
    static_cast<QDialog&>(t.page).accept();
    static_cast<QDialog&>(t.page).reject();
    EXPECT_TRUE(t.page.IsWindow());
    EXPECT_FALSE(t.page.isHidden());
}

TEST_F(PageSwOptionenTest, ProgramTableHoldsThePage) {
    InstallProgramPages();
    // The installed program table must return the same page object the accessor gives for this
    // tab.
    EXPECT_EQ(GetPage(kTabSwOptionen), &PageSwOptionen());
}

TEST_F(PageSwOptionenTest, Screenshots) {
    t.host.resize(700, 640);
    t.host.show();
    t.Load("sw-time-one-3.16");
    // Row 5 typed as 35 after row 4's 40 breaks the rise, so it turns red and its total becomes 0.
    Type(P::kRowPosIds[4], "35");
    t.page.OnTableKillFocus(P::kRowPosIds[4]);
    ASSERT_TRUE(Red(P::kRowPosIds[4]));
    EXPECT_FALSE(pagekit::IsEnabled(t.page, P::IDC_SPLIT_POS_1));
    EXPECT_EQ(t.page.GetDlgItemText(int(P::IDC_TOTAL_1) + 4), "0");
    EXPECT_FALSE(pagekit::SaveScreenshot(t.host, "page_236_time_table_invalid_row").isEmpty());
    t.Load("sw-split-invalid-3.11");
    EXPECT_FALSE(pagekit::SaveScreenshot(t.host, "page_236_split_invalid").isEmpty());
}

TEST(PageSwOptionenTemplate, EveryIdTheCodeUsesExistsWithItsKind) {
    std::vector<pagekit::ControlKind> kinds = {
        {P::IDC_GROUP_SPEED_CURVE, "COwnStatic"},
        {P::IDC_GROUP_PROC_CTRL, "COwnStatic"},
        {P::IDC_GROUP_SPLIT, "COwnStatic"},
        {P::IDC_GROUP_SPEED_INPUT, "COwnStatic"},
        {P::IDC_GROUP_TIME_TABLE, "COwnStatic"},
        {P::IDC_SPEED_CAPTION, "COwnStatic"},
        {P::IDC_N_MODE_LOCAL, "COwnComboBox"},
        {P::IDC_N_MODE_REMOTE, "COwnComboBox"},
        {P::IDC_SETPOINT, "QLineEdit"},
        {P::IDC_RESET_TIME, "QLineEdit"},
        {P::IDC_GAIN, "QLineEdit"},
        {P::IDC_SETPOINT_SPIN, "plat::CSpinButtonCtrl"},
        {P::IDC_RESET_TIME_SPIN, "plat::CSpinButtonCtrl"},
        {P::IDC_GAIN_SPIN, "plat::CSpinButtonCtrl"},
        {P::IDC_SPLIT_POS_1, "QLineEdit"},
        {P::IDC_SPLIT_CURRENT_1, "QLineEdit"},
        {P::IDC_SPLIT_POS_2, "QLineEdit"},
        {P::IDC_SPLIT_CURRENT_2, "QLineEdit"},
        {P::IDC_INPUT_MODE_LOCAL, "COwnComboBox"},
        {P::IDC_INPUT_MODE_REMOTE, "COwnComboBox"},
        {P::IDC_SPEED_INPUT, "COwnComboBox"},
        {P::IDC_START_POS, "QLineEdit"},
        {P::IDC_START_TIME, "QLineEdit"},
        {P::IDC_FORMAT_ONE, "QRadioButton"},
        {P::IDC_FORMAT_SEPARATE, "QRadioButton"},
        {P::IDC_VALID_IN_ACTUATOR, "QCheckBox"},
        {P::IDC_T_MODE_LOCAL, "COwnComboBox"},
        {P::IDC_T_MODE_REMOTE, "COwnComboBox"},
        {P::IDC_T_MODE_EMERGENCY, "COwnComboBox"},
        {P::IDC_FACTOR, "QLineEdit"},
        {P::IDC_FACTOR_SPIN, "plat::CSpinButtonCtrl"},
        {P::IDC_CHARACTERISTIC, "QPushButton"},
    };
    for (int i = 0; i < P::kPoints; ++i) {
        // For each point, seven controls are added: the speed position and list, the free speed
        // edit and spin, the table's position and time, and the total.
        kinds.push_back({P::IDC_SPEED_POS_1 + unsigned(i), "QLineEdit"});
        kinds.push_back({P::IDC_SPEED_LIST_1 + unsigned(i), "COwnComboBox"});
        kinds.push_back({P::kSpeedEditIds[size_t(i)], "QLineEdit"});
        kinds.push_back({P::kSpeedSpinIds[size_t(i)], "plat::CSpinButtonCtrl"});
        kinds.push_back({P::kRowPosIds[size_t(i)], "QLineEdit"});
        kinds.push_back({P::kRowTimeIds[size_t(i)], "QLineEdit"});
        kinds.push_back({P::IDC_TOTAL_1 + unsigned(i), "QLineEdit"});
    }
    EXPECT_TRUE(pagekit::TemplateHasControls(P::kTemplateId, kinds));
}

}  // namespace page_swoptionen_test
