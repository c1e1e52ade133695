// Every serial upload road on a line that keeps talking (one byte every 400 ms, never the
// answer the road waits for): a cancel ends the direct VELOR, the direct classic and the
// bootstrap-loader road within seconds, with the cancel's status, whether the bytes come
// from the open on (the drain) or only once the road has sent something (the wait for the
// answer); and a dialog that goes away with the program during such an upload returns.
//
// The roads run on the fake clock, so none of their own time limits ends them first: only the
// cancel does. The line is a real pseudo-terminal, so the time from the cancel to the end is
// measured in real time, against a generous bound.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <thread>
#include <type_traits>

#include "firmware/BootLoaderUpload.h"
#include "firmware/DiaFWLaden.h"
#include "firmware/DiaFWLadenDirekt.h"
#include "firmware/DirectUploadTestSupport.h"
#include "firmware/TalkingLineTestSupport.h"
#include "link/ComIoFW.h"
#include "platform/GuiTestApp.h"
#include "platform/MessageBox.h"
#include "platform/RegistryAcc.h"
#include "platform/Strings.h"
#include "support/FakeTickClock.h"
#include "support/FileDialogScript.h"
#include "support/MessageRecorder.h"

namespace test_fw_talking_line {

namespace {

constexpr int kCom = 23;
constexpr qint64 kCancelBoundMs = 5000;
constexpr int kDrainingPeriodMs = 50;

enum class Road { Velor, Classic, Loader };

const char* RoadName(Road road) {
    return road == Road::Velor ? "direct VELOR" : road == Road::Classic ? "direct classic" : "bootstrap loader";
}

class BootLoaderLog : public BootLoaderReport {
public:
    void AppendLog(const QString& text, bool lineEnd) override {
        log += text;
        if (lineEnd) log += u'\n';
    }
    void ShowError(unsigned) override {}
    void SetProgress(uint64_t, uint64_t) override {}
    void UploadComplete() override { ++completions; }
    QString log;
    int completions = 0;
};

class TalkingLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        CRegistryAcc::SetPort(kCom);
        fw_test::WriteFile(m_folder.filePath(QStringLiteral("BSL.B86")), QByteArray(500, '\x3A'));
        fw_test::WriteFile(VelorPath(), du_test::VelorFile({300, 40}));
        fw_test::WriteFile(ClassicPath(), du_test::ClassicFile({40, 12}));
    }
    QString VelorPath() const { return m_folder.filePath(QStringLiteral("VQN_v318.bin")); }
    QString ClassicPath() const { return m_folder.filePath(QStringLiteral("QN_v262.bin")); }
    QString FileOf(Road road) const { return road == Road::Velor ? VelorPath() : ClassicPath(); }

    QTemporaryDir m_folder, m_profile;
    fw_test::ScopedEnv m_profileEnv{"XDG_CONFIG_HOME", m_profile.path().toUtf8()};
};

// Each road on the talking line, cancelled once the bytes come: from the drain after the
// open, and from the wait for an answer to what the road sent first.
TEST_F(TalkingLineTest, ACancelEndsEveryRoadWithinSeconds) {
    qint64 slowest = 0;
    for (const Road road : {Road::Velor, Road::Classic, Road::Loader}) {
        for (const bool onlyOnceSpokenTo : {false, true}) {
            SCOPED_TRACE(std::string(RoadName(road)) + (onlyOnceSpokenTo ? ", waiting for an answer" : ", draining"));
            plat::FakeTickClock clock;
            // The drain after the open ends after half a second without a byte, in real time:
            // while it drains, the bytes come far more often than that, so a busy machine that
            // holds one back for a few hundred milliseconds does not end the drain before the
            // cancel.
            const int periodMs = onlyOnceSpokenTo ? 400 : kDrainingPeriodMs;
            fw_test::TalkingLine line(kCom, onlyOnceSpokenTo, 0x55, periodMs);
            ASSERT_TRUE(line.Ready());
            std::atomic<int> cancel{0};
            std::atomic<bool> ended{false};
            int status = -1;
            du_test::Recorder direct;
            BootLoaderLog loader;
            CComIoFW port;
            std::thread worker([&] {
                if (road == Road::Loader) {
                    CBootLoaderUpload upload(port, loader, cancel);
                    status = upload.Run(kCom, ClassicPath(), m_folder.filePath(QStringLiteral("BSL.B86")));
                } else {
                    CDirectUploadSequence sequence(port, direct, cancel);
                    status = road == Road::Velor ? sequence.RunVelor(kCom, 1, false, VelorPath())
                                                 : sequence.RunClassic(kCom, 1, ClassicPath());
                }
                ended = true;
            });
            // Bytes have come for a while (1.2 s) while the road waits on the line.
            const bool talking = line.WaitUntilSent(size_t(1200 / periodMs));
            EXPECT_TRUE(talking);
            EXPECT_FALSE(ended.load());
            EXPECT_EQ(line.device->received.load() > 0, onlyOnceSpokenTo);
            QElapsedTimer sinceCancel;
            sinceCancel.start();
            cancel = road == Road::Loader ? 1 : CDirectUploadSequence::kCancelByUser;
            while (!ended.load() && sinceCancel.elapsed() < 60000) QThread::msleep(5);
            const qint64 took = sinceCancel.elapsed();
            worker.join();
            EXPECT_LT(took, kCancelBoundMs);
            slowest = std::max(slowest, took);
            if (road == Road::Loader) {
                EXPECT_EQ(status, CBootLoaderUpload::kStatusFailed);
                EXPECT_EQ(loader.completions, 0);
            } else {
                EXPECT_EQ(status, CDirectUploadSequence::kStatusCancelled) << direct.Text().toStdString();
                ASSERT_FALSE(direct.statuses.empty());
                EXPECT_EQ(direct.statuses.back(), CDirectUploadSequence::kStatusCancelled);
                EXPECT_FALSE(direct.Has(10504));  // no erase was asked for
            }
            EXPECT_FALSE(port.HasPort());
        }
    }
    RecordProperty("slowest_end_after_cancel_ms", std::to_string(slowest));
}

// The program ends (its event loops are left) or the user presses "Abbrechen" while an upload
// waits on the talking line: the dialog returns within seconds and a cancel shows as one.
TEST_F(TalkingLineTest, DialogsReturnWhenTheProgramEndsOrTheUserCancels) {
    const struct {
        const char* name;
        bool direct;  // CDiaFWLadenDirekt, else CDiaFWLaden
        bool bootSwitch;
        Road road;
        bool quit;  // else "Abbrechen"
        int status;
        unsigned statusLine;
    } cases[] = {
        {"direct VELOR, program ends", true, false, Road::Velor, true, -1, 0},
        {"direct classic, Abbrechen", true, false, Road::Classic, false, 7, 10512},
        {"direct dialog, loader, program ends", true, true, Road::Loader, true, -1, 0},
        {"direct dialog, loader, Abbrechen", true, true, Road::Loader, false, 6, 10511},
        {"boot-switch dialog, loader, program ends", false, false, Road::Loader, true, -1, 0},
        {"boot-switch dialog, loader, Abbrechen", false, false, Road::Loader, false, 6, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plat::FakeTickClock clock;
        fw_test::TalkingLine line(kCom, true);
        ASSERT_TRUE(line.Ready());
        plat::FileDialogScript files;
        plat::MessageRecorder boxes;
        files.QueueAnswer(FileOf(c.road));
        QElapsedTimer sinceEnd;
        bool uploadingAtTheEnd = false;
        int status = -1;
        QString statusLine;
        const auto drive = [&](auto& dlg, int fileButton, int startButton, int cancelButton) {
            QTimer::singleShot(0, &dlg, [&, fileButton, startButton, cancelButton] {
                dlg.SetProgramFolder(m_folder.path());
                if (c.bootSwitch)
                    dlg.template GetDlgItemAs<QAbstractButton>(CDiaFWLadenDirekt::IDC_CHECK_BOOT_SWITCH)->click();
                dlg.template GetDlgItemAs<QAbstractButton>(fileButton)->click();
                dlg.template GetDlgItemAs<QAbstractButton>(startButton)->click();
                EXPECT_TRUE(plat::WaitUntil([&] { return line.device->sent.load() >= 3; }, 30000));
                uploadingAtTheEnd = dlg.IsUploading();
                sinceEnd.start();
                if (c.quit) {
                    QCoreApplication::exit(0);
                    return;
                }
                dlg.template GetDlgItemAs<QAbstractButton>(cancelButton)->click();
                EXPECT_TRUE(plat::WaitUntil([&] { return !dlg.IsUploading(); }, 60000));
                EXPECT_LT(sinceEnd.elapsed(), kCancelBoundMs);
                QCoreApplication::processEvents();
                status = dlg.LastStatus();
                if constexpr (std::is_same_v<std::decay_t<decltype(dlg)>, CDiaFWLadenDirekt>)
                    statusLine = dlg.GetDlgItemText(CDiaFWLadenDirekt::IDC_EDIT_STATUS);
                dlg.EndDialog(plat::IDOK);
            });
            dlg.DoModal();
        };
        QTimer::singleShot(0, qApp, [&] {
            if (c.direct) {
                CDiaFWLadenDirekt dlg(CDiaFWLadenDirekt::kModeSerial);
                drive(dlg, CDiaFWLadenDirekt::IDC_BUTTON_FILE, CDiaFWLadenDirekt::IDC_BUTTON_START,
                      CDiaFWLadenDirekt::IDC_BUTTON_CANCEL_UPLOAD);
            } else {
                CDiaFWLaden dlg;
                drive(dlg, CDiaFWLaden::IDC_BUTTON_FILE, CDiaFWLaden::IDC_BUTTON_START, plat::IDCANCEL);
            }
            // The dialog has gone, and with it its upload.
            QCoreApplication::exit(0);
        });
        QCoreApplication::exec();
        const qint64 took = sinceEnd.elapsed();
        EXPECT_TRUE(uploadingAtTheEnd);
        EXPECT_LT(took, kCancelBoundMs);
        if (!c.quit) {
            EXPECT_EQ(status, c.status);
            if (c.statusLine) {
                EXPECT_EQ(statusLine, plat::LoadResString(c.statusLine));
            }
        }
        EXPECT_TRUE(boxes.ShownIds().empty());
    }
}

}  // namespace

}  // namespace test_fw_talking_line
