// The safety page (tab 3) on its fixtures: exact round trips, the firmware and variant rules,
// the basic variant's fixed values, and the spin and kill-focus handlers at their limits.

#include <gtest/gtest.h>

#include <QLineEdit>

#include "PageTestKit.h"
#include "controls/OwnComboBox.h"
#include "controls/OwnStatic.h"
#include "model/FirmwareNumber.h"
#include "pages/PageSicherheit.h"
#include "pages/SicherheitRules.h"
#include "platform/DataExchangeTyped.h"
#include "platform/SpinButton.h"

namespace page_sicherheit_test {

namespace {

using namespace sicherheit;
using pagekit::kAny;
using pagekit::kOff;
using pagekit::kOn;

// Each test gets a fresh fixture. The helpers look up a control of the page by id in `t.page`, and
// `t` holds the page together with the document it is filled from, so a test only ever touches
// that pair and the global parameter set.
class PageSicherheitTest : public ::testing::Test {
protected:
    QComboBox* Combo(unsigned id) { return t.page.GetDlgItemAs<QComboBox>(int(id)); }
    plat::CSpinButtonCtrl* Spin(unsigned id) { return t.page.GetDlgItemAs<plat::CSpinButtonCtrl>(int(id)); }
    QString Text(unsigned id) { return t.page.GetDlgItemText(int(id)); }
    // This assumes the id names a line edit, because the cast result is dereferenced without a
    // check; use it only for the edit fields.
    bool ReadOnly(unsigned id) { return t.page.GetDlgItemAs<QLineEdit>(int(id))->isReadOnly(); }
    pagekit::PageFixture<CPageSicherheit> t;
};

TEST_F(PageSicherheitTest, ExactRoundTripOnEveryFixture) {
    // Each fixture is applied again before its own round trip, so nothing left over from the
    // previous fixture reaches the next one.
    for (const std::string& name : pagekit::FixtureNames()) {
        pagekit::ApplyFixture(t.doc, name);
        // Firmware without the retry setting has no retries: the count becomes 0.
        const bool retries = RetriesAvailable(StoredFirmwareNumber());
        // This is the set of members that may differ after the round trip. It stays empty unless
        // the firmware lacks retries, and in that case only the retry count may change.
        std::set<std::string> allowed;
        if (!retries) allowed.insert("byMoveAgainBlock");
        EXPECT_TRUE(pagekit::ExactRoundTrip(t.page, t.doc, name, allowed)) << name;
    }
}

TEST_F(PageSicherheitTest, RetriesByFirmware) {
    // For 150000000 and 214000001 the retry list is enabled and keeps the fixture's 3. For
    // 200000000 it is disabled, and the load alone writes 0 into the set and shows "0".
    const struct {
        const char* firmware;
        bool enabled;
        int stored;
    } cases[] = {{"150000000", true, 3}, {"200000000", false, 0}, {"214000001", true, 3}};
    for (const auto& c : cases) {
        // The fixture is reapplied for each firmware, so the 0 written for one case never becomes
        // the starting value of the next.
        pagekit::ApplyFixture(t.doc, "valve-A-gearbox1-3.18");
        pagekit::SetFirmware(c.firmware);
        // Argument 1 fills the controls from the set and argument 0 writes them back, which is how
        // every test here uses it.
        t.page.UpdatePage(1);
        EXPECT_EQ(Combo(IDC_RETRIES)->isEnabled(), c.enabled) << c.firmware;
        EXPECT_EQ(g_ParameterSet.byMoveAgainBlock, c.stored) << c.firmware;
        EXPECT_EQ(Combo(IDC_RETRIES)->currentText(), QString::number(c.stored)) << c.firmware;
    }
}

TEST_F(PageSicherheitTest, FaultReactionListByVariantAndFirmware) {
    // The advanced variant always offers 3 reactions. The basic variant below 3.10 offers only the
    // disabled "Stellung halten", and at or above 3.10 it offers the same 3 as the advanced one.
    const struct {
        bool advanced;
        const char* firmware;
        int count;
        bool enabled;
        QString shown;
    } cases[] = {
        {true, "318000000", 3, true, QStringLiteral("NOT-Position anfahren")},
        {false, "137500000", 1, false, QStringLiteral("Stellung halten")},
        {false, "310000000", 3, true, QStringLiteral("NOT-Position anfahren")},  // the text's "310" counts
        {false, "311000000", 3, true, QStringLiteral("NOT-Position anfahren")},
    };
    for (const auto& c : cases) {
        pagekit::ApplyFixture(t.doc, "valve-A-gearbox1-3.18");
        // The variant flag and firmware are set after the fixture and before the load, because the
        // list is built when the page loads.
        g_VariantFlags.bAdvancedVariant = c.advanced;
        pagekit::SetFirmware(c.firmware);
        t.page.UpdatePage(1);
        QComboBox* fault = Combo(IDC_FAULT_REACTION);
        EXPECT_EQ(fault->count(), c.count) << c.firmware;
        EXPECT_EQ(fault->isEnabled(), c.enabled) << c.firmware;
        EXPECT_EQ(fault->currentText(), c.shown) << c.firmware;
    }
    // At exactly 3.10 the other variant shows the byte's "Letzten Befehl ausführen"; a store
    // keeps the byte and the structure bits as they are.
    pagekit::ApplyFixture(t.doc, "valve-A-gearbox1-3.18");
    g_VariantFlags.bAdvancedVariant = 0;
    pagekit::SetFirmware("310000000");
    // Code 4 is the item the list calls "Letzten Befehl ausführen", as the pick by that code
    // further down shows.
    g_ParameterSet.byControlFaultReaction = 4;
    // The structure word is saved so the test can prove that the store leaves its bits exactly as
    // they were.
    const uint16_t code1 = g_ParameterSet.wStructureCode1;
    t.page.UpdatePage(1);
    EXPECT_EQ(Combo(IDC_FAULT_REACTION)->currentText(), QStringLiteral("Letzten Befehl ausführen"));
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.byControlFaultReaction, 4);
    EXPECT_EQ(g_ParameterSet.wStructureCode1, code1);
    // "Letzten Befehl ausführen" is stored from firmware 3.10 on, in the separate byte.
    pagekit::ApplyFixture(t.doc, "valve-A-gearbox1-3.18");
    t.page.UpdatePage(1);
    QComboBox* fault = Combo(IDC_FAULT_REACTION);
    // The item is found by its code rather than by position, so the test does not depend on the
    // list's order.
    fault->setCurrentIndex(plat::FindItemCode(fault, 4));
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.byControlFaultReaction, 4);
    // Storing code 4 sets the bits under mask 0x30 to 0x10.
    EXPECT_EQ(g_ParameterSet.wStructureCode1 & 0x30, 0x10);
}

// The store writes the fault reaction the list shows when it is not the set's as it stands then:
// the reaction of the last load, picked back after a store (a save, which loads nothing) took
// another one, is written.
TEST_F(PageSicherheitTest, TheLoadedFaultReactionPickedBackAfterAStoreIsWritten) {
    t.Load("valve-A-gearbox1-3.18");
    QComboBox* fault = Combo(IDC_FAULT_REACTION);
    const QString loaded = fault->currentText();
    // This picks index 1 if the loaded reaction sits at index 0, and index 0 otherwise, so the
    // list needs at least two items.
    const int other = fault->currentIndex() == 0 ? 1 : 0;
    // The test picks another reaction and stores it, then picks the loaded one back and stores
    // again. The final reload can only show the loaded text if the second store wrote it.
    for (const QString& pick : {fault->itemText(other), loaded}) {
        const int index = fault->findText(pick);
        fault->setCurrentIndex(index);
        // In Qt, `setCurrentIndex` does not emit `activated`, so the signal is raised by hand to
        // run the page's pick handler.
        emit fault->activated(index);
        t.page.UpdatePage(0);
    }
    t.page.UpdatePage(1);
    EXPECT_EQ(fault->currentText(), loaded);
}

TEST_F(PageSicherheitTest, BasicVariantShowsFixedValuesReadOnly) {
    pagekit::ApplyFixture(t.doc, "basic-older-2.14");
    // The value 1234 differs from every fixed value, so the text checks prove the shown numbers do
    // not come from the set.
    g_VariantFlags.bModulating = 1;
    g_ParameterSet.nIntervalCycles = 1234;
    t.page.UpdatePage(1);
    // With the modulating flag set, the basic variant shows 30000000, 20000 and 2500. Without it,
    // cycles and cutoffs become 100000 and 10000.
    EXPECT_EQ(Text(IDC_CYCLES), "30000000");
    EXPECT_EQ(Text(IDC_CUTOFFS), "20000");
    EXPECT_EQ(Text(IDC_HOURS), "2500");
    for (unsigned id : {unsigned(IDC_CYCLES), unsigned(IDC_CUTOFFS), unsigned(IDC_HOURS), unsigned(IDC_EMERGENCY_POS)})
        EXPECT_TRUE(ReadOnly(id)) << id;
    // The spins of fixed values do nothing; the set keeps its own values.
    Spin(IDC_CYCLES_SPIN)->Step(+1);
    EXPECT_EQ(Text(IDC_CYCLES), "30000000");
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.nIntervalCycles, 1234u);
    g_VariantFlags.bModulating = 0;
    t.page.UpdatePage(1);
    EXPECT_EQ(Text(IDC_CYCLES), "100000");
    EXPECT_EQ(Text(IDC_CUTOFFS), "10000");
}

TEST_F(PageSicherheitTest, SpinsAtTheirBounds) {
    pagekit::ApplyFixture(t.doc, "valve-A-gearbox1-3.18");
    // These values sit at or near their limits. Cycles 5000 goes up one step to 6000, the warning
    // temperature stays at its top of 155, and the trip count stays at 65535, the top of its
    // 16-bit member.
    g_ParameterSet.nIntervalCycles = 5000;
    g_ParameterSet.byMotorTempWarning = 155;
    g_ParameterSet.wIntervalTorqueTrips = 65535;
    t.page.UpdatePage(1);
    Spin(IDC_CYCLES_SPIN)->Step(+1);
    EXPECT_EQ(Text(IDC_CYCLES), "6000");
    Spin(IDC_MOTOR_WARN_SPIN)->Step(+1);
    EXPECT_EQ(Text(IDC_MOTOR_WARN), "155");
    Spin(IDC_CUTOFFS_SPIN)->Step(+1);
    EXPECT_EQ(Text(IDC_CUTOFFS), "65535");
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.nIntervalCycles, 6000u);
    EXPECT_EQ(g_ParameterSet.wIntervalTorqueTrips, 65535);
}

// In each case the value is clamped to the nearest bound: 300 becomes 155, 70000 becomes 65535, 0
// becomes 1 for hours and cycles, and 101 becomes 100. Each clamp also shows the message box with
// the same id.
TEST_F(PageSicherheitTest, KillFocusClampsRefusedValues) {
    pagekit::ApplyFixture(t.doc, "valve-A-gearbox1-3.18");
    t.page.UpdatePage(1);
    const struct {
        unsigned id;
        const char* typed;
        const char* kept;
    } cases[] = {{IDC_MOTOR_WARN, "300", "155"},
                 {IDC_CUTOFFS, "70000", "65535"},
                 {IDC_HOURS, "0", "1"},
                 {IDC_EMERGENCY_POS, "101", "100"},
                 {IDC_CYCLES, "0", "1"}};
    for (const auto& c : cases) {
        // The box record is cleared per case, so `WasShown` only reflects this field's leave
        // handler.
        t.boxes.Clear();
        t.page.SetDlgItemText(int(c.id), QString::fromLatin1(c.typed));
        t.page.OnKillFocus(c.id);
        EXPECT_TRUE(t.boxes.WasShown(61447)) << c.id;
        EXPECT_EQ(Text(c.id), QString::fromLatin1(c.kept)) << c.id;
    }
    // A single store after all the clamps puts the clamped texts, not the typed ones, into the
    // set.
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.byMotorTempWarning, 155);
    EXPECT_EQ(g_ParameterSet.wIntervalTorqueTrips, 65535);
    EXPECT_EQ(g_ParameterSet.wIntervalMotorHours, 1);
}

TEST_F(PageSicherheitTest, TightClosingMarksAPendingWriteOnTheBasicVariant) {
    for (bool advanced : {false, true}) {
        pagekit::ApplyFixture(t.doc, "valve-A-gearbox1-3.18");
        g_VariantFlags.bAdvancedVariant = advanced;
        t.page.UpdatePage(1);
        // The flag is cleared after the load, so only the stores that follow can set it.
        g_bPendingWrite = 0;
        t.page.UpdatePage(0);
        EXPECT_EQ(g_bPendingWrite, 0);
        // Index 0 of the tight-closing list clears bit 0x08 of the structure word on both
        // variants, but only the basic variant also raises the pending-write flag.
        Combo(IDC_TIGHT_CLOSING)->setCurrentIndex(0);
        t.page.UpdatePage(0);
        EXPECT_EQ(g_bPendingWrite, advanced ? 0 : 1) << advanced;
        EXPECT_EQ(g_ParameterSet.wStructureCode1 & 0x08, 0);
    }
}

TEST_F(PageSicherheitTest, SmallPartTurnHidesTheWarningTemperature) {
    // Each row runs its setup on the type G fixture and then checks the two states given for each
    // listed control. The second row only moves the firmware to 234000001.
    pagekit::RunRuleTable(
        t.page, t.doc, "valve-G-old-2.30",
        {{"type G before 2.34",
          [] {},
          {{IDC_MOTOR_WARN, kOff, kAny},
           {IDC_MOTOR_WARN_SPIN, kOff, kAny},
           {IDC_MOTOR_WARN_CAPTION, kOff, kAny},
           {IDC_TIGHT_CLOSING, kOn, kOff}}},
         {"type G from 2.34 on", [] { pagekit::SetFirmware("234000001"); }, {{IDC_TIGHT_CLOSING, kOn, kOn}}}});
    EXPECT_FALSE(t.page.IsItemShown(IDC_MOTOR_WARN_CAPTION));
}

TEST_F(PageSicherheitTest, NavigationTreeMarksEveryGroup) {
    t.Load("valve-A-gearbox1-3.18");
    // For each group id the matching `COwnStatic` must exist and be marked after `MarkItem`. The
    // assertion stops at a missing one instead of dereferencing null.
    for (unsigned id : {1233u, 1472u, 1474u, 1471u, 1477u, 1473u, 1475u, 1476u}) {
        t.page.MarkItem(id, 0);
        auto* s = t.page.GetDlgItemAs<COwnStatic>(int(id));
        ASSERT_NE(s, nullptr) << id;
        EXPECT_TRUE(s->IsMarked()) << id;
    }
}

TEST_F(PageSicherheitTest, Screenshots) {
    t.Load("valve-A-gearbox1-3.18");
    // A screenshot counts as saved when the result is not empty, once for each variant.
    EXPECT_FALSE(pagekit::SaveScreenshot(t.page, "page_136_advanced").isEmpty());
    t.Load("basic-older-2.14");
    EXPECT_FALSE(pagekit::SaveScreenshot(t.page, "page_136_basic").isEmpty());
}

}  // namespace

}  // namespace page_sicherheit_test
