// The observe page against the simulated actuator: local/remote switched by job 10, kept
// when the job succeeds and taken back when it fails; the cyclic update from its button.

#include "PageLiveKit.h"

#ifdef COMTORVA_HAVE_SIM

#include "pages/PageBeobachten.h"
#include "pages/PageTable.h"

namespace {

using P = CPageBeobachten;

class BeobachtenLive : public pagekit::LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        AddPage(kTabBeobachten, page);
        pagekit::ApplyFixture(*doc, "observe-edges");
        g_nComPort = jobtest::kCom;
        page.UpdatePage(1);
    }
    bool Idle() const { return !g_bComBusy && !g_bJobActive && !g_bCyclicUpdate; }
    CPageBeobachten page;
};

}  // namespace

TEST_F(BeobachtenLive, LocalRemoteKeptWhenJob10Succeeds) {
    pagekit::Click(page, P::IDC_LOCAL_REMOTE);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0], std::make_pair(10u, 1));
    EXPECT_EQ(g_ParameterSet.wCommandWord, P::kBitLocalRemote);
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    Advance(200);
    EXPECT_EQ(dispatcher.m_nJobDone, CJobDispatcher::kJobFinished);
    EXPECT_EQ(page.LocalRemoteState(), 1);
    EXPECT_EQ(g_ParameterSet.byLocalRemote, 1);
}

TEST_F(BeobachtenLive, LocalRemoteTakenBackWhenJob10Fails) {
    SilenceFrom(0);
    pagekit::Click(page, P::IDC_LOCAL_REMOTE);
    ASSERT_EQ(starts.size(), 1u);
    ASSERT_TRUE(RunUntil([&] { return Idle(); }, 600000));
    Advance(200);
    EXPECT_EQ(dispatcher.m_nJobDone, CJobDispatcher::kJobFailed);
    EXPECT_EQ(page.LocalRemoteState(), 0);
    EXPECT_EQ(g_ParameterSet.byLocalRemote, 2);
}

TEST_F(BeobachtenLive, CyclicUpdateFromItsButton) {
    pagekit::Click(page, P::IDC_CYCLIC);
    ASSERT_EQ(g_bCyclicUpdate, 1);
    ASSERT_TRUE(RunUntil([&] { return doc->m_Live.bFirstCycle == 0; }));
    // ZU during the cyclic read starts no job.
    pagekit::Click(page, P::IDC_CLOSE);
    EXPECT_EQ(starts.size(), 1u);
    EXPECT_EQ(g_wPcCommandWord & P::kBitClose, P::kBitClose);
    pagekit::Click(page, P::IDC_CYCLIC);
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
}

#endif
