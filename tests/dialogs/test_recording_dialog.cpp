// The data-recording dialog (template 103): the duration field's limits, the start of the
// recording job and the wait for its end on the fake clock, and closing while it runs.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "dialogs/DiaAufz.h"
#include "jobs/JobDispatcher.h"
#include "jobs/JobGlobals.h"
#include "model/Globals.h"
#include "platform/GuiTestApp.h"
#include "platform/RegistryAcc.h"
#include "platform/TickClock.h"
#include "platform/Timers.h"
#include "support/FakeTickClock.h"
#include "support/ManualTimers.h"
#include "support/TestPaths.h"

namespace recording_dialog_test {

namespace {

constexpr unsigned kJob = CDiaAufz::kJobRecording;

class RecordingDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        // XDG_CONFIG_HOME points into a temporary folder that is removed with the fixture, so
        // whatever is stored under the config home during a test does not outlive it. TearDown
        // puts the old value back.
        m_oldXdg = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_profile.path().toUtf8());
        g_bComBusy = g_bJobActive = g_bCyclicUpdate = 0;
        g_bRecordingActive = 0;
        // 77 differs from the dialog's default of 1, so a test can see that the constructor resets
        // the duration. With a poll period of 40, a start is expected to pass 45 as the job
        // argument.
        g_nRecordingMinutes = 77;
        g_nPollPeriod = 40;
        g_JobDispatcher.ResetState();
        // Stands in for the recording job: notes each start and keeps running (busy) until
        // the test ends it, unless it is told to fail in its first step.
        g_JobDispatcher.RegisterJob(kJob, [this](unsigned) {
            ++starts;
            argument = g_JobDispatcher.m_nJobArgument;
            minutesAtStart = g_nRecordingMinutes;
            // With failAtOnce set, the job ends failed inside the start itself. Otherwise it sets
            // g_bComBusy, as a step still running would, and stays running until the test calls
            // EndJob.
            if (failAtOnce)
                EndJob(CJobDispatcher::kJobFailed);
            else
                g_bComBusy = 1;
        });
    }
    void TearDown() override {
        g_JobDispatcher.RegisterJob(kJob, nullptr);
        g_JobDispatcher.ResetState();
        g_bComBusy = g_bJobActive = g_bCyclicUpdate = 0;
        g_bRecordingActive = 0;
        g_nPollPeriod = 0;
        qputenv("XDG_CONFIG_HOME", m_oldXdg);
    }

    // Mimics the recording job's end: it clears the busy and recording flags and posts the result
    // to m_nJobDone. The dialog's wait timer sees this on its next period.
    static void EndJob(int result) {
        g_bComBusy = 0;
        g_bRecordingActive = 0;
        g_JobDispatcher.m_nJobDone = result;
    }
    static int RunModal(plat::CDialog& dlg, std::function<void()> act) {
        QTimer::singleShot(0, &dlg, [act] { act(); });
        return dlg.DoModal();
    }
    static void Click(plat::CDialog& dlg, int id) { dlg.GetDlgItemAs<QAbstractButton>(id)->click(); }
    static bool Enabled(plat::CDialog& dlg, int id) { return dlg.GetDlgItem(id)->isEnabled(); }
    // Replaces the field's text key by key, as the user would.
    static void Type(plat::CDialog& dlg, const QString& text) {
        // Focus and selectAll first, so the keys sent below replace the whole old text rather than
        // add to it.
        auto* edit = dlg.GetDlgItemAs<QLineEdit>(CDiaAufz::IDC_EDIT_DURATION);
        edit->setFocus();
        edit->selectAll();
        auto key = [edit](int k, const QString& t) {
            QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, t);
            QApplication::sendEvent(edit, &press);
        };
        // An empty text sends one Backspace, which deletes the selected text and leaves the field
        // empty.
        if (text.isEmpty()) key(Qt::Key_Backspace, QString());
        // Each character goes in as a key press carrying that text, so the edit's own input
        // handling runs as it would for typing.
        for (QChar c : text) key(Qt::Key_unknown, QString(c));
    }
    // The three controls that are locked while a recording runs.
    static bool ControlsEnabled(plat::CDialog& dlg) {
        // OK and the duration field must always follow the Start button. A mismatch fails inside
        // this helper, and the caller only sees the Start state.
        const bool start = Enabled(dlg, CDiaAufz::IDC_BUTTON_START);
        EXPECT_EQ(Enabled(dlg, plat::IDOK), start);
        EXPECT_EQ(Enabled(dlg, CDiaAufz::IDC_EDIT_DURATION), start);
        return start;
    }

    QTemporaryDir m_profile;
    QByteArray m_oldXdg;
    plat::FakeTickClock clock;
    plat::ManualTimers timers;
    int starts = 0;
    int argument = -1;
    int minutesAtStart = -1;
    bool failAtOnce = false;
};

TEST_F(RecordingDialogTest, ShowsTheLogFolderAndNamePattern) {
    CRegistryAcc::SetTextfilePath(QStringLiteral("/daten/logs/"));
    CDiaAufz dlg;
    // The constructor has already replaced the 77 from SetUp with 1, before the dialog is shown.
    EXPECT_EQ(g_nRecordingMinutes, 1);  // the constructor resets the duration
    ASSERT_EQ(RunModal(dlg,
                       [&] {
                           EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Datenaufzeichnung"));
                           EXPECT_EQ(dlg.GetDlgItemText(CDiaAufz::IDC_EDIT_DURATION), QStringLiteral("1"));
                           EXPECT_EQ(dlg.GetDlgItemText(CDiaAufz::IDC_EDIT_FOLDER), QStringLiteral("/daten/logs/"));
                           EXPECT_EQ(dlg.GetDlgItemText(CDiaAufz::IDC_EDIT_FILE),
                                     QStringLiteral("DataLog_YYYY_MM_DD_HH_MM"));
                           EXPECT_TRUE(dlg.GetDlgItemText(CDiaAufz::IDC_STATIC_VALUES)
                                           .endsWith(QStringLiteral("- Drehmoment (nur mit DMF)")));
                           EXPECT_EQ(dlg.GetDlgItemText(plat::IDOK), QStringLiteral("Schließen"));
                           EXPECT_EQ(dlg.GetDlgItemText(CDiaAufz::IDC_BUTTON_START), QStringLiteral("Start"));
                           const QString folder = plat::BuildPath(QStringLiteral("/screenshots"));
                           QDir().mkpath(folder);
                           dlg.grab().save(folder + QStringLiteral("/dialog_103.png"));
                           Click(dlg, plat::IDOK);
                       }),
              plat::IDOK);
}

TEST_F(RecordingDialogTest, DurationIsKeptBetweenOneAndThousandMinutes) {
    struct Case {
        const char* typed;
        const char* shown;
        int minutes;
    };
    // Values below 1 become 1. Values above 1000, and text that reads as negative or too large
    // such as "-5" and "4294967297", become 1000 in both the field and the duration. Empty or
    // non-numeric text stays as typed, while the duration falls to 1.
    const Case cases[] = {
        {"250", "250", 250},
        {"0", "1", 1},
        {"1000", "1000", 1000},
        {"1001", "1000", 1000},
        {"-5", "1000", 1000},
        {"4294967297", "1000", 1000},
        {"", "", 1},
        {"x", "x", 1},
    };
    CDiaAufz dlg;
    RunModal(dlg, [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            // Typing "1" first makes each case start from the same field text, whatever the
            // previous case left.
            Type(dlg, QStringLiteral("1"));  // a known state before each case
            Type(dlg, QString::fromLatin1(c.typed));
            EXPECT_EQ(dlg.GetDlgItemText(CDiaAufz::IDC_EDIT_DURATION), QString::fromLatin1(c.shown));
            EXPECT_EQ(g_nRecordingMinutes, c.minutes);
            EXPECT_EQ(dlg.GetDuration(), c.minutes);
        }
        dlg.EndDialog(plat::IDCANCEL);
    });
}

TEST_F(RecordingDialogTest, StartLocksTheDialogUntilTheJobEnds) {
    // Both outcomes must unlock the dialog in the same way; a failed recording may not leave it
    // locked.
    for (int result : {CJobDispatcher::kJobFinished, CJobDispatcher::kJobFailed}) {
        SCOPED_TRACE(result);
        starts = 0;
        CDiaAufz dlg;
        RunModal(dlg, [&] {
            Type(dlg, QStringLiteral("15"));
            Click(dlg, CDiaAufz::IDC_BUTTON_START);
            EXPECT_EQ(starts, 1);
            EXPECT_EQ(argument, 45);  // poll period + 5
            EXPECT_EQ(minutesAtStart, 15);
            EXPECT_EQ(g_bRecordingActive, 1);
            EXPECT_FALSE(ControlsEnabled(dlg));
            // A second start while the recording runs does nothing.
            dlg.OnButtonStart();
            EXPECT_EQ(starts, 1);
            // Still running after many polls.
            timers.Advance(clock, 10 * CDiaAufz::kWaitPeriodMs);
            EXPECT_FALSE(ControlsEnabled(dlg));
            EXPECT_TRUE(dlg.IsTimerRunning(CDiaAufz::kTimerWait));

            EndJob(result);
            timers.Advance(clock, CDiaAufz::kWaitPeriodMs);
            EXPECT_TRUE(ControlsEnabled(dlg));
            EXPECT_FALSE(dlg.IsTimerRunning(CDiaAufz::kTimerWait));
            Click(dlg, plat::IDOK);
        });
    }
}

TEST_F(RecordingDialogTest, JobEndingInItsFirstStepDoesNotLeaveTheDialogLocked) {
    failAtOnce = true;
    CDiaAufz dlg;
    RunModal(dlg, [&] {
        Click(dlg, CDiaAufz::IDC_BUTTON_START);
        EXPECT_EQ(starts, 1);
        // The job failed inside the start, so the recording flag is already clear when the click
        // returns. One wait period is then enough to unlock the controls and stop the timer.
        EXPECT_EQ(g_bRecordingActive, 0);
        timers.Advance(clock, CDiaAufz::kWaitPeriodMs);
        EXPECT_TRUE(ControlsEnabled(dlg));
        EXPECT_FALSE(dlg.IsTimerRunning(CDiaAufz::kTimerWait));
        dlg.EndDialog(plat::IDOK);
    });
}

TEST_F(RecordingDialogTest, StartWhileAnotherJobRunsOrIsRefusedDoesNothing) {
    struct Case {
        const char* name;
        int* flag;
    };
    // Each flag on its own must block the start: no job call, no recording flag and no wait timer.
    const Case cases[] = {
        {"step running", &g_bComBusy}, {"job active", &g_bJobActive}, {"cyclic update", &g_bCyclicUpdate}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *c.flag = 1;
        CDiaAufz dlg;
        RunModal(dlg, [&] {
            Click(dlg, CDiaAufz::IDC_BUTTON_START);
            EXPECT_EQ(starts, 0);
            EXPECT_EQ(g_bRecordingActive, 0);
            EXPECT_TRUE(ControlsEnabled(dlg));
            EXPECT_FALSE(dlg.IsTimerRunning(CDiaAufz::kTimerWait));
            dlg.EndDialog(plat::IDOK);
        });
        *c.flag = 0;
    }
}

TEST_F(RecordingDialogTest, EscapeAndCloseBoxEndTheDialogWhileTheJobGoesOn) {
    // Both the Escape key and the close box must end the dialog with IDCANCEL while OK is
    // disabled.
    const std::function<void(plat::CDialog&)> closers[] = {
        [](plat::CDialog& d) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&d, &esc);
        },
        [](plat::CDialog& d) { d.close(); },
    };
    for (const auto& close : closers) {
        g_bComBusy = 0;
        CDiaAufz dlg;
        EXPECT_EQ(RunModal(dlg,
                           [&] {
                               Click(dlg, CDiaAufz::IDC_BUTTON_START);
                               // OK is disabled while the recording runs, so this click leaves the
                               // dialog open.
                               Click(dlg, plat::IDOK);  // disabled: no effect
                               EXPECT_TRUE(dlg.isVisible());
                               close(dlg);
                           }),
                  plat::IDCANCEL);
        // The recording job outlives the dialog: its flag stays set and the dispatcher still
        // reports it running after DoModal returns.
        EXPECT_EQ(g_bRecordingActive, 1);
        EXPECT_EQ(g_JobDispatcher.m_nJobDone, CJobDispatcher::kJobRunning);
        EXPECT_EQ(timers.Pending(), 0);  // the dialog's wait timer went with it
    }
}

}  // namespace

}  // namespace recording_dialog_test
