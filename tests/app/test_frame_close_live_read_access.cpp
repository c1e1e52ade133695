// Closing the main window while the live read runs against the simulated actuator: nothing is
// asked; the live read ends where it stands, and when it had sent an access code into register 0
// the window waits until the closing write (register 0 := 0) has been answered, then closes.
// With no access code in force the window closes at once. Cyclic (the observe page's live
// update) and a single round (as a single command starts it) alike.

#include "jobs/test_job_support.h"
#include "support/ManualTimers.h"

#ifdef COMTORVA_HAVE_SIM

#include <QAbstractButton>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "app/AppJobUi.h"
#include "app/FrameJobsSupport.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/ParView.h"
#include "app/PrintCommands.h"
#include "jobs/JobResult.h"
#include "jobs/LiveJobs.h"
#include "pages/PageBeobachten.h"
#include "pages/PageTable.h"
#include "pages/ParDialog.h"
#include "platform/GuiTestApp.h"

namespace frame_close_live_read_access_test {

namespace {

using B = CPageBeobachten;

bool IsRegisterZeroWrite(const sim::RequestRecord& r) {
    return !r.handshake && r.command == 0x2000 && r.number == 0;
}

// The last write of register 0 the actuator saw since request `from`, if any.
std::optional<sim::RequestRecord> LastRegisterZeroWrite(const std::vector<sim::RequestRecord>& log, size_t from) {
    std::optional<sim::RequestRecord> last;
    for (size_t i = from; i < log.size(); ++i)
        if (IsRegisterZeroWrite(log[i])) last = log[i];
    return last;
}

enum class Live { Cyclic, SingleRound };

const char* Name(Live l) {
    return l == Live::Cyclic ? "cyclic live update" : "a single round";
}

void PrintTo(Live l, std::ostream* os) {
    *os << Name(l);
}

class FrameCloseLiveReadAccess : public jobtest::JobTest {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        JobTest::SetUp();
        g_JobDispatcher.ResetState();
        g_wPcCommandWord = 0;
        m_frame = std::make_unique<CMainFrame>(doc.get());
        m_frame->show();
        RegisterProgramJobs(g_JobDispatcher, *doc, &m_ui);
    }
    void TearDown() override {
        g_bCyclicUpdate = 0;
        RunUntil([] { return !CJobDispatcher::IsBusy() && g_JobDispatcher.ClosingJob() == 0; });
        frame_jobs::EndProgramFrame(m_frame);
        JobTest::TearDown();
    }

    bool RunUntil(const std::function<bool()>& done, uint32_t maxMs = 120000) {
        for (uint32_t t = 0; t <= maxMs; t += 10) {
            if (done()) return true;
            m_timers.Advance(clock, 10);
        }
        return done();
    }

    void ReadActuator() {
        ForgetJobOutcome(1);
        ASSERT_TRUE(m_frame->Router().Execute(ID_READ_PARAMETERS));
        ASSERT_TRUE(RunUntil([] { return !CJobDispatcher::IsBusy(); }));
        ASSERT_EQ(LastOutcomeOfJob(1).result, kJobDone);
        // Saved, as far as the close is concerned: it asks nothing about the set.
        doc->SetModifiedFlag(false);
    }

    // Starts the live read as the program does: the observe page's live update, or a single
    // round as a single command (fault reset, maintenance acknowledge) starts it.
    void StartLiveRead(Live live) {
        ForgetJobOutcome(kJobLiveRead);
        if (live == Live::Cyclic) {
            m_frame->GetParView()->SelectPage(kTabBeobachten, 0);
            CParDialog* page = GetPage(kTabBeobachten);
            ASSERT_NE(page, nullptr);
            auto* button = page->GetDlgItemAs<QAbstractButton>(int(B::IDC_CYCLIC));
            ASSERT_NE(button, nullptr);
            ASSERT_TRUE(button->isEnabled());
            button->click();
            ASSERT_EQ(g_bCyclicUpdate, 1);
        } else {
            g_bCyclicUpdate = 0;
            ASSERT_TRUE(m_frame->GetParView()->StartJob(kJobLiveRead, 0));
        }
        ASSERT_TRUE(CJobDispatcher::IsBusy());
    }

    // Runs the live read until its access code went out and is in force; the index of the
    // request that carried it.
    size_t RunUntilAccessSent(size_t from) {
        size_t at = 0;
        const bool sent = RunUntil(
            [&] {
                const std::vector<sim::RequestRecord> log = dev->Requests();
                for (size_t i = from; i < log.size(); ++i)
                    if (IsRegisterZeroWrite(log[i]) && log[i].value != 0 && log[i].answered) {
                        at = i;
                        return g_ComIO.AccessInForce() != 0;
                    }
                return false;
            },
            20000);
        EXPECT_TRUE(sent) << "the live read sent no access code";
        return at;
    }

    plat::ManualTimers m_timers;
    AppJobUi m_ui{[this] { return m_frame.get(); }, nullptr};
    std::unique_ptr<CMainFrame> m_frame;
};

}  // namespace

class FrameCloseLiveReadAccessEach : public FrameCloseLiveReadAccess, public testing::WithParamInterface<Live> {};

TEST_P(FrameCloseLiveReadAccessEach, TheWindowClosesOnceTheAccessCodeIsTakenBack) {
    const Live live = GetParam();
    ReadActuator();
    const size_t start = dev->RequestCount();
    StartLiveRead(live);
    if (HasFatalFailure()) return;
    const size_t access = RunUntilAccessSent(start);
    ASSERT_TRUE(CJobDispatcher::IsBusy()) << "the live read ended before the close";
    doc->SetModifiedFlag(false);  // the live values it read leave no question about the set
    messages.Clear();

    EXPECT_FALSE(m_frame->close()) << "the window went with the access code in force";
    EXPECT_TRUE(messages.ShownIds().empty());
    EXPECT_TRUE(m_frame->isVisible());

    // The window stays until the closing write has been answered, and goes then.
    bool closedBeforeTakenBack = false;
    ASSERT_TRUE(RunUntil([&] {
        if (m_frame->isVisible()) return false;
        const auto last = LastRegisterZeroWrite(dev->Requests(), access + 1);
        closedBeforeTakenBack = !last || last->value != 0 || !last->answered;
        return true;
    })) << "the window never closed";
    EXPECT_FALSE(closedBeforeTakenBack) << "the window closed before the closing write was answered";
    EXPECT_TRUE(messages.ShownIds().empty());

    // The live read is over: the last write of register 0 is 0 and nothing more goes out.
    const size_t atClose = dev->RequestCount();
    m_timers.Advance(clock, 3000);
    EXPECT_EQ(dev->RequestCount(), atClose) << "the live read went on after the close";
    const auto last = LastRegisterZeroWrite(dev->Requests(), start);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->value, 0u);
    EXPECT_EQ(dev->Access(), 0u);
    EXPECT_FALSE(CJobDispatcher::IsBusy());
    EXPECT_EQ(g_JobDispatcher.ClosingJob(), 0u);
    EXPECT_EQ(g_bCyclicUpdate, 0);
}

INSTANTIATE_TEST_SUITE_P(CyclicAndSingleRound, FrameCloseLiveReadAccessEach,
                         testing::Values(Live::Cyclic, Live::SingleRound),
                         [](const testing::TestParamInfo<Live>& info) {
                             return std::string(info.param == Live::Cyclic ? "Cyclic" : "SingleRound");
                         });

// A single round that has taken its access code back by itself (its last write of register 0,
// 0, answered) but not ended yet: nothing is owed, the window closes at once and nothing more
// goes out.
TEST_F(FrameCloseLiveReadAccess, WithNoAccessCodeInForceTheWindowClosesAtOnce) {
    ReadActuator();
    const size_t start = dev->RequestCount();
    StartLiveRead(Live::SingleRound);
    if (HasFatalFailure()) return;
    const size_t access = RunUntilAccessSent(start);
    bool takenBack = false;
    for (int i = 0; i < 200000 && CJobDispatcher::IsBusy() && !takenBack; ++i) {
        m_timers.Advance(clock, 1);
        const auto last = LastRegisterZeroWrite(dev->Requests(), access + 1);
        takenBack = last && last->value == 0 && last->answered && g_ComIO.AccessInForce() == 0;
    }
    ASSERT_TRUE(takenBack && CJobDispatcher::IsBusy()) << "no moment between the round's own closing write and its end";
    doc->SetModifiedFlag(false);  // the live values it read leave no question about the set
    messages.Clear();

    EXPECT_TRUE(m_frame->close());
    EXPECT_FALSE(m_frame->isVisible());
    EXPECT_TRUE(messages.ShownIds().empty());
    const size_t atClose = dev->RequestCount();
    m_timers.Advance(clock, 3000);
    EXPECT_EQ(dev->RequestCount(), atClose);
    EXPECT_EQ(dev->Access(), 0u);
    EXPECT_FALSE(CJobDispatcher::IsBusy());
}

}  // namespace frame_close_live_read_access_test

#endif
