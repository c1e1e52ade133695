// A firmware upload as the user makes it: "Firmware laden..." (the direct upload over the
// line's port), a firmware file chosen, Start, and, at a defined point of the image stream, the
// cable pulled or the dialog's Cancel; then OK once the upload has ended.
//
// The upload runs on the dialog's worker thread. To replay the same way every time the driver
// holds the user until the worker has reached a defined point: the boot target holds the
// worker inside its write once a given number of bytes has come (the cable is pulled or Cancel
// clicked only then), and the driver waits, in real time but bounded, for the worker to end.
// The worker's waits move the fake clock themselves (plat::Sleep), so a timeout comes in fake
// time as on the real line.

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <condition_variable>
#include <mutex>

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "firmware/DiaFWLadenDirekt.h"
#include "firmware/DirectUploadTestSupport.h"
#include "platform/RegistryAcc.h"
#include "randomuser/Session.h"
#include "sim/actuator/SimSerialPort.h"
#include "sim/boot/SimBootTarget.h"

namespace randomuser {

namespace {

// The firmware file and the version the actuator reports for it, as the upload tests use.
const char* const kFirmwareName = "VQN_v303.bin";
const char* const kTargetVersion = "303500000";
// The worker is held once this many bytes have reached the line: past the erase, in the image.
constexpr size_t kHoldAtByte = 1200;
// Real-time bounds of the waits for the worker (it needs a few milliseconds).
constexpr qint64 kWaitMs = 60000;

QByteArray GoodFirmware() {
    return du_test::VelorFile({700, 3, 1100});
}

// The actuator A in its boot state on the line's port for one upload: the simulated boot
// target behind a cable that can be pulled, holding the writer at a given byte until released.
class UploadLine : public sim::SimDevice {
public:
    UploadLine(const sim::SimBootTarget::Config& config, size_t holdAt, bool pulled)
        : m_target(config), m_holdAt(holdAt), m_pulled(pulled) {}

    void Receive(const uint8_t* data, size_t n) override {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_holdAt > 0 && !m_heldOnce && m_received + n >= m_holdAt) {
                m_heldOnce = m_held = true;
                m_cv.notify_all();
                m_cv.wait(lock, [this] { return !m_held; });
            }
            m_received += n;
            if (m_pulled) return;
        }
        m_target.Receive(data, n);
    }
    size_t Take(uint8_t* out, size_t max) override { return Pulled() ? 0 : m_target.Take(out, max); }
    bool Disconnected() const override { return Pulled() || m_target.Disconnected(); }
    void PortOpened() override { m_target.PortOpened(); }
    void LineConfigured(const plat::SerialLine& line) override { m_target.LineConfigured(line); }
    void PortClosed() override { m_target.PortClosed(); }

    bool Held() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_held;
    }
    void Pull() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pulled = true;
    }
    void Release() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held = false;
        m_cv.notify_all();
    }
    size_t Received() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }

private:
    bool Pulled() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pulled;
    }

    sim::SimBootTarget m_target;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    size_t m_holdAt;
    size_t m_received = 0;
    bool m_pulled;
    bool m_held = false;
    bool m_heldOnce = false;
};

// Lets the dialog's thread take the worker's reports until `done` holds or the bound passes.
template <class Done>
bool WaitFor(Done done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > kWaitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    QCoreApplication::processEvents();
    return true;
}

}  // namespace

// The firmware files of the world: one the upload takes, one cut short inside its last record.
void Session::PrepareFirmwareFiles() {
    QDir(m_dir.path()).mkpath(QStringLiteral("firmware"));
    QDir(m_dir.path()).mkpath(QStringLiteral("firmware-cut"));
    const QByteArray good = GoodFirmware();
    fw_test::WriteFile(m_dir.filePath(QStringLiteral("firmware/") + QLatin1String(kFirmwareName)), good);
    fw_test::WriteFile(m_dir.filePath(QStringLiteral("firmware-cut/") + QLatin1String(kFirmwareName)), good.chopped(1));
}

void Session::AddUploadChoices(std::vector<Action>& out) {
    m_frame->UpdateCommandUI();
    if (!m_frame->Router().Query(ID_FIRMWARE_LOAD).enabled) return;
    out.push_back(Action{"upload", {"good"}, ""});
    out.push_back(Action{"upload", {"good"}, ""});
    out.push_back(Action{"upload", {"good", "pull"}, ""});
    out.push_back(Action{"upload", {"good", "cancel"}, ""});
    out.push_back(Action{"upload", {"cut"}, ""});
}

// "upload good|cut [pull|cancel]": the direct-upload dialog opened by its command, the file
// chosen, Start; with "pull" or "cancel" that done once the worker is held in the image
// stream. Answers of the action go to the boxes the upload asks (Cancel's question).
void Session::PerformUpload(const Action& a) {
    if (QApplication::activeModalWidget() || JobRuns()) return;
    m_frame->UpdateCommandUI();
    if (!m_frame->Router().Query(ID_FIRMWARE_LOAD).enabled) return;
    const std::string file = a.args.empty() ? std::string() : a.args[0];
    const std::string interrupt = a.args.size() > 1 ? a.args[1] : std::string();
    const QString path =
        m_dir.filePath((file == "good" ? QStringLiteral("firmware/") : QStringLiteral("firmware-cut/")) +
                       QLatin1String(kFirmwareName));

    // The actuator A answers in its boot state; a dead line or another unit gives no answer.
    const bool live = m_line->Current() == 0 && !m_line->Dead();
    auto device = std::make_shared<UploadLine>(sim::SimBootTarget::VelorDirect(kTargetVersion),
                                               interrupt.empty() ? 0 : kHoldAtByte, !live);
    sim::SimPortInstallation install(device, kRandomUserCom);
    const int settingsPort = CRegistryAcc::GetPort();
    CRegistryAcc::SetPort(kRandomUserCom);

    // What the dialog's part of the action shares with the rest; the part may find no dialog.
    struct Upload {
        std::shared_ptr<UploadLine> device;
        std::string interrupt;
        UploadRun run;
        bool open = true;  // the action still waits for its dialog
    };
    auto upload = std::make_shared<Upload>();
    upload->device = device;
    upload->interrupt = interrupt;
    upload->run.file = file;
    upload->run.interrupt = interrupt;
    m_uploadFile = path;
    m_holdSteps = true;
    QTimer::singleShot(0, &m_context, [this, upload] {
        auto* dlg = qobject_cast<CDiaFWLadenDirekt*>(QApplication::activeModalWidget());
        if (!upload->open || !dlg) return;
        auto click = [dlg](int id) {
            if (auto* b = dlg->GetDlgItemAs<QAbstractButton>(id); b && b->isEnabled()) b->click();
        };
        UploadLine& line = *upload->device;
        click(CDiaFWLadenDirekt::IDC_BUTTON_FILE);
        click(CDiaFWLadenDirekt::IDC_BUTTON_START);
        if (!upload->interrupt.empty() && WaitFor([&] { return line.Held() || !dlg->IsUploading(); }) && line.Held()) {
            upload->run.interrupted = true;
            if (upload->interrupt == "pull")
                line.Pull();
            else
                click(CDiaFWLadenDirekt::IDC_BUTTON_CANCEL_UPLOAD);
        }
        line.Release();
        if (!WaitFor([&] { return !dlg->IsUploading(); })) {
            Fail(inv::kRunEnds, "the firmware upload did not end");
            return;
        }
        upload->run.status = dlg->LastStatus();
        upload->run.statusText = dlg->GetDlgItemText(CDiaFWLadenDirekt::IDC_EDIT_STATUS).toStdString();
        upload->run.lineBytes = line.Received();
        click(plat::IDOK);
        if (QApplication::activeModalWidget() == dlg) dlg->EndDialog(plat::IDOK);
    });
    m_frame->Router().Execute(ID_FIRMWARE_LOAD);
    upload->open = false;
    device->Release();
    m_holdSteps = false;
    m_uploadFile.clear();
    CRegistryAcc::SetPort(settingsPort);
    m_result.uploads.push_back(upload->run);
}

}  // namespace randomuser
