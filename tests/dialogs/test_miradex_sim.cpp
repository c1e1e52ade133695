// The MIRADEX settings dialog in the running program against the simulated actuator: after the
// switch read (job 19) and after a read of a basic actuator whose switches differ it opens
// once, from the event loop after the job has ended; never in the unattended test bench; and
// the compare command opens it at once over a set loaded from a file.

#include "jobs/test_job_support.h"
#include "support/ManualTimers.h"

#ifdef COMTORVA_HAVE_SIM

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <functional>
#include <string>

#include "app/AppJobUi.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/ModeFlags.h"
#include "app/test_frame_support.h"
#include "dialogs/DiaEinstMiradex.h"
#include "jobs/MiradexSettingsDiffer.h"
#include "jobs/ReadAllJob.h"
#include "jobs/ReadJobs.h"
#include "jobs/ServiceJobs.h"
#include "model/SpeedSteps.h"
#include "platform/GuiTestApp.h"
#include "platform/Timers.h"

namespace miradex_sim_test {

namespace {

using Dlg = CDiaEinstMiradex;
constexpr unsigned kJobSwitches = 19;
constexpr const char* kBasicOrder = "8QA75305EC200AA1";

// What the test saw of an open dialog.
struct Seen {
    int count = 0;
    bool jobRunning = false;  // a job still ran when it opened
    bool busy = false;        // the link or a job was busy when it opened
    QStringList figures;
    QString status;
};

class MiradexSimTest : public jobtest::JobTest {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        frame_test::ResetProgramState();
        JobTest::SetUp();
        g_ConnectedActuator = ConnectedActuator{};
        g_MiradexReadings = MiradexReadings{};
        m_frame = std::make_unique<CMainFrame>();
        m_ui = std::make_unique<AppJobUi>([this] { return m_frame.get(); }, [](int) {});
        RegisterServiceJobs(g_JobDispatcher, *doc, m_ui.get());
        RegisterReadJobs(g_JobDispatcher, *doc, m_ui.get());
        g_JobDispatcher.ResetState();
        // The set in memory is one of the basic variant, the only one with these switches.
        g_VariantFlags.bAdvancedVariant = 0;
        // Every pass of the event loop looks for the dialog; a found one is read and closed.
        m_watch.setInterval(0);
        QObject::connect(&m_watch, &QTimer::timeout, [this] { LookForDialog(); });
        m_watch.start();
    }
    void TearDown() override {
        m_watch.stop();
        m_frame.reset();
        UnregisterProgramJobs(g_JobDispatcher);
        m_ui.reset();
        g_JobDispatcher.ResetState();
        g_bTestBenchLabview = 0;
        g_bAbortRequested = 0;
        JobTest::TearDown();
        frame_test::ResetProgramState();
    }

    void LookForDialog() {
        auto* dlg = qobject_cast<Dlg*>(QApplication::activeModalWidget());
        if (!dlg || m_closing) return;
        m_closing = true;
        ++m_seen.count;
        m_seen.jobRunning = g_JobDispatcher.m_nJobDone == CJobDispatcher::kJobRunning;
        m_seen.busy = CJobDispatcher::IsBusy() || g_bComBusy;
        m_timers.Advance(clock, Dlg::kReadPollMs);
        m_seen.figures =
            QStringList{dlg->GetDlgItemText(Dlg::IDC_EDIT_SPEED), dlg->GetDlgItemText(Dlg::IDC_EDIT_TORQUE1),
                        dlg->GetDlgItemText(Dlg::IDC_EDIT_TORQUE2)};
        m_seen.status = dlg->GetDlgItemText(Dlg::IDC_STATUS);
        dlg->GetDlgItemAs<QAbstractButton>(plat::IDOK)->click();
        m_closing = false;
    }
    // Runs the job timers until no job runs (bounded), then lets the event loop go round.
    bool DriveToEnd() {
        for (int i = 0; i < 20000 && g_JobDispatcher.m_nJobDone == CJobDispatcher::kJobRunning; ++i)
            m_timers.Advance(clock, 20);
        m_seenAtJobEnd = m_seen.count;
        QApplication::processEvents();
        QApplication::processEvents();
        return g_JobDispatcher.m_nJobDone != CJobDispatcher::kJobRunning;
    }
    // A basic actuator with firmware 2.50: switch byte, speed step and torque steps in the
    // register the newer firmware answers with (no potentiometer conversion).
    void BasicActuator(uint8_t switches, uint8_t speed, uint8_t torque1, uint8_t torque2) {
        sim::SimActuator::Config config;
        config.orderNumber = kBasicOrder;
        config.firmware = "250000000";
        for (int bank : {67, 38}) {
            config.banks[bank][12] = switches;
            config.banks[bank][38] = uint32_t(speed) | uint32_t(torque1) << 8 | uint32_t(torque2) << 16;
        }
        Configure(config);
    }

    plat::ManualTimers m_timers;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<AppJobUi> m_ui;
    QTimer m_watch;
    bool m_closing = false;
    Seen m_seen;
    int m_seenAtJobEnd = -1;
};

TEST_F(MiradexSimTest, SwitchReadShowsTheDialogOnceAfterTheJobWithTheValuesRead) {
    struct Case {
        const char* name;
        const char* firmware;
        uint32_t speed, torque1, torque2;  // registers 35-37, or the bytes of register 38
        QStringList figures;
    };
    // Up to 2.39 the potentiometers come as raw readings (599: step 4, 30: step 7, 989: step 0);
    // later firmware sends the steps themselves (code 12 is two above the first code 10).
    const Case cases[] = {
        {"firmware 2.30, raw readings", "230000000", 599, 30, 989, {"5", "30", "100"}},
        {"firmware 2.50, steps", "250000000", 12, 1, 7, {"3", "90", "30"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_seen = Seen{};
        g_bMiradexRead = 0;
        sim::SimActuator::Config config;
        config.orderNumber = kBasicOrder;
        config.firmware = c.firmware;
        for (int bank : {67, 38}) {
            config.banks[bank][12] = 0x81;
            config.banks[bank][35] = c.speed;
            config.banks[bank][36] = c.torque1;
            config.banks[bank][37] = c.torque2;
            config.banks[bank][38] = c.speed | c.torque1 << 8 | c.torque2 << 16;
        }
        Configure(config);
        // The set of this actuator, read before.
        g_ParameterSet.bySpeedStepFirst = 10;
        for (int i = 0; i < 9; ++i) g_ParameterSet.szFirmwareVersion[i] = char16_t(c.firmware[i]);
        g_ParameterSet.byValidMarker = kValidMarker;
        g_ParameterSet.nDataSetVersion = 216;
        ASSERT_TRUE(m_frame->Router().Query(ID_MIRADEX_COMPARE).enabled);
        ASSERT_TRUE(m_frame->Router().Execute(ID_MIRADEX_COMPARE));
        ASSERT_TRUE(DriveToEnd());
        EXPECT_EQ(g_JobDispatcher.m_nJobDone, CJobDispatcher::kJobFinished);
        // Not from inside the job's tick: only once the event loop ran after the job.
        EXPECT_EQ(m_seenAtJobEnd, 0);
        EXPECT_EQ(m_seen.count, 1);
        EXPECT_FALSE(m_seen.jobRunning);
        EXPECT_FALSE(m_seen.busy);
        EXPECT_EQ(m_seen.figures, c.figures);
        EXPECT_TRUE(m_seen.status.startsWith(QStringLiteral("Achtung!")));
        EXPECT_TRUE(messages.Shown().empty());
        // Nothing more is queued.
        QApplication::processEvents();
        EXPECT_EQ(m_seen.count, 1);
    }
}

TEST_F(MiradexSimTest, NewerFirmwareHasNoSwitchDisplay) {
    sim::SimActuator::Config config;
    config.firmware = "300000000";
    Configure(config);
    ASSERT_TRUE(g_JobDispatcher.StartJob(kJobSwitches, 0));
    ASSERT_TRUE(DriveToEnd());
    EXPECT_EQ(g_JobDispatcher.m_nJobDone, CJobDispatcher::kJobFailed);
    EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{10611});
    EXPECT_EQ(m_seen.count, 0);
    EXPECT_EQ(g_bMiradexRead, 0);
}

TEST_F(MiradexSimTest, ReadOfABasicActuatorWhoseSwitchesDifferShowsItWhenNothingIsBusy) {
    struct Case {
        const char* name;
        uint8_t extraSwitches;  // switched on beside those the set asks for
        int shown;
    };
    const Case cases[] = {{"switch 8 on as well", 0x80, 1}, {"as the set asks", 0x00, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_seen = Seen{};
        BasicActuator(0, 0, 0, 0);
        ASSERT_TRUE(g_JobDispatcher.StartJob(CReadAllJob::kJobId, 0));
        // Once the set is read, the actuator's switches and potentiometers are set to what
        // it asks for (plus the extra switches) before they are read.
        for (int i = 0; i < 20000 && ReadAllJob().Phase() != 2; ++i) m_timers.Advance(clock, 20);
        ASSERT_EQ(ReadAllJob().Phase(), 2);
        const uint8_t switches = MiradexSwitchesExpectedOn() | c.extraSwitches;
        const uint32_t steps = SpeedToStep(g_ParameterSet.wSpeedOpen, 0) | uint32_t(g_ParameterSet.byTorqueClose) << 8 |
                               uint32_t(g_ParameterSet.byTorqueOpen) << 16;
        for (int bank : {67, 38}) {
            dev->SetRegister(bank, 12, switches);
            dev->SetRegister(bank, 38, steps);
        }
        ASSERT_TRUE(DriveToEnd());
        EXPECT_EQ(g_JobDispatcher.m_nJobDone, CJobDispatcher::kJobFinished);
        EXPECT_EQ(g_bMiradexRead, 1);
        EXPECT_EQ(g_MiradexReadings.nMiradexDipSwitches, switches);
        EXPECT_EQ(m_seenAtJobEnd, 0);
        EXPECT_EQ(m_seen.count, c.shown);
        EXPECT_FALSE(m_seen.busy);
        EXPECT_FALSE(m_seen.jobRunning);
    }
}

TEST_F(MiradexSimTest, UnattendedTestBenchNeverWaitsForTheDialog) {
    g_bTestBenchLabview = 1;
    BasicActuator(0x80, 0, 0, 0);
    ASSERT_TRUE(g_JobDispatcher.StartJob(CReadAllJob::kJobId, 0));
    ASSERT_TRUE(DriveToEnd());
    EXPECT_EQ(g_bMiradexRead, 1);
    EXPECT_EQ(m_seen.count, 0);
    // Job 19 as well: the read ends as usual and nothing waits.
    ASSERT_TRUE(g_JobDispatcher.StartJob(kJobSwitches, 0));
    ASSERT_TRUE(DriveToEnd());
    EXPECT_EQ(g_JobDispatcher.m_nJobDone, CJobDispatcher::kJobFinished);
    EXPECT_EQ(m_seen.count, 0);
}

TEST_F(MiradexSimTest, CompareOverALoadedFileOpensTheDialogDirectly) {
    struct Case {
        const char* name;
        const char16_t* firmware;
        int shown;
    };
    const Case cases[] = {{"firmware 2.99", u"299999999", 1}, {"firmware 3.00", u"300000000", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_seen = Seen{};
        g_bMiradexRead = 1;
        g_bLoadedFromFile = 1;
        g_nInterfaceType = 4;
        std::char_traits<char16_t>::copy(g_ParameterSet.szFirmwareVersion, c.firmware, 10);
        g_MiradexReadings = {0x00, uint8_t(g_ParameterSet.bySpeedStepFirst + 2), 3, 3};
        dev->ClearLog();
        ASSERT_TRUE(m_frame->Router().Query(ID_MIRADEX_COMPARE).enabled);
        ASSERT_TRUE(m_frame->Router().Execute(ID_MIRADEX_COMPARE));
        QApplication::processEvents();
        EXPECT_EQ(m_seen.count, c.shown);
        if (c.shown) {
            EXPECT_EQ(m_seen.figures, (QStringList{"3", "70", "70"}));
        }
        // No job, no telegram.
        EXPECT_TRUE(dev->Requests().empty());
        EXPECT_EQ(g_JobDispatcher.m_nJobDone, CJobDispatcher::kJobFinished);
    }
}

// The command's state in the window: its rule, and the switch read only where the command
// has to read the switches first.
TEST_F(MiradexSimTest, CompareCommandNeedsTheSwitchReadOnlyOnTheReadingPath) {
    struct Case {
        const char* name;
        bool read, fromFile, jobThere;
        const char16_t* firmware;
        bool enabled;
    };
    const Case cases[] = {
        {"read over a file: the dialog, no job needed", true, true, false, u"299999999", true},
        {"read over a file of 3.00: enabled by its rule, shows nothing", true, true, false, u"300000000", true},
        {"read, set from the actuator: reads again", true, false, true, u"250000000", true},
        {"read, set from the actuator, no switch read", true, false, false, u"250000000", false},
        {"not read: reads", false, false, true, u"250000000", true},
        {"not read, no switch read", false, false, false, u"250000000", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_bMiradexRead = c.read;
        g_bLoadedFromFile = c.fromFile;
        g_nInterfaceType = 4;
        g_ParameterSet.byValidMarker = kValidMarker;
        g_ParameterSet.nDataSetVersion = 216;
        std::char_traits<char16_t>::copy(g_ParameterSet.szFirmwareVersion, c.firmware, 10);
        if (c.jobThere)
            RegisterServiceJobs(g_JobDispatcher, *doc, m_ui.get());
        else
            g_JobDispatcher.RegisterJob(kJobSwitches, {});
        EXPECT_EQ(m_frame->Router().Query(ID_MIRADEX_COMPARE).enabled, c.enabled);
    }
}

}  // namespace

#endif

}  // namespace miradex_sim_test
