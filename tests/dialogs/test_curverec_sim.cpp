// The torque-curve recording dialog with the real job 13 against the simulated actuator on
// the in-memory port: the job's timer steps run inside the dialog's own dispatch loop, on the
// fake clock, until the dialog reports the result.

#include "jobs/test_job_support.h"
#include "support/ManualTimers.h"

#ifdef COMTORVA_HAVE_SIM

#include <QAbstractButton>
#include <QComboBox>
#include <QTimer>
#include <algorithm>

#include "dialogs/DiaKurve.h"
#include "jobs/LiveJobs.h"
#include "platform/GuiTestApp.h"
#include "platform/Timers.h"

namespace curverec_sim_test {

namespace {

using Dlg = CDiaKurve;

// ViewTimers lets the dispatcher start and stop its timers through plat::TimerOwner. When a timer
// fires, its id goes straight back to g_JobDispatcher.OnTimer, so job steps run whenever the
// surrounding loop delivers due timers.
class ViewTimers : public JobTimers, public plat::TimerOwner {
public:
    unsigned SetTimer(unsigned id, uint32_t ms) override { return plat::TimerOwner::SetTimer(id, ms); }
    bool KillTimer(unsigned id) override { return plat::TimerOwner::KillTimer(id); }
    void OnTimer(unsigned id) override { g_JobDispatcher.OnTimer(id); }
};

class CurveRecSimTest : public jobtest::JobTest {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        JobTest::SetUp();
        // The curve flags are globals, so they are cleared before each test. Otherwise a result
        // left over from an earlier run could satisfy the checks on g_bCurveOk at the end.
        g_bCurveOk = g_bCurveRunning = 0;
        g_bCurveCancel = 0;
        g_JobDispatcher.ResetState();
        // The timer bridge must be installed before RegisterLiveJobs, because the registered jobs
        // schedule their steps through it.
        g_JobDispatcher.SetTimers(&m_jobTimers);
        RegisterLiveJobs(g_JobDispatcher, *doc, nullptr);
    }
    void TearDown() override {
        // Each job id used here is unregistered by giving it an empty handler. The timers are then
        // detached, so the dispatcher keeps no pointer into this fixture once it is destroyed.
        for (unsigned id : {3u, 8u, 13u, 15u, 25u, 29u}) g_JobDispatcher.RegisterJob(id, {});
        g_JobDispatcher.SetTimers(nullptr);
        g_JobDispatcher.ResetState();
        g_bComBusy = g_bJobActive = 0;
        JobTest::TearDown();
    }
    // Returns true when any non-handshake request in the simulated device's log is described
    // exactly as `what`, for example "W180=513".
    bool Seen(const std::string& what) const {
        const auto reqs = dev->Requests();
        return std::any_of(reqs.begin(), reqs.end(),
                           [&](const sim::RequestRecord& r) { return !r.handshake && jobtest::Describe(r) == what; });
    }

    ViewTimers m_jobTimers;
    plat::ManualTimers m_timers;
};

TEST_F(CurveRecSimTest, RecordingRunsInsideTheDialogUntilItsVerdict) {
    const struct {
        const char* name;
        bool ready;
        const char* status;
        QColor colour;
    } cases[] = {
        {"actuator ready", true, "erfolgreich beendet.", QColor(0, 170, 0)},
        {"actuator not ready", false, "fehlerhaft beendet.", QColor(170, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimActuator::Config config;
        // Register 60 of bank 211 starts at 1 for the ready case and 0 otherwise. Register 63
        // starts at 7, so a finished recording shows up as the rise to 8 that the pump makes
        // below.
        config.banks[211][60] = c.ready ? 1 : 0;
        config.banks[211][63] = 7;  // curve counter of slot 3
        Configure(config);
        // The request log is cleared so that Seen only matches requests from this case. The queued
        // IDYES answers the dialog's opening question, which is the only box the ready case
        // expects.
        dev->ClearLog();
        messages.Clear();
        messages.QueueAnswer(plat::IDYES);

        // The actuator: once told to record, curve 3 runs for a while, then its counter rises.
        int passes = 0, runningPasses = 0;
        bool started = false;
        Dlg dlg;
        // This pump runs on every pass of the dialog's dispatch loop. It plays the actuator's side
        // and then fires due timers on the manual clock. It returns true only when at least one
        // timer ran.
        dlg.SetMessagePump([&] {
            if (++passes > 100000) g_bComBusy = 0;  // bound: fails below, never hangs
            // Once the start request appears, register 60 becomes 0x9. After 30 further passes
            // with g_bCurveRunning set, it goes back to 0x1 and the counter goes from 7 to 8.
            if (!started && Seen("W180=513")) {
                started = true;
                dev->SetRegister(211, 60, 0x9);
            } else if (started && g_bCurveRunning && ++runningPasses == 30) {
                dev->SetRegister(211, 60, 0x1);
                dev->SetRegister(211, 63, 8);
            }
            return m_timers.RunDue() > 0;
        });
        // A zero-delay single shot runs once DoModal's loop is up. The click drives the whole
        // recording through the pump, so the checks that follow see the dialog's final status.
        QTimer::singleShot(0, &dlg, [&] {
            auto* combo = dlg.GetDlgItemAs<QComboBox>(Dlg::IDC_COMBO_CURVE);
            combo->setCurrentIndex(2);
            // setCurrentIndex does not emit activated, so the signal is emitted by hand to reach
            // the dialog's selection handler.
            emit combo->activated(2);
            dlg.GetDlgItemAs<QAbstractButton>(Dlg::IDC_BUTTON_START)->click();
            EXPECT_LT(passes, 100000);
            EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_EDIT_STATUS), QString::fromUtf8(c.status));
            EXPECT_EQ(dlg.GetDlgItem(Dlg::IDC_EDIT_STATUS)->palette().color(QPalette::Text), c.colour);
            EXPECT_EQ(g_bComBusy, 0);
            dlg.EndDialog(plat::IDOK);
        });
        dlg.DoModal();
        // In the not-ready case the start request is never sent, and a second box with text 10367
        // follows the question.
        EXPECT_EQ(started, c.ready);
        EXPECT_EQ(g_bCurveOk, c.ready ? 1 : 0);
        if (c.ready) {
            EXPECT_GE(runningPasses, 30);
            EXPECT_TRUE(messages.Shown().size() == 1u);  // only the question
        } else {
            ASSERT_EQ(messages.Shown().size(), 2u);
            EXPECT_EQ(messages.Shown()[1].textId, 10367u);
        }
    }
}

}  // namespace

#endif

}  // namespace curverec_sim_test
