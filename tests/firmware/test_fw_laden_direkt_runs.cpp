// Uploads the direct-upload dialog runs on its worker thread: the report plumbing between the
// worker and the dialog's thread, the bootstrap-loader road with a failure and a second Start,
// and the dialog's own telegram sender, whose mask each direct upload clears.

#include <QAbstractButton>
#include <QThread>
#include <QTimer>

#include "firmware/DiaFWLadenDirekt.h"
#include "firmware/FirmwareTestSupport.h"
#include "firmware/ScriptTestSupport.h"
#include "firmware/UploadThread.h"
#include "jobs/JobDispatcher.h"
#include "platform/FileDialog.h"
#include "platform/GuiTestApp.h"
#include "platform/MessageBox.h"
#include "platform/RegistryAcc.h"
#include "platform/Strings.h"
#include "platform/TickClock.h"
#include "sim/actuator/SimActuator.h"
#include "sim/actuator/SimSerialPort.h"
#include "sim/boot/SimBootTarget.h"
#include "support/EventWait.h"
#include "support/FakeTickClock.h"
#include "support/FileDialogScript.h"
#include "support/MessageRecorder.h"

namespace test_fw_laden_direkt_runs {

namespace {

using Dlg = CDiaFWLadenDirekt;

// Records the calls in order, with the thread each ran on.
class Target : public DirectUploadReport {
public:
    // Each override records one line of text through Note, so the test can compare the whole
    // sequence of calls with one vector.
    void ClearSteps() override { Note("clear"); }
    void AddStep(unsigned id) override { Note("step " + std::to_string(id)); }
    void AddStepText(unsigned id, const QString& text, int image) override {
        Note("text " + std::to_string(id) + " " + text.toStdString() + " " + std::to_string(image));
    }
    void SetStepState(int image) override { Note("state " + std::to_string(image)); }
    // Both counts are 64-bit. The test passes a whole of 3ull << 30 = 3221225472, which is above
    // 2^31, and expects that exact number back.
    void SetProgress(uint64_t part, uint64_t whole) override {
        Note("progress " + std::to_string(part) + "/" + std::to_string(whole));
    }
    void ShowStatus(int code) override { Note("status " + std::to_string(code)); }
    void EnableCancel(bool enable) override { Note(enable ? "cancel on" : "cancel off"); }
    bool AskYesNo(unsigned id) override {
        Note("ask " + std::to_string(id));
        return true;
    }
    // onOwnerThread only ever goes from true to false. A single call that runs off the
    // application's thread makes it false for the rest of the test.
    void Note(const std::string& what) {
        calls.push_back(what);
        onOwnerThread = onOwnerThread && QThread::currentThread() == qApp->thread();
    }
    std::vector<std::string> calls;
    bool onOwnerThread = true;
};

// The job runs on the upload thread. Every report call it makes must come out on the owner's
// thread in the same order, and the job's return value must reach the completion callback.
TEST(UploadThread, ReportsReachTheOwnerInOrderAndQuestionsWaitForTheAnswer) {
    testing_support::GuiApp();
    QObject owner;
    Target target;
    std::atomic<int> cancel{0};
    // -1 means "not finished yet", because every status used here is zero or more.
    int done = -1;
    bool answer = false;
    {
        CUploadThread thread(owner);
        // The report wraps the target and shares the cancel flag with the worker. Each call the
        // job makes on it is handed over to the owner's thread.
        QueuedDirectReport report(thread, target, cancel);
        ASSERT_TRUE(thread.Start(
            [&] {
                report.ClearSteps();
                report.AddStep(10501);
                report.AddStepText(10506, QStringLiteral("305240131"), 1);
                report.SetProgress(1, 3ull << 30);
                answer = report.AskYesNo(10668);
                report.SetStepState(2);
                report.EnableCancel(false);
                report.ShowStatus(9);
                return 9;
            },
            [&](int status) { done = status; }));
        // A second Start is refused while the first job still runs.
        EXPECT_FALSE(thread.Start([] { return 0; }, [](int) {}));  // one upload at a time
        // Queued reports and the completion callback are only delivered while this loop processes
        // the owner's events.
        ASSERT_TRUE(fw_test::ProcessEventsUntil([&] { return done >= 0; }));
        // Once the completion callback has run, the thread no longer counts as running.
        EXPECT_FALSE(thread.Running());
    }
    EXPECT_EQ(done, 9);
    EXPECT_TRUE(answer);
    EXPECT_TRUE(target.onOwnerThread);
    EXPECT_EQ(target.calls,
              (std::vector<std::string>{"clear", "step 10501", "text 10506 305240131 1", "progress 1/3221225472",
                                        "ask 10668", "state 2", "cancel off", "status 9"}));
}

TEST(UploadThread, ACancelWhileAQuestionWaitsAnswersNo) {
    testing_support::GuiApp();
    QObject owner;
    Target target;
    // asking and returned let the test thread follow where the worker is, without processing any
    // events.
    std::atomic<int> cancel{0}, asking{0}, returned{0};
    int done = -1;
    bool answer = true;
    {
        CUploadThread thread(owner);
        QueuedDirectReport report(thread, target, cancel);
        thread.Start(
            [&] {
                asking = 1;
                answer = report.AskYesNo(10668);
                returned = 1;
                return 6;
            },
            [&](int status) { done = status; });
        // The owner's thread takes no event meanwhile, so no answer can come: only the cancel
        // lets the question return.
        while (!asking.load()) QThread::yieldCurrentThread();
        // Raising the cancel flag is the only thing that can release the pending question here.
        cancel = 1;
        while (!returned.load()) QThread::yieldCurrentThread();
        EXPECT_FALSE(answer);
        // Only now do events run, which delivers the completion callback with the job's 6.
        ASSERT_TRUE(fw_test::ProcessEventsUntil([&] { return done >= 0; }));
    }
    EXPECT_EQ(done, 6);
    EXPECT_TRUE(target.calls.empty());  // the question abandoned is not put any more
}

class DirektRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        CRegistryAcc::SetPort(kCom);
    }
    static void Click(Dlg& dlg, int id) { dlg.GetDlgItemAs<QAbstractButton>(id)->click(); }
    // The zero timer starts act inside the modal loop that DoModal opens. EndDialog then lets
    // DoModal return. act is copied into the lambda, but dlg is captured by reference and must
    // outlive the call.
    void RunModal(Dlg& dlg, std::function<void()> act) {
        QTimer::singleShot(0, &dlg, [&dlg, act] {
            act();
            dlg.EndDialog(plat::IDOK);
        });
        dlg.DoModal();
    }

    // The same port number is written to the registry in SetUp and used for each simulated port
    // installation.
    static constexpr int kCom = 6;
    QTemporaryDir m_profile, m_program, m_data;
    // This points XDG_CONFIG_HOME at a temporary folder, so settings written during the test stay
    // out of the real profile.
    fw_test::ScopedEnv m_profileEnv{"XDG_CONFIG_HOME", m_profile.path().toUtf8()};
    plat::FileDialogScript m_files;
    plat::MessageRecorder m_boxes;
    plat::FakeTickClock m_clock;
};

TEST_F(DirektRunTest, LoaderRoadFailsThenASecondStartCompletes) {
    QByteArray file;
    // This builds three records, each the byte 20 followed by 24 copies of 'k', 'l' or 'm'. That
    // is 3 × 25 = 75 bytes.
    for (int r = 0; r < 3; ++r) file.append(char(20)).append(QByteArray(24, char('k' + r)));
    const QString qn = m_data.filePath(QStringLiteral("QN_v262.bin"));
    fw_test::WriteFile(qn, file);
    fw_test::WriteFile(m_program.filePath(QStringLiteral("BSL.B86")), QByteArray(960, '\x21'));
    sim::SimBootTarget::Config config;
    config.imageSize = size_t(file.size());
    // The simulated target goes silent at record 2, so the first run must end with an
    // acknowledgement timeout.
    config.fault = sim::BootFault::SilenceAtRecord;
    config.faultRecord = 2;
    auto target = std::make_shared<sim::SimBootTarget>(config);
    sim::SimPortInstallation install = sim::InstallSimPort(target, kCom);
    int endJobs = 0;
    // endJobs counts how often the end-of-upload job is dispatched. The failed run must not
    // dispatch it, and the successful one must dispatch it exactly once.
    g_JobDispatcher.RegisterJob(Dlg::kJobEndOfUpload, [&](unsigned) { ++endJobs; });

    Dlg dlg(Dlg::kModeSerial);
    dlg.SetProgramFolder(m_program.path());
    m_files.QueueAnswer(qn);
    RunModal(dlg, [&] {
        // Ticking the boot switch before Start selects the bootstrap-loader road.
        Click(dlg, Dlg::IDC_CHECK_BOOT_SWITCH);
        Click(dlg, Dlg::IDC_BUTTON_FILE);
        Click(dlg, Dlg::IDC_BUTTON_START);
        EXPECT_TRUE(dlg.IsUploading());
        // While uploading, OK, the boot switch, Start and the file button are disabled. Only the
        // cancel button stays enabled.
        for (int id :
             {plat::IDOK, int(Dlg::IDC_CHECK_BOOT_SWITCH), int(Dlg::IDC_BUTTON_START), int(Dlg::IDC_BUTTON_FILE)})
            EXPECT_FALSE(dlg.GetDlgItem(id)->isEnabled()) << id;
        EXPECT_TRUE(dlg.GetDlgItem(Dlg::IDC_BUTTON_CANCEL_UPLOAD)->isEnabled());
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_EDIT_STATUS), plat::LoadResString(10510));
        ASSERT_TRUE(fw_test::ProcessEventsUntil([&] { return !dlg.IsUploading(); }));
        // One more round of events lets any reports still queued from the worker reach the dialog
        // before its texts are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(dlg.LastStatus(), CBootLoaderUpload::kStatusAckTimeout);
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_EDIT_STATUS), plat::LoadResString(10689));
        EXPECT_TRUE(dlg.LogText().endsWith(plat::LoadResString(10629) + u'\n')) << dlg.LogText().toStdString();
        EXPECT_FALSE(dlg.GetDlgItem(Dlg::IDC_BUTTON_CANCEL_UPLOAD)->isEnabled());
        EXPECT_EQ(endJobs, 0);

        // The boot-switch road is the recovery: Start again, without leaving the dialog.
        target->SetConfig(sim::SimBootTarget::Config{.imageSize = size_t(file.size())});
        ASSERT_TRUE(dlg.GetDlgItem(Dlg::IDC_BUTTON_START)->isEnabled());
        Click(dlg, Dlg::IDC_BUTTON_START);
        ASSERT_TRUE(fw_test::ProcessEventsUntil([&] { return !dlg.IsUploading(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(dlg.LastStatus(), 0) << dlg.LogText().toStdString();
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_EDIT_STATUS), plat::LoadResString(10513));
        EXPECT_EQ(dlg.CancelFlag(), 0);
    });
    // Registering nullptr removes the lambda, so the dispatcher no longer refers to the local
    // endJobs.
    g_JobDispatcher.RegisterJob(Dlg::kJobEndOfUpload, nullptr);
    EXPECT_EQ(endJobs, 1);
    // The flash must hold the whole 75-byte file, written by the second run.
    EXPECT_EQ(target->Flash(), std::vector<uint8_t>(file.begin(), file.end()));
}

TEST_F(DirektRunTest, OwnSenderKeepsItsMaskUntilTheNextDirectUpload) {
    auto dev = std::make_shared<sim::SimActuator>();
    sim::SimPortInstallation install = sim::InstallSimPort(dev, kCom);
    const QString vqn = m_data.filePath(QStringLiteral("VQN_v305.bin"));
    fw_test::WriteFile(vqn, fw_test::Container({QByteArray("record")}));
    Dlg dlg(Dlg::kModeSerial);
    m_files.QueueAnswer(vqn);
    RunModal(dlg, [&] {
        // The test opens the port itself, at 38400 baud without parity, to use the dialog's own
        // sender before any upload.
        ASSERT_EQ(dlg.ComIo().OpenComPort(kCom, 38400, plat::NOPARITY), 1);
        uint32_t value = 255;
        // Writing 255 to register 0 makes the connection request. The simulated actuator's default
        // answer leaves the sender masked.
        EXPECT_EQ(dlg.ProtocolTransaction(0, value, CFwProtocol::kWrite, 2000), 1);
        EXPECT_TRUE(dlg.Protocol().Masked());
        value = 0;
        EXPECT_EQ(dlg.ProtocolTransaction(211, value, CFwProtocol::kRead, 2000), 1);
        EXPECT_EQ(value, dev->GetRegister(211, 211));
        // The actuator confirms that it got the read masked.
        EXPECT_TRUE(dev->Requests().back().masked);
        // The port is closed so that the upload can open it again.
        dlg.ComIo().ClosePort();

        Click(dlg, Dlg::IDC_BUTTON_FILE);
        Click(dlg, Dlg::IDC_BUTTON_START);
        // Start clears the mask at once, before the worker has finished.
        EXPECT_FALSE(dlg.Protocol().Masked());
        EXPECT_EQ(dlg.Protocol().Mask(), (std::array<uint8_t, 12>{}));
        ASSERT_TRUE(fw_test::ProcessEventsUntil([&] { return !dlg.IsUploading(); }));
        QCoreApplication::processEvents();
        // Only a non-negative end status is required here; the point of this test is the mask.
        EXPECT_GE(dlg.LastStatus(), 0);
        EXPECT_TRUE(dlg.GetDlgItem(Dlg::IDC_BUTTON_START)->isEnabled());
    });
}

}  // namespace

namespace {

// The fixture uses m_program and m_firmware from its base, and adds a temporary profile, scripted
// file answers and a recorder for message boxes.
class DirektScriptTest : public fw_test::ScriptRunTest {
protected:
    QTemporaryDir m_profile;
    fw_test::ScopedEnv m_profileEnv{"XDG_CONFIG_HOME", m_profile.path().toUtf8()};
    plat::FileDialogScript m_files;
    plat::MessageRecorder m_boxes;
};

// With the box ticked and VELOR files allowed, a VELOR container goes through the update script;
// its output is the dialog's log and its outcome the status line.
TEST_F(DirektScriptTest, VelorContainerWithTheBoxRunsTheUpdateScript) {
    testing_support::GuiApp();
    WriteScript("echo \"flashing $(ls \"$TORVA_FW_DIR\" | wc -l) records\"\n");
    Dlg dlg(Dlg::kModeSerial);
    dlg.SetUpdateBootMode(true);
    dlg.SetProgramFolder(m_program.path());
    // The boot-device check always succeeds, so the script road starts without any device present.
    dlg.ScriptEngine().SetBootDeviceCheck([] { return true; });
    m_files.QueueAnswer(m_firmware);
    QTimer::singleShot(0, &dlg, [&] {
        dlg.GetDlgItemAs<QAbstractButton>(Dlg::IDC_CHECK_BOOT_SWITCH)->click();
        dlg.GetDlgItemAs<QAbstractButton>(Dlg::IDC_BUTTON_FILE)->click();
        dlg.GetDlgItemAs<QAbstractButton>(Dlg::IDC_BUTTON_START)->click();
        EXPECT_TRUE(dlg.IsUploading());
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_EDIT_STATUS), plat::LoadResString(10510));
        // Each check first calls Poll on the script engine, then tests whether the upload has
        // ended. The wait gives up after 30000 ms.
        plat::WaitUntil(
            [&] {
                dlg.ScriptEngine().Poll();
                return !dlg.IsUploading();
            },
            30000);
        EXPECT_EQ(dlg.LastStatus(), CScriptUpload::kStatusSuccess);
        EXPECT_TRUE(dlg.LogText().contains(QStringLiteral("flashing 2 records\n"))) << dlg.LogText().toStdString();
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_EDIT_STATUS), plat::LoadResString(10513));
        EXPECT_TRUE(dlg.GetDlgItem(Dlg::IDC_BUTTON_START)->isEnabled());
        // This test does not use RunModal, so it closes the dialog itself to let DoModal return.
        dlg.EndDialog(plat::IDOK);
    });
    dlg.DoModal();
}

}  // namespace

}  // namespace test_fw_laden_direkt_runs
