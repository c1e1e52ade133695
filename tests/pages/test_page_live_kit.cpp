// The live harness of the page kit: a page host that starts jobs on the harness's dispatcher
// against the simulated actuator, and the program's refresh wiring that reloads the live
// pages of the page table after every step of the live read.

#include "PageLiveKit.h"

#ifdef COMTORVA_HAVE_SIM

#include "platform/TestTemplateSuite.h"

namespace page_live_kit_test {

namespace {

// A page that only counts its live reloads.
class CountingPage : public CParDialog {
public:
    CountingPage() : CParDialog(9002) {}
    bool CreatePage(QWidget* view, CParDoc*) override { return CreateChild(view); }
    void DoUpdatePage(int bLoad) override { loads += bLoad ? 1 : 0; }
    void RefreshLive() override { ++refreshes; }
    int loads = 0;
    int refreshes = 0;
};

class PageLiveKit : public pagekit::LiveTest {
protected:
    static void SetUpTestSuite() { testing_support::TestTemplateSuite::SetUpTestSuite(); }
    static void TearDownTestSuite() { testing_support::TestTemplateSuite::TearDownTestSuite(); }
};

TEST_F(PageLiveKit, LiveReadRefreshesTheLivePagesOfTheTable) {
    CountingPage observe, diagnosis, info;
    AddPage(kTabBeobachten, observe);
    AddPage(kTabDiagnose, diagnosis);
    AddPage(kTabAntriebsinfo, info);
    ASSERT_TRUE(PageStartJob(3, 0));
    ASSERT_EQ(starts.size(), 1u);
    ASSERT_TRUE(RunUntil([] { return !g_bComBusy && !g_bJobActive; }));
    EXPECT_EQ(dispatcher.m_nJobDone, CJobDispatcher::kJobFinished);
    EXPECT_GT(observe.refreshes, 10);
    EXPECT_EQ(diagnosis.refreshes, observe.refreshes);
    EXPECT_EQ(info.refreshes, 0);  // not a live page
    EXPECT_EQ(observe.loads, 0);
}

TEST_F(PageLiveKit, RefusedStartsChangeNothing) {
    refuseStarts = true;
    EXPECT_FALSE(PageStartJob(3, 0));
    refuseStarts = false;
    g_bJobActive = 1;
    EXPECT_FALSE(PageStartJob(3, 0));
    g_bJobActive = 0;
    EXPECT_TRUE(starts.empty());
    EXPECT_EQ(dev->RequestCount(), 0u);
}

}  // namespace

#endif

}  // namespace page_live_kit_test
