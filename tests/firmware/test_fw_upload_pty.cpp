// Both firmware dialogs upload older-generation files (QN and MX) through the bootstrap loader
// over the real serial layer to the boot target on a pseudo-terminal; the end-of-upload job then
// runs against the restarted target on the same line. The line must carry exactly the sync byte,
// the loader padded to 960 bytes and the records; the flash must equal the file.

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QTimer>
#include <memory>
#include <type_traits>

#include "firmware/DiaFWLaden.h"
#include "firmware/DiaFWLadenDirekt.h"
#include "firmware/FirmwareTestSupport.h"
#include "firmware/ScriptTestSupport.h"
#include "jobs/JobDispatcher.h"
#include "jobs/JobGlobals.h"
#include "jobs/ServiceJobs.h"
#include "link/ComIO.h"
#include "link/CommState.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "platform/FileDialog.h"
#include "platform/GuiTestApp.h"
#include "platform/MessageBox.h"
#include "platform/RegistryAcc.h"
#include "platform/Strings.h"
#include "sim/actuator/PtySimServer.h"
#include "sim/boot/SimBootTarget.h"
#include "support/EventWait.h"
#include "support/FileDialogScript.h"
#include "support/MessageRecorder.h"

namespace test_fw_upload_pty {

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kCom = 5;

QByteArray Records(char tag) {
    QByteArray file;
    for (int r = 0; r < 3; ++r) {
        const int length = 12 + 50 * r;
        file.append(char(length));
        for (int i = 0; i < length + 4; ++i) file.append(char(tag + r * 7 + i));
    }
    return file;
}

// The job timers as the test drives them: one armed timer, ticked by hand.
class Timers : public JobTimers {
public:
    unsigned SetTimer(unsigned id, uint32_t) override { return armed = id; }
    bool KillTimer(unsigned id) override {
        if (armed != id) return false;
        armed = 0;
        return true;
    }
    unsigned armed = 0;
};

class FwUploadPtyTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        CRegistryAcc::SetPort(kCom);
        fw_test::WriteFile(m_program.filePath(QStringLiteral("BSL.B86")), QByteArray(700, '\x3A'));
        m_doc.InitParameterGlobals();
        g_nInterfaceType = 4;
        g_nComPort = kCom;
        g_bComBusy = g_bJobActive = 0;
        g_JobDispatcher.SetTimers(&m_timers);
        RegisterServiceJobs(g_JobDispatcher, m_doc, nullptr);
    }
    void TearDown() override {
        g_ComIO.CloseComPort();
        g_JobDispatcher.SetTimers(nullptr);
        g_nInterfaceType = 0;
    }

    // Opens the dialog, chooses `file`, starts and waits for the end of the upload.
    template <class Dialog>
    void Upload(Dialog& dlg, const QString& file, bool tickBox) {
        m_files.QueueAnswer(file);
        QTimer::singleShot(0, &dlg, [&] {
            dlg.SetProgramFolder(m_program.path());
            if (tickBox) dlg.template GetDlgItemAs<QAbstractButton>(CDiaFWLadenDirekt::IDC_CHECK_BOOT_SWITCH)->click();
            dlg.template GetDlgItemAs<QAbstractButton>(Dialog::IDC_BUTTON_FILE)->click();
            dlg.template GetDlgItemAs<QAbstractButton>(Dialog::IDC_BUTTON_START)->click();
            plat::WaitUntil([&] { return !dlg.IsUploading(); }, 60000);
            QCoreApplication::processEvents();
            if constexpr (std::is_same_v<Dialog, CDiaFWLadenDirekt>)
                m_statusLine = dlg.GetDlgItemText(CDiaFWLadenDirekt::IDC_EDIT_STATUS);
            dlg.EndDialog(plat::IDOK);
        });
        dlg.DoModal();
    }
    // Ticks the end-of-upload job to its end; false when it did not end.
    bool DriveJob(const std::function<void()>& eachTick = {}) {
        for (int tick = 0; m_timers.armed && tick < 20000; ++tick) {
            if (eachTick) eachTick();
            g_JobDispatcher.OnTimer(m_timers.armed);
        }
        return m_timers.armed == 0;
    }

    QTemporaryDir m_program, m_data, m_runtime, m_profile;
    fw_test::ScopedEnv m_runtimeEnv{"XDG_RUNTIME_DIR", m_runtime.path().toUtf8()};
    fw_test::ScopedEnv m_profileEnv{"XDG_CONFIG_HOME", m_profile.path().toUtf8()};
    plat::FileDialogScript m_files;
    plat::MessageRecorder m_boxes;
    Timers m_timers;
    CParDoc m_doc;
    QString m_statusLine;
};

TEST_F(FwUploadPtyTest, QnAndMxThroughBothDialogsThenTheEndOfUploadJob) {
    const struct {
        const char* name;
        bool direct;
        const char* file;
        bool switchStaysOn;
    } cases[] = {
        {"boot-switch dialog, QN, switched off", false, "QN_v262.bin", false},
        {"boot-switch dialog, MX, switch stays on", false, "MX_v262.bin", true},
        {"direct dialog, QN, switch stays on", true, "QN_v262.bin", true},
        {"direct dialog, MX, switched off", true, "MX_v262.bin", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = m_data.filePath(QString::fromLatin1(c.file));
        const QByteArray file = Records(c.file[0]);
        fw_test::WriteFile(path, file);
        sim::SimBootTarget::Config config;
        config.imageSize = size_t(file.size());
        config.bootSwitchOn = c.switchStaysOn;
        config.firmware.banks[211][4] = 1;  // word A: the job asks the switch's register
        auto target = std::make_shared<sim::SimBootTarget>(config);
        sim::PtySimServer server(target);
        const std::string pty = server.Start();
        ASSERT_FALSE(pty.empty());
        fw_test::ScopedEnv com{"COMTORVA_COM5", QByteArray::fromStdString(pty)};
        m_boxes.Clear();

        int status = -1;
        if (c.direct) {
            CDiaFWLadenDirekt dlg(CDiaFWLadenDirekt::kModeSerial);
            Upload(dlg, path, true);
            status = dlg.LastStatus();
            EXPECT_EQ(m_statusLine, plat::LoadResString(10513));
        } else {
            CDiaFWLaden dlg;
            Upload(dlg, path, false);
            status = dlg.LastStatus();
        }
        EXPECT_EQ(status, 0);
        Bytes line = {0x00};
        line.insert(line.end(), 700, 0x3A);
        line.insert(line.end(), 260, 0x00);
        line.insert(line.end(), file.begin(), file.end());
        EXPECT_EQ(target->ReceivedBytes(), line);
        EXPECT_EQ(target->Flash(), Bytes(file.begin(), file.end()));
        // The line as the loader left it: 38400 baud, no parity.
        {
            const int fd = ::open(pty.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            termios tio{};
            EXPECT_EQ(tcgetattr(fd, &tio), 0);
            EXPECT_EQ(cfgetospeed(&tio), speed_t(B38400));
            EXPECT_EQ(tio.c_cflag & PARENB, 0u);
            ::close(fd);
        }

        // The end-of-upload job was started by the complete upload.
        ASSERT_EQ(m_timers.armed, CDiaFWLaden::kJobEndOfUpload);
        if (c.switchStaysOn) {
            // OK while the switch is still on asks again; Cancel stops asking.
            m_boxes.QueueAnswer(plat::IDOK);
            m_boxes.QueueAnswer(plat::IDCANCEL);
        }
        ASSERT_TRUE(DriveJob());
        EXPECT_EQ(g_JobDispatcher.m_nJobDone, CJobDispatcher::kJobFinished);
        const auto shown = m_boxes.ShownIds();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), 10042u), c.switchStaysOn ? 2 : 0);
        EXPECT_EQ(g_bComBusy, 0);
        server.Stop();
    }
}

}  // namespace

}  // namespace test_fw_upload_pty
