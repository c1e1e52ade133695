// "Endlageneinstellung - Anzeige Potiabweichung" (32838) in the main window, with the real
// potentiometer job against the simulated actuator: the display follows the actuator while it
// is open, and closing it stops the job and ends the connection.

#include "jobs/test_job_support.h"
#include "support/ManualTimers.h"

#ifdef COMTORVA_HAVE_SIM

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <functional>

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/test_frame_support.h"
#include "dialogs/DiaJustierungPoti.h"
#include "jobs/ServiceJobs.h"
#include "platform/GuiTestApp.h"
#include "platform/Timers.h"

namespace potdev_frame_test {

namespace {

using Dlg = CDiaJustierungPoti;
constexpr unsigned kJob = 20;

class PotDeviationFrameTest : public jobtest::JobTest {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        frame_test::ResetProgramState();
        JobTest::SetUp();
        g_ServiceData = ServiceData{};
        g_ConnectedActuator = ConnectedActuator{};
        m_frame = std::make_unique<CMainFrame>();
        m_hadJob = g_JobDispatcher.HasJob(kJob);
        RegisterServiceJobs(g_JobDispatcher, *doc, nullptr);
        g_JobDispatcher.ResetState();
    }
    void TearDown() override {
        m_frame.reset();
        for (unsigned id : {10u, 12u, 16u, 17u, 18u, 19u, 20u, 21u, 22u, 23u, 24u})
            if (!m_hadJob) g_JobDispatcher.RegisterJob(id, {});
        g_JobDispatcher.ResetState();
        g_ServiceData = ServiceData{};
        g_bAbortRequested = 0;
        JobTest::TearDown();
        frame_test::ResetProgramState();
    }

    // Runs the command; `act` works the open display. False when no display opened.
    bool RunCommand(const std::function<void(Dlg&)>& act) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<Dlg*>(QApplication::activeModalWidget());
            if (!dlg) return;
            seen = true;
            act(*dlg);
            dlg->GetDlgItemAs<QAbstractButton>(plat::IDOK)->click();
        });
        m_frame->Router().Execute(ID_POTI_DEVIATION);
        // Without a display the shot is still queued: let it go by while `seen` exists.
        QApplication::processEvents();
        return seen;
    }
    // Lets the job and display timers run until `done` holds (bounded).
    bool DriveUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 5000 && !done(); ++i) timers.Advance(clock, 20);
        return done();
    }
    int Reads() const {
        int n = 0;
        for (const sim::RequestRecord& r : dev->Requests())
            n += !r.handshake && r.command == 0x1000 && r.number == 0x1F5;
        return n;
    }

    plat::ManualTimers timers;
    std::unique_ptr<CMainFrame> m_frame;
    bool m_hadJob = false;
};

TEST_F(PotDeviationFrameTest, DisplayFollowsTheActuatorAndClosingStopsTheJob) {
    sim::SimActuator::Config config;
    config.banks[211][0x1F5] = (1u << 16) | 25u;  // turn left, 25 off
    Configure(config);
    ASSERT_TRUE(RunCommand([&](Dlg& dlg) {
        EXPECT_EQ(g_JobDispatcher.m_nJobDone, CJobDispatcher::kJobRunning);
        EXPECT_TRUE(DriveUntil([&] { return dlg.GetDlgItemText(Dlg::IDC_STATIC_VALUE) == QStringLiteral("25"); }));
        EXPECT_FALSE(dlg.GetDlgItem(Dlg::IDC_STATIC_LEFT)->isHidden());
        // The actuator reaches the window: the figure turns green, the arrow goes.
        dev->SetRegister(211, 0x1F5, 0xFFFFu);  // direction 0, deviation "Ok"
        EXPECT_TRUE(DriveUntil([&] { return dlg.GetDlgItemText(Dlg::IDC_STATIC_VALUE) == QStringLiteral("Ok"); }));
        EXPECT_EQ(dlg.ValueColour(), Dlg::kInWindowColour);
        EXPECT_TRUE(dlg.GetDlgItem(Dlg::IDC_STATIC_LEFT)->isHidden());
    }));
    // Closed while the job reads: it is asked to stop, closes the actuator's access and ends.
    EXPECT_EQ(g_bAbortRequested, 1);
    const int readsAtClose = Reads();
    EXPECT_GT(readsAtClose, 2);
    ASSERT_TRUE(DriveUntil([] { return g_JobDispatcher.m_nJobDone != CJobDispatcher::kJobRunning; }));
    EXPECT_EQ(g_JobDispatcher.m_nJobDone, CJobDispatcher::kJobFinished);
    EXPECT_LE(Reads(), readsAtClose + 1);
    const sim::RequestRecord last = dev->Requests().back();
    EXPECT_EQ(last.command, 0x2000);
    EXPECT_EQ(last.number, 0);
    EXPECT_EQ(last.value, 0u);
    EXPECT_FALSE(install.PortOpen());
    EXPECT_EQ(g_bAbortRequested, 0);
    EXPECT_EQ(g_bComBusy, 0);
    EXPECT_EQ(g_ServiceData.wPotiDirection, 0xFFFF);
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(PotDeviationFrameTest, UnsupportedFirmwareLeavesNoStopRequestBehind) {
    sim::SimActuator::Config config;
    config.firmware = "263000000";
    Configure(config);
    ASSERT_TRUE(RunCommand([&](Dlg& dlg) {
        EXPECT_TRUE(DriveUntil([] { return g_JobDispatcher.m_nJobDone != CJobDispatcher::kJobRunning; }));
        timers.Advance(clock, Dlg::kRefreshPeriodMs);
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_STATIC_VALUE), QStringLiteral("---"));
    }));
    EXPECT_EQ(g_JobDispatcher.m_nJobDone, CJobDispatcher::kJobFailed);
    EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{10564});
    EXPECT_EQ(Reads(), 0);
    // The job had ended already: a stop request now would only hang over the next job.
    EXPECT_EQ(g_bAbortRequested, 0);
}

TEST_F(PotDeviationFrameTest, NoDisplayWithoutLinkOrWhileBusy) {
    struct Case {
        const char* name;
        int interfaceType, jobActive;
        bool jobRegistered;
    };
    const Case cases[] = {
        {"no link chosen", 0, 0, true},
        {"another job active", 4, 1, true},
        {"job missing", 4, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_nInterfaceType = c.interfaceType;
        g_bJobActive = c.jobActive;
        if (!c.jobRegistered) g_JobDispatcher.RegisterJob(kJob, {});
        dev->ClearLog();
        EXPECT_FALSE(RunCommand([](Dlg&) {}));
        EXPECT_TRUE(dev->Requests().empty());
        EXPECT_EQ(g_bAbortRequested, 0);
        g_bJobActive = 0;
        RegisterServiceJobs(g_JobDispatcher, *doc, nullptr);
    }
}

}  // namespace

#endif

}  // namespace potdev_frame_test
