// The diagnosis page (tab 10): the counters and limits as stored, the maintenance text, the
// acknowledge button's show/enable rules, an exact round trip over the fixtures (the page
// stores nothing), the navigation-tree captions and screenshots.

#include <gtest/gtest.h>

#include "PageTestKit.h"
#include "controls/OwnStatic.h"
#include "jobs/LiveJobs.h"
#include "link/CommState.h"
#include "pages/PageDiagnose.h"

namespace page_diagnose_test {

namespace {

using P = CPageDiagnose;
using pagekit::kAny;
using pagekit::kOff;
using pagekit::kOn;

class PageDiagnoseTest : public ::testing::Test {
protected:
    pagekit::PageFixture<CPageDiagnose> t;
};

}  // namespace

// The counters and limits must read exactly as stored, with no grouping or sign added; loading a
// second fixture afterwards checks that each field is replaced rather than left from the first
// load.
TEST_F(PageDiagnoseTest, ShowsTheCountersAsStored) {
    t.Load("odd-values");
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_SWITCHING_CYCLES), QString("4294967295"));
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_CYCLES_PER_HOUR), QString("65535"));
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_TRAVEL_TRIPS), QString("2147483648"));
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_DUTY_CYCLE), QString("255"));
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_LIMIT_MOTOR_HOURS), QString("65535"));
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_MAINTENANCE), QString("notwendig"));
    t.Load("hart-3.15");
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_SWITCHING_CYCLES), QString("120004"));
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_ELECTRONICS_HOURS), QString("15004"));
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_LIMIT_CYCLES), QString("500000"));
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_MAINTENANCE), QString("nicht notwendig"));
}

TEST_F(PageDiagnoseTest, LoadAndStoreLeaveTheSetAsItWas) {
    // ExactRoundTrip loads the named fixture into the page and stores it back, and it passes only
    // if no member of the set differs; the empty box list shows that no fixture raised a message
    // on the way.
    for (const std::string& name : pagekit::FixtureNames()) EXPECT_TRUE(pagekit::ExactRoundTrip(t.page, t.doc, name));
    EXPECT_TRUE(t.boxes.Shown().empty());
}

TEST_F(PageDiagnoseTest, ShowAndEnableRules) {
    // Each case names a state, an optional setup run after the fixture is applied, and controls
    // with an expected shown and enabled state; kAny leaves that side unchecked, so the bus
    // acknowledge is only required to stay hidden.
    const std::vector<pagekit::RuleCase> cases = {
        {"connected", nullptr, {{P::IDC_ACKNOWLEDGE, kOn, kOn}, {P::IDC_ACKNOWLEDGE_BUS, kOff, kAny}}},
        {"no interface",
         [] { g_nInterfaceType = 0; },
         {{P::IDC_ACKNOWLEDGE, kOn, kOff}, {P::IDC_ACKNOWLEDGE_BUS, kOff, kAny}}},
    };
    // The same two cases run against each of these fixtures, so the rules must not depend on the
    // device variant or firmware they carry.
    for (const char* fixture : {"advanced-3.18-profibus2-analog", "basic-older-2.14", "odd-values", "type-F-2.32"})
        pagekit::RunRuleTable(t.page, t.doc, fixture, cases);
    // The bus acknowledge button stays hidden after the whole table, including the case with no
    // interface.
    EXPECT_EQ(t.page.IsItemShown(P::IDC_ACKNOWLEDGE_BUS), 0);
}

TEST_F(PageDiagnoseTest, AcknowledgeDoesNothingWhileAnythingRuns) {
    // Only one busy flag is set per pass and it is cleared again at the end, so each flag alone
    // must keep the click from writing a command bit into g_wPcCommandWord.
    for (int* flag : {&g_bCyclicUpdate, &g_bComBusy, &g_bJobActive}) {
        t.Load("hart-3.15");
        *flag = 1;
        pagekit::Click(t.page, P::IDC_ACKNOWLEDGE);
        EXPECT_EQ(g_wPcCommandWord, 0);
        *flag = 0;
    }
    // Without a host that runs jobs the start is refused: the bit is taken back, no message.
    pagekit::Click(t.page, P::IDC_ACKNOWLEDGE);
    EXPECT_EQ(g_wPcCommandWord, 0);
    EXPECT_TRUE(t.boxes.Shown().empty());
}

TEST_F(PageDiagnoseTest, NavigationEntriesMarkTheirCaption) {
    t.Load("hart-3.15");
    // Each pass moves the highlight to a new group caption, and GetMarkedId must follow it, so the
    // last mark always replaces the one before.
    for (unsigned id : {P::IDC_GROUP_OPERATION, P::IDC_GROUP_LIMITS, P::IDC_GROUP_MAINTENANCE}) {
        t.page.MarkItem(id, 0);
        auto* caption = t.page.GetDlgItemAs<COwnStatic>(int(id));
        ASSERT_NE(caption, nullptr) << id;
        EXPECT_TRUE(caption->IsMarked()) << id;
        EXPECT_EQ(t.page.GetMarkedId(), id);
    }
    t.page.MarkItem(10006, 0);  // the tab's title: clears the highlight
    // The last group marked in the loop loses its highlight once the title id is passed.
    EXPECT_FALSE(t.page.GetDlgItemAs<COwnStatic>(P::IDC_GROUP_MAINTENANCE)->IsMarked());
}

TEST_F(PageDiagnoseTest, Screenshots) {
    for (const char* fixture : {"advanced-3.18-profibus2-analog", "odd-values"}) {
        t.Load(fixture);
        // The files are named page_132_ followed by the fixture name, so a second run overwrites
        // the same files.
        pagekit::SaveScreenshot(t.page, QStringLiteral("page_132_%1").arg(fixture));
    }
}

TEST(PageDiagnoseTemplate, EveryIdTheCodeUsesExistsWithItsKind) {
    std::vector<pagekit::ControlKind> controls = {{P::IDC_ACKNOWLEDGE, "QPushButton"},
                                                  {P::IDC_ACKNOWLEDGE_BUS, "QPushButton"},
                                                  {P::IDC_GROUP_OPERATION, "COwnStatic"},
                                                  {P::IDC_GROUP_LIMITS, "COwnStatic"},
                                                  {P::IDC_GROUP_MAINTENANCE, "COwnStatic"}};
    // The edits from IDC_SWITCHING_CYCLES to IDC_LIMIT_MOTOR_HOURS take consecutive ids, and every
    // id in that range must be a QLineEdit in the template.
    for (unsigned id = P::IDC_SWITCHING_CYCLES; id <= P::IDC_LIMIT_MOTOR_HOURS; ++id)
        controls.push_back({id, "QLineEdit"});
    EXPECT_TRUE(pagekit::TemplateHasControls(P::kTemplateId, controls));
}

}  // namespace page_diagnose_test
