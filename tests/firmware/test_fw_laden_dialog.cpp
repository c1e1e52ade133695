// The boot-switch firmware dialog (template 223): Start only after a file was chosen, types
// that are refused, a script run shown live in the log, Abbrechen that only sets the flag,
// Schließen that stores the port.

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTimer>

#include "firmware/DiaFWLaden.h"
#include "firmware/ScriptTestSupport.h"
#include "jobs/JobDispatcher.h"
#include "link/CommState.h"
#include "platform/FileDialog.h"
#include "platform/GuiTestApp.h"
#include "platform/MessageBox.h"
#include "platform/RegistryAcc.h"
#include "platform/Strings.h"
#include "sim/actuator/SimSerialPort.h"
#include "sim/boot/SimBootTarget.h"
#include "support/EventWait.h"
#include "support/FileDialogScript.h"
#include "support/MessageRecorder.h"
#include "support/TestPaths.h"

namespace {

// Builds on fw_test::ScriptRunTest, which supplies m_program, m_data, m_firmware and WriteScript.
// Each test here adds its own settings folder, scripted file-dialog answers and a record of the
// message boxes shown.
class FwLadenDialogTest : public fw_test::ScriptRunTest {
protected:
    // GuiApp comes before the base SetUp so that widgets can be made. The stored port is 5 while
    // g_nComPort starts at 0, so a 5 seen there later can only have been written by the dialog.
    void SetUp() override {
        testing_support::GuiApp();
        fw_test::ScriptRunTest::SetUp();
        CRegistryAcc::SetPort(5);
        g_nComPort = 0;
    }
    // The action is queued on a zero-delay timer owned by the dialog, so it runs once DoModal's
    // event loop is up. It must end the dialog itself, or DoModal never returns.
    static int RunModal(CDiaFWLaden& dlg, std::function<void()> act) {
        QTimer::singleShot(0, &dlg, [act] { act(); });
        return dlg.DoModal();
    }
    static void Click(CDiaFWLaden& dlg, int id) { dlg.GetDlgItemAs<QAbstractButton>(id)->click(); }
    static bool Enabled(CDiaFWLaden& dlg, int id) { return dlg.GetDlgItem(id)->isEnabled(); }
    // Points the dialog at the test's program folder, where scripts and BSL.B86 are written. It
    // also swaps in a boot-device check that always passes.
    void Prepare(CDiaFWLaden& dlg) {
        dlg.SetProgramFolder(m_program.path());
        dlg.ScriptEngine().SetBootDeviceCheck([] { return true; });
    }

    QTemporaryDir m_profile;
    // Declared after m_profile because members are built in declaration order and this one reads
    // its path. Settings the dialog stores land in that temporary folder.
    fw_test::ScopedEnv m_profileEnv{"XDG_CONFIG_HOME", m_profile.path().toUtf8()};
    // Answers file requests from a queue in order and keeps each request, so its filters and
    // default suffix can be checked.
    plat::FileDialogScript m_files;
    plat::MessageRecorder m_boxes;
};

TEST_F(FwLadenDialogTest, StartOnlyAfterAFileAndOtherTypesRefused) {
    CDiaFWLaden dlg;
    Prepare(dlg);
    // Two answers for two clicks on File: first a .bin, then a .vlr. Start refuses both.
    m_files.QueueAnswer(m_data.filePath(QStringLiteral("XY_v1.bin")));
    m_files.QueueAnswer(m_data.filePath(QStringLiteral("VQN_v305.vlr")));
    ASSERT_EQ(RunModal(dlg,
                       [&] {
                           EXPECT_EQ(dlg.windowTitle(), "Firmware hochladen");
                           EXPECT_FALSE(Enabled(dlg, CDiaFWLaden::IDC_BUTTON_START));
                           EXPECT_TRUE(Enabled(dlg, plat::IDOK));
                           EXPECT_TRUE(dlg.GetDlgItem(CDiaFWLaden::IDC_BUTTON_DESCRIPTION)->isHidden());
                           auto* progress = dlg.GetDlgItemAs<QProgressBar>(CDiaFWLaden::IDC_PROGRESS);
                           EXPECT_EQ(progress->maximum(), CDiaFWLaden::kProgressRange);
                           EXPECT_EQ(progress->value(), 0);

                           // The first pass picks XY_v1.bin (type 0), the second VQN_v305.vlr
                           // (type 5). Start turns usable after each pick but refuses, so no
                           // upload begins.
                           for (int type : {0, 5}) {
                               Click(dlg, CDiaFWLaden::IDC_BUTTON_FILE);
                               EXPECT_EQ(dlg.FileType(), type);
                               EXPECT_TRUE(Enabled(dlg, CDiaFWLaden::IDC_BUTTON_START));
                               Click(dlg, CDiaFWLaden::IDC_BUTTON_START);
                               EXPECT_FALSE(dlg.IsUploading());
                           }
                           EXPECT_EQ(dlg.GetDlgItemText(CDiaFWLaden::IDC_EDIT_FILE_NAME), "VQN_v305.vlr");
                           // One message 10628 appears per refused Start, and nothing reaches the
                           // log because no run began.
                           EXPECT_EQ(m_boxes.ShownIds(), (std::vector<unsigned>{10628, 10628}));
                           EXPECT_TRUE(dlg.LogText().isEmpty());
                           Click(dlg, plat::IDOK);
                       }),
              plat::IDOK);
    // Only the first file request is checked: five filters, default suffix bin.
    EXPECT_EQ(m_files.Requests().front().filters.size(), 5);
    EXPECT_EQ(m_files.Requests().front().defaultSuffix, "bin");
    EXPECT_EQ(g_nComPort, 5);  // "Port" 5 -> index 4 -> port 5 again
}

TEST_F(FwLadenDialogTest, OlderGenerationThroughTheBootLoader) {
    // A QN file of two records, the loader beside the program, the boot target on COM 5.
    QByteArray file;
    // Each record is a byte 20 followed by 24 copies of one letter, 'a' then 'b'. That makes 50
    // bytes, the image size the simulated target is set to expect.
    for (int r = 0; r < 2; ++r) {
        file.append(char(20));
        file.append(QByteArray(24, char('a' + r)));
    }
    const QString qn = m_data.filePath(QStringLiteral("QN_v262.bin"));
    fw_test::WriteFile(qn, file);
    fw_test::WriteFile(m_program.filePath(QStringLiteral("BSL.B86")), QByteArray(500, '\x42'));
    sim::SimBootTarget::Config config;
    config.imageSize = size_t(file.size());
    auto target = std::make_shared<sim::SimBootTarget>(config);
    sim::SimPortInstallation install = sim::InstallSimPort(target, 5);
    int endJobs = 0;
    // Counts end-of-upload jobs. The handler is removed again after the dialog closes, so it does
    // not outlive this counter.
    g_JobDispatcher.RegisterJob(CDiaFWLaden::kJobEndOfUpload, [&](unsigned) { ++endJobs; });

    CDiaFWLaden dlg;
    Prepare(dlg);
    m_files.QueueAnswer(qn);
    ASSERT_EQ(RunModal(dlg,
                       [&] {
                           Click(dlg, CDiaFWLaden::IDC_BUTTON_FILE);
                           // A QN_ name gives type 3, which goes through the boot loader; the
                           // loader file is sent first, as the log check below shows.
                           EXPECT_EQ(dlg.FileType(), 3);
                           Click(dlg, CDiaFWLaden::IDC_BUTTON_START);
                           EXPECT_TRUE(Enabled(dlg, plat::IDCANCEL));
                           // Waits up to 30000 for the run to end, then lets queued events run so
                           // the buttons and log show the final state.
                           plat::WaitUntil([&] { return !dlg.IsUploading(); }, 30000);
                           QCoreApplication::processEvents();
                           EXPECT_EQ(dlg.LastStatus(), CBootLoaderUpload::kStatusSuccess)
                               << dlg.LogText().toStdString();
                           EXPECT_TRUE(Enabled(dlg, CDiaFWLaden::IDC_BUTTON_START));
                           EXPECT_TRUE(Enabled(dlg, plat::IDOK));
                           EXPECT_TRUE(dlg.LogText().contains(QStringLiteral("Sende Datei BSL.B86\n")));
                           EXPECT_EQ(dlg.GetDlgItemAs<QPlainTextEdit>(CDiaFWLaden::IDC_EDIT_LOG)->toPlainText(),
                                     dlg.LogText());
                           Click(dlg, plat::IDOK);
                       }),
              plat::IDOK);
    g_JobDispatcher.RegisterJob(CDiaFWLaden::kJobEndOfUpload, nullptr);
    EXPECT_EQ(endJobs, 1);
    // The flash must hold exactly the file's 50 bytes, and the first line the target saw ran at
    // 38400 baud.
    EXPECT_EQ(target->Flash(), std::vector<uint8_t>(file.begin(), file.end()));
    EXPECT_EQ(target->Lines().at(0).baud, 38400u);
}

TEST_F(FwLadenDialogTest, ScriptRunShownLiveAndControlsLockedMeanwhile) {
    // The script prints 60 numbered lines, then loops until a file named go appears in
    // $TORVA_FW_DIR. The test can look at the running dialog for as long as it needs.
    WriteScript(
        "i=0; while [ $i -lt 60 ]; do echo \"line $i\"; i=$((i+1)); done\n"
        "while [ ! -e \"$TORVA_FW_DIR/go\" ]; do sleep 0.01; done\n"
        "echo last\n");
    CDiaFWLaden dlg;
    Prepare(dlg);
    m_files.QueueAnswer(m_firmware);
    ASSERT_EQ(
        RunModal(dlg,
                 [&] {
                     Click(dlg, CDiaFWLaden::IDC_BUTTON_FILE);
                     EXPECT_EQ(dlg.FileType(), 1);
                     Click(dlg, CDiaFWLaden::IDC_BUTTON_START);
                     EXPECT_TRUE(dlg.IsUploading());
                     // If Start began no run, the dialog is closed at once rather than waiting
                     // below for output that never comes.
                     if (!dlg.IsUploading()) return Click(dlg, plat::IDOK);
                     for (int id : {int(CDiaFWLaden::IDC_BUTTON_FILE), int(CDiaFWLaden::IDC_BUTTON_START), plat::IDOK,
                                    plat::IDCANCEL})
                         EXPECT_FALSE(Enabled(dlg, id)) << id;
                     auto* log = dlg.GetDlgItemAs<QPlainTextEdit>(CDiaFWLaden::IDC_EDIT_LOG);
                     plat::WaitUntil(
                         [&] {
                             // Each wait calls Poll, so the script's output and its end are taken
                             // in while the test waits.
                             dlg.ScriptEngine().Poll();
                             return dlg.LogText().contains(QStringLiteral("line 59\n"));
                         },
                         30000);
                     EXPECT_EQ(log->toPlainText(), dlg.LogText());
                     // Closing is not possible while the script runs.
                     dlg.close();
                     // After a Poll the dialog is still visible, so close was refused.
                     dlg.ScriptEngine().Poll();
                     EXPECT_TRUE(dlg.isVisible());
                     // Writing go into the run folder, which the script reads as $TORVA_FW_DIR,
                     // lets it print its last line and end.
                     fw_test::WriteFile(dlg.ScriptEngine().RunFolder() + QStringLiteral("/go"), "1");
                     plat::WaitUntil(
                         [&] {
                             dlg.ScriptEngine().Poll();
                             return !dlg.IsUploading();
                         },
                         30000);
                     EXPECT_EQ(dlg.LastStatus(), CScriptUpload::kStatusSuccess);
                     // After the script's last line comes message 10632 on a line of its own.
                     EXPECT_TRUE(dlg.LogText().endsWith(QStringLiteral("last\n") + plat::LoadResString(10632) + u'\n'));
                     EXPECT_EQ(log->toPlainText(), dlg.LogText());
                     QCoreApplication::processEvents();
                     // The log must be scrolled to its end. A maximum above zero shows the lines
                     // overflow the box, so the first check cannot pass on a log with no scroll
                     // range.
                     EXPECT_EQ(log->verticalScrollBar()->value(), log->verticalScrollBar()->maximum());
                     EXPECT_GT(log->verticalScrollBar()->maximum(), 0);
                     for (int id : {int(CDiaFWLaden::IDC_BUTTON_FILE), int(CDiaFWLaden::IDC_BUTTON_START), plat::IDOK})
                         EXPECT_TRUE(Enabled(dlg, id)) << id;
                     const QString folder = plat::BuildPath(QStringLiteral("/screenshots"));
                     QDir().mkpath(folder);
                     dlg.grab().save(folder + QStringLiteral("/dialog_223.png"));
                     Click(dlg, plat::IDOK);
                 }),
        plat::IDOK);
    EXPECT_EQ(dlg.CancelFlag(), 1);
}

// With no upload running, Abbrechen raises the cancel flag from 0 to 1 and leaves the dialog open;
// only OK closes it.
TEST_F(FwLadenDialogTest, AbbrechenOnlySetsTheCancelFlag) {
    CDiaFWLaden dlg;
    ASSERT_EQ(RunModal(dlg,
                       [&] {
                           EXPECT_EQ(dlg.CancelFlag(), 0);
                           Click(dlg, plat::IDCANCEL);
                           EXPECT_EQ(dlg.CancelFlag(), 1);
                           EXPECT_TRUE(dlg.isVisible());
                           Click(dlg, plat::IDOK);
                       }),
              plat::IDOK);
}

}  // namespace
