// The test bench's two read-and-save commands with two simulated actuators, one on the wired
// port of the settings and one on the Bluetooth port of the test-bench settings: each command
// reads its own actuator and leaves the link on that port's transport.

#include "jobs/test_job_support.h"
#include "support/ManualTimers.h"

#ifdef COMTORVA_HAVE_SIM

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <memory>

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/ModeFlags.h"
#include "app/PrintCommands.h"
#include "jobs/JobResult.h"
#include "jobs/ReadAllJob.h"
#include "jobs/ReadJobs.h"
#include "jobs/ServiceJobs.h"
#include "model/DeliveryCopies.h"
#include "platform/GuiTestApp.h"
#include "platform/RegistryAcc.h"
#include "platform/Timers.h"

namespace testbench_bluetooth_test {

namespace {

// Port of the test-bench Bluetooth settings on which m_bt is installed; the two works numbers
// differ so that each delivery copy shows which actuator was read.
constexpr int kBtCom = 9;
constexpr uint64_t kWiredWorks = 1111111111111ULL;
constexpr uint64_t kBtWorks = 2222222222222ULL;

class TestBenchBluetooth : public jobtest::JobTest {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        JobTest::SetUp();
        g_JobDispatcher.ResetState();
        g_bTestBench = 1;
        sim::SimActuator::Config wired;
        wired.worksNumber = wired.secondWorksNumber = kWiredWorks;
        Configure(wired);
        sim::SimActuator::Config bt;
        bt.worksNumber = bt.secondWorksNumber = kBtWorks;
        m_bt = std::make_shared<sim::SimActuator>(bt);
        // m_bt is reached only through this installation on kBtCom; TearDown resets it before
        // JobTest::TearDown.
        m_btInstall = std::make_unique<sim::SimPortInstallation>(m_bt, kBtCom);

        // The wired actuator answers on jobtest::kCom with com type 1, and the Bluetooth one on
        // kBtCom; after the Bluetooth command the test expects g_nComType 2 and port kBtCom, and
        // after the wired one it expects type 1 and this port again.
        CRegistryAcc::SetPort(jobtest::kCom);
        CRegistryAcc::SetComType(1);
        g_nTestBenchBtComPort = kBtCom;
        ASSERT_TRUE(m_bench.isValid());
        // Both folders must exist, because CopiesExist requires each copy in both of them.
        for (const char* f : {"eins", "zwei"}) ASSERT_TRUE(QDir().mkpath(m_bench.filePath(f)));
        SetDeliveryFolders(m_bench.filePath("eins"), m_bench.filePath("zwei"));

        m_frame = std::make_unique<CMainFrame>(doc.get());
        RegisterReadJobs(g_JobDispatcher, *doc, nullptr);
    }
    void TearDown() override {
        // These job ids get empty handlers before the frame and the settings it reads are torn
        // down.
        for (unsigned id : {1u, 6u, 7u, 9u, 28u}) g_JobDispatcher.RegisterJob(id, {});
        m_frame.reset();
        SetPrintPreparation({});
        SetPrintCharsetSource({});
        SetDeliveryFolders(QString(), QString());
        ReadAllJob().SetDocument(nullptr);
        g_JobDispatcher.ResetState();
        // A command that ended early could leave these flags set, and the next test would then
        // find its commands off.
        g_bComBusy = g_bJobActive = 0;
        g_bTestBench = 0;
        g_nTestBenchBtComPort = 0;
        m_btInstall.reset();
        JobTest::TearDown();
    }
    // Runs a read-and-save command to its end.
    void RunCommand(unsigned id) {
        // Without forgetting the outcome, the loop would see the previous run's kJobDone and stop
        // before this read had started.
        ForgetJobOutcome(CReadAllJob::kJobId);
        ASSERT_TRUE(m_frame->Router().Execute(id)) << id;
        // At most 50000 steps of 20 ms on the manual clock, which is 1000 s of simulated time,
        // before the outcome is checked.
        for (int i = 0; i < 50000 && LastOutcomeOfJob(CReadAllJob::kJobId).result == kJobRunning; ++i)
            m_timers.Advance(clock, 20);
        ASSERT_EQ(LastOutcomeOfJob(CReadAllJob::kJobId).result, kJobDone);
        // The port is closed after each run, so the next command opens its own port with its own
        // transport.
        g_ComIO.CloseComPort();
    }
    // The delivery copy `letter` of works number `works` in both folders.
    bool CopiesExist(uint64_t works, const char* letter) const {
        const QString digits = WorksNumberDigits(works);
        for (const char* f : {"eins", "zwei"}) {
            // The copies lie in a subfolder named after the first six digits of the works number,
            // and the file name ends in the letter, for example "_Ausliefer_a.ste".
            const QString path = m_bench.filePath(QString::fromLatin1(f) + "/Ste " + digits.left(6) + "/" + digits +
                                                  "_Ausliefer_" + QString::fromLatin1(letter) + ".ste");
            if (!QFileInfo::exists(path)) return false;
        }
        return true;
    }

    std::shared_ptr<sim::SimActuator> m_bt;
    std::unique_ptr<sim::SimPortInstallation> m_btInstall;
    QTemporaryDir m_bench;
    std::unique_ptr<CMainFrame> m_frame;
    plat::ManualTimers m_timers;
};

TEST_F(TestBenchBluetooth, EachCommandReadsItsOwnPort) {
    RunCommand(ID_TESTBENCH_READ_SAVE);
    EXPECT_TRUE(CopiesExist(kWiredWorks, "a"));
    EXPECT_EQ(m_bt->RequestCount(), 0u);
    // Interface type 4 is the wired link; after the Bluetooth command the type is 3.
    EXPECT_EQ(g_nInterfaceType, 4);

    const size_t wiredBefore = dev->RequestCount();
    RunCommand(ID_TESTBENCH_READ_SAVE_BT);
    EXPECT_TRUE(CopiesExist(kBtWorks, "a"));
    EXPECT_GT(m_bt->RequestCount(), 0u);
    EXPECT_EQ(dev->RequestCount(), wiredBefore);
    EXPECT_EQ(g_nComPort, kBtCom);
    EXPECT_EQ(g_nComType, 2);
    EXPECT_EQ(g_nInterfaceType, 3);

    // F12 again: back on the wired port with its own transport.
    const size_t btBefore = m_bt->RequestCount();
    RunCommand(ID_TESTBENCH_READ_SAVE);
    // The second read of the wired actuator leaves copy "b". The Bluetooth actuator has been read
    // only once, so it has no "b".
    EXPECT_TRUE(CopiesExist(kWiredWorks, "b"));
    EXPECT_FALSE(CopiesExist(kBtWorks, "b"));
    EXPECT_EQ(m_bt->RequestCount(), btBefore);
    EXPECT_EQ(g_nComPort, jobtest::kCom);
    EXPECT_EQ(g_nComType, 1);
    EXPECT_EQ(g_nInterfaceType, 4);
}

TEST_F(TestBenchBluetooth, BluetoothCommandNeedsAPort) {
    // Port 0 means no Bluetooth port is set: the command is refused before any request reaches
    // either actuator.
    g_nTestBenchBtComPort = 0;
    m_frame->UpdateCommandUI();
    EXPECT_FALSE(m_frame->Router().Execute(ID_TESTBENCH_READ_SAVE_BT));
    EXPECT_EQ(m_bt->RequestCount(), 0u);
    EXPECT_EQ(dev->RequestCount(), 0u);
}

// The frame's commands now wired follow their rules: the simulations need a link, no job and
// job 18; the Bluetooth read-and-save needs its port.
TEST_F(TestBenchBluetooth, WiredCommandsFollowTheirRules) {
    auto enabled = [&](unsigned id) {
        m_frame->UpdateCommandUI();
        QAction* action = m_frame->Router().FindAction(id);
        return action && action->isEnabled();
    };
    g_nInterfaceType = 4;
    // Interface 4 gives a link, but the simulation stays off until RegisterServiceJobs has
    // registered job 18.
    EXPECT_FALSE(enabled(ID_CONTROL_SYSTEM_SIM));  // job 18 not registered
    RegisterServiceJobs(g_JobDispatcher, *doc, nullptr);
    for (unsigned id : {ID_CONTROL_SYSTEM_SIM, ID_PROFIBUS_TELEGRAM}) {
        SCOPED_TRACE(id);
        g_nInterfaceType = 4;
        EXPECT_TRUE(enabled(id));
        g_bJobActive = 1;
        EXPECT_FALSE(enabled(id));
        g_bJobActive = 0;
        // Interface 0 means no link, so both simulations must be off even with no job active.
        g_nInterfaceType = 0;
        EXPECT_FALSE(enabled(id));
    }
    EXPECT_TRUE(enabled(ID_TESTBENCH_READ_SAVE_BT));
    g_nTestBenchBtComPort = 0;
    EXPECT_FALSE(enabled(ID_TESTBENCH_READ_SAVE_BT));
    EXPECT_TRUE(enabled(ID_TESTBENCH_READ_SAVE));
    // Service registration added jobs 10 to 24, which TearDown does not clear, so they are cleared
    // here.
    for (unsigned id = 10; id <= 24; ++id) g_JobDispatcher.RegisterJob(id, {});
}

}  // namespace

#endif

}  // namespace testbench_bluetooth_test
