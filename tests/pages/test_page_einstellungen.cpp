// The valve-settings page (tab 1) on its fixtures: exact round trips, the show/enable rules,
// the speed, torque and gearbox lists, and its handlers at their limits.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <functional>

#include "PageTestKit.h"
#include "controls/OwnComboBox.h"
#include "controls/OwnStatic.h"
#include "model/Gearbox.h"
#include "model/GearboxSettings.h"
#include "model/ProductData.h"
#include "model/SpeedSteps.h"
#include "pages/PageEinstellungen.h"
#include "platform/DataExchangeTyped.h"
#include "platform/SpinButton.h"

namespace page_einstellungen_test {

namespace {

using P = CPageEinstellungen;
using pagekit::kAny;
using pagekit::kOff;
using pagekit::kOn;

// Gearbox rows made up for the tests (the product list is the maker's).
const GearboxTypeRow kMultiRows[] = {
    {0, "", 0, 0, 0, 0, {255, 255}},
    {5, "GM 10", 113, 29, 1200, 900, {0, 255}},
    {9, "GM 20", 250, 40, 2400, 700, {0, 0}},
};

// Tests the valve-settings page through a shared page fixture. Each test loads or applies a
// fixture and writes members of the global parameter set and variant flags. It then calls
// UpdatePage(1) to fill the controls from the set and UpdatePage(0) to store them back. User input
// is imitated by selecting combo items, stepping spins or writing edit texts, then calling the
// page's handler or emitting activated. The helpers reach each control by its dialog id, and every
// check reads either a control or a member of the set.
class PageEinstellungenTest : public ::testing::Test {
protected:
    // Gearbox table 1 and the installed product data are set by some tests and read by the page in
    // any later test, so both are emptied after every test.
    void TearDown() override {
        SetGearboxTypeTable(1, {});
        ClearProductData();
    }
    COwnComboBox* Combo(unsigned id) { return t.page.GetDlgItemAs<COwnComboBox>(int(id)); }
    plat::CSpinButtonCtrl* Spin(unsigned id) { return t.page.GetDlgItemAs<plat::CSpinButtonCtrl>(int(id)); }
    QString Text(unsigned id) { return t.page.GetDlgItemText(int(id)); }
    // Gives the code stored with the selected item. It is empty for the placeholder items of lists
    // built without product data, which the tests read as an item that stores nothing.
    std::optional<qlonglong> Code(unsigned id) {
        COwnComboBox* c = Combo(id);
        return plat::ItemCode(c, c->currentIndex());
    }
    // Picks an item as the user does and runs the page's handler.
    void Pick(unsigned id, int index, const std::function<void()>& handler) {
        Combo(id)->SetCurSel(index);
        handler();
    }
    // Holds the page under test, its document and a record of the message boxes shown.
    pagekit::PageFixture<P> t;
};

// The page's own fixtures, run through the round trip in addition to the shared set and loaded by
// name in the tests below.
const char* const kValveFixtures[] = {"valve-A-gearbox1-3.18", "valve-F-free-speeds-3.16", "type-Q-3.12",
                                      "valve-G-old-2.30",      "basic-older-2.14",         "valve-B-linear-unit-3.16",
                                      "valve-odd-3.18"};

// For each fixture, a load followed by a store must leave every member as it was. The stream after
// EXPECT puts the fixture's name into any failure.
TEST_F(PageEinstellungenTest, ExactRoundTripOnEveryFixture) {
    // The row index of a gearbox type is derived from its code at every load (the file does
    // not hold it).
    for (const std::string& name : pagekit::FixtureNames())
        EXPECT_TRUE(pagekit::ExactRoundTrip(t.page, t.doc, name, {"byAddGearboxTypeIndex"})) << name;
    for (const char* name : kValveFixtures)
        EXPECT_TRUE(pagekit::ExactRoundTrip(t.page, t.doc, name, {"byAddGearboxTypeIndex"})) << name;
}

// Worked case: for this fixture the limits are close at most 20 and open at least 80. So 60 is
// clamped to 20 and 10 to 80, and these two members are the only ones the round trip reports as
// changed.
TEST_F(PageEinstellungenTest, OutOfRangeEndPositionsAreClampedOnStore) {
    t.Load("valve-A-gearbox1-3.18");
    g_ParameterSet.byEndPositionClose = 60;
    g_ParameterSet.byEndPositionOpen = 10;
    EXPECT_EQ(pagekit::RoundTripChanges(t.page, {"byAddGearboxTypeIndex"}),
              (std::vector<std::string>{"byEndPositionClose", "byEndPositionOpen"}));
    EXPECT_EQ(g_ParameterSet.byEndPositionClose, 20);
    EXPECT_EQ(g_ParameterSet.byEndPositionOpen, 80);
}

// The third case repeats the first. A reload with the first firmware after the second must widen
// the limits again instead of keeping 20 and 80.
TEST_F(PageEinstellungenTest, EndPositionRangesByFirmware) {
    const struct {
        const char* firmware;
        int closeMax, openMin;
    } cases[] = {{"239100408", 50, 50}, {"239100409", 20, 80}, {"239100408", 50, 50}};
    for (const auto& c : cases) {
        // The fixture is applied again on each pass so that nothing set by the previous firmware
        // carries over. SetFirmware then overrides the fixture's own firmware before the load.
        pagekit::ApplyFixture(t.doc, "valve-A-gearbox1-3.18");
        pagekit::SetFirmware(c.firmware);
        t.page.UpdatePage(1);
        EXPECT_EQ(t.page.EndLimits().closeMax, c.closeMax) << c.firmware;
        EXPECT_EQ(t.page.EndLimits().openMin, c.openMin) << c.firmware;
        int lo = 0, hi = 0;
        // The close spin's lower bound stays 2 and the open spin's upper bound stays 98 for every
        // firmware; only the inner bounds move.
        Spin(P::IDC_END_CLOSE_SPIN)->GetRange32(lo, hi);
        EXPECT_EQ(lo, 2);
        EXPECT_EQ(hi, c.closeMax);
        Spin(P::IDC_END_OPEN_SPIN)->GetRange32(lo, hi);
        EXPECT_EQ(lo, c.openMin);
        EXPECT_EQ(hi, 98);
    }
}

// A 70 % maximum and a 30 % minimum tripping torque give five items, from 70 at the top to 30 at
// the bottom. The stored step 3 lands on the first item, so the list starts at the limit and not
// at 100 %.
TEST_F(PageEinstellungenTest, TorqueItemsFromTheLimitDown) {
    pagekit::ApplyFixture(t.doc, "valve-A-gearbox1-3.18");
    g_ParameterSet.byAddGearboxKind = 0;
    g_ParameterSet.byMaxTorquePercent = 70;
    g_VariantFlags.nMinTrippingPercent = 30;
    g_ParameterSet.byTorqueClose = 3;
    t.page.UpdatePage(1);
    COwnComboBox* c = Combo(P::IDC_TORQUE_CLOSE);
    ASSERT_EQ(c->count(), 5);
    EXPECT_EQ(plat::ItemCode(c, 0), 3);
    EXPECT_EQ(c->currentIndex(), 0);
    EXPECT_EQ(c->itemText(0), "70");
    EXPECT_EQ(c->itemText(4), "30");
    // The first item stores step 3.
    c->SetCurSel(1);
    c->SetCurSel(0);
    // The store writes the code of the selected item back into the member.
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.byTorqueClose, 3);
}

TEST_F(PageEinstellungenTest, ShowAndEnableRules) {
    // Each entry holds a name, a setup run on the fixture, and expectations of the form {id,
    // shown, enabled}, where kAny leaves that side unchecked. The firmware strings 305000000 and
    // 305000001 differ only in their last digit, so the gearbox controls switch on exactly past
    // that value.
    pagekit::RunRuleTable(
        t.page, t.doc, "valve-A-gearbox1-3.18",
        {
            {"advanced rotary, gearbox available",
             [] {},
             {{P::IDC_CLOSING_DIRECTION, kOn, kOn},
              {P::IDC_TORQUE_CLOSE, kOn, kOn},
              {1623, kOn, kOn},
              {1625, kOn, kOn},
              {1632, kOn, kOn},
              {1437, kOn, kOn},
              {P::IDC_SPEED_CLOSE, kOn, kOn},
              {P::IDC_SPEED_EDIT_CLOSE, kOff, kAny}}},
            {"firmware 3.05: no gearbox",
             [] { pagekit::SetFirmware("305000000"); },
             {{1623, kOn, kOff}, {1625, kOn, kOff}, {1632, kOn, kOff}, {1437, kOn, kOff}}},
            {"firmware 3.05 and a little", [] { pagekit::SetFirmware("305000001"); }, {{1623, kOn, kOn}}},
            {"basic variant: no gearbox",
             [] { g_VariantFlags.bAdvancedVariant = 0; },
             {{1623, kOn, kOff},
              {P::IDC_SPEED_CLOSE, kOn, kOn},
              {P::IDC_SPEED_OPEN, kOn, kOff},
              {P::IDC_CLOSING_DIRECTION, kOn, kOn}}},
            {"position transmitter hides the travel",
             [] { g_VariantFlags.bNonIntrusiveFitted = 1; },
             {{1631, kOff, kAny}, {1437, kOff, kAny}, {1630, kOff, kAny}, {1435, kOff, kAny}}},
            {"free speeds",
             [] { g_ParameterSet.bySpeedValueMode = 1; },
             {{P::IDC_SPEED_CLOSE, kOff, kAny},
              {P::IDC_SPEED_EDIT_CLOSE, kOn, kOn},
              {P::IDC_SPEED_SPIN_EM_OPEN, kOn, kAny}}},
        });
    // Type Q hides the closing direction and its caption and keeps the torque list visible but
    // disabled, as its torque is set on the actuator.
    pagekit::RunRuleTable(t.page, t.doc, "type-Q-3.12",
                          {{"type Q",
                            [] {},
                            {{P::IDC_CLOSING_DIRECTION, kOff, kAny},
                             {P::IDC_CAP_CLOSING_DIRECTION, kOff, kAny},
                             {P::IDC_TORQUE_CLOSE, kOn, kOff}}}});
    pagekit::RunRuleTable(
        t.page, t.doc, "valve-G-old-2.30",
        {{"type G before 2.34", [] {}, {{P::IDC_TORQUE_OPEN, kOn, kOff}, {P::IDC_SEATING_CLOSE, kOn, kOff}}}});
    // In the older basic fixture the closing direction, the close speed and the seating stay
    // disabled, while the torque list remains usable.
    pagekit::RunRuleTable(t.page, t.doc, "basic-older-2.14",
                          {{"older basic",
                            [] {},
                            {{P::IDC_CLOSING_DIRECTION, kOn, kOff},
                             {P::IDC_SPEED_CLOSE, kOn, kOff},
                             {P::IDC_SEATING_CLOSE, kOn, kOff},
                             {P::IDC_TORQUE_CLOSE, kOn, kOn}}}});
}

// Without the product data a list cannot give real values (the torque list would read 0
// throughout, the speed list would be blank): it shows the set's own value as an item without
// a code, and storing keeps the member, whatever is selected.
TEST_F(PageEinstellungenTest, ListsWithoutProductDataShowTheSetsOwnValueAndKeepIt) {
    // torqueStep is written to both the close and the open torque, speed only to the close speed.
    struct Case {
        const char* name;
        uint8_t torqueStep;
        uint16_t speed;
        const char* torqueText;  // "" = empty list
        const char* speedText;
    };
    // Step 0 reads 100 % and step 3 reads 70 %. Step 12 lies beyond the list and yields no item at
    // all, while even a speed of 0 still shows as one item.
    const Case cases[] = {
        {"step 3, 250 1/min", 3, 250, "70 %", "250 1/min"},
        {"step 0, free speed", 0, 85, "100 %", "85 1/min"},
        {"step beyond the list", 12, 0, "", "0 1/min"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Applying the fixture again restores the members changed on the previous pass, including
        // the pick and the store.
        pagekit::ApplyFixture(t.doc, "valve-A-gearbox1-3.18");
        g_VariantFlags.nNominalTorque = 0;    // no product row named it
        g_ParameterSet.nAddGearboxRatio = 0;  // a user-defined gearbox without its ratio
        g_ParameterSet.byTorqueClose = g_ParameterSet.byTorqueOpen = c.torqueStep;
        g_ParameterSet.wSpeedClose = c.speed;
        t.page.UpdatePage(1);
        for (unsigned id : {unsigned(P::IDC_TORQUE_CLOSE), unsigned(P::IDC_TORQUE_OPEN)}) {
            COwnComboBox* torque = Combo(id);
            // An empty torqueText means the list must be empty; otherwise it holds exactly the one
            // uncoded item.
            ASSERT_EQ(torque->count(), *c.torqueText ? 1 : 0);
            EXPECT_EQ(torque->currentText(), QString::fromUtf8(c.torqueText));
            EXPECT_FALSE(Code(id).has_value());
        }
        COwnComboBox* speed = Combo(P::IDC_SPEED_CLOSE);
        ASSERT_EQ(speed->count(), 1);
        EXPECT_EQ(speed->currentText(), QString::fromUtf8(c.speedText));
        EXPECT_FALSE(Code(P::IDC_SPEED_CLOSE).has_value());
        // Picked as the user would, the item stores nothing.
        Pick(P::IDC_SPEED_CLOSE, 0, [] {});
        // The store must report no change. Both members are also checked directly against the
        // values the case wrote.
        EXPECT_TRUE(pagekit::RoundTripChanges(t.page, {"byAddGearboxTypeIndex"}).empty());
        EXPECT_EQ(g_ParameterSet.wSpeedClose, c.speed);
        EXPECT_EQ(g_ParameterSet.byTorqueClose, c.torqueStep);
    }
}

// Rows from a product-data file fill the lists: the torque list from the file's nominal
// torque, the gearbox types from its table; the stored values stay selected.
TEST_F(PageEinstellungenTest, ListsFromAProductDataFile) {
    // The product data is parsed from text. On failure, error names the line and field, and the
    // ASSERT prints them.
    ProductDataError error;
    auto data = ParseProductData(
        "format = 1\n"
        "[product]\n"
        "A 0 any * * * * 250 * * * no\n"
        "[gearbox multi-turn]\n"
        "5 113 29 1200 900 0 FILE GM 10\n"
        "6 250 40 2400 700 7 FILE GM 20\n",
        QStringLiteral("test.txt"), error);
    ASSERT_TRUE(data.has_value()) << error.line << " " << error.field.toStdString();
    pagekit::ApplyFixture(t.doc, "valve-A-gearbox1-3.18");
    // The data is installed before DecodeOrderNumber, and the assert confirms that the nominal
    // torque 250 came from the product row of that data.
    InstallProductData(std::move(*data));
    t.doc.DecodeOrderNumber();
    ASSERT_EQ(g_VariantFlags.nNominalTorque, 250u);

    g_ParameterSet.byAddGearboxTypeCode = 5;
    g_ParameterSet.byTorqueClose = 2;
    g_ParameterSet.byAddGearboxKind = 0;
    t.page.UpdatePage(1);
    COwnComboBox* torque = Combo(P::IDC_TORQUE_CLOSE);
    // Worked case: from 100 % down to 30 % in steps of 10 gives 8 items. Item 0 is 100 % of 250,
    // that is 250, and stored step 2 is 80 %, that is 200.
    ASSERT_EQ(torque->count(), 8);  // 100 % down to the 30 % minimum
    EXPECT_EQ(torque->itemText(0), "250");
    EXPECT_EQ(torque->currentText(), "200");
    EXPECT_EQ(Code(P::IDC_TORQUE_CLOSE), 2);

    // Gearbox kind 1 brings up the gearbox-type list, filled from the data's gearbox table.
    g_ParameterSet.byAddGearboxKind = 1;
    t.page.UpdatePage(1);
    COwnComboBox* type = Combo(einstellungen::IDC_GEAR_TYPE);
    ASSERT_EQ(type->count(), 2);  // user-defined, then the one row offered for size 0
    EXPECT_TRUE(type->itemText(1).startsWith("FILE GM 10")) << type->itemText(1).toStdString();
    // The stored code 5 stays selected, and a store after this load still changes nothing.
    EXPECT_EQ(Code(einstellungen::IDC_GEAR_TYPE), 5);
    EXPECT_TRUE(pagekit::RoundTripChanges(t.page, {"byAddGearboxTypeIndex"}).empty());
}

TEST_F(PageEinstellungenTest, TypeQShowsTheFixedTorqueText) {
    t.Load("type-Q-3.12");
    ASSERT_EQ(Combo(P::IDC_TORQUE_CLOSE)->count(), 1);
    EXPECT_EQ(Combo(P::IDC_TORQUE_CLOSE)->currentText(), "75 - 150");
    EXPECT_EQ(Text(P::IDC_GROUP_TORQUE), "Abschaltmoment (am Antrieb einstellbar)");
}

// There is one fixture per speed kind: rotary in 1/min, linear in mm/min and time in s/90°. Each
// sets its own caption and group text, and its list is never empty.
TEST_F(PageEinstellungenTest, SpeedCaptionsAndListsByKind) {
    const struct {
        const char* fixture;
        const char* caption;
        const char* group;
    } cases[] = {
        {"valve-A-gearbox1-3.18", "Drehzahl ZU [1/min]", "Drehzahl Betrieb"},
        {"type-B-3.08", "Stellgeschw. ZU [mm/min]", "Stellgeschwindigkeit Betrieb"},
        {"valve-G-old-2.30", "Stellzeit ZU [s/90°]", "Stellzeit Betrieb"},
    };
    for (const auto& c : cases) {
        t.Load(c.fixture);
        EXPECT_EQ(Text(P::IDC_CAP_SPEED_CLOSE), QString::fromUtf8(c.caption)) << c.fixture;
        EXPECT_EQ(Text(P::IDC_GROUP_SPEED), QString::fromUtf8(c.group)) << c.fixture;
        EXPECT_EQ(Combo(P::IDC_SPEED_CLOSE)->count() > 0, true) << c.fixture;
    }
    // A stored speed of 0 selects nothing and stays 0.
    t.Load("valve-odd-3.18");
    EXPECT_EQ(Combo(P::IDC_SPEED_CLOSE)->currentIndex(), -1);
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.wSpeedClose, 0);
    // The open speed, loaded as 180, is stored back unchanged beside the 0.
    EXPECT_EQ(g_ParameterSet.wSpeedOpen, 180);
}

// A speed picked in its list is the set's speed from then on, whatever comes before the store:
// the row of the load picked again after a store took another, a gearbox kind picked after it
// (which fills the speed and torque lists anew from the set). So is a tripping torque. The row
// of an exact speed between two steps, left as loaded, keeps that speed.
TEST_F(PageEinstellungenTest, APickedSpeedStaysTheSetsSpeed) {
    // As the user picks: the item taken, reported as activated, the page's handler run.
    const auto pick = [this](unsigned id, int index) {
        // Unlike Pick, this emits activated, so the page's own connection runs the handler, as a
        // real click would.
        COwnComboBox* combo = Combo(id);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    };
    // The loaded speed 250 selects row 2 and each case then picks row 3. The first case stores,
    // then picks row 2 again and expects 250. The second changes the gearbox kind, which refills
    // the lists, and expects row 3's 350 to survive.
    const struct {
        const char* name;
        std::function<void()> after;  // what comes after the pick of row 3
        uint16_t speed;
    } cases[] = {
        {"a store, then the loaded row picked again",
         [&] {
             t.page.UpdatePage(0);
             pick(P::IDC_SPEED_CLOSE, 2);
         },
         250},
        {"a gearbox kind picked", [&] { pick(1623, 2); }, 350},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        t.Load("valve-A-gearbox1-3.18");
        g_ParameterSet.wSpeedClose = 250;  // row 2
        t.page.UpdatePage(1);
        ASSERT_EQ(Code(P::IDC_SPEED_CLOSE), 2);
        pick(P::IDC_SPEED_CLOSE, 3);
        c.after();
        // The expected code is the step SpeedToStep gives for the expected speed, so the selection
        // is checked as well as the stored member.
        EXPECT_EQ(Code(P::IDC_SPEED_CLOSE), qlonglong(SpeedToStep(c.speed, 1)));
        t.page.UpdatePage(0);
        EXPECT_EQ(g_ParameterSet.wSpeedClose, c.speed);
    }
    t.Load("valve-A-gearbox1-3.18");
    COwnComboBox* torque = Combo(P::IDC_TORQUE_OPEN);
    // Taking any item other than the current one makes the pick a real change, whatever the
    // fixture selected.
    const int other = torque->currentIndex() == 0 ? 1 : 0;
    const auto picked = plat::ItemCode(torque, other);
    ASSERT_TRUE(picked.has_value());
    pick(P::IDC_TORQUE_OPEN, other);
    // The kind change refills the torque list, yet the picked code must stay selected and reach
    // the member on the store.
    pick(1623, 2);
    EXPECT_EQ(Code(P::IDC_TORQUE_OPEN), picked);
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.byTorqueOpen, *picked);

    t.Load("valve-A-gearbox1-3.18");
    // 260 lies between the rows for 250 and 350. Picking row 2 must not round it to 250 on the
    // store.
    g_ParameterSet.wSpeedClose = 260;
    t.page.UpdatePage(1);
    pick(P::IDC_SPEED_CLOSE, 2);
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.wSpeedClose, 260);
}

TEST_F(PageEinstellungenTest, EndPositionSpinsStopAtTheirLimits) {
    t.Load("valve-A-gearbox1-3.18");
    Spin(P::IDC_END_CLOSE_SPIN)->SetPos32(2);
    t.page.UpdatePage(0);
    t.page.UpdatePage(1);
    // Both ends are placed at their limits, 2 and 98, so that stepping outward must leave the
    // texts where they are.
    g_ParameterSet.byEndPositionClose = 2;
    g_ParameterSet.byEndPositionOpen = 98;
    t.page.UpdatePage(1);
    Spin(P::IDC_END_CLOSE_SPIN)->Step(-1);
    Spin(P::IDC_END_OPEN_SPIN)->Step(+1);
    EXPECT_EQ(Text(P::IDC_END_CLOSE), "2");
    EXPECT_EQ(Text(P::IDC_END_OPEN), "98");
    // One step inward from 2 stores 3, while the open end, only pushed past its limit, stays 98.
    Spin(P::IDC_END_CLOSE_SPIN)->Step(+1);
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.byEndPositionClose, 3);
    EXPECT_EQ(g_ParameterSet.byEndPositionOpen, 98);
}

TEST_F(PageEinstellungenTest, EndPositionEditsAreClampedWhenLeft) {
    t.Load("valve-A-gearbox1-3.18");
    // This fixture's close maximum is 20, so 60 brings up a message box and the text falls back to
    // 20.
    t.page.SetDlgItemText(P::IDC_END_CLOSE, "60");
    t.page.OnKillFocusEndClose();
    EXPECT_TRUE(t.boxes.WasShown(61447));
    EXPECT_EQ(Text(P::IDC_END_CLOSE), "20");
    // Below the lower bound, 1 becomes 2. Further down, 99 on the open side becomes 98, and the
    // spin's position follows the edit.
    t.page.SetDlgItemText(P::IDC_END_CLOSE, "1");
    t.page.OnKillFocusEndClose();
    EXPECT_EQ(Text(P::IDC_END_CLOSE), "2");
    t.page.SetDlgItemText(P::IDC_END_OPEN, "99");
    t.page.OnKillFocusEndOpen();
    EXPECT_EQ(Text(P::IDC_END_OPEN), "98");
    int lo = 0;
    EXPECT_EQ(Spin(P::IDC_END_OPEN_SPIN)->GetPos32(), 98);
    (void)lo;
}

// Whether the variant was advanced when the page loaded decides the outcome. With it, neither a
// spin step nor leaving the open edit flags a pending write; after a reload as the basic variant,
// each does.
TEST_F(PageEinstellungenTest, PendingWriteOnlyWithoutTheAdvancedVariantAtLoad) {
    t.Load("valve-A-gearbox1-3.18");
    g_bPendingWrite = 0;
    Spin(P::IDC_END_CLOSE_SPIN)->Step(+1);
    t.page.OnKillFocusEndOpen();
    EXPECT_EQ(g_bPendingWrite, 0);

    pagekit::ApplyFixture(t.doc, "valve-A-gearbox1-3.18");
    g_VariantFlags.bAdvancedVariant = 0;
    t.page.UpdatePage(1);
    g_bPendingWrite = 0;
    Spin(P::IDC_END_CLOSE_SPIN)->Step(+1);
    EXPECT_EQ(g_bPendingWrite, 1);
    // The flag is cleared between the two actions so that each must set it on its own.
    g_bPendingWrite = 0;
    t.page.OnKillFocusEndOpen();
    EXPECT_EQ(g_bPendingWrite, 1);
}

TEST_F(PageEinstellungenTest, GearboxWarningsAndKindChanges) {
    // The made-up rows are installed before the load so that the gearbox-type list is filled from
    // them.
    SetGearboxTypeTable(1, kMultiRows);
    t.Load("valve-A-gearbox1-3.18");
    EXPECT_EQ(Text(1632), "1.13");
    EXPECT_EQ(Text(1633), "0.29");
    EXPECT_EQ(Text(1435), "10");  // signalling gear 101 -> "10"
    // Input speed above the gearbox's maximum: warning, the selection stays.
    g_ParameterSet.wAddGearboxMaxInputSpeed = 1;
    Pick(P::IDC_SPEED_OPEN, 6, [&] { t.page.OnSelChangeSpeed(1); });
    EXPECT_TRUE(t.boxes.WasShown(P::IDS_INPUT_SPEED_EXCEEDED));
    EXPECT_EQ(Combo(P::IDC_SPEED_OPEN)->currentIndex(), 6);
    // Tripping torque above the gearbox's maximum output.
    g_ParameterSet.nAddGearboxMaxOutput = 1;
    Pick(P::IDC_TORQUE_CLOSE, 0, [&] { t.page.OnSelChangeTorque(0); });
    EXPECT_TRUE(t.boxes.WasShown(P::IDS_INPUT_TORQUE_EXCEEDED));
    t.boxes.Clear();

    // Choosing the stored kind again changes nothing.
    pagekit::ApplyFixture(t.doc, "valve-A-gearbox1-3.18");
    t.page.UpdatePage(1);
    // The snapshot covers the set's members. Picking index 1, the kind already stored, must change
    // none of them.
    const auto before = pagekit::SetSnapshot::Take();
    Pick(1623, 1, [&] { t.page.OnSelChangeGearKind(); });
    EXPECT_TRUE(pagekit::ChangedMembers(before, pagekit::SetSnapshot::Take()).empty());

    // Another kind: user-defined defaults, the signalling gear to be recalculated.
    Pick(1623, 2, [&] { t.page.OnSelChangeGearKind(); });
    EXPECT_EQ(g_ParameterSet.byAddGearboxKind, 2);
    EXPECT_EQ(g_ParameterSet.nAddGearboxFactor, 10u);
    EXPECT_EQ(g_ParameterSet.wSwivelAngle, 90);
    EXPECT_EQ(g_ParameterSet.wSignalGearSetting, 0);
    EXPECT_EQ(Text(1631), QString::fromUtf8("Stellwinkel [°]"));
    EXPECT_EQ(Text(P::IDC_CAP_SPEED_CLOSE), QString::fromUtf8("Stellzeit ZU [s/90°]"));

    // A product row of kind 1 copies its data and locks the values.
    Pick(1623, 1, [&] { t.page.OnSelChangeGearKind(); });
    // Back at kind 1, the type list is refilled from kMultiRows with three items, so index 2
    // exists.
    ASSERT_EQ(Combo(1625)->count(), 3);
    // Index 2 takes the row with code 9. Its data fills the set, and the ratio edit becomes
    // disabled because the value now comes from the row.
    Pick(1625, 2, [&] { t.page.OnSelChangeGearType(); });
    EXPECT_EQ(g_ParameterSet.byAddGearboxTypeCode, 9);
    EXPECT_EQ(g_ParameterSet.nAddGearboxRatio, 2500u);
    EXPECT_FALSE(t.page.GetDlgItem(1632)->isEnabled());
}

TEST_F(PageEinstellungenTest, GearboxEditsKeepTheirLimits) {
    t.Load("valve-A-gearbox1-3.18");
    // Each edit is clamped to its range when left and then written to its member. 0 becomes the
    // maximum input speed's minimum of 1, and 900 stores a factor of 50000.
    t.page.SetDlgItemText(1434, "0");
    t.page.OnKillFocusGearEdit(1434);
    EXPECT_EQ(Text(1434), "1");
    EXPECT_EQ(g_ParameterSet.wAddGearboxMaxInputSpeed, 1);
    t.page.SetDlgItemText(1633, "900");
    t.page.OnKillFocusGearEdit(1633);
    EXPECT_EQ(g_ParameterSet.nAddGearboxFactor, 50000u);
    // 0.7 lies below the kind-1 ratio minimum of 1, so it is stored as 100, that is 1.00 in
    // hundredths. A ratio edit also resets the signalling gear to 0.
    t.page.SetDlgItemText(1632, "0.7");
    t.page.OnKillFocusGearEdit(1632);
    EXPECT_EQ(g_ParameterSet.nAddGearboxRatio, 100u);  // kind 1 ratio 1 .. 100
    EXPECT_EQ(g_ParameterSet.wSignalGearSetting, 0);
    t.page.SetDlgItemText(1437, "12.3");
    t.page.OnKillFocusGearEdit(1437);
    t.page.UpdatePage(0);
    // The entered 12.3 turns is stored after the store as 123, one decimal kept as tenths.
    EXPECT_EQ(g_ParameterSet.nTurnsPerStroke, 123u);
}

TEST_F(PageEinstellungenTest, FreeSpeedsThroughEditAndSpin) {
    t.Load("valve-A-gearbox1-3.18");
    g_ParameterSet.byAddGearboxKind = 0;
    g_ParameterSet.bySpeedValueMode = 1;
    g_ParameterSet.wSpeedClose = 500;
    g_VariantFlags.nTopRelativeSpeed = 1000;
    t.page.UpdatePage(1);
    const QString shown = Text(P::IDC_SPEED_EDIT_CLOSE);
    // Worked case: position 500 plus a delta of 25 stores 525. At position 1000, the top speed,
    // the same delta is held at 1000.
    plat::NMUPDOWN nm{500, 25};
    t.page.OnDeltaPosSpeed(0, nm);
    EXPECT_EQ(g_ParameterSet.wSpeedClose, 525);
    nm = {1000, 25};
    g_ParameterSet.wSpeedClose = 1000;
    t.page.OnDeltaPosSpeed(0, nm);
    EXPECT_EQ(g_ParameterSet.wSpeedClose, 1000);
    // A top speed of 0 leaves the speed as it was, through spin and edit.
    g_VariantFlags.nTopRelativeSpeed = 0;
    t.page.OnDeltaPosSpeed(0, nm);
    EXPECT_EQ(g_ParameterSet.wSpeedClose, 1000);
    // With the top speed at 0 an edited value is ignored as well, so 3 leaves 1000.
    t.page.SetDlgItemText(P::IDC_SPEED_EDIT_CLOSE, "3");
    t.page.OnKillFocusSpeed(0);
    EXPECT_EQ(g_ParameterSet.wSpeedClose, 1000);
    // The free-speed edit was filled when the page loaded.
    EXPECT_FALSE(shown.isEmpty());
}

TEST_F(PageEinstellungenTest, NavigationTreeMarksEveryGroup) {
    t.Load("valve-A-gearbox1-3.18");
    // Marking a group through the navigation tree makes it the marked id and draws its static as
    // marked.
    for (unsigned id : {1459u, 1634u, 1388u, 1387u, 1348u, 1460u, 1461u}) {
        t.page.MarkItem(id, 0);
        EXPECT_EQ(t.page.GetMarkedId(), id);
        auto* s = t.page.GetDlgItemAs<COwnStatic>(int(id));
        ASSERT_NE(s, nullptr) << id;
        EXPECT_TRUE(s->IsMarked()) << id;
    }
}

TEST_F(PageEinstellungenTest, Screenshots) {
    // The made-up gearbox rows give the type list entries for the image; TearDown removes them
    // afterwards.
    SetGearboxTypeTable(1, kMultiRows);
    t.Load("valve-A-gearbox1-3.18");
    EXPECT_FALSE(pagekit::SaveScreenshot(t.page, "page_134_type_A_gearbox").isEmpty());
    t.Load("type-Q-3.12");
    EXPECT_FALSE(pagekit::SaveScreenshot(t.page, "page_134_type_Q").isEmpty());
    t.Load("valve-F-free-speeds-3.16");
    EXPECT_FALSE(pagekit::SaveScreenshot(t.page, "page_134_type_F_free").isEmpty());
}

}  // namespace

}  // namespace page_einstellungen_test
