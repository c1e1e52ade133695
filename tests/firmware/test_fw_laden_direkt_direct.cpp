// The direct-upload dialog without the box "mit Bootschalter": "Start" runs the classic and the
// VELOR sequences on the worker thread against the simulated boot target, in memory on the fake
// clock. The line is held after the erase request until the test looked at the running dialog
// (and, for a cancel, pressed "Abbrechen"), so nothing depends on how fast the worker is.

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <optional>

#include "firmware/DiaFWLadenDirekt.h"
#include "firmware/DirectUploadTestSupport.h"
#include "firmware/ScriptTestSupport.h"
#include "platform/FileDialog.h"
#include "platform/GuiTestApp.h"
#include "platform/MessageBox.h"
#include "platform/RegistryAcc.h"
#include "platform/Strings.h"
#include "platform/TickClock.h"
#include "sim/actuator/SimSerialPort.h"
#include "support/FakeTickClock.h"
#include "support/FileDialogScript.h"
#include "support/MessageRecorder.h"

namespace test_fw_laden_direkt_direct {

namespace {

using Dlg = CDiaFWLadenDirekt;
constexpr int kCom = 9;

// Holds every write once `holdFrom` bytes went out (over all opens of the port) until opened,
// or until `release` (set before the upload starts) says so; it stays open from then on.
struct LineGate {
    size_t holdFrom = 0;
    std::atomic<size_t> written{0};
    std::atomic<bool> holding{false};
    std::atomic<bool> open{false};
    std::function<bool()> release;
    std::atomic<int> portsOpen{0};
    bool Open() {
        if (!open.load() && release && release()) open = true;
        return open.load();
    }
};

class GatedPort : public plat::SerialPort {
public:
    GatedPort(std::unique_ptr<plat::SerialPort> inner, LineGate& gate) : m_inner(std::move(inner)), m_gate(gate) {
        ++m_gate.portsOpen;
    }
    ~GatedPort() override { Close(); }
    bool IsOpen() const override { return m_inner->IsOpen(); }
    bool Configure(const plat::SerialLine& line) override { return m_inner->Configure(line); }
    bool SetTimeouts(const plat::SerialTimeouts& t) override { return m_inner->SetTimeouts(t); }
    bool Read(uint8_t* b, size_t n, size_t& got) override { return m_inner->Read(b, n, got); }
    bool Write(const uint8_t* b, size_t n, size_t& written) override {
        if (m_gate.written.load() >= m_gate.holdFrom) {
            m_gate.holding = true;
            while (!m_gate.Open()) QThread::msleep(1);
        }
        m_gate.written += n;
        return m_inner->Write(b, n, written);
    }
    bool Purge(bool in, bool out) override { return m_inner->Purge(in, out); }
    bool Drain() override { return m_inner->Drain(); }
    void Close() override {
        if (!m_closed) --m_gate.portsOpen;
        m_closed = true;
        m_inner->Close();
    }
    plat::SerialError LastError() const override { return m_inner->LastError(); }

private:
    std::unique_ptr<plat::SerialPort> m_inner;
    LineGate& m_gate;
    bool m_closed = false;
};

struct Sequence {
    const char* name;
    const char* file;
    bool velor;
    int telegramsBeforeStream;  // up to and with the erase request
    std::vector<unsigned> steps;
};

const Sequence kClassic{"classic", "QN_v262.bin", false, 9, {10501, 10502, 162, 10506, 10504, 10505}};
const Sequence kVelor{
    "VELOR masked", "VQN_v318.vlr", true, 11, {10501, 10502, 162, 10503, 10506, 10618, 10618, 10618, 10625}};

class DirektDirectTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        CRegistryAcc::SetPort(kCom);
    }
    void TearDown() override {
        if (m_previousFactory) plat::SetSerialPortFactory(*m_previousFactory);
    }

    // The file of `s` on a boot target that takes it, the line held after the erase request.
    QString Prepare(const Sequence& s) {
        const QByteArray plain = s.velor ? du_test::VelorFile({700, 3, 1100}) : du_test::ClassicFile({255, 17, 0});
        const QByteArray stored = s.velor ? du_test::Masked(plain) : plain;
        const QString path = m_data.filePath(QString::fromLatin1(s.file));
        fw_test::WriteFile(path, stored);
        if (m_previousFactory) plat::SetSerialPortFactory(*m_previousFactory);
        m_install.reset();
        m_target = std::make_shared<sim::SimBootTarget>(
            s.velor ? sim::SimBootTarget::VelorDirect() : sim::SimBootTarget::ClassicDirect(size_t(stored.size())));
        m_install.emplace(m_target, kCom);
        m_gate.holdFrom = size_t(s.telegramsBeforeStream) * 14;
        auto target = m_target;
        m_previousFactory = plat::SetSerialPortFactory([this, target](int, plat::SerialError*) {
            return std::make_unique<GatedPort>(std::make_unique<sim::SimSerialPort>(target), m_gate);
        });
        m_files.QueueAnswer(path);
        return path;
    }
    // Chooses the file and starts; `whileHeld` runs while the line is held after the erase
    // request, then the line goes on and the upload runs to its end, where `atEnd` looks at
    // the dialog still open.
    void Run(Dlg& dlg, const std::function<void()>& whileHeld, const std::function<void()>& atEnd) {
        QTimer::singleShot(0, &dlg, [&] {
            Click(dlg, Dlg::IDC_BUTTON_FILE);
            Click(dlg, Dlg::IDC_BUTTON_START);
            EXPECT_TRUE(dlg.IsUploading());
            EXPECT_TRUE(fw_test::ProcessEventsUntil([&] { return m_gate.holding.load(); }));
            QCoreApplication::processEvents();
            whileHeld();
            m_gate.open = true;
            EXPECT_TRUE(fw_test::ProcessEventsUntil([&] { return !dlg.IsUploading(); }));
            QCoreApplication::processEvents();
            atEnd();
            dlg.EndDialog(plat::IDOK);
        });
        dlg.DoModal();
    }
    static void CheckSuccess(Dlg& dlg, const Sequence& s);
    static void Click(Dlg& dlg, int id) { dlg.GetDlgItemAs<QAbstractButton>(id)->click(); }
    static bool CancelUsable(Dlg& dlg) {
        QWidget* button = dlg.GetDlgItem(Dlg::IDC_BUTTON_CANCEL_UPLOAD);
        return button->isVisibleTo(&dlg) && button->isEnabled();
    }
    static QString Line(unsigned id, const QString& text = QString()) {
        return plat::LoadResString(id).replace(QStringLiteral("%s"), text).replace(QStringLiteral("%d"), text);
    }

    QTemporaryDir m_profile, m_data;
    fw_test::ScopedEnv m_profileEnv{"XDG_CONFIG_HOME", m_profile.path().toUtf8()};
    plat::FileDialogScript m_files;
    plat::MessageRecorder m_boxes;
    plat::FakeTickClock m_clock;
    std::shared_ptr<sim::SimBootTarget> m_target;
    std::optional<sim::SimPortInstallation> m_install;
    std::optional<plat::SerialPortFactory> m_previousFactory;
    LineGate m_gate;
};

// Each sequence from "Start" to status 0: the step list as the user reads it, every step done,
// "Abbrechen" usable while the upload runs and not afterwards, the bar at 100 %.
TEST_F(DirektDirectTest, EachSequenceRunsToSuccess) {
    for (const Sequence* s : {&kClassic, &kVelor}) {
        SCOPED_TRACE(s->name);
        m_gate.written = 0;
        m_gate.holding = false;
        m_gate.open = false;
        Prepare(*s);
        Dlg dlg(Dlg::kModeSerial);
        Run(
            dlg,
            [&] {
                EXPECT_TRUE(CancelUsable(dlg));
                EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_EDIT_STATUS), plat::LoadResString(10510));
                EXPECT_FALSE(dlg.GetDlgItem(Dlg::IDC_BUTTON_START)->isEnabled());
            },
            [&] { CheckSuccess(dlg, *s); });
        EXPECT_TRUE(m_boxes.ShownIds().empty());
    }
}

void DirektDirectTest::CheckSuccess(Dlg& dlg, const Sequence& s) {
    EXPECT_EQ(dlg.LastStatus(), 0);
    EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_EDIT_STATUS), plat::LoadResString(10513));
    EXPECT_FALSE(CancelUsable(dlg));
    EXPECT_FALSE(dlg.GetDlgItem(Dlg::IDC_BUTTON_CANCEL_UPLOAD)->isEnabled());
    EXPECT_TRUE(dlg.GetDlgItem(Dlg::IDC_BUTTON_START)->isEnabled());
    EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_STATIC_PERCENT), QStringLiteral("100 %"));
    EXPECT_EQ(dlg.GetDlgItemAs<QProgressBar>(Dlg::IDC_PROGRESS)->value(), 100);
    ASSERT_EQ(dlg.StepIndex() + 1, int(s.steps.size()));
    int block = 0;
    for (int i = 0; i < int(s.steps.size()); ++i) {
        const unsigned id = s.steps[size_t(i)];
        EXPECT_EQ(dlg.StepImage(i), Dlg::kImageDone) << i;
        if (id == 10618) {
            EXPECT_EQ(dlg.StepText(i), Line(id, QString::number(++block)));
        } else if (id != 10506) {
            EXPECT_EQ(dlg.StepText(i), Line(id)) << i;
        }
    }
    // The version as the step list shows it for the kind of file.
    const int version = 3 + int(s.velor);
    EXPECT_EQ(dlg.StepText(version),
              Line(10506, s.velor ? QStringLiteral("3.18 00.01.23") : QStringLiteral("2.62 00.00.01")));
    if (s.velor) {
        EXPECT_TRUE(dlg.StepText(5).startsWith(QStringLiteral("FW-Block 1 ")));
    }
}

// "Abbrechen" after the erase request asks first (10013); Yes ends with status 7 and the line
// that sends the user to the boot switch.
TEST_F(DirektDirectTest, CancelAfterTheEraseRequestAsksAndPointsToTheBootSwitch) {
    Prepare(kVelor);
    m_boxes.QueueAnswer(plat::IDYES);
    Dlg dlg(Dlg::kModeSerial);
    Run(
        dlg,
        [&] {
            ASSERT_TRUE(CancelUsable(dlg));
            Click(dlg, Dlg::IDC_BUTTON_CANCEL_UPLOAD);
            EXPECT_EQ(dlg.CancelFlag(), 1);
        },
        [&] {
            EXPECT_EQ(m_boxes.ShownIds(), (std::vector<unsigned>{10013}));
            EXPECT_EQ(dlg.LastStatus(), 7);
            EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_EDIT_STATUS), plat::LoadResString(10512));
            EXPECT_EQ(dlg.StepText(dlg.StepIndex()), Line(10629));
            EXPECT_EQ(dlg.StepImage(dlg.StepIndex()), Dlg::kImageFailed);
            EXPECT_EQ(dlg.CancelFlag(), 0);
            EXPECT_FALSE(dlg.GetDlgItem(Dlg::IDC_BUTTON_CANCEL_UPLOAD)->isEnabled());
        });
    EXPECT_TRUE(du_test::EraseRequested(*m_target));
}

// The program ends while an upload is past the erase request: the application leaves its event
// loops (as the program's own exit does), the dialog goes with them and waits for its worker.
// No question is put, as nobody could answer it; the upload ends as cancelled at its next
// step, gives the access back as far as an erased actuator still answers (three telegram
// time-outs at most) and closes the port. The erased actuator is left to the boot-switch road.
TEST_F(DirektDirectTest, QuitDuringAnUploadPastTheEraseEndsWithoutAQuestion) {
    for (const Sequence* s : {&kClassic, &kVelor}) {
        SCOPED_TRACE(s->name);
        m_gate.written = 0;
        m_gate.holding = false;
        m_gate.open = false;
        const qsizetype fileSize = fw_test::ReadFile(Prepare(*s)).size();
        uint32_t quitTick = 0;
        bool uploadingAtTheEnd = false;
        QTimer::singleShot(0, qApp, [&] {
            Dlg dlg(Dlg::kModeSerial);
            // The held line goes on only once the dialog is going away.
            m_gate.release = [&dlg] { return dlg.CancelFlag() != 0; };
            QTimer::singleShot(0, &dlg, [&] {
                Click(dlg, Dlg::IDC_BUTTON_FILE);
                Click(dlg, Dlg::IDC_BUTTON_START);
                EXPECT_TRUE(fw_test::ProcessEventsUntil([&] { return m_gate.holding.load(); }));
                quitTick = m_clock.Now();
                QCoreApplication::exit(0);
            });
            dlg.DoModal();
            uploadingAtTheEnd = dlg.IsUploading();
        });
        QCoreApplication::exec();
        m_gate.release = nullptr;
        EXPECT_TRUE(uploadingAtTheEnd);
        EXPECT_LE(plat::TicksSince(quitTick, m_clock.Now()), 3u * 2000 + 2000);
        EXPECT_TRUE(m_boxes.ShownIds().empty());
        EXPECT_TRUE(du_test::EraseRequested(*m_target));
        EXPECT_EQ(m_gate.portsOpen.load(), 0);
        // Stopped in the transfer.
        EXPECT_LT(qsizetype((s->velor ? m_target->UploadImage() : m_target->Flash()).size()), fileSize);
    }
}

}  // namespace

}  // namespace test_fw_laden_direkt_direct
