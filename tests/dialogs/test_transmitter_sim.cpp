// The position-transmitter exchange dialog with the real jobs 22 and 23 against the simulated
// actuator on the in-memory port: read, exchange, write; the end positions the actuator ends
// up with are shifted by the new transmitter's offset.

#include "jobs/test_job_support.h"
#include "support/ManualTimers.h"
#include "support/TestPaths.h"

#ifdef COMTORVA_HAVE_SIM

#include <QAbstractButton>
#include <QDir>
#include <QTimer>
#include <functional>

#include "dialogs/DiaNIPTausch.h"
#include "jobs/ServiceJobs.h"
#include "platform/GuiTestApp.h"
#include "platform/Timers.h"

namespace transmitter_sim_test {

namespace {

using Dlg = CDiaNIPTausch;

// The job timers, as the parameter view keeps them: each tick goes to the dispatcher.
class ViewTimers : public JobTimers, public plat::TimerOwner {
public:
    unsigned SetTimer(unsigned id, uint32_t ms) override { return plat::TimerOwner::SetTimer(id, ms); }
    bool KillTimer(unsigned id) override { return plat::TimerOwner::KillTimer(id); }
    void OnTimer(unsigned id) override { g_JobDispatcher.OnTimer(id); }
};

class TransmitterSimTest : public jobtest::JobTest {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        JobTest::SetUp();
        g_ServiceData = ServiceData{};
        g_JobDispatcher.ResetState();
        g_JobDispatcher.SetTimers(&m_jobTimers);
        RegisterServiceJobs(g_JobDispatcher, *doc, nullptr);
    }
    void TearDown() override {
        for (unsigned id : {10u, 12u, 16u, 17u, 18u, 19u, 20u, 21u, 22u, 23u, 24u}) g_JobDispatcher.RegisterJob(id, {});
        g_JobDispatcher.SetTimers(nullptr);
        g_JobDispatcher.ResetState();
        g_bComBusy = g_bJobActive = 0;
        JobTest::TearDown();
    }
    // Runs the timers on the fake clock until the dialog stops waiting and no job runs.
    bool DriveUntilIdle(const Dlg& dlg) {
        for (int i = 0; i < 20000; ++i) {
            if (!dlg.IsTimerRunning(Dlg::kTimerRead) && !dlg.IsTimerRunning(Dlg::kTimerWrite) &&
                !CJobDispatcher::IsBusy())
                return true;
            m_timers.Advance(clock, 50);
        }
        return false;
    }

    ViewTimers m_jobTimers;
    plat::ManualTimers m_timers;
};

TEST_F(TransmitterSimTest, ExchangeShiftsTheEndPositionsInTheActuator) {
    sim::SimActuator::Config config;
    config.banks[211][9] = 0x200;  // transmitter fitted
    config.banks[211][0xA6] = 20;
    config.banks[211][0xA7] = 900;
    config.banks[211][0x15] = 100;
    Configure(config);
    Dlg dlg;
    QTimer::singleShot(0, &dlg, [&] {
        auto click = [&](int id) { dlg.GetDlgItemAs<QAbstractButton>(id)->click(); };
        click(Dlg::IDC_BUTTON_READ);
        ASSERT_TRUE(DriveUntilIdle(dlg));
        EXPECT_EQ(g_JobDispatcher.m_nJobDone, CJobDispatcher::kJobFinished);
        EXPECT_EQ(dlg.CurrentStep(), 2);
        const QString folder = plat::BuildPath(QStringLiteral("/screenshots"));
        QDir().mkpath(folder);
        dlg.grab().save(folder + QStringLiteral("/dialog_301.png"));

        // The new transmitter reads 40 where the old one read 100.
        dev->SetRegister(211, 0x15, 40);
        click(Dlg::IDC_BUTTON_READY);
        click(Dlg::IDC_BUTTON_WRITE);
        ASSERT_TRUE(DriveUntilIdle(dlg));
        EXPECT_EQ(g_JobDispatcher.m_nJobDone, CJobDispatcher::kJobFinished);
        EXPECT_EQ(dlg.CurrentStep(), 4);
        EXPECT_EQ(dev->GetRegister(211, 0xA6), uint32_t(-40));
        EXPECT_EQ(dev->GetRegister(211, 0xA7), 840u);
        EXPECT_EQ(g_ServiceData.nTransmitterRef, 40);
        EXPECT_TRUE(messages.Shown().empty());
        dlg.GetDlgItemAs<QAbstractButton>(plat::IDCANCEL)->click();
    });
    dlg.DoModal();
}

TEST_F(TransmitterSimTest, ActuatorWithoutTransmitterStopsAtTheFirstStep) {
    sim::SimActuator::Config config;
    config.banks[211][9] = 0;
    Configure(config);
    Dlg dlg;
    QTimer::singleShot(0, &dlg, [&] {
        dlg.GetDlgItemAs<QAbstractButton>(Dlg::IDC_BUTTON_READ)->click();
        ASSERT_TRUE(DriveUntilIdle(dlg));
        EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{10585});
        EXPECT_EQ(dlg.CurrentStep(), 1);
        EXPECT_TRUE(dlg.GetDlgItem(Dlg::IDC_BUTTON_READ)->isEnabled());
        dlg.GetDlgItemAs<QAbstractButton>(plat::IDCANCEL)->click();
    });
    dlg.DoModal();
}

}  // namespace

#endif

}  // namespace transmitter_sim_test
