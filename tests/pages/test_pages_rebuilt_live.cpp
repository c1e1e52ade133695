// Pages whose windows are made anew (as the view rebuilds them after a language change)
// against the simulated actuator: each button runs its command once, "zyklisch akt." starts
// and stops the live update and "ORT / FERN" is taken when nothing runs, as on a page just
// made; a command that was waiting for the actuator when the window went still ends.

#include "PageLiveKit.h"

#ifdef COMTORVA_HAVE_SIM

#include "pages/PageBeobachten.h"
#include "pages/PageDiagnose.h"
#include "pages/PageGeraetezustand.h"
#include "pages/PageTable.h"

namespace pages_rebuilt_live_test {

namespace {

using B = CPageBeobachten;
using D = CPageDiagnose;
using G = CPageGeraetezustand;

class PagesRebuiltLive : public pagekit::LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        AddPage(kTabBeobachten, observe);
        AddPage(kTabDiagnose, diag);
        AddPage(kTabGeraetezustand, state);
        pagekit::ApplyFixture(*doc, "advanced-3.18-profibus2-analog");
        g_nComPort = jobtest::kCom;
        for (CParDialog* page : Pages()) page->UpdatePage(1);
    }
    std::vector<CParDialog*> Pages() { return {&observe, &diag, &state}; }
    // Destroys every page's window and makes it again, loaded from the set.
    void Rebuild() {
        for (CParDialog* page : Pages()) {
            page->DestroyWindow();
            ASSERT_TRUE(pagekit::CreateOnHost(*page, host, doc.get()));
        }
        for (CParDialog* page : Pages()) page->UpdatePage(1);
    }
    bool Idle() const { return !g_bComBusy && !g_bJobActive && !g_bCyclicUpdate; }
    size_t StartsOf(unsigned job) const {
        size_t n = 0;
        for (const auto& s : starts) n += s.first == job;
        return n;
    }

    CPageBeobachten observe;
    CPageDiagnose diag;
    CPageGeraetezustand state;
};

}  // namespace

TEST_F(PagesRebuiltLive, ObservePageStartsTheLiveUpdateAndSwitchesLocalRemoteAfterRebuilds) {
    // Live update on and off before the rebuild, as a user tries it first.
    pagekit::Click(observe, B::IDC_CYCLIC);
    ASSERT_EQ(g_bCyclicUpdate, 1);
    ASSERT_TRUE(RunUntil([&] { return doc->m_Live.bFirstCycle == 0; }));
    pagekit::Click(observe, B::IDC_CYCLIC);
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));

    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        Rebuild();
        starts.clear();
        pagekit::Click(observe, B::IDC_CYCLIC);
        EXPECT_EQ(g_bCyclicUpdate, 1);
        EXPECT_EQ(StartsOf(B::kJobLiveRead), 1u);
        ASSERT_TRUE(RunUntil([&] { return doc->m_Live.bFirstCycle == 0; }));
        EXPECT_EQ(g_bCyclicUpdate, 1);
        pagekit::Click(observe, B::IDC_CYCLIC);
        EXPECT_EQ(g_bCyclicUpdate, 0);
        ASSERT_TRUE(RunUntil([&] { return Idle(); }));

        // Idle: local/remote is taken and switched by job 10.
        const int before = observe.LocalRemoteState();
        pagekit::Click(observe, B::IDC_LOCAL_REMOTE);
        EXPECT_EQ(StartsOf(B::kJobControlWord), 1u);
        EXPECT_FALSE(messages.WasShown(B::IDS_STOP_CYCLIC_LOCAL_REMOTE));
        ASSERT_TRUE(RunUntil([&] { return Idle(); }));
        Advance(200);
        EXPECT_EQ(dispatcher.m_nJobDone, CJobDispatcher::kJobFinished);
        EXPECT_EQ(observe.LocalRemoteState(), before ? 0 : 1);
    }
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(PagesRebuiltLive, CommandWaitingForTheActuatorEndsAfterTheRebuild) {
    const struct {
        const char* what;
        CParDialog& page;
        unsigned button;
        unsigned doneMessage;  // the message the command's end shows; 0 for none
    } cases[] = {
        {"local/remote", observe, B::IDC_LOCAL_REMOTE, 0},
        {"acknowledge", diag, D::IDC_ACKNOWLEDGE, D::IDS_ACKNOWLEDGED},
        {"reset", state, G::IDC_RESET, G::IDS_RESET_DONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<unsigned> done =
            c.doneMessage ? std::vector<unsigned>{c.doneMessage} : std::vector<unsigned>{};
        messages.Clear();
        starts.clear();
        pagekit::Click(c.page, c.button);
        ASSERT_EQ(starts.size(), 1u);
        // The window goes while the command waits for the actuator.
        Rebuild();
        ASSERT_TRUE(RunUntil([&] { return Idle(); }));
        Advance(200);
        EXPECT_EQ(messages.ShownIds(), done);
        // The page takes the command again.
        messages.Clear();
        pagekit::Click(c.page, c.button);
        EXPECT_EQ(starts.size(), 2u);
        ASSERT_TRUE(RunUntil([&] { return Idle(); }));
        Advance(200);
        EXPECT_EQ(messages.ShownIds(), done);
    }
}

#endif

}  // namespace pages_rebuilt_live_test
