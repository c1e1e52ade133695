// The live pages against the simulated actuator: the cyclic update started and stopped from
// the device-state page, a fault bit of the actuator lighting its lamp, the diagnosis page
// following the set, the single commands of both pages sent exactly once before their
// message, nothing done while a job runs, and the history clear.

#include "PageLiveKit.h"

#ifdef COMTORVA_HAVE_SIM

#include <algorithm>

#include "pages/PageDiagnose.h"
#include "pages/PageGeraetezustand.h"
#include "pages/PageTable.h"

namespace pages_live_test {

namespace {

using D = CPageDiagnose;
using G = CPageGeraetezustand;

class PagesLive : public pagekit::LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        AddPage(kTabDiagnose, diag);
        AddPage(kTabGeraetezustand, state);
        pagekit::ApplyFixture(*doc, "advanced-3.18-profibus2-analog");
        g_nComPort = jobtest::kCom;
        diag.UpdatePage(1);
        state.UpdatePage(1);
    }
    // Requests that carried `bit` in the PC command word.
    int SentWith(uint16_t bit) const {
        int n = 0;
        for (const sim::RequestRecord& r : dev->Requests()) n += !r.handshake && (r.aux & bit);
        return n;
    }
    bool Idle() const { return !g_bComBusy && !g_bJobActive && !g_bCyclicUpdate; }

    CPageDiagnose diag;
    CPageGeraetezustand state;
};

TEST_F(PagesLive, CyclicUpdateLightsAFaultLampAndStops) {
    ASSERT_FALSE(pagekit::IsEnabled(state, 1569));
    pagekit::Click(state, G::IDC_CYCLIC);
    ASSERT_EQ(g_bCyclicUpdate, 1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].first, 3u);
    // Let a cycle pass, then the actuator reports undervoltage (fault word 1, bit 10).
    ASSERT_TRUE(RunUntil([&] { return doc->m_Live.bFirstCycle == 0; }));
    EXPECT_FALSE(pagekit::IsEnabled(state, 1569));
    dev->SetRegister(sim::kBankCommon, 70, 1u << 10);
    const size_t before = dev->RequestCount();
    ASSERT_TRUE(RunUntil([&] { return pagekit::IsEnabled(state, 1569); }));
    // Within one cycle of the walk.
    EXPECT_LT(dev->RequestCount() - before, 60u);
    // The diagnosis page follows the set with every step.
    g_ParameterSet.nSwitchingCycles = 987654;
    Advance(20);
    EXPECT_EQ(diag.GetDlgItemText(D::IDC_SWITCHING_CYCLES), QString("987654"));
    // The same button stops it.
    pagekit::Click(state, G::IDC_CYCLIC);
    EXPECT_EQ(g_bCyclicUpdate, 0);
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    EXPECT_EQ(dispatcher.m_nJobDone, CJobDispatcher::kJobFinished);
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(PagesLive, AcknowledgeSendsItsBitOnceThenTellsIt) {
    pagekit::Click(diag, D::IDC_ACKNOWLEDGE);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_FALSE(messages.WasShown(D::IDS_ACKNOWLEDGED));  // not before the bit went out
    ASSERT_TRUE(RunUntil([&] { return messages.WasShown(D::IDS_ACKNOWLEDGED); }));
    EXPECT_EQ(SentWith(D::kAcknowledgeBit), 1);
    EXPECT_EQ(g_wPcCommandWord, 0);
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{D::IDS_ACKNOWLEDGED});
    EXPECT_EQ(SentWith(D::kAcknowledgeBit), 1);
}

TEST_F(PagesLive, ResetSendsItsBitOnceThenTellsIt) {
    pagekit::Click(state, G::IDC_RESET);
    ASSERT_TRUE(RunUntil([&] { return messages.WasShown(G::IDS_RESET_DONE); }));
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    EXPECT_EQ(SentWith(G::kResetBit), 1);
    EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{G::IDS_RESET_DONE});
    EXPECT_EQ(g_wPcCommandWord, 0);
}

TEST_F(PagesLive, ResetDuringCyclicUpdateRidesOnTheRunningRead) {
    pagekit::Click(state, G::IDC_CYCLIC);
    ASSERT_TRUE(RunUntil([&] { return doc->m_Live.bFirstCycle == 0; }));
    pagekit::Click(state, G::IDC_RESET);
    EXPECT_EQ(starts.size(), 1u);  // no second job
    ASSERT_TRUE(RunUntil([&] { return messages.WasShown(G::IDS_RESET_DONE); }));
    Advance(500);
    EXPECT_EQ(SentWith(G::kResetBit), 1);
    EXPECT_EQ(g_bCyclicUpdate, 1);
    // The acknowledge button does nothing while the cyclic read runs.
    pagekit::Click(diag, D::IDC_ACKNOWLEDGE);
    Advance(500);
    EXPECT_EQ(SentWith(D::kAcknowledgeBit), 0);
    pagekit::Click(state, G::IDC_CYCLIC);
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{G::IDS_RESET_DONE});
}

// The telegram that carries a single command gets no answer: the bit goes out again with the
// repeat, and the message comes once a telegram with it was answered. When the actuator stays
// silent from that telegram on, the message never comes, the bit ends with the read and no
// later telegram carries it.
TEST_F(PagesLive, SingleCommandRepeatedUntilAnsweredAndToldOnlyThen) {
    struct Case {
        const char* name;
        bool reset;  // else acknowledge
        bool silent;
    };
    const Case cases[] = {
        {"reset, dropped once", true, false},
        {"reset, silent from it on", true, true},
        {"acknowledge, dropped once", false, false},
        {"acknowledge, silent from it on", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CParDialog& page = c.reset ? static_cast<CParDialog&>(state) : diag;
        const unsigned button = c.reset ? unsigned(G::IDC_RESET) : unsigned(D::IDC_ACKNOWLEDGE);
        const uint16_t bit = c.reset ? G::kResetBit : D::kAcknowledgeBit;
        const unsigned told = c.reset ? G::IDS_RESET_DONE : D::IDS_ACKNOWLEDGED;
        sim::SimActuator::Config config = dev->GetConfig();
        config.fault = sim::FaultMode::None;
        // Where the first telegram with the bit falls: a run without faults.
        Configure(config);
        dev->ClearLog();
        pagekit::Click(page, button);
        ASSERT_TRUE(RunUntil([&] { return Idle() && messages.WasShown(told); }));
        const auto dry = dev->Requests();
        const auto first = std::find_if(dry.begin(), dry.end(), [&](auto& r) { return (r.aux & bit) != 0; });
        ASSERT_NE(first, dry.end());
        const int at = int(first - dry.begin());

        messages.Clear();
        dev->ClearLog();
        config.fault = sim::FaultMode::Silence;
        config.faultAfter = at;
        config.faultCount = c.silent ? 100000 : 1;
        Configure(config);
        pagekit::Click(page, button);
        ASSERT_TRUE(RunUntil([&] { return Idle(); }, 600000));
        Advance(500);
        const auto reqs = dev->Requests();
        ASSERT_GT(reqs.size(), size_t(at) + 1);
        EXPECT_TRUE(reqs[size_t(at)].aux & bit);
        EXPECT_FALSE(reqs[size_t(at)].answered);
        EXPECT_TRUE(reqs[size_t(at) + 1].aux & bit) << "the repeat carries the bit";
        EXPECT_EQ(g_wPcCommandWord & bit, 0);
        if (c.silent) {
            EXPECT_FALSE(messages.WasShown(told));
            EXPECT_TRUE(messages.WasShown(32808));
            EXPECT_EQ(dispatcher.m_nJobDone, CJobDispatcher::kJobFailed);
            for (size_t i = size_t(at); i < reqs.size(); ++i) EXPECT_FALSE(reqs[i].answered) << i;
        } else {
            EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{told});
            EXPECT_EQ(dispatcher.m_nJobDone, CJobDispatcher::kJobFinished);
            // Answered once: no telegram after that one carries it.
            const auto answered =
                std::find_if(reqs.begin(), reqs.end(), [&](auto& r) { return r.answered && (r.aux & bit); });
            ASSERT_NE(answered, reqs.end());
            EXPECT_TRUE(std::none_of(answered + 1, reqs.end(), [&](auto& r) { return (r.aux & bit) != 0; }));
        }

        // The next read carries nothing the user did not ask for.
        config.fault = sim::FaultMode::None;
        Configure(config);
        dev->ClearLog();
        pagekit::Click(state, G::IDC_CYCLIC);
        ASSERT_TRUE(RunUntil([&] { return doc->m_Live.bFirstCycle == 0; }));
        pagekit::Click(state, G::IDC_CYCLIC);
        ASSERT_TRUE(RunUntil([&] { return Idle(); }));
        EXPECT_EQ(SentWith(bit), 0);
        messages.Clear();
    }
}

TEST_F(PagesLive, CommandsDoNothingWhileAJobRunsOrWhenRefused) {
    g_bJobActive = 1;
    pagekit::Click(diag, D::IDC_ACKNOWLEDGE);
    pagekit::Click(state, G::IDC_RESET);
    pagekit::Click(state, G::IDC_CLEAR_HISTORY);
    EXPECT_EQ(g_wPcCommandWord, 0);
    EXPECT_TRUE(starts.empty());
    EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{G::IDS_STOP_CYCLIC_FIRST});
    g_bJobActive = 0;
    messages.Clear();
    // A refused start takes the bit back and tells nothing.
    refuseStarts = true;
    pagekit::Click(diag, D::IDC_ACKNOWLEDGE);
    pagekit::Click(state, G::IDC_RESET);
    pagekit::Click(state, G::IDC_CYCLIC);
    Advance(500);
    EXPECT_EQ(g_wPcCommandWord, 0);
    EXPECT_EQ(g_bCyclicUpdate, 0);
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_EQ(dev->RequestCount(), 0u);
}

TEST_F(PagesLive, JobThatEndsBeforeSendingTakesTheBitBack) {
    SilenceFrom(0);
    pagekit::Click(diag, D::IDC_ACKNOWLEDGE);
    ASSERT_EQ(starts.size(), 1u);
    ASSERT_TRUE(RunUntil([&] { return !g_bComBusy && !g_bJobActive; }));
    Advance(200);
    EXPECT_EQ(g_wPcCommandWord, 0);
    EXPECT_FALSE(messages.WasShown(D::IDS_ACKNOWLEDGED));
    EXPECT_EQ(dispatcher.m_nJobDone, CJobDispatcher::kJobFailed);
}

TEST_F(PagesLive, ClearHistoryRefusedWhileCyclicThenJob16WhenIdle) {
    pagekit::Click(state, G::IDC_CYCLIC);
    pagekit::Click(state, G::IDC_CLEAR_HISTORY);
    EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{G::IDS_STOP_CYCLIC_FIRST});
    EXPECT_EQ(starts.size(), 1u);
    pagekit::Click(state, G::IDC_CYCLIC);
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    clock.Advance(1234);
    const uint32_t now = clock.Now();
    pagekit::Click(state, G::IDC_CLEAR_HISTORY);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1].first, 16u);
    EXPECT_EQ(g_nJobStartTick, now);
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
}

}  // namespace

#endif

}  // namespace pages_live_test
