// The real-time clock dialog with the real jobs 26 and 27, against the simulated actuator
// served on a pseudo-terminal by the sim_actuator program: read, set, read back.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

#include "jobs/ClockJobs.h"
#include "jobs/JobDispatcher.h"
#include "link/ComIO.h"
#include "link/CommState.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "platform/GuiTestApp.h"
#include "platform/MessageBox.h"
#include "platform/TickClock.h"
#include "platform/Timers.h"
#include "support/FakeTickClock.h"
#include "support/ManualTimers.h"
#include "support/MessageRecorder.h"
#include "support/TestPaths.h"
#include "test_clock_support.h"

namespace clock_sim_test {

namespace {

using namespace clocktest;

// The COM number this test maps to the simulator's pseudo-terminal. The environment variable name
// in SetUp and TearDown is written with this same 7.
constexpr int kCom = 7;

// The job timers, as the parameter view keeps them: each tick goes to the dispatcher.
class ViewTimers : public JobTimers, public plat::TimerOwner {
public:
    unsigned SetTimer(unsigned id, uint32_t ms) override { return plat::TimerOwner::SetTimer(id, ms); }
    bool KillTimer(unsigned id) override { return plat::TimerOwner::KillTimer(id); }
    // Every tick goes to the global dispatcher whatever its id, so the real jobs advance on the
    // fake clock.
    void OnTimer(unsigned id) override { g_JobDispatcher.OnTimer(id); }
};

class ClockSimTest : public ::testing::Test {
protected:
    // The test is skipped when the simulator binary is missing. Otherwise the simulator's first
    // output line names the pseudo-terminal device, and COM 7 is mapped to it before the real jobs
    // are registered.
    void SetUp() override {
        testing_support::GuiApp();
        const QString program = plat::BuildPath(QStringLiteral("/tests/sim/actuator/sim_actuator"));
        if (!QFileInfo(program).isExecutable()) GTEST_SKIP() << "sim_actuator not built";
        m_sim.start(program, {});
        ASSERT_TRUE(m_sim.waitForStarted(30000));
        // This waits up to 300 × 100 ms, that is 30 seconds, for the simulator to print the device
        // line.
        for (int i = 0; i < 300 && !m_sim.canReadLine(); ++i) m_sim.waitForReadyRead(100);
        const QString device = QString::fromUtf8(m_sim.readLine()).trimmed();
        // An empty line means the simulator printed nothing in time, so nothing could be mapped.
        ASSERT_FALSE(device.isEmpty());
        m_oldXdg = qgetenv("XDG_CONFIG_HOME");
        m_oldCom = qgetenv("COMTORVA_COM7");
        qputenv("XDG_CONFIG_HOME", m_profile.path().toUtf8());
        qputenv("COMTORVA_COM7", device.toUtf8());
        g_bComBusy = g_bJobActive = g_bCyclicUpdate = 0;
        g_nPollPeriod = 0;
        g_ActuatorClock = ActuatorClock{};
        g_CommState = CommState{};
        g_nInterfaceType = 3;
        g_nComPort = kCom;
        m_doc = std::make_unique<CParDoc>();
        // The parameter globals are initialised before RegisterClockJobs gets the document.
        m_doc->InitParameterGlobals();
        g_JobDispatcher.ResetState();
        // The dispatcher's timers run through m_jobTimers, whose ticks come from m_timers as
        // DriveUntil advances m_clock.
        g_JobDispatcher.SetTimers(&m_jobTimers);
        RegisterClockJobs(g_JobDispatcher, *m_doc, nullptr);
    }
    void TearDown() override {
        // After the GTEST_SKIP in SetUp, gtest still calls TearDown, but nothing was started, so
        // there is nothing to undo.
        if (m_sim.state() == QProcess::NotRunning) return;
        // The port is closed before the simulator stops, and the timers are detached because
        // m_jobTimers dies with the fixture.
        g_ComIO.CloseComPort();
        g_JobDispatcher.RegisterJob(26, {});
        g_JobDispatcher.RegisterJob(27, {});
        g_JobDispatcher.SetTimers(nullptr);
        g_JobDispatcher.ResetState();
        g_nInterfaceType = 0;
        g_bComBusy = g_bJobActive = 0;
        m_sim.terminate();
        // Terminating is tried first; the simulator is killed only if it has not exited within
        // three seconds.
        if (!m_sim.waitForFinished(3000)) m_sim.kill();
        qputenv("XDG_CONFIG_HOME", m_oldXdg);
        qputenv("COMTORVA_COM7", m_oldCom);
    }
    // Lets the timers run on the fake clock until `done` holds; false after a generous bound.
    bool DriveUntil(const std::function<bool()>& done) {
        // The condition is checked before each 50 ms step, for at most 2000 steps, that is 100
        // seconds of fake time. The last advance gets one final check.
        for (int i = 0; i < 2000; ++i) {
            if (done()) return true;
            m_timers.Advance(m_clock, 50);
        }
        return done();
    }

    QProcess m_sim;
    QTemporaryDir m_profile;
    QByteArray m_oldXdg, m_oldCom;
    std::unique_ptr<CParDoc> m_doc;
    ViewTimers m_jobTimers;
    plat::FakeTickClock m_clock;
    plat::ManualTimers m_timers;
    // Records every message box the dialog shows; the test expects none.
    plat::MessageRecorder m_messages;
};

TEST_F(ClockSimTest, ReadSetAndReadBack) {
    TestClockDlg dlg;
    // A read is over only when the dialog's read timer has stopped and the dispatcher is idle.
    auto readDone = [&] { return !dlg.IsTimerRunning(Dlg::kTimerRead) && !CJobDispatcher::IsBusy(); };
    RunDialog(dlg, [&] {
        // The simulated actuator's clock: 2024-05-03 12:34:56, kept valid.
        Click(dlg, Dlg::IDC_BUTTON_READ);
        ASSERT_TRUE(DriveUntil(readDone));
        EXPECT_EQ(g_JobDispatcher.m_nJobDone, CJobDispatcher::kJobFinished);
        ASSERT_TRUE(ClockShown(dlg));
        EXPECT_EQ(ActuatorShown(dlg), QDateTime(QDate(2024, 5, 3), QTime(12, 34, 56)));
        EXPECT_TRUE(dlg.IsDlgButtonChecked(Dlg::IDC_CHECK_CLOCK_VALID));
        const QString folder = plat::BuildPath(QStringLiteral("/screenshots"));
        QDir().mkpath(folder);
        dlg.grab().save(folder + QStringLiteral("/dialog_306.png"));

        // Set a picked time, then read it back.
        Click(dlg, Dlg::IDC_CHECK_PC_TIME);
        dlg.GetDlgItemAs<QDateEdit>(Dlg::IDC_DATE_SET)->setDate(QDate(2031, 12, 28));
        dlg.GetDlgItemAs<QTimeEdit>(Dlg::IDC_TIME_SET)->setTime(QTime(7, 8, 9));
        Click(dlg, Dlg::IDC_BUTTON_SET);
        // Setzen starts no dialog timer, so only the dispatcher going idle marks its end.
        ASSERT_TRUE(DriveUntil([] { return !CJobDispatcher::IsBusy(); }));
        EXPECT_EQ(g_JobDispatcher.m_nJobDone, CJobDispatcher::kJobFinished);
        // Clearing the global clock makes the read back show only what the simulator returns, not
        // what Setzen left behind.
        g_ActuatorClock = ActuatorClock{};
        Click(dlg, Dlg::IDC_BUTTON_READ);
        ASSERT_TRUE(DriveUntil(readDone));
        EXPECT_EQ(ActuatorShown(dlg), QDateTime(QDate(2031, 12, 28), QTime(7, 8, 9)));
        // The Sunday came from the dialog's dayOfWeek 0 in the Setzen, and the simulator hands it
        // back on the read.
        EXPECT_EQ(g_ActuatorClock.dayOfWeek, 0);  // Sunday
        Click(dlg, plat::IDOK);
    });
    EXPECT_TRUE(m_messages.Shown().empty());
}

}  // namespace

}  // namespace clock_sim_test
