// Cancel of the progress window while a service dialog holds the user. The dialog is modal and
// the job it started shows the progress window; the click on Cancel goes through the window
// system, where a modal dialog blocks every window that is not its own. It must ask 10013 and,
// on "Ja", stop the job, which then ends within a few of its steps on the fake clock. The same
// holds whatever modal dialog opens or closes after the job started.

#include "jobs/test_job_support.h"
#include "support/ManualTimers.h"

#ifdef COMTORVA_HAVE_SIM

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>

#include "app/AppJobUi.h"
#include "controls/XFolderDialog.h"
#include "dialogs/DiaAufz.h"
#include "dialogs/DiaBestelldaten.h"
#include "dialogs/DiaEchtzeituhrEinstellen.h"
#include "dialogs/DiaNIPTausch.h"
#include "dialogs/DiaSer.h"
#include "jobs/DataRecordingJob.h"
#include "jobs/ReadAllJob.h"
#include "platform/GuiTestApp.h"
#include "platform/RegistryAcc.h"
#include "platform/Timers.h"

namespace cancel_under_service_dialogs_test {

namespace {

// Fake time a stopped job may still take: the step in flight, the last sample line of a
// recording (one sample gap) and closing the link.
constexpr uint32_t kStopWithinMs = 5000;

// The job timers, as the parameter view keeps them: each tick goes to the dispatcher.
class ViewTimers : public JobTimers, public plat::TimerOwner {
public:
    unsigned SetTimer(unsigned id, uint32_t ms) override { return plat::TimerOwner::SetTimer(id, ms); }
    bool KillTimer(unsigned id) override { return plat::TimerOwner::KillTimer(id); }
    void OnTimer(unsigned id) override { g_JobDispatcher.OnTimer(id); }
};

class CancelUnderServiceDialog : public jobtest::JobTest {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        JobTest::SetUp();
        g_bRecordingActive = 0;
        g_JobDispatcher.ResetState();
        g_JobDispatcher.SetTimers(&m_jobTimers);
        RegisterProgramJobs(g_JobDispatcher, *doc, nullptr);
        CRegistryAcc::SetTextfilePath(m_logs.path());
        m_previous = InstallTransferWindow(&window);
    }
    void TearDown() override {
        Drive([] { return !JobRuns(); }, 60000);
        window.DestroyWindow();
        InstallTransferWindow(m_previous);
        UnregisterProgramJobs(g_JobDispatcher);
        g_JobDispatcher.SetTimers(nullptr);
        g_JobDispatcher.ResetState();
        g_bComBusy = g_bJobActive = g_bRecordingActive = 0;
        g_bAbortRequested = 0;
        JobTest::TearDown();
    }

    static bool JobRuns() { return g_bComBusy || g_bJobActive || g_bRecordingActive; }
    // Runs the timers on the fake clock in 10 ms steps until `done` holds.
    bool Drive(const std::function<bool()>& done, uint32_t maxMs) {
        for (uint32_t t = 0; t < maxMs; t += 10) {
            if (done()) return true;
            m_timers.Advance(clock, 10);
            QCoreApplication::processEvents();
        }
        return done();
    }
    // A mouse click on the progress window's Cancel, as the window system delivers it.
    void ClickCancel() {
        plat::CDialog* w = window.Window();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible());
        auto* cancel = w->GetDlgItemAs<QPushButton>(plat::IDCANCEL);
        ASSERT_NE(cancel, nullptr);
        ASSERT_NE(w->windowHandle(), nullptr);
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, cancel->mapTo(w, cancel->rect().center()));
    }

    CDiaSer window;
    plat::ManualTimers m_timers;

private:
    ViewTimers m_jobTimers;
    QTemporaryDir m_logs;
    TransferProgress* m_previous = nullptr;
};

TEST_F(CancelUnderServiceDialog, CancelAsksAndStopsTheJobOfTheOpenDialog) {
    struct Case {
        const char* caption;
        std::function<std::unique_ptr<plat::CDialog>()> make;
        int startButton;
    };
    const Case cases[] = {
        {"Datenaufzeichnung", [] { return std::make_unique<CDiaAufz>(); }, CDiaAufz::IDC_BUTTON_START},
        {"Echtzeituhr einstellen", [] { return std::make_unique<CDiaEchtzeituhrEinstellen>(); },
         CDiaEchtzeituhrEinstellen::IDC_BUTTON_READ},
        {"Austausch Stellungsgeber", [] { return std::make_unique<CDiaNIPTausch>(); }, CDiaNIPTausch::IDC_BUTTON_READ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        std::unique_ptr<plat::CDialog> dlg = c.make();
        QTimer::singleShot(0, dlg.get(), [&] {
            EXPECT_TRUE(dlg->windowTitle().startsWith(QString::fromUtf8(c.caption)));
            // Long enough that only Cancel can end it in time.
            g_nRecordingMinutes = 1000;
            dlg->GetDlgItemAs<QAbstractButton>(c.startButton)->click();
            ASSERT_TRUE(Drive([this] { return window.Exists(); }, 10000));
            ASSERT_EQ(QApplication::activeModalWidget(), dlg.get());

            // "Nein" lets the job go on.
            messages.Clear();
            messages.QueueAnswer(plat::IDNO);
            ClickCancel();
            EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{10013});
            EXPECT_EQ(g_bAbortRequested, 0);
            EXPECT_TRUE(window.Exists());

            messages.Clear();
            messages.QueueAnswer(plat::IDYES);
            ClickCancel();
            EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{10013});
            EXPECT_EQ(g_bAbortRequested, 1);
            const uint32_t cancelled = clock.Now();
            EXPECT_TRUE(Drive([] { return !JobRuns(); }, 60000));
            EXPECT_LE(clock.Now() - cancelled, kStopWithinMs);
            EXPECT_FALSE(window.Exists());
            EXPECT_EQ(g_bAbortRequested, 0);
            dlg->EndDialog(plat::IDCANCEL);
        });
        dlg->DoModal();
    }
}

TEST_F(CancelUnderServiceDialog, WindowOutlivesTheRecordingDialogClosedWithEsc) {
    // Esc ends the recording dialog while the recording goes on; the progress window stays
    // and its Cancel still stops the recording.
    CDiaAufz dlg;
    QTimer::singleShot(0, &dlg, [&] {
        g_nRecordingMinutes = 1000;
        dlg.GetDlgItemAs<QAbstractButton>(CDiaAufz::IDC_BUTTON_START)->click();
        ASSERT_TRUE(Drive([this] { return window.Exists(); }, 10000));
        dlg.EndDialog(plat::IDCANCEL);
    });
    dlg.DoModal();
    ASSERT_TRUE(window.Exists());
    EXPECT_TRUE(window.Window()->isVisible());
    Drive([] { return false; }, 3000);
    ASSERT_TRUE(g_bRecordingActive);  // still recording

    messages.Clear();
    messages.QueueAnswer(plat::IDYES);
    ClickCancel();
    EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{10013});
    const uint32_t cancelled = clock.Now();
    EXPECT_TRUE(Drive([] { return !JobRuns(); }, 60000));
    EXPECT_LE(clock.Now() - cancelled, kStopWithinMs);
    EXPECT_FALSE(window.Exists());
}

// What the user does, in order, in the modal-window table below.
enum class Act {
    OpenClock,       // opens "Echtzeituhr einstellen" over what is open
    OpenOrderData,   // opens "Bestelldaten" over what is open
    OpenRecording,   // opens "Datenaufzeichnung" over what is open
    OpenFolder,      // opens the folder picker as the settings dialogs do: it belongs to the
                     // main window, not to the dialog it is opened from
    StartRead,       // starts "Parameter lesen" (the toolbar's read) from where the user is
    StartRecording,  // starts the recording in the open "Datenaufzeichnung"
    CloseTop,        // closes the topmost dialog (Esc leaves a recording running)
    Cancel,          // clicks Cancel: "Nein" goes on, "Ja" stops the job
};

// Plays a script of acts; an opened dialog holds the rest of the script in its own event loop,
// as a modal dialog holds the user, until the script closes it or ends.
class ModalScript {
public:
    // `start` is told of each job started (after the click that starts a recording);
    // `cancel` does the clicks on Cancel.
    ModalScript(std::vector<Act> acts, std::function<void(unsigned)> start, std::function<void()> cancel)
        : m_acts(std::move(acts)), m_start(std::move(start)), m_cancel(std::move(cancel)) {}
    void Play() {
        while (m_next < m_acts.size()) {
            const Act act = m_acts[m_next++];
            switch (act) {
                case Act::OpenClock:
                    Open(std::make_unique<CDiaEchtzeituhrEinstellen>(Top()));
                    break;
                case Act::OpenOrderData:
                    Open(std::make_unique<CDiaBestelldaten>(Top()));
                    break;
                case Act::OpenRecording:
                    Open(std::make_unique<CDiaAufz>(Top()));
                    break;
                case Act::OpenFolder:
                    Open(std::make_unique<CXFolderDialog>(m_folder.path(), 0, nullptr));
                    break;
                case Act::StartRead:
                    m_start(CReadAllJob::kJobId);
                    break;
                case Act::StartRecording:
                    if (auto* recording = qobject_cast<CDiaAufz*>(Top())) {
                        recording->GetDlgItemAs<QAbstractButton>(CDiaAufz::IDC_BUTTON_START)->click();
                        m_start(CDataRecordingJob::kJobId);
                    } else {
                        ADD_FAILURE() << "no recording dialog open";
                    }
                    break;
                case Act::CloseTop:
                    if (m_open.empty()) {
                        ADD_FAILURE() << "no dialog open";
                        break;
                    }
                    Close(m_open.back());
                    return;  // the rest goes on after its DoModal
                case Act::Cancel:
                    m_cancel();
                    break;
            }
        }
        // Done: each open dialog closes in turn.
        if (!m_open.empty()) Close(m_open.back());
    }

private:
    QDialog* Top() const { return m_open.empty() ? nullptr : m_open.back(); }
    template <typename Dialog>
    void Open(std::unique_ptr<Dialog> dlg) {
        m_open.push_back(dlg.get());
        QTimer::singleShot(0, dlg.get(), [this] { Play(); });
        dlg->DoModal();
        m_open.pop_back();
    }
    static void Close(QDialog* dlg) {
        if (auto* own = qobject_cast<plat::CDialog*>(dlg))
            own->EndDialog(plat::IDCANCEL);
        else
            dlg->reject();
    }

    std::vector<Act> m_acts;
    size_t m_next = 0;
    std::vector<QDialog*> m_open;
    QTemporaryDir m_folder;
    std::function<void(unsigned)> m_start;
    std::function<void()> m_cancel;
};

TEST_F(CancelUnderServiceDialog, CancelFollowsTheModalDialogsOpenedAndClosedDuringTheJob) {
    struct Case {
        const char* name;
        std::vector<Act> acts;
    };
    using A = Act;
    const Case cases[] = {
        {"read from the main window, then the clock", {A::StartRead, A::OpenClock, A::Cancel}},
        {"read from the main window, then the order data", {A::StartRead, A::OpenOrderData, A::Cancel}},
        {"read, then the clock over the order data", {A::StartRead, A::OpenOrderData, A::OpenClock, A::Cancel}},
        {"read, the clock over the order data closed again",
         {A::StartRead, A::OpenOrderData, A::OpenClock, A::CloseTop, A::Cancel}},
        {"read from the order data, then the clock", {A::OpenOrderData, A::StartRead, A::OpenClock, A::Cancel}},
        {"read from the clock over the order data, the clock closed",
         {A::OpenOrderData, A::OpenClock, A::StartRead, A::CloseTop, A::Cancel}},
        {"recording left running by Esc, then the order data",
         {A::OpenRecording, A::StartRecording, A::CloseTop, A::OpenOrderData, A::Cancel}},
        {"recording over the order data, closed by Esc while the order data stays",
         {A::OpenOrderData, A::OpenRecording, A::StartRecording, A::CloseTop, A::Cancel}},
        {"recording, then the clock over the order data over it",
         {A::OpenRecording, A::StartRecording, A::OpenOrderData, A::OpenClock, A::Cancel}},
        // The folder picker does not belong to the dialog under it: when it opens, the window
        // system first judges the progress window against that dialog.
        {"read from the order data, then a folder picker", {A::OpenOrderData, A::StartRead, A::OpenFolder, A::Cancel}},
        {"read from the order data, a folder picker closed again",
         {A::OpenOrderData, A::StartRead, A::OpenFolder, A::CloseTop, A::Cancel}},
        {"read from a folder picker over the order data", {A::OpenOrderData, A::OpenFolder, A::StartRead, A::Cancel}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_nRecordingMinutes = 1000;  // long enough that only Cancel ends it in time
        bool cancelled = false;
        auto start = [&](unsigned job) {
            if (job == CReadAllJob::kJobId) {
                ASSERT_TRUE(g_JobDispatcher.StartJob(job, 0));
            }
            ASSERT_TRUE(Drive([this] { return window.Exists(); }, 10000));
        };
        auto cancel = [&] {
            // The click comes at once: the window must already be usable.
            ASSERT_TRUE(window.Exists());
            messages.Clear();
            messages.QueueAnswer(plat::IDNO);
            ClickCancel();
            EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{10013});
            EXPECT_EQ(g_bAbortRequested, 0);
            ASSERT_TRUE(window.Exists());

            messages.Clear();
            messages.QueueAnswer(plat::IDYES);
            ClickCancel();
            EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{10013});
            EXPECT_EQ(g_bAbortRequested, 1);
            const uint32_t at = clock.Now();
            EXPECT_TRUE(Drive([] { return !JobRuns(); }, 60000));
            EXPECT_LE(clock.Now() - at, kStopWithinMs);
            EXPECT_FALSE(window.Exists());
            cancelled = true;
        };
        ModalScript script(c.acts, start, cancel);
        script.Play();
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // Whatever a failed case left running ends before the next.
        g_bAbortRequested = 1;
        Drive([] { return !JobRuns(); }, 60000);
        window.DestroyWindow();
        g_bAbortRequested = 0;
    }
}

}  // namespace

#endif

}  // namespace cancel_under_service_dialogs_test
