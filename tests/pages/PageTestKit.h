#pragma once
// The test kit of the parameter pages: one set of fixtures, one round-trip checker, one
// show/enable table runner, screenshots and a live harness, so every page gets the same proof.
//
// How a page test uses it
// -----------------------
// Pages: write DoDataExchange with the typed helpers of platform/DataExchangeTyped.h (one line
// per control; code lists, scaled numbers, clamped integers, fixed texts, flag bits) and keep
// special rules in plain code beside it; show/enable/lamp rules as tables (pages/ControlRules.h).
//
// A page on screen:            pagekit::PageFixture<CPageX> t;      // host widget + page window
//                              t.Load("profinet-3.17-s2");           // fixture, then UpdatePage(1)
// Fixtures:                    pagekit::FixtureNames() lists them; ApplyFixture(doc, name) builds
//                              one. A new fixture is one entry in Fixtures() (PageTestKit.cpp):
//                              a name and a function that fills the globals after the reset.
// Exact round trip:            EXPECT_TRUE(pagekit::ExactRoundTrip(t.page, t.doc, "hart"));
//                              (load, store, compare the whole set; each changed member is
//                              named through the ".ste" field table; pass the members a page
//                              may change on purpose as `allowed`, and say why beside them).
// Every fixture at once:       for (auto& name : pagekit::FixtureNames()) EXPECT_TRUE(...)
// Show/enable table:           pagekit::RunRuleTable(t.page, t.doc, "fixture", {
//                                  {"not connected", [] { g_nInterfaceType = 0; },
//                                   {{1214, pagekit::kAny, pagekit::kOff}}}, ...});
// Template ids and kinds:      EXPECT_TRUE(pagekit::TemplateHasControls(135, {{1003, "QPushButton"}}));
// Screenshots:                 pagekit::SaveScreenshot(t.page, "page_135_hart");
//                              (German, into <build>/screenshots)
// Live against the simulator:  class MyLive : public pagekit::LiveTest {};  (gtest fixture)
//                              AddPage(kTabDiagnose, page); page.Click(...); Advance(ms);
//                              RunUntil([&]{ ... }); dev->SetRegister(...) on the simulator.

#include <gtest/gtest.h>

#include <QString>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/Globals.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "model/VariantFlags.h"
#include "pages/ParDialog.h"
#include "platform/GuiTestApp.h"
#include "platform/MessageBox.h"
#include "support/MessageRecorder.h"

namespace pagekit {

// ---- fixtures ----

struct Fixture {
    std::string name;
    std::function<void(CParDoc&)> build;  // fills the globals after the reset
};

// Every named fixture set.
const std::vector<Fixture>& Fixtures();
std::vector<std::string> FixtureNames();
// Resets the globals (set, flags, date, job flags, interface 3 = connected), injects the
// kit's product rows and builds the named fixture. Fails the test for an unknown name.
void ApplyFixture(CParDoc& doc, std::string_view name);

// Small setters the fixtures and tests share.
void SetOrderNumber(const char* order);
void SetFirmware(const char* firmware);
// Packs `text` Latin-1 into `count` words (the PROFINET texts).
void SetPackedText(uint32_t* words, size_t count, const char* text);

// ---- round trip ----

struct SetSnapshot {
    ParameterSet ps;
    VariantFlags vf;
    DataSetDate date;
    static SetSnapshot Take();
};

// Names of the members that differ ("wErrors1", "dwParam945[3]", "g_VariantFlags.bHart"), each
// once, in record order. Members the field table does not hold are named from the kit's own
// list, else by their byte offset.
std::vector<std::string> ChangedMembers(const SetSnapshot& before, const SetSnapshot& after);

// Loads `page` (UpdatePage(1)), stores it (UpdatePage(0)) and compares the set before and
// after. Members in `allowed` (a name, or a name without its index) may change.
std::vector<std::string> RoundTripChanges(CParDialog& page, const std::set<std::string>& allowed = {});
::testing::AssertionResult ExactRoundTrip(CParDialog& page, CParDoc& doc, std::string_view fixture,
                                          const std::set<std::string>& allowed = {});

// Sends every reachable text field of the page the focus loss of a user tabbing over it
// without typing (the page's kill-focus handlers run as they would).
void WalkFocus(CParDialog& page);
// The fixture, then `setup`; load, walk the focus over the page, store, twice: passes when
// the set is unchanged (but for the members in `allowed`, the page's documented corrections)
// and no message box was shown.
::testing::AssertionResult UntouchedRoundTrip(CParDialog& page, CParDoc& doc, std::string_view fixture,
                                              const std::function<void()>& setup = nullptr,
                                              std::string_view caseName = "as built",
                                              const std::set<std::string>& allowed = {});

// ---- show/enable table ----

constexpr int kAny = -1;
constexpr int kOff = 0;
constexpr int kOn = 1;

struct Expect {
    unsigned id;
    int shown = kAny;    // not hidden (independent of whether the page itself is visible)
    int enabled = kAny;  // lit, for a lamp
};

struct RuleCase {
    std::string name;
    std::function<void()> setup;  // changes the fixture before the load
    std::vector<Expect> expect;
};

// For each case: the fixture, the case's setup, UpdatePage(1), then every expectation;
// failures name the case and the control.
void RunRuleTable(CParDialog& page, CParDoc& doc, std::string_view fixture, const std::vector<RuleCase>& cases);

// ---- screenshots ----

// Saves a picture of `widget` as <build>/screenshots/<name>.png; returns the path.
QString SaveScreenshot(QWidget& widget, const QString& name);

// ---- templates ----

struct ControlKind {
    unsigned id;
    const char* kind;  // a class the control inherits ("QLineEdit", "COwnStatic", ...)
};
// The page template passes the template check and holds every listed id with its kind.
::testing::AssertionResult TemplateHasControls(int templateId, const std::vector<ControlKind>& controls);

// ---- a page on a host window ----

// Creates the page's window on a host widget of the page size; the page stays the caller's.
bool CreateOnHost(CParDialog& page, QWidget& host, CParDoc* doc);

template <class Page>
struct PageFixture {
    QApplication* app = testing_support::GuiApp();
    plat::MessageRecorder boxes;
    CParDoc doc;
    QWidget host;
    Page page;
    PageFixture() { EXPECT_TRUE(CreateOnHost(page, host, &doc)); }
    void Load(std::string_view fixture) {
        ApplyFixture(doc, fixture);
        page.UpdatePage(1);
    }
};

// Clicks a button of the page as the user does.
void Click(CParDialog& page, unsigned id);
bool IsShown(CParDialog& page, unsigned id);
bool IsEnabled(CParDialog& page, unsigned id);

}  // namespace pagekit
