// The position-transmitter exchange dialog against stand-in jobs 22 and 23: which step's
// controls are enabled after each outcome of the read and the write, and what is shown.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTimer>
#include <functional>
#include <vector>

#include "dialogs/DiaNIPTausch.h"
#include "jobs/JobDispatcher.h"
#include "model/Globals.h"
#include "model/VariantFlags.h"
#include "platform/GuiTestApp.h"
#include "platform/MessageBox.h"
#include "platform/TickClock.h"
#include "platform/Timers.h"
#include "support/FakeTickClock.h"
#include "support/ManualTimers.h"
#include "support/MessageRecorder.h"

namespace transmitter_dialog_test {

namespace {

using Dlg = CDiaNIPTausch;

// The ten step controls by step: heading, action button, instruction texts.
const std::vector<std::vector<int>> kStepControls = {
    {Dlg::IDC_HEADING_READ, Dlg::IDC_BUTTON_READ, Dlg::IDC_TEXT_READ},
    {Dlg::IDC_HEADING_REPLACE, Dlg::IDC_BUTTON_READY, Dlg::IDC_TEXT_REPLACE, Dlg::IDC_TEXT_HANDWHEEL},
    {Dlg::IDC_HEADING_WRITE, Dlg::IDC_BUTTON_WRITE, Dlg::IDC_TEXT_WRITE},
};

// Checks that exactly the controls of `step` are enabled (none for step 4).
void ExpectStep(const Dlg& dlg, int step) {
    EXPECT_EQ(dlg.CurrentStep(), step);
    for (size_t s = 0; s < kStepControls.size(); ++s)
        for (int id : kStepControls[s]) EXPECT_EQ(dlg.GetDlgItem(id)->isEnabled(), int(s) + 1 == step) << id;
}

int RunDialog(plat::CDialog& dlg, std::function<void()> act) {
    QTimer::singleShot(0, &dlg, [act] { act(); });
    return dlg.DoModal();
}
void Click(plat::CDialog& dlg, int id) {
    dlg.GetDlgItemAs<QAbstractButton>(id)->click();
}

// Jobs 22 and 23 that note their start and stay running until the test ends them.
class TransmitterDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        g_bComBusy = g_bJobActive = g_bCyclicUpdate = 0;
        g_VariantFlags = VariantFlags{};
        g_JobDispatcher.ResetState();
        for (unsigned job : {22u, 23u}) {
            g_JobDispatcher.RegisterJob(job, [this](unsigned id) {
                started.push_back(id);
                g_bComBusy = 1;
            });
        }
    }
    void TearDown() override {
        g_JobDispatcher.RegisterJob(22, {});
        g_JobDispatcher.RegisterJob(23, {});
        g_JobDispatcher.ResetState();
        g_bComBusy = g_bJobActive = 0;
        g_VariantFlags = VariantFlags{};
    }
    void EndJob(int done) {
        g_JobDispatcher.m_nJobDone = done;
        g_bComBusy = 0;
    }
    // Clicks `button`, lets the job run a while, ends it with `done` and polls once more.
    void RunStep(Dlg& dlg, int button, unsigned job, int timer, int done) {
        started.clear();
        clock.Advance(1234);
        Click(dlg, button);
        ASSERT_EQ(started, std::vector<unsigned>{job});
        EXPECT_EQ(g_nJobStartTick, clock.Now());
        timers.Advance(clock, 5000);
        EXPECT_TRUE(dlg.IsTimerRunning(timer));
        EndJob(done);
        timers.Advance(clock, Dlg::kPollMs);
        EXPECT_FALSE(dlg.IsTimerRunning(timer));
    }

    std::vector<unsigned> started;
    plat::FakeTickClock clock;
    plat::ManualTimers timers;
    plat::MessageRecorder messages;
};

TEST_F(TransmitterDialogTest, ReadLeadsOnOnlyWhenItFinishedOnAnActuatorWithTransmitter) {
    struct Case {
        int done;
        int fitted;
        int step;
        std::vector<unsigned> shown;
    };
    const Case cases[] = {
        {CJobDispatcher::kJobFailed, 1, 1, {}},  // the job showed why; the read can be repeated
        {CJobDispatcher::kJobFinished, 0, 1, {10585}},
        {CJobDispatcher::kJobFinished, 1, 2, {}},
    };
    Dlg dlg;
    RunDialog(dlg, [&] {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Austausch Stellungsgeber (niP/MWG)"));
        ExpectStep(dlg, 1);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "done " << c.done << " fitted " << c.fitted);
            messages.Clear();
            g_VariantFlags.bNonIntrusiveFitted = c.fitted;
            RunStep(dlg, Dlg::IDC_BUTTON_READ, 22, Dlg::kTimerRead, c.done);
            EXPECT_EQ(messages.ShownIds(), c.shown);
            if (!c.shown.empty()) {
                EXPECT_EQ(messages.Shown()[0].text,
                          QStringLiteral("Der Antrieb ist nicht mit Positionsgeber ausgestattet!"));
            }
            ExpectStep(dlg, c.step);
        }
        Click(dlg, plat::IDCANCEL);
    });
    EXPECT_EQ(timers.Pending(), 0);
}

TEST_F(TransmitterDialogTest, WriteEndsWithFertigOnlyWhenItFinished) {
    g_VariantFlags.bNonIntrusiveFitted = 1;
    Dlg dlg;
    const int result = RunDialog(dlg, [&] {
        RunStep(dlg, Dlg::IDC_BUTTON_READ, 22, Dlg::kTimerRead, CJobDispatcher::kJobFinished);
        ExpectStep(dlg, 2);
        Click(dlg, Dlg::IDC_BUTTON_READY);
        ExpectStep(dlg, 3);

        // A failed write keeps step 3 for another try and promises nothing.
        RunStep(dlg, Dlg::IDC_BUTTON_WRITE, 23, Dlg::kTimerWrite, CJobDispatcher::kJobFailed);
        ExpectStep(dlg, 3);
        EXPECT_EQ(dlg.GetDlgItemText(plat::IDCANCEL), QStringLiteral("Abbrechen"));

        RunStep(dlg, Dlg::IDC_BUTTON_WRITE, 23, Dlg::kTimerWrite, CJobDispatcher::kJobFinished);
        ExpectStep(dlg, 4);
        EXPECT_TRUE(messages.Shown().empty());
        // The only active control left is the button that now reads "Fertig".
        EXPECT_EQ(dlg.GetDlgItemText(plat::IDCANCEL), QStringLiteral("Fertig"));
        EXPECT_TRUE(dlg.GetDlgItem(plat::IDCANCEL)->isEnabled());
        Click(dlg, plat::IDCANCEL);
    });
    EXPECT_EQ(result, plat::IDCANCEL);
}

TEST_F(TransmitterDialogTest, RefusedStartsAreNotTakenForFinishedJobs) {
    g_VariantFlags.bNonIntrusiveFitted = 1;
    Dlg dlg;
    RunDialog(dlg, [&] {
        // Another job runs: nothing starts, nothing waits, and when that job ends its result
        // does not move the dialog on.
        g_bJobActive = 1;
        g_JobDispatcher.m_nJobDone = CJobDispatcher::kJobRunning;
        Click(dlg, Dlg::IDC_BUTTON_READ);
        EXPECT_TRUE(started.empty());
        EXPECT_FALSE(dlg.IsTimerRunning(Dlg::kTimerRead));
        g_bJobActive = 0;
        g_JobDispatcher.m_nJobDone = CJobDispatcher::kJobFinished;
        timers.Advance(clock, 3000);
        ExpectStep(dlg, 1);

        RunStep(dlg, Dlg::IDC_BUTTON_READ, 22, Dlg::kTimerRead, CJobDispatcher::kJobFinished);
        Click(dlg, Dlg::IDC_BUTTON_READY);
        g_bCyclicUpdate = 1;
        Click(dlg, Dlg::IDC_BUTTON_WRITE);
        EXPECT_EQ(started, std::vector<unsigned>{22});
        EXPECT_FALSE(dlg.IsTimerRunning(Dlg::kTimerWrite));
        timers.Advance(clock, 3000);
        ExpectStep(dlg, 3);
        EXPECT_EQ(dlg.GetDlgItemText(plat::IDCANCEL), QStringLiteral("Abbrechen"));
        g_bCyclicUpdate = 0;
        Click(dlg, plat::IDCANCEL);
    });
}

}  // namespace

}  // namespace transmitter_dialog_test
