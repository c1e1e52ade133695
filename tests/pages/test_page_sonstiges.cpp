// The miscellaneous page (tab 4): exact round trips (also for values the page shows in a
// coarser form), the dead band, run-up and run-time edge cases, refused entries, the handlers
// of the proportional travel, the remote control unit and the flange, the customer variant,
// the template, the navigation marks and screenshots.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "PageTestKit.h"
#include "controls/OwnStatic.h"
#include "pages/PageHost.h"
#include "pages/PageSonstiges.h"
#include "pages/PageTable.h"
#include "platform/DataExchangeTyped.h"
#include "platform/RangeCheck.h"
#include "platform/SpinButton.h"

namespace page_sonstiges_test {

namespace {

using P = CPageSonstiges;

// Every setting of the page at a value worth keeping: off the display step, codes no list
// holds, flags other than 0 and 1.
void FillMisc() {
    // The values are chosen to expose lossy handling. The dead band 125 shows as "1.25". The
    // monitor flags 0xFFF9 have bits 1 and 2 clear. `bOfs611Unset` 5 and the LC filter 7 are true
    // values other than 1, and the several list codes lie outside their lists.
    ParameterSet& ps = g_ParameterSet;
    ps.byDcBrake = 37;
    ps.byRampTime = 7;
    ps.wPosDeadbandMin = 125;
    ps.wPosDeadbandMax = 333;
    ps.byPowerSupplyErrDelay = 45;
    ps.byCustomerVariant = 3;
    ps.wCustomerParam[0] = 65535;
    ps.wCustomerParam[1] = 1;
    ps.wCustomerParam[2] = 4711;
    ps.wCustomerParam[3] = 0;
    ps.wPropTimeDetClose = 0;
    ps.wPropTimeDetOpen = 30;
    ps.wOfs611[2] = 0;
    ps.wOfs611[3] = 0;
    ps.bOfs611Unset = 5;
    ps.byDcsAcceptTime = 255;
    ps.wStandbyTime = 4000;
    ps.byLoginFailures = 9;
    ps.nLcFilter = 7;
    ps.byLcdLanguage = 31;
    ps.byDisplayOrientation = 7;
    ps.byStandbyDisplay = 9;
    ps.bySelfHold = 5;
    ps.wMonitorFlags = 0xFFF9;
    ps.byEndPosSpeedMode = 6;
    ps.byFlangeConnection = 5;
    ps.byFlangeType = 9;
    ps.byRemoteUnit = 7;
    ps.byRemoteUnitMode = 9;
    ps.byRemoteUnitBaud = 9;
}

// Every case of the coarse-form round trip runs on each of these fixtures, so a case is checked
// against I/O, Modbus, basic, older and odd sets.
const char* const kFixtures[] = {
    "io-advanced-3.16-ae2-process", "io-basic-newgen-set2", "io-older-2.40",    "io-type-G-15-14", "io-split-range",
    "io-time-control-313000001",    "modbus2-3.16",         "basic-older-2.14", "odd-values"};

class PageSonstigesTest : public ::testing::Test {
protected:
    // `g_bServiceMode` is a global that outlives the fixture. It is reset here so a test that
    // switches it on cannot affect the next test.
    ~PageSonstigesTest() override { g_bServiceMode = 0; }
    QComboBox* List(unsigned id) { return t.page.GetDlgItemAs<QComboBox>(int(id)); }
    QString Text(unsigned id) { return t.page.GetDlgItemText(int(id)); }
    // This finds the item by its stored code. If it is missing, the assertion ends only this
    // helper, so the caller goes on.
    void Pick(unsigned id, qlonglong code) {
        const int index = plat::FindItemCode(List(id), code);
        ASSERT_GE(index, 0) << id << " has no code " << code;
        List(id)->setCurrentIndex(index);
        // The signal is emitted by hand because `setCurrentIndex` does not emit `activated`. That
        // lets the page's pick handler run as it would for a user choice.
        emit List(id)->activated(index);
    }
    void Type(unsigned id, const char* text) { t.page.SetDlgItemText(int(id), QString::fromUtf8(text)); }
    // The advanced fixture with the page's settings filled, then `setup`, then loaded.
    void LoadAdvanced(const std::function<void()>& setup = nullptr) {
        pagekit::ApplyFixture(t.doc, "io-advanced-3.16-ae2-process");
        FillMisc();
        if (setup) setup();
        t.page.UpdatePage(1);
    }
    pagekit::PageFixture<CPageSonstiges> t;
};

}  // namespace

TEST_F(PageSonstigesTest, ExactRoundTripOnEveryKitFixture) {
    // No member is allowed to change, unlike on the safety page.
    for (const std::string& name : pagekit::FixtureNames())
        EXPECT_TRUE(pagekit::ExactRoundTrip(t.page, t.doc, name)) << name;
}

TEST_F(PageSonstigesTest, ExactRoundTripOfValuesShownInACoarserForm) {
    struct Case {
        const char* name;
        std::function<void()> setup;
    };
    // Each case changes one thing against the filled set, such as a value shown coarser than
    // stored, a flag value, a variant or a firmware. Loading and storing must still change no
    // member.
    const Case cases[] = {
        {"as filled", nullptr},
        {"dead band 125", [] { g_ParameterSet.wPosDeadbandMin = 125; }},
        {"run-up 7", [] { g_ParameterSet.byRampTime = 7; }},
        {"user run times 0, determined 0 and 30",
         [] {
             g_ParameterSet.wPropTimeDetClose = 0;
             g_ParameterSet.wPropTimeDetOpen = 30;
         }},
        {"language 31 in service mode", [] { g_bServiceMode = 1; }},
        {"automatic run times", [] { g_ParameterSet.bOfs611Unset = 1; }},
        {"user-defined run times", [] { g_ParameterSet.bOfs611Unset = 0; }},
        {"codes every list holds",
         [] {
             ParameterSet& ps = g_ParameterSet;
             ps.byDisplayOrientation = 3;
             ps.byStandbyDisplay = 4;
             ps.bySelfHold = 1;
             ps.byFlangeConnection = 2;
             ps.byFlangeType = 1;
             ps.byRemoteUnit = 1;
             ps.byEndPosSpeedMode = 2;
         }},
        {"basic variant", [] { g_VariantFlags.bAdvancedVariant = 0; }},
        {"firmware 3.05", [] { pagekit::SetFirmware("305000000"); }},
        {"firmware 3.17 with PROFINET",
         [] {
             pagekit::SetFirmware("317000000");
             g_VariantFlags.bProfinet = 1;
             g_ParameterSet.wProfinetFlags = 0x6001;
         }},
    };
    for (const char* fixture : kFixtures) {
        for (const Case& c : cases) {
            pagekit::ApplyFixture(t.doc, fixture);
            FillMisc();
            if (c.setup) c.setup();
            // This returns the names of set members that differ after a load and store, and an
            // empty result means an exact round trip.
            const auto changed = pagekit::RoundTripChanges(t.page);
            EXPECT_TRUE(changed.empty()) << fixture << ", " << c.name << ": " << testing::PrintToString(changed);
            // Service mode is reset per case, because only one case switches it on and the
            // fixture's destructor runs only at the end.
            g_bServiceMode = 0;
        }
    }
}

TEST_F(PageSonstigesTest, DeadBandStoresTypedTenthsOnlyWhileMaxIsNotBelowMin) {
    // Min "1.27" with max "3.33" stores 120: the changed limit is cut to tenths and the untouched
    // max keeps 333. "0.1" is refused and raised to 20. With max "0.8" below min "1.25", both keep
    // 125 and 333.
    const struct {
        const char *min, *max;
        uint16_t storedMin, storedMax;
    } cases[] = {
        {"1.25", "0.8", 125, 333},                               // max below min: neither stored
        {"1.27", "3.33", 120, 333}, {"1.25", "3.39", 125, 330},  // only the changed limit is cut to tenths
        {"2.0", "2.0", 200, 200},   {"0.1", "3.33", 20, 333},    // refused, clamped into the range
    };
    for (const auto& c : cases) {
        LoadAdvanced();
        Type(P::IDC_DEAD_BAND_MIN, c.min);
        Type(P::IDC_DEAD_BAND_MAX, c.max);
        t.page.UpdatePage(0);
        EXPECT_EQ(g_ParameterSet.wPosDeadbandMin, c.storedMin) << c.min << " " << c.max;
        EXPECT_EQ(g_ParameterSet.wPosDeadbandMax, c.storedMax) << c.min << " " << c.max;
    }
    LoadAdvanced();
    EXPECT_EQ(Text(P::IDC_DEAD_BAND_MIN), QString("1.25"));
    Type(P::IDC_DEAD_BAND_MIN, "1.27");
    t.page.UpdatePage(0);
    t.page.UpdatePage(1);
    // After 1.27 is stored as 120, the reload shows "1.20", not the typed text.
    EXPECT_EQ(Text(P::IDC_DEAD_BAND_MIN), QString("1.20"));
    // The basic variant shows the limits and never writes them.
    LoadAdvanced([] { g_VariantFlags.bAdvancedVariant = 0; });
    EXPECT_TRUE(t.page.GetDlgItemAs<QLineEdit>(P::IDC_DEAD_BAND_MIN)->isReadOnly());
    Type(P::IDC_DEAD_BAND_MIN, "2.0");
    t.page.UpdatePage(0);
    // The field is read-only on the basic variant, and even text put in by code is not stored.
    EXPECT_EQ(g_ParameterSet.wPosDeadbandMin, 125);
}

TEST_F(PageSonstigesTest, RunUpTimeIsClampedOnLeavingTheField) {
    // The run-up is entered in seconds and stored in tenths. Without modulation it is limited to
    // 0.1–1.0 and with modulation to 0.1–2.0. For example, "1.7" becomes 10 or 17, "5" becomes 20,
    // and "0.44" is cut to 4.
    const struct {
        const char* typed;
        bool modulating;
        uint8_t stored;
        const char* shown;
    } cases[] = {{"0.05", false, 1, "0.1"},
                 {"1.7", false, 10, "1.0"},
                 {"1.7", true, 17, "1.7"},
                 {"5", true, 20, "2.0"},
                 {"0.44", false, 4, "0.4"}};
    for (const auto& c : cases) {
        LoadAdvanced([&c] { g_VariantFlags.bModulating = c.modulating; });
        Type(P::IDC_RUN_UP, c.typed);
        t.page.OnKillFocus(P::IDC_RUN_UP);
        EXPECT_EQ(Text(P::IDC_RUN_UP), QString(c.shown)) << c.typed;
        t.page.UpdatePage(0);
        EXPECT_EQ(g_ParameterSet.byRampTime, c.stored) << c.typed;
    }
}

TEST_F(PageSonstigesTest, UnsetUserRunTimesShowTheDeterminedOnes) {
    const struct {
        uint16_t user, determined;
        const char* shown;
    } cases[] = {{0, 0, "60.0"}, {0, 30, "5.0"}, {0, 40000, "3276.0"}, {0, 1234, "123.4"}, {77, 0, "7.7"}};
    for (const auto& c : cases) {
        LoadAdvanced([&c] {
            g_ParameterSet.wOfs611[2] = c.user;
            g_ParameterSet.wPropTimeDetClose = c.determined;
        });
        EXPECT_EQ(Text(P::IDC_USER_CLOSE), QString(c.shown)) << c.user << "/" << c.determined;
        EXPECT_EQ(Text(P::IDC_DET_CLOSE), QString::asprintf("%.1f", c.determined / 10.0));
        // Shown but not typed: the stored value stays.
        t.page.UpdatePage(0);
        // The field was filled by the load and not typed, so the store keeps the user time at 0.
        EXPECT_EQ(g_ParameterSet.wOfs611[2], c.user);
    }
    LoadAdvanced([] { g_ParameterSet.bOfs611Unset = 0; });
    Type(P::IDC_USER_OPEN, "12.3");
    t.page.UpdatePage(0);
    // With user-defined times selected, the typed "12.3" is stored as 123 tenths.
    EXPECT_EQ(g_ParameterSet.wOfs611[3], 123);
}

TEST_F(PageSonstigesTest, RefusedEntriesAreReportedAndClampedNeverWrapped) {
    const struct {
        unsigned id;
        const char* typed;
        const char* name;
        int expect;
    } cases[] = {
        {P::IDC_BRAKE_FORCE, "300", "IDC_PAGE_SO_BREMSKRAFT", 250},
        {P::IDC_MAINS_DELAY, "30", "IDC_PAGE_SO_FEHLERNETZSP_VZEIT", 250},
        {P::IDC_ACCEPTANCE, "26", "IDC_PAGE_SO_AZEIT_SIGNALMELDUNG", 255},
        {P::IDC_STANDBY_TIME, "5000", "IDC_PAGE_SO_STB_TIME", 1000},
        {P::IDC_CUSTOMER_PARAM_3, "70000", "IDC_PAGE_SO_KUNDENVAR_PAR3", 65534},
        {P::IDC_USER_CLOSE, "1", "IDC_PAGE_SO_LAUFZEIT_ZU", 50},
    };
    for (const auto& c : cases) {
        // User-defined times are chosen so the close-time field is enabled and its text is stored.
        LoadAdvanced([] { g_ParameterSet.bOfs611Unset = 0; });
        t.boxes.Clear();
        Type(c.id, c.typed);
        t.page.UpdatePage(0);
        const ParameterSet& ps = g_ParameterSet;
        // This picks the set member that belongs to the case's field. The final branch is customer
        // parameter 3, stored at index 2.
        const int got = c.id == P::IDC_BRAKE_FORCE    ? ps.byDcBrake
                        : c.id == P::IDC_MAINS_DELAY  ? ps.byPowerSupplyErrDelay
                        : c.id == P::IDC_ACCEPTANCE   ? ps.byDcsAcceptTime
                        : c.id == P::IDC_STANDBY_TIME ? ps.wStandbyTime
                        : c.id == P::IDC_USER_CLOSE   ? ps.wOfs611[2]
                                                      : ps.wCustomerParam[2];
        EXPECT_EQ(got, c.expect) << c.name;
        // The first message must name the refused control, so the report points at the right
        // field.
        ASSERT_FALSE(t.boxes.Shown().empty()) << c.name;
        EXPECT_TRUE(t.boxes.Shown().front().text.contains(c.name)) << c.name;
    }
}

TEST_F(PageSonstigesTest, KillFocusClampsTheFieldAndMovesItsSpin) {
    const struct {
        unsigned edit, spin;
        const char* typed;
        const char* shown;
        int position;
    } cases[] = {
        {P::IDC_BRAKE_FORCE, P::IDC_BRAKE_FORCE_SPIN, "300", "250", 250},
        {P::IDC_MAINS_DELAY, P::IDC_MAINS_DELAY_SPIN, "-1", "0.0", 0},
        {P::IDC_USER_CLOSE, P::IDC_USER_CLOSE_SPIN, "4000", "3276.0", 32760},
        {P::IDC_ACCEPTANCE, P::IDC_ACCEPTANCE_SPIN, "30", "25.5", 255},
        {P::IDC_DEAD_BAND_MAX, P::IDC_DEAD_BAND_MAX_SPIN, "0.1", "0.20", 2},
        {P::IDC_BRAKE_FORCE, P::IDC_BRAKE_FORCE_SPIN, "abc", "37", 37},  // no number: kept
    };
    for (const auto& c : cases) {
        LoadAdvanced();
        t.boxes.Clear();
        Type(c.edit, c.typed);
        t.page.OnKillFocus(c.edit);
        EXPECT_EQ(Text(c.edit), QString(c.shown)) << c.typed;
        EXPECT_EQ(t.page.GetDlgItemAs<plat::CSpinButtonCtrl>(int(c.spin))->GetPos32(), c.position) << c.typed;
        EXPECT_EQ(t.boxes.Shown().size(), 1u) << c.typed;
    }
}

TEST_F(PageSonstigesTest, ARefusedEntryKeepsWhatWasTypedInTheFieldsAfterIt) {
    // "7" in the dead band's minimum is refused; the fields after it were typed before and
    // have no leave handler of their own. Leaving the refused field, and the store, keep them.
    for (bool leaveFirst : {true, false}) {
        SCOPED_TRACE(leaveFirst);
        LoadAdvanced();
        t.boxes.Clear();
        Type(P::IDC_CUSTOMER_PARAM_3, "1234");
        Type(P::IDC_STANDBY_TIME, "500");
        // The "7" is clamped to 5.00. That lies above the maximum 3.33, so the store refuses the
        // pair with a second message and the whole test expects two.
        Type(P::IDC_DEAD_BAND_MIN, "7");
        if (leaveFirst) {
            t.page.OnKillFocus(P::IDC_DEAD_BAND_MIN);
            EXPECT_EQ(Text(P::IDC_DEAD_BAND_MIN), QString("5.00"));
            EXPECT_EQ(Text(P::IDC_CUSTOMER_PARAM_3), QString("1234"));
            EXPECT_EQ(Text(P::IDC_STANDBY_TIME), QString("500"));
        }
        // In both orders the store writes the customer parameter and standby time that were typed
        // before the refused field.
        t.page.UpdatePage(0);
        ASSERT_EQ(t.boxes.Shown().size(), 2u);
        EXPECT_TRUE(t.boxes.Shown().front().text.contains("IDC_PAGE_SO_AGRENZE_MIN"));
        // The minimum, clamped to 5.00, lies above the maximum 3.33: the pair stays as it was,
        // said by the second message, and the page shows it so.
        EXPECT_EQ(t.boxes.Shown()[1].textId, plat::IDS_ORDER_NOT_ABOVE);
        EXPECT_EQ(g_ParameterSet.wPosDeadbandMin, 125);
        EXPECT_EQ(Text(P::IDC_DEAD_BAND_MIN), QString("1.25"));
        EXPECT_EQ(g_ParameterSet.wCustomerParam[2], 1234);
        EXPECT_EQ(g_ParameterSet.wStandbyTime, 500);
    }
}

TEST_F(PageSonstigesTest, ANumberLeftOrSteppedBesideATextThatIsNoNumberKeepsBoth) {
    // "x" stands in the customer variant, which has no leave handler of its own, typed and not
    // left; a number is then typed and left, or stepped by its spin, in a field after it. That field takes its number, the "x" stays for
    // the store to report, and the store takes the number.
    for (bool stepped : {false, true}) {
        SCOPED_TRACE(stepped ? "stepped" : "left");
        LoadAdvanced();
        t.boxes.Clear();
        Type(P::IDC_CUSTOMER_VARIANT, "x");
        Type(P::IDC_USER_CLOSE, "100");
        // One step of the spin adds 0.1, so 100.0 becomes 100.1 and is stored as 1001.
        if (stepped)
            t.page.GetDlgItemAs<plat::CSpinButtonCtrl>(P::IDC_USER_CLOSE_SPIN)->Step(+1, 1);
        else
            t.page.OnKillFocus(P::IDC_USER_CLOSE);
        const char* const shown = stepped ? "100.1" : "100.0";
        EXPECT_EQ(Text(P::IDC_USER_CLOSE), QString(shown));
        EXPECT_EQ(Text(P::IDC_CUSTOMER_VARIANT), QString("x"));
        // Neither leaving the field nor stepping the spin reports the "x" in the other field. Only
        // the store reports it.
        EXPECT_TRUE(t.boxes.Shown().empty());
        t.page.UpdatePage(0);
        EXPECT_EQ(t.boxes.Shown().size(), 1u) << "the text that is no number, reported by the store";
        EXPECT_EQ(g_ParameterSet.wOfs611[2], stepped ? 1001 : 1000);
    }
}

TEST_F(PageSonstigesTest, TypingTheLoadedValueBackAfterAStoreIsTaken) {
    // The standby time was loaded as "0"; "1000" was typed and stored, then "0" typed again:
    // leaving another field shows "0", and the next store puts 0 into the set.
    LoadAdvanced([] { g_ParameterSet.wStandbyTime = 0; });
    // As typing leaves it: the text, marked modified.
    auto typeByKeys = [this](unsigned id, const char* text) {
        auto* edit = t.page.GetDlgItemAs<QLineEdit>(int(id));
        edit->setText(QString::fromUtf8(text));
        edit->setModified(true);
    };
    typeByKeys(P::IDC_STANDBY_TIME, "1000");
    t.page.UpdatePage(0);
    ASSERT_EQ(g_ParameterSet.wStandbyTime, 1000);
    typeByKeys(P::IDC_STANDBY_TIME, "0");
    typeByKeys(P::IDC_RUN_UP, "10");
    // Leaving a different field must not put back the "1000" of the last store over the typed "0".
    t.page.OnKillFocus(P::IDC_RUN_UP);
    EXPECT_EQ(Text(P::IDC_STANDBY_TIME), QString("0"));
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.wStandbyTime, 0);
    EXPECT_TRUE(t.boxes.Shown().empty());
}

TEST_F(PageSonstigesTest, ListsStoreWhatTheUserPicks) {
    struct Case {
        unsigned id;
        qlonglong code;
        std::function<int()> stored;
        int expect;
    };
    const ParameterSet& ps = g_ParameterSet;
    const Case cases[] = {
        {P::IDC_LANGUAGE, 12, [&] { return int(ps.byLcdLanguage); }, 12},
        {P::IDC_ORIENTATION, 1, [&] { return int(ps.byDisplayOrientation); }, 1},
        {P::IDC_ORIENTATION, 0, [&] { return int(ps.byDisplayOrientation); }, 7},  // shown already
        {P::IDC_STANDBY_DISPLAY, 4, [&] { return int(ps.byStandbyDisplay); }, 4},
        {P::IDC_SELF_HOLD, 0, [&] { return int(ps.bySelfHold); }, 0},
        {P::IDC_LIMIT_DC_LINK, 0, [&] { return int(ps.wMonitorFlags); }, 0xFFF9},  // bit 1 was clear
        {P::IDC_LIMIT_DC_LINK, 1, [&] { return int(ps.wMonitorFlags); }, 0xFFFB},
        {P::IDC_RUN_TIME_MONITOR, 1, [&] { return int(ps.wMonitorFlags); }, 0xFFFD},
        {P::IDC_END_POS_SPEED, 1, [&] { return int(ps.byEndPosSpeedMode); }, 1},
        {P::IDC_FLANGE_TYPE, 2, [&] { return int(ps.byFlangeType); }, 2},
        {P::IDC_REMOTE_BAUD, 3, [&] { return int(ps.byRemoteUnitBaud); }, 3},
    };
    for (const Case& c : cases) {
        LoadAdvanced([] { g_ParameterSet.byCustomerVariant = 3; });
        Pick(c.id, c.code);
        t.page.UpdatePage(0);
        EXPECT_EQ(c.stored(), c.expect) << c.id << " code " << c.code;
    }
    // The LC filter: a stored 7 stays 7 until the box changes.
    LoadAdvanced();
    // The stored 7 shows the box checked. Two clicks store 0 and then 1, so after the box changes
    // only 0 and 1 are ever written.
    EXPECT_TRUE(t.page.IsDlgButtonChecked(P::IDC_LC_FILTER));
    pagekit::Click(t.page, P::IDC_LC_FILTER);
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.nLcFilter, 0);
    pagekit::Click(t.page, P::IDC_LC_FILTER);
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.nLcFilter, 1);
}

TEST_F(PageSonstigesTest, PlaceholdersStoreNothing) {
    struct Case {
        const char* name;
        std::function<void()> setup;
    };
    // Lists that show only a placeholder or one forced item leave their fields alone.
    const Case cases[] = {
        {"basic variant", [] { g_VariantFlags.bAdvancedVariant = 0; }},
        {"self-hold up to 3.12", [] { pagekit::SetFirmware("312000000"); }},
        {"DC-link and monitoring up to 3.05", [] { pagekit::SetFirmware("305000000"); }},
    };
    for (const Case& c : cases) {
        LoadAdvanced(c.setup);
        // These values are set after the load and before the snapshot, so the store can only leave
        // them as they are if the placeholders write nothing.
        g_ParameterSet.bySelfHold = 0;
        g_ParameterSet.wMonitorFlags = 0x0006;
        g_ParameterSet.byLcdLanguage = 0;
        const auto before = pagekit::SetSnapshot::Take();
        for (unsigned id : {P::IDC_LANGUAGE, P::IDC_ORIENTATION, P::IDC_STANDBY_DISPLAY, P::IDC_SELF_HOLD,
                            P::IDC_LIMIT_DC_LINK, P::IDC_FLANGE_CONNECTION}) {
            // Only lists reduced to a single item are picked, since a list with more items holds
            // real choices.
            if (List(id)->count() == 1) {
                List(id)->setCurrentIndex(0);
                emit List(id)->activated(0);
            }
        }
        t.page.UpdatePage(0);
        const auto changed = pagekit::ChangedMembers(before, pagekit::SetSnapshot::Take());
        EXPECT_TRUE(changed.empty()) << c.name << ": " << testing::PrintToString(changed);
    }
    LoadAdvanced([] { pagekit::SetFirmware("312000000"); });
    EXPECT_EQ(List(P::IDC_SELF_HOLD)->currentText(), QString("aktiv"));
    // At firmware 3.12 the self-hold is forced to "aktiv" while the DC-link list still has two
    // items. At 3.05 the DC link shows a fixed, disabled "Ein".
    EXPECT_EQ(List(P::IDC_LIMIT_DC_LINK)->count(), 2);
    LoadAdvanced([] { pagekit::SetFirmware("305000000"); });
    EXPECT_EQ(List(P::IDC_LIMIT_DC_LINK)->currentText(), QString("Ein"));
    EXPECT_FALSE(pagekit::IsEnabled(t.page, P::IDC_LIMIT_DC_LINK));
}

TEST_F(PageSonstigesTest, ProportionalTravelChoiceFollowsTheFlag) {
    const struct {
        int32_t flag;
        const char* shown;
        bool userFields;
    } cases[] = {{1, "Autom. Ermittlung", false}, {0, "Benutzerdefiniert", true}, {5, "Autom. Ermittlung", false}};
    for (const auto& c : cases) {
        LoadAdvanced([&c] {
            g_ParameterSet.bOfs611Unset = c.flag;
            g_ParameterSet.byControlMode = 10;
        });
        EXPECT_EQ(List(P::IDC_PROP_TRAVEL)->currentText(), QString(c.shown)) << c.flag;
        EXPECT_TRUE(pagekit::IsEnabled(t.page, P::IDC_PROP_TRAVEL));
        for (unsigned id : {P::IDC_USER_CLOSE, P::IDC_USER_OPEN, P::IDC_USER_CLOSE_SPIN, P::IDC_USER_OPEN_SPIN})
            EXPECT_EQ(pagekit::IsEnabled(t.page, id), c.userFields) << c.flag << " " << id;
    }
    // The pick writes the flag at once, without a store. Code 1 gives 0, code 0 gives 1, and the
    // user fields are enabled or disabled to match.
    Pick(P::IDC_PROP_TRAVEL, 1);
    EXPECT_EQ(g_ParameterSet.bOfs611Unset, 0);
    EXPECT_TRUE(pagekit::IsEnabled(t.page, P::IDC_USER_CLOSE));
    Pick(P::IDC_PROP_TRAVEL, 0);
    EXPECT_EQ(g_ParameterSet.bOfs611Unset, 1);
    EXPECT_FALSE(pagekit::IsEnabled(t.page, P::IDC_USER_OPEN_SPIN));
    // A file saved while the times were unset holds 0 and 0; choosing user-defined takes the
    // times shown, so that the choice survives the next save and load (both below 50 would
    // read back as "automatic").
    LoadAdvanced([] {
        g_ParameterSet.bOfs611Unset = 1;
        g_ParameterSet.wOfs611[2] = g_ParameterSet.wOfs611[3] = 0;
        g_ParameterSet.wPropTimeDetClose = 0;
        g_ParameterSet.wPropTimeDetOpen = 1234;
        g_ParameterSet.byControlMode = 10;
    });
    Pick(P::IDC_PROP_TRAVEL, 1);
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.bOfs611Unset, 0);
    // The determined close time 0 is shown as 60.0, so it is taken as 600. The determined open
    // time 1234 is taken unchanged.
    EXPECT_EQ(g_ParameterSet.wOfs611[2], 600);
    EXPECT_EQ(g_ParameterSet.wOfs611[3], 1234);
}

TEST_F(PageSonstigesTest, RemoteControlUnitSelections) {
    // With the Modbus flag and 'Q' at position 13 of the order number, the remote unit frame is
    // shown. The assertion checks that before any of the picks.
    LoadAdvanced([] {
        ParameterSet& ps = g_ParameterSet;
        g_VariantFlags.bModbus = 1;
        ps.szOrderNumber[13] = u'Q';
        ps.byRemoteUnit = 0;
        ps.byRemoteUnitMode = 0;
        ps.byRemoteUnitBaud = 1;
    });
    ASSERT_TRUE(pagekit::IsShown(t.page, P::IDC_REMOTE_FRAME));
    EXPECT_EQ(List(P::IDC_REMOTE_BAUD)->currentText(), QString("3 Mbit/s"));
    // The remote picks write the set at once. An active unit disables mode and baud, and mode 1
    // disables the active choice.
    Pick(P::IDC_REMOTE_ACTIVE, 1);
    EXPECT_EQ(g_ParameterSet.byRemoteUnit, 1);
    EXPECT_FALSE(pagekit::IsEnabled(t.page, P::IDC_REMOTE_MODE));
    EXPECT_FALSE(pagekit::IsEnabled(t.page, P::IDC_REMOTE_BAUD));
    Pick(P::IDC_REMOTE_ACTIVE, 0);
    EXPECT_TRUE(pagekit::IsEnabled(t.page, P::IDC_REMOTE_MODE));
    Pick(P::IDC_REMOTE_MODE, 1);
    EXPECT_EQ(g_ParameterSet.byRemoteUnitMode, 1);
    EXPECT_FALSE(pagekit::IsEnabled(t.page, P::IDC_REMOTE_ACTIVE));
    Pick(P::IDC_REMOTE_BAUD, 2);
    EXPECT_EQ(g_ParameterSet.byRemoteUnitBaud, 2);
    // The next load keeps the enabling from the stored choices.
    t.page.UpdatePage(0);
    // The reload must derive the enabling from the stored unit 0 and mode 1. That leaves the
    // active choice disabled and the baud enabled.
    t.page.UpdatePage(1);
    EXPECT_FALSE(pagekit::IsEnabled(t.page, P::IDC_REMOTE_ACTIVE));
    EXPECT_TRUE(pagekit::IsEnabled(t.page, P::IDC_REMOTE_BAUD));
}

TEST_F(PageSonstigesTest, FlangeConnectionShowsTheTypeFrom311) {
    for (const char* firmware : {"310999999", "311000000"}) {
        // The flange type is shown only from 311000000 on, so 310999999 is the last firmware
        // without it.
        const bool typeShown = std::string(firmware) == "311000000";
        LoadAdvanced([firmware] {
            pagekit::SetFirmware(firmware);
            g_ParameterSet.byFlangeConnection = 0;
        });
        EXPECT_FALSE(pagekit::IsShown(t.page, P::IDC_FLANGE_TYPE)) << firmware;
        EXPECT_EQ(List(P::IDC_FLANGE_CONNECTION)->count(), 3) << "AE2 with the analogue module";
        Pick(P::IDC_FLANGE_CONNECTION, 2);
        EXPECT_EQ(g_ParameterSet.byFlangeConnection, 2);
        EXPECT_EQ(pagekit::IsShown(t.page, P::IDC_FLANGE_TYPE), typeShown) << firmware;
        EXPECT_EQ(pagekit::IsShown(t.page, P::IDC_FLANGE_TYPE_CAPTION), typeShown) << firmware;
        EXPECT_EQ(pagekit::IsEnabled(t.page, P::IDC_FLANGE_TYPE), typeShown) << firmware;
        // The page's own `IsItemShown` answers 1 or 0 and must agree with the widget's visibility.
        EXPECT_EQ(t.page.IsItemShown(P::IDC_FLANGE_TYPE), typeShown ? 1 : 0) << firmware;
        // A load agrees with the handler.
        t.page.UpdatePage(0);
        t.page.UpdatePage(1);
        EXPECT_EQ(pagekit::IsShown(t.page, P::IDC_FLANGE_TYPE), typeShown) << firmware;
        Pick(P::IDC_FLANGE_CONNECTION, 0);
        EXPECT_FALSE(pagekit::IsShown(t.page, P::IDC_FLANGE_TYPE)) << firmware;
    }
    LoadAdvanced([] { g_VariantFlags.bAnalogExtension = 0; });
    // Without the analogue extension the connection list has only 2 items instead of 3.
    EXPECT_EQ(List(P::IDC_FLANGE_CONNECTION)->count(), 2);
}

TEST_F(PageSonstigesTest, CustomerVariantTypedEnablesTheParameters) {
    const struct {
        const char* firmware;
        const char* typed;
        bool enabled;
    } cases[] = {{"258000001", "5", true},
                 {"258000001", "0", false},
                 {"258000000", "5", false},
                 {"316000000", "127", true},
                 {"316000000", "", false}};
    for (const auto& c : cases) {
        LoadAdvanced([&c] {
            pagekit::SetFirmware(c.firmware);
            g_ParameterSet.byCustomerVariant = 0;
        });
        EXPECT_FALSE(pagekit::IsEnabled(t.page, P::IDC_CUSTOMER_PARAM_1));
        auto* edit = t.page.GetDlgItemAs<QLineEdit>(P::IDC_CUSTOMER_VARIANT);
        edit->setText(QString());
        edit->insert(QString::fromUtf8(c.typed));  // as typed: the change is the user's
        for (unsigned id : P::kCustomerParams)
            EXPECT_EQ(pagekit::IsEnabled(t.page, id), c.enabled) << c.firmware << " '" << c.typed << "' " << id;
    }
    // A step of the spin is a change as well.
    LoadAdvanced([] { g_ParameterSet.byCustomerVariant = 0; });
    // One step takes the variant from 0 to 1. That enables the parameters and is stored like a
    // typed change.
    t.page.GetDlgItemAs<plat::CSpinButtonCtrl>(P::IDC_CUSTOMER_VARIANT_SPIN)->Step(+1, 1);
    EXPECT_TRUE(pagekit::IsEnabled(t.page, P::IDC_CUSTOMER_PARAM_4));
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.byCustomerVariant, 1);
}

TEST_F(PageSonstigesTest, RegisteredAsTab4) {
    InstallProgramPages();
    // The registered tab must be the same instance `PageSonstiges()` returns, not a second page.
    EXPECT_EQ(GetPage(kTabSonstiges), &PageSonstiges());
}

TEST_F(PageSonstigesTest, NavigationEntriesMarkTheirCaption) {
    LoadAdvanced();
    // 1728 is a group of tab 2 as well; on this page it is the login caption.
    for (unsigned id : P::kCaptions) {
        t.page.MarkItem(id, 0);
        auto* caption = t.page.GetDlgItemAs<COwnStatic>(int(id));
        ASSERT_NE(caption, nullptr) << id;
        EXPECT_TRUE(caption->IsMarked()) << id;
        // The page records the id it last marked.
        EXPECT_EQ(t.page.GetMarkedId(), id);
    }
    // Marking another id afterwards must clear the mark on caption 1728.
    t.page.MarkItem(10004, 0);
    EXPECT_FALSE(t.page.GetDlgItemAs<COwnStatic>(1728)->IsMarked());
}

TEST_F(PageSonstigesTest, Screenshots) {
    LoadAdvanced([] {
        g_VariantFlags.bModbus = 1;
        g_ParameterSet.szOrderNumber[13] = u'O';
        g_ParameterSet.byFlangeConnection = 1;
        g_ParameterSet.byControlMode = 10;
    });
    // The results are not checked here, unlike on the safety page.
    pagekit::SaveScreenshot(t.page, QStringLiteral("page_137_advanced"));
    LoadAdvanced([] { g_VariantFlags.bAdvancedVariant = 0; });
    pagekit::SaveScreenshot(t.page, QStringLiteral("page_137_basic"));
}

TEST(PageSonstigesTemplate, EveryIdTheCodeUsesExistsWithItsKind) {
    // This lists each id the page's code uses with the class its control must have. The template
    // check needs every listed control present with that class.
    std::vector<pagekit::ControlKind> controls = {{P::IDC_PROP_TRAVEL, "QComboBox"},
                                                  {P::IDC_LC_FILTER, "QCheckBox"},
                                                  {P::IDC_FLANGE_TYPE_CAPTION, "QLabel"},
                                                  {P::IDC_REMOTE_FRAME, "COwnStatic"}};
    for (unsigned id :
         {P::IDC_LANGUAGE, P::IDC_ORIENTATION, P::IDC_STANDBY_DISPLAY, P::IDC_SELF_HOLD, P::IDC_LIMIT_DC_LINK,
          P::IDC_RUN_TIME_MONITOR, P::IDC_BLUETOOTH, P::IDC_USB, P::IDC_WEB_SERVER, P::IDC_FTP, P::IDC_END_POS_SPEED,
          P::IDC_FLANGE_CONNECTION, P::IDC_FLANGE_TYPE, P::IDC_REMOTE_MODE, P::IDC_REMOTE_BAUD, P::IDC_REMOTE_ACTIVE})
        controls.push_back({id, "COwnComboBox"});
    for (unsigned id :
         {P::IDC_BRAKE_FORCE, P::IDC_RUN_UP, P::IDC_DEAD_BAND_MIN, P::IDC_DEAD_BAND_MAX, P::IDC_MAINS_DELAY,
          P::IDC_CUSTOMER_VARIANT, P::IDC_USER_CLOSE, P::IDC_USER_OPEN, P::IDC_DET_CLOSE, P::IDC_DET_OPEN,
          P::IDC_ACCEPTANCE, P::IDC_STANDBY_TIME, P::IDC_LOGIN_FAILURES})
        controls.push_back({id, "QLineEdit"});
    for (unsigned id : P::kCustomerParams) controls.push_back({id, "QLineEdit"});
    for (unsigned id : {P::IDC_BRAKE_FORCE_SPIN, P::IDC_RUN_UP_SPIN, P::IDC_DEAD_BAND_MIN_SPIN,
                        P::IDC_DEAD_BAND_MAX_SPIN, P::IDC_MAINS_DELAY_SPIN, P::IDC_USER_CLOSE_SPIN,
                        P::IDC_USER_OPEN_SPIN, P::IDC_ACCEPTANCE_SPIN, P::IDC_CUSTOMER_VARIANT_SPIN})
        controls.push_back({id, "plat::CSpinButtonCtrl"});
    for (unsigned id : {P::IDC_REMOTE_MODE_CAPTION, P::IDC_REMOTE_BAUD_CAPTION, P::IDC_REMOTE_ACTIVE_CAPTION})
        controls.push_back({id, "QLabel"});
    for (unsigned id : P::kCaptions) controls.push_back({id, "COwnStatic"});
    EXPECT_TRUE(pagekit::TemplateHasControls(P::kTemplateId, controls));
}

}  // namespace page_sonstiges_test
