// The miscellaneous page's rules as tables: enabling by firmware and variant on both sides of
// each threshold, the remote-control-unit group, the display-language lists by generation and
// firmware, and which spin steps are taken (and where they stop).

#include <gtest/gtest.h>

#include <QComboBox>

#include "PageTestKit.h"
#include "pages/PageHost.h"
#include "pages/PageSonstiges.h"
#include "pages/SonstigesRules.h"
#include "platform/DataExchangeTyped.h"
#include "platform/SpinButton.h"

namespace page_sonstiges_rules_test {

namespace {

using P = CPageSonstiges;
using pagekit::kAny;
using pagekit::kOff;
using pagekit::kOn;

// Checks the miscellaneous page's enabling, visibility, list contents and spin behaviour against
// the globals it reads. Each case applies a parameter-set fixture, changes firmware, variant flags
// or set members, reloads the page with UpdatePage(1) and inspects the controls. Where a rule is
// also a free function in sonstiges, the case goes to that function first and then to the page, so
// rule and page cannot drift apart. Firmware is a nine-digit number given as a string, and paired
// cases such as 238000000 and 238000001 sit one apart so each threshold is seen from both sides.
constexpr const char* kFixture = "io-advanced-3.16-ae2-process";

// Builds a setup step for RunRuleTable that sets firmware and the advanced flag and forces
// customer variant and flange connection to 1, so only firmware and variant decide the rows using
// it. Rows needing more call the returned lambda first and then override single members. The
// lambda keeps the pointer, not a copy of the text, so the argument must outlive the table run;
// every call here passes a string literal.
std::function<void()> Firmware(const char* firmware, bool advanced = true) {
    return [firmware, advanced] {
        pagekit::SetFirmware(firmware);
        g_VariantFlags.bAdvancedVariant = advanced;
        g_ParameterSet.byCustomerVariant = 1;
        g_ParameterSet.byFlangeConnection = 1;
    };
}

class PageSonstigesRules : public ::testing::Test {
protected:
    // Service mode is a global the language test switches on; clearing it on teardown keeps it
    // from reaching later tests even when a check in between fails.
    ~PageSonstigesRules() override { g_bServiceMode = 0; }
    // Returns a combo box's item codes in list order; an item without a code reads as -1 instead
    // of being dropped, so comparing with an expected list still notices it.
    std::vector<qlonglong> Codes(unsigned id) {
        auto* c = t.page.GetDlgItemAs<QComboBox>(int(id));
        std::vector<qlonglong> codes;
        for (int i = 0; i < c->count(); ++i) codes.push_back(plat::ItemCode(c, i).value_or(-1));
        return codes;
    }
    pagekit::PageFixture<CPageSonstiges> t;
};

}  // namespace

TEST_F(PageSonstigesRules, EnablingByFirmwareAndVariant) {
    // Parameters 1 and 4 stand for the customer-parameter group, which the rows below expect to
    // switch together.
    const unsigned params[] = {P::IDC_CUSTOMER_PARAM_1, P::IDC_CUSTOMER_PARAM_4};
    // Each row names a case, gives its setup and lists controls with two expected states each,
    // kAny leaving a state unchecked. The 3.04 and 3.05 rows show the variant moving a threshold:
    // with the advanced flag, acceptance and end-position speed are on at 304000000, while the
    // basic variant still has them off at 305000000 and gets them only at 305000001. The LC filter
    // pair differs in the last digits (258290710 against 258290711), so the whole number counts,
    // not only the leading version.
    pagekit::RunRuleTable(
        t.page, t.doc, kFixture,
        {
            {"2.22", Firmware("222000000"), {{P::IDC_CUSTOMER_VARIANT, kAny, kOff}}},
            {"2.22+", Firmware("222000001"), {{P::IDC_CUSTOMER_VARIANT, kAny, kOn}}},
            {"2.38",
             Firmware("238000000"),
             {{P::IDC_DEAD_BAND_MIN, kAny, kOff},
              {P::IDC_DEAD_BAND_MAX, kAny, kOff},
              {P::IDC_MAINS_DELAY, kAny, kOff}}},
            {"2.38+",
             Firmware("238000001"),
             {{P::IDC_DEAD_BAND_MIN, kAny, kOn}, {P::IDC_DEAD_BAND_MAX, kAny, kOn}, {P::IDC_MAINS_DELAY, kAny, kOn}}},
            {"2.58", Firmware("258000000"), {{params[0], kAny, kOff}, {params[1], kAny, kOff}}},
            {"2.58+", Firmware("258000001"), {{params[0], kAny, kOn}, {params[1], kAny, kOn}}},
            {"2.58+ variant 0",
             [] {
                 // Calling the built step and then clearing the customer variant shows that
                 // variant 0 keeps the parameters off even above 2.58.
                 Firmware("258000001")();
                 g_ParameterSet.byCustomerVariant = 0;
             },
             {{params[0], kAny, kOff}, {params[1], kAny, kOff}}},
            {"LC filter below", Firmware("258290710"), {{P::IDC_LC_FILTER, kAny, kOff}}},
            {"LC filter", Firmware("258290711"), {{P::IDC_LC_FILTER, kAny, kOn}}},
            {"3.04 advanced",
             Firmware("304000000"),
             {{P::IDC_ACCEPTANCE, kAny, kOn},
              {P::IDC_ACCEPTANCE_SPIN, kAny, kOn},
              {P::IDC_END_POS_SPEED, kAny, kOn},
              {P::IDC_FLANGE_CONNECTION, kAny, kOn},
              {P::IDC_LIMIT_DC_LINK, kAny, kOff}}},
            {"3.03 advanced",
             Firmware("303999999"),
             {{P::IDC_ACCEPTANCE, kAny, kOff},
              {P::IDC_END_POS_SPEED, kAny, kOff},
              {P::IDC_FLANGE_CONNECTION, kAny, kOff}}},
            {"3.05 basic",
             Firmware("305000000", false),
             {{P::IDC_ACCEPTANCE, kAny, kOff},
              {P::IDC_END_POS_SPEED, kAny, kOff},
              {P::IDC_FLANGE_CONNECTION, kAny, kOff},
              {P::IDC_RUN_TIME_MONITOR, kAny, kOff}}},
            {"3.05+ basic",
             Firmware("305000001", false),
             {{P::IDC_ACCEPTANCE, kAny, kOn},
              {P::IDC_END_POS_SPEED, kAny, kOn},
              {P::IDC_FLANGE_CONNECTION, kAny, kOff},
              {P::IDC_LIMIT_DC_LINK, kAny, kOn},
              {P::IDC_RUN_TIME_MONITOR, kAny, kOn},
              {P::IDC_FLANGE_TYPE, kOff, kOff},
              {P::IDC_LANGUAGE, kAny, kOff},
              {P::IDC_STANDBY_TIME, kAny, kOff},
              {P::IDC_LOGIN_FAILURES, kAny, kOff}}},
            {"flange 3.10",
             Firmware("310999999"),
             {{P::IDC_FLANGE_TYPE, kOff, kOff}, {P::IDC_FLANGE_TYPE_CAPTION, kOff}}},
            {"flange 3.11", Firmware("311000000"), {{P::IDC_FLANGE_TYPE, kOn, kOn}, {P::IDC_FLANGE_TYPE_CAPTION, kOn}}},
            {"flange 3.11 basic", Firmware("311000000", false), {{P::IDC_FLANGE_TYPE, kOff, kOff}}},
            {"flange 3.11 none",
             [] {
                 Firmware("311000000")();
                 // Same firmware as the enabled flange row, but with no flange connection the
                 // flange type stays hidden and off.
                 g_ParameterSet.byFlangeConnection = 0;
             },
             {{P::IDC_FLANGE_TYPE, kOff, kOff}}},
            {"display 3.03.160321",
             Firmware("303160321"),
             {{P::IDC_ORIENTATION, kAny, kOff}, {P::IDC_LANGUAGE, kAny, kOn}, {P::IDC_BLUETOOTH, kAny, kOff}}},
            {"display 3.03.160322", Firmware("303160322"), {{P::IDC_ORIENTATION, kAny, kOn}}},
            {"standby 3.07", Firmware("307000000"), {{P::IDC_STANDBY_DISPLAY, kAny, kOff}}},
            {"standby 3.07+", Firmware("307000001"), {{P::IDC_STANDBY_DISPLAY, kAny, kOn}}},
            {"login 3.14", Firmware("314000000"), {{P::IDC_LOGIN_FAILURES, kAny, kOff}}},
            {"login 3.14+", Firmware("314000001"), {{P::IDC_LOGIN_FAILURES, kAny, kOn}, {P::IDC_USB, kAny, kOff}}},
            {"web 3.16 PROFINET",
             [] {
                 // At exactly 316000000 web server and FTP stay off even with the PROFINET flag
                 // set; the next row needs 316000001.
                 Firmware("316000000")();
                 g_VariantFlags.bProfinet = 1;
             },
             {{P::IDC_WEB_SERVER, kAny, kOff}, {P::IDC_FTP, kAny, kOff}}},
            {"web 3.16+ PROFINET",
             [] {
                 Firmware("316000001")();
                 // Only the set's PROFINET member is raised here; the variant flag stays as the
                 // fixture has it.
                 g_ParameterSet.byProfinetPresent = 1;
             },
             {{P::IDC_WEB_SERVER, kAny, kOn}, {P::IDC_FTP, kAny, kOn}}},
            {"web 3.16+ without PROFINET",
             [] {
                 Firmware("316000001")();
                 // Both PROFINET sources are cleared, which turns the web server off on the same
                 // firmware.
                 g_VariantFlags.bProfinet = 0;
                 g_ParameterSet.byProfinetPresent = 0;
             },
             {{P::IDC_WEB_SERVER, kAny, kOff}}},
            {"proportional travel 2.40",
             [] {
                 Firmware("240000000")();
                 // Alternative control mode 11 is the same in this row and the next, so only the
                 // firmware decides proportional travel.
                 g_ParameterSet.byAltControlMode = 11;
             },
             {{P::IDC_PROP_TRAVEL, kAny, kOff}}},
            {"proportional travel 2.40+",
             [] {
                 Firmware("240000001")();
                 g_ParameterSet.byAltControlMode = 11;
             },
             {{P::IDC_PROP_TRAVEL, kAny, kOn}}},
            {"proportional travel, other modes",
             [] {
                 Firmware("316000000")();
                 // Control mode 3 with alternative mode 12 turns off both proportional travel and
                 // the user-close edit on firmware well above 2.40.
                 g_ParameterSet.byControlMode = 3;
                 g_ParameterSet.byAltControlMode = 12;
             },
             {{P::IDC_PROP_TRAVEL, kAny, kOff}, {P::IDC_USER_CLOSE, kAny, kOff}}},
        });
}

// The seven ids are the three remote-unit lists, their captions and the frame, which must be shown
// or hidden together.
TEST_F(PageSonstigesRules, RemoteUnitGroup) {
    const unsigned group[] = {P::IDC_REMOTE_MODE,         P::IDC_REMOTE_BAUD,         P::IDC_REMOTE_ACTIVE,
                              P::IDC_REMOTE_MODE_CAPTION, P::IDC_REMOTE_BAUD_CAPTION, P::IDC_REMOTE_ACTIVE_CAPTION,
                              P::IDC_REMOTE_FRAME};
    const struct {
        const char* name;
        bool advanced, modbus, twoChannels;
        const char* firmware;
        char16_t order14;
        bool shown;
    } cases[] = {
        {"MODBUS O", true, true, false, "309000001", u'O', true},
        {"two channels Q", true, false, true, "316000000", u'Q', true},
        {"neither bus", true, false, false, "316000000", u'Q', false},
        {"firmware 3.09", true, true, false, "309000000", u'O', false},
        {"order P", true, true, false, "316000000", u'P', false},
        {"basic", false, true, true, "316000000", u'O', false},
    };
    // From the cases, 309000001 with MODBUS and letter O shows the group while 309000000 does not,
    // letter P hides it on newer firmware, and the basic variant hides it even with both buses.
    for (const auto& c : cases) {
        EXPECT_EQ(
            sonstiges::RemoteUnitGroupShown(c.advanced, c.modbus, c.twoChannels, std::stoll(c.firmware), c.order14),
            c.shown)
            << c.name;
        // Reapplying the fixture each time keeps flags from the previous case out of this one.
        pagekit::ApplyFixture(t.doc, kFixture);
        g_VariantFlags.bAdvancedVariant = c.advanced;
        g_VariantFlags.bModbus = c.modbus;
        g_VariantFlags.bModbusTwoChannel = c.twoChannels;
        pagekit::SetFirmware(c.firmware);
        // Index 13 is the fourteenth character of the order number, the one the rule receives as
        // order14.
        g_ParameterSet.szOrderNumber[13] = c.order14;
        t.page.UpdatePage(1);
        for (unsigned id : group) {
            EXPECT_EQ(pagekit::IsShown(t.page, id), c.shown) << c.name << " " << id;
            // Besides the real visibility, the page's own record of shown items must agree, as 1
            // or 0.
            EXPECT_EQ(t.page.IsItemShown(id), c.shown ? 1 : 0) << c.name << " " << id;
        }
    }
    // Rule 13 on a load: "ja" disables mode and baud rate, the remote unit mode the "Aktiv" list.
    const struct {
        uint8_t active, mode;
        bool activeOn, modeOn;
    } enabling[] = {{0, 0, true, true}, {1, 0, true, false}, {0, 1, false, true}, {1, 1, false, false}};
    // Traced through the table: both zero leaves all three enabled and both one disables all
    // three, so each switch acts alone on its own controls.
    for (const auto& e : enabling) {
        pagekit::ApplyFixture(t.doc, kFixture);
        g_ParameterSet.byRemoteUnit = e.active;
        g_ParameterSet.byRemoteUnitMode = e.mode;
        t.page.UpdatePage(1);
        EXPECT_EQ(pagekit::IsEnabled(t.page, P::IDC_REMOTE_ACTIVE), e.activeOn) << int(e.active) << int(e.mode);
        EXPECT_EQ(pagekit::IsEnabled(t.page, P::IDC_REMOTE_MODE), e.modeOn) << int(e.active) << int(e.mode);
        EXPECT_EQ(pagekit::IsEnabled(t.page, P::IDC_REMOTE_BAUD), e.modeOn) << int(e.active) << int(e.mode);
    }
}

TEST_F(PageSonstigesRules, LanguageListsByGenerationAndFirmware) {
    // The new generation offers codes 1 to 30, and service mode adds code 31 at the end.
    std::vector<int> velor(30);
    for (int i = 0; i < 30; ++i) velor[size_t(i)] = i + 1;
    std::vector<int> velorService = velor;
    velorService.push_back(31);
    const struct {
        int64_t firmware;
        bool newGeneration, service;
        std::vector<int> codes;
    } cases[] = {
        {214000000, false, false, {1, 2, 3}},      {214000001, false, false, {1, 2, 3, 4}},
        {230030904, false, true, {1, 2, 3, 4, 5}}, {235000001, false, false, {1, 2, 3, 4, 5, 6, 7, 8}},
        {316000000, true, false, velor},           {316000000, true, true, velorService},
    };
    // The older lists grow with firmware: three codes at 214000000, four from 214000001, eight at
    // 235000001; for the two firmwares checked, InitialLanguageCodes is the same list with a 0 in
    // front.
    for (const auto& c : cases)
        EXPECT_EQ(sonstiges::LanguageCodes(c.firmware, c.newGeneration, c.service), c.codes) << c.firmware;
    EXPECT_EQ(sonstiges::InitialLanguageCodes(214000000), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(sonstiges::InitialLanguageCodes(214000001), (std::vector<int>{0, 1, 2, 3, 4}));

    // On the page: code 31 has its own text, and the selection follows the stored code.
    g_bServiceMode = 1;
    // With service mode on, the stored code 31 is in the list and its own text is selected.
    pagekit::ApplyFixture(t.doc, kFixture);
    g_ParameterSet.byLcdLanguage = 31;
    t.page.UpdatePage(1);
    auto* list = t.page.GetDlgItemAs<QComboBox>(P::IDC_LANGUAGE);
    EXPECT_EQ(list->count(), 31);
    EXPECT_EQ(list->currentText(), QString("fränggisch"));
    // Leaving service mode drops code 31, so the stored code has no item; the following store must
    // keep 31 rather than write an unselected value.
    g_bServiceMode = 0;
    t.page.UpdatePage(1);
    EXPECT_EQ(list->count(), 30);
    EXPECT_EQ(list->currentIndex(), -1) << "a code the list lacks selects nothing";
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.byLcdLanguage, 31);
    // Older generation and the basic variant.
    pagekit::ApplyFixture(t.doc, "io-older-2.40");
    // The older-generation set with code 1 gives the eight-entry list and selects its first text.
    g_ParameterSet.byLcdLanguage = 1;
    t.page.UpdatePage(1);
    EXPECT_EQ(Codes(P::IDC_LANGUAGE), (std::vector<qlonglong>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(list->currentText(), QString("englisch"));
    // A basic new-generation set gets one placeholder item and no language choice.
    pagekit::ApplyFixture(t.doc, "io-basic-newgen-set2");
    t.page.UpdatePage(1);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->currentText(), QString("nicht vorhanden"));
}

// Bluetooth and USB lists only show a state text, and the Bluetooth list stays disabled in every
// case.
TEST_F(PageSonstigesRules, ConnectivityShownByFirmware) {
    const struct {
        const char* firmware;
        bool advanced, bluetoothModule;
        uint8_t switches;
        const char *bluetooth, *usb;
    } cases[] = {
        {"303160321", true, false, 0, "aktiv", "aktiv"},  // VELOR generation
        {"303160322", true, false, 0, "nicht aktiv", "aktiv"},
        {"303160322", true, false, 1, "aktiv", "aktiv"},
        {"313000001", true, false, 3, "aktiv", "nicht aktiv"},
        {"313000001", true, false, 1, "aktiv", "aktiv"},
        {"316000000", false, true, 1, "nicht aktiv", "nicht aktiv"},
    };
    // In the cases, 303160321 shows Bluetooth active with switch byte 0, while from 303160322 the
    // byte decides; at 313000001 the values 1 and 3 differ only in the USB text, and the basic
    // variant with a module shows both inactive.
    for (const auto& c : cases) {
        pagekit::ApplyFixture(t.doc, kFixture);
        pagekit::SetFirmware(c.firmware);
        g_VariantFlags.bAdvancedVariant = c.advanced;
        g_VariantFlags.bBluetoothModule = c.bluetoothModule;
        g_ParameterSet.byConnectivityBt = c.switches;
        t.page.UpdatePage(1);
        EXPECT_EQ(t.page.GetDlgItemAs<QComboBox>(P::IDC_BLUETOOTH)->currentText(), QString(c.bluetooth)) << c.firmware;
        EXPECT_EQ(t.page.GetDlgItemAs<QComboBox>(P::IDC_USB)->currentText(), QString(c.usb)) << c.firmware;
        EXPECT_FALSE(pagekit::IsEnabled(t.page, P::IDC_BLUETOOTH));
    }
    // The older generation without a module.
    pagekit::ApplyFixture(t.doc, "io-older-2.40");
    t.page.UpdatePage(1);
    EXPECT_EQ(t.page.GetDlgItemAs<QComboBox>(P::IDC_BLUETOOTH)->currentText(), QString("nicht aktiv"));
    EXPECT_EQ(t.page.GetDlgItemAs<QComboBox>(P::IDC_USB)->currentText(), QString("nicht aktiv"));
}

// Each case asks SpinAllowed, then steps the spin once on the page. Mains delay depends on
// firmware alone (238000001 allows it in the basic variant, 238000000 refuses it even when
// advanced), while acceptance needs 304000000 when advanced and 305000001 when basic.
TEST_F(PageSonstigesRules, SpinsAllowedOrInert) {
    const struct {
        unsigned spin;
        const char* firmware;
        bool advanced;
        bool allowed;
    } cases[] = {
        {P::IDC_BRAKE_FORCE_SPIN, "200000000", true, true},   {P::IDC_BRAKE_FORCE_SPIN, "316000000", false, false},
        {P::IDC_RUN_UP_SPIN, "316000000", false, false},      {P::IDC_DEAD_BAND_MIN_SPIN, "238000000", true, false},
        {P::IDC_DEAD_BAND_MAX_SPIN, "238000001", true, true}, {P::IDC_DEAD_BAND_MIN_SPIN, "316000000", false, false},
        {P::IDC_MAINS_DELAY_SPIN, "238000001", false, true},  {P::IDC_MAINS_DELAY_SPIN, "238000000", true, false},
        {P::IDC_USER_CLOSE_SPIN, "240000000", true, false},   {P::IDC_USER_OPEN_SPIN, "240000001", true, true},
        {P::IDC_ACCEPTANCE_SPIN, "304000000", true, true},    {P::IDC_ACCEPTANCE_SPIN, "304000000", false, false},
        {P::IDC_ACCEPTANCE_SPIN, "305000001", false, true},   {P::IDC_ACCEPTANCE_SPIN, "303999999", true, false},
    };
    for (const auto& c : cases) {
        const int64_t fw = std::stoll(c.firmware);
        EXPECT_EQ(sonstiges::SpinAllowed(c.spin, fw, c.advanced), c.allowed) << c.spin << " " << c.firmware;
        // On the page: an allowed step moves the edit, an inert one leaves it (and the set) alone.
        pagekit::ApplyFixture(t.doc, kFixture);
        pagekit::SetFirmware(c.firmware);
        g_VariantFlags.bAdvancedVariant = c.advanced;
        // Start values are set before the reload so every step begins from known values.
        g_ParameterSet.wOfs611[2] = g_ParameterSet.wOfs611[3] = 600;
        g_ParameterSet.byDcBrake = 50;
        g_ParameterSet.byRampTime = 5;
        g_ParameterSet.byDcsAcceptTime = 20;
        t.page.UpdatePage(1);
        // FindSpinRule gives the edit a spin writes to; the assertion ends the case when a spin
        // has no rule, since the edit id comes from it.
        const sonstiges::SpinRule* rule = sonstiges::FindSpinRule(c.spin);
        ASSERT_NE(rule, nullptr);
        const QString before = t.page.GetDlgItemText(int(rule->editId));
        t.page.GetDlgItemAs<plat::CSpinButtonCtrl>(int(c.spin))->Step(+1, 1);
        // A changed text is the only sign checked, so an allowed spin already at its upper limit
        // would count as refused.
        EXPECT_EQ(t.page.GetDlgItemText(int(rule->editId)) != before, c.allowed) << c.spin << " " << c.firmware;
    }
}

// Each case pushes a spin far past its range and checks where the edit stops: brake force at 250
// and 0, run-up at 1.0, or 2.0 when modulating, and at 0.1 going down, so modulation raises only
// the upper limit.
TEST_F(PageSonstigesRules, SpinStepsStopAtTheirLimits) {
    const struct {
        unsigned spin;
        bool modulating;
        int steps;
        const char* shown;
    } cases[] = {
        {P::IDC_BRAKE_FORCE_SPIN, false, 400, "250"},   {P::IDC_BRAKE_FORCE_SPIN, false, -400, "0"},
        {P::IDC_RUN_UP_SPIN, false, 40, "1.0"},         {P::IDC_RUN_UP_SPIN, true, 40, "2.0"},
        {P::IDC_RUN_UP_SPIN, true, -40, "0.1"},         {P::IDC_DEAD_BAND_MIN_SPIN, false, -80, "0.20"},
        {P::IDC_DEAD_BAND_MAX_SPIN, false, 80, "5.00"}, {P::IDC_MAINS_DELAY_SPIN, false, 300, "25.0"},
        {P::IDC_USER_CLOSE_SPIN, false, -900, "5.0"},   {P::IDC_ACCEPTANCE_SPIN, false, 300, "25.5"},
    };
    for (const auto& c : cases) {
        pagekit::ApplyFixture(t.doc, kFixture);
        // Modulation is set per case because it changes the run-up limit; the members below are
        // the values the steps start from.
        g_VariantFlags.bModulating = c.modulating;
        g_ParameterSet.wPosDeadbandMin = 125;
        g_ParameterSet.wPosDeadbandMax = 250;
        g_ParameterSet.byPowerSupplyErrDelay = 10;
        g_ParameterSet.wOfs611[2] = 100;
        g_ParameterSet.byRampTime = 5;
        t.page.UpdatePage(1);
        auto* spin = t.page.GetDlgItemAs<plat::CSpinButtonCtrl>(int(c.spin));
        for (int i = 0; i < std::abs(c.steps); ++i) spin->Step(c.steps > 0 ? +1 : -1, 1);
        EXPECT_EQ(t.page.GetDlgItemText(int(sonstiges::FindSpinRule(c.spin)->editId)), QString(c.shown)) << c.spin;
    }
    // A dead band step starts from the stored hundredths cut to tenths, and goes back in tenths.
    pagekit::ApplyFixture(t.doc, kFixture);
    // Worked through: 125 hundredths is cut to 12 tenths, one step up gives 13, shown as 1.30 and
    // stored back as 130, so the stored hundredth is lost rather than kept as 135.
    g_ParameterSet.wPosDeadbandMin = 125;
    g_ParameterSet.wPosDeadbandMax = 250;
    t.page.UpdatePage(1);
    t.page.GetDlgItemAs<plat::CSpinButtonCtrl>(P::IDC_DEAD_BAND_MIN_SPIN)->Step(+1, 1);
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_DEAD_BAND_MIN), QString("1.30"));
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.wPosDeadbandMin, 130);
}

}  // namespace page_sonstiges_rules_test
