// The real-time clock dialog against scripted jobs 26 and 27: what it shows before and after
// a read, what it sends, and the PC-time follow mode.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <vector>

#include "jobs/ClockJobs.h"
#include "jobs/JobDispatcher.h"
#include "model/Globals.h"
#include "platform/GuiTestApp.h"
#include "platform/Strings.h"
#include "platform/TickClock.h"
#include "platform/Timers.h"
#include "support/FakeTickClock.h"
#include "support/ManualTimers.h"
#include "test_clock_support.h"

namespace clock_dialog_test {

namespace {

using namespace clocktest;

// Jobs 26 and 27 that only note their start and stay running until the test ends them.
class ClockDialogTest : public ::testing::Test {
protected:
    // Each test runs with the GUI app up, settings written to a fresh temporary profile and all
    // busy flags cleared. Jobs 26 and 27 get stubs, so the dialog's buttons reach the dispatcher
    // without any serial link.
    void SetUp() override {
        testing_support::GuiApp();
        m_oldXdg = qgetenv("XDG_CONFIG_HOME");
        // The dialog's settings then go to the temporary profile, which QTemporaryDir removes when
        // the fixture is destroyed, and never to the user's real configuration.
        qputenv("XDG_CONFIG_HOME", m_profile.path().toUtf8());
        g_bComBusy = g_bJobActive = g_bCyclicUpdate = 0;
        g_ActuatorClock = ActuatorClock{};
        g_JobDispatcher.ResetState();
        for (unsigned job : {26u, 27u}) {
            // Both stubs capture this, which is why TearDown must unregister them before the
            // fixture goes away.
            g_JobDispatcher.RegisterJob(job, [this](unsigned id) {
                started.push_back({id, g_JobDispatcher.m_nJobArgument});
                // Raising g_bComBusy keeps the job counted as running until EndJob clears it, so
                // the tests can look at the dialog while the job is still in flight.
                g_bComBusy = 1;
            });
        }
    }
    void TearDown() override {
        // Registering an empty function drops the stubs, so a later test cannot call into a
        // destroyed fixture through the captured pointer.
        g_JobDispatcher.RegisterJob(26, {});
        g_JobDispatcher.RegisterJob(27, {});
        g_JobDispatcher.ResetState();
        g_bComBusy = g_bJobActive = 0;
        qputenv("XDG_CONFIG_HOME", m_oldXdg);
    }
    // Ends the stub job as a real one would: it leaves the clock it read (if any) in
    // g_ActuatorClock, the outcome in m_nJobDone, and lowers the busy flag the dialog polls.
    void EndJob(int done, const ActuatorClock* read = nullptr) {
        if (read) g_ActuatorClock = *read;
        g_JobDispatcher.m_nJobDone = done;
        g_bComBusy = 0;
    }

    // One recorded job start, as the job id plus the dispatcher argument at that moment; the
    // defaulted == lets whole vectors be compared in one assertion.
    struct Start {
        unsigned job;
        int value;
        bool operator==(const Start&) const = default;
    };
    std::vector<Start> started;
    // The dialog's timers fire only when the test calls timers.Advance(clock, ms), so the two
    // always move together.
    plat::FakeTickClock clock;
    plat::ManualTimers timers;
    QTemporaryDir m_profile;
    QByteArray m_oldXdg;
};

TEST_F(ClockDialogTest, ReadShowsTheClockOnlyWhenItIsPlausible) {
    // One read outcome: the clock the job leaves behind, how the job ends, and whether the dialog
    // should show that clock.
    struct Case {
        ActuatorClock clock;
        int done;
        bool shown;
    };
    // Fields run year offset from 2000, month, day, dayOfWeek, hour, minute, second, bClockValid.
    // Year 0 through 255 passes, month must be 1..12, the day must exist in that month (25-02-31
    // does not), hour must be below 24, and minute and second below 60.
    const Case cases[] = {
        {{24, 5, 3, 5, 12, 34, 56, 1}, CJobDispatcher::kJobFinished, true},
        {{0, 1, 1, 6, 0, 0, 0, 0}, CJobDispatcher::kJobFinished, true},  // year 0 is 2000
        {{255, 12, 31, 0, 23, 59, 59, 1}, CJobDispatcher::kJobFinished, true},
        {{24, 0, 3, 0, 12, 0, 0, 1}, CJobDispatcher::kJobFinished, false},
        {{24, 13, 3, 0, 12, 0, 0, 1}, CJobDispatcher::kJobFinished, false},
        {{24, 5, 0, 0, 12, 0, 0, 1}, CJobDispatcher::kJobFinished, false},
        {{24, 5, 32, 0, 12, 0, 0, 0}, CJobDispatcher::kJobFinished, false},
        {{24, 5, 3, 0, 24, 0, 0, 1}, CJobDispatcher::kJobFinished, false},
        {{24, 5, 3, 0, 12, 60, 0, 1}, CJobDispatcher::kJobFinished, false},
        {{24, 5, 3, 0, 12, 0, 60, 1}, CJobDispatcher::kJobFinished, false},
        {{25, 2, 31, 0, 12, 0, 0, 1}, CJobDispatcher::kJobFinished, false},  // no such day
        // A failed read shows nothing, whatever it (or an earlier "Setzen") left in the clock.
        {{24, 2, 29, 4, 1, 2, 3, 1}, CJobDispatcher::kJobFailed, false},
        {{0, 0, 0, 0, 0, 0, 0, 0}, CJobDispatcher::kJobFailed, false},
    };
    // Pinning the resource text once here means a changed resource fails at this line and not in
    // every case below.
    const QString wrongFormat = plat::LoadResString(10684);
    ASSERT_EQ(wrongFormat, QStringLiteral("Falsches Format für Datum und Uhrzeit"));
    TestClockDlg dlg;
    // RunDialog runs the lambda from a zero-delay timer inside DoModal's loop; the final OK click
    // ends that loop.
    RunDialog(dlg, [&] {
        EXPECT_FALSE(ClockShown(dlg));
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_TEXT_NOT_READ), QStringLiteral("Datum und Uhrzeit noch nicht erfasst!"));
        EXPECT_FALSE(dlg.IsDlgButtonChecked(Dlg::IDC_CHECK_CLOCK_VALID));
        // All cases share one dialog, so each read starts from whatever the previous case left on
        // screen, which is why the test takes a snapshot in before.
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << c.clock.year << "-" << c.clock.month << "-" << c.clock.day << " " << c.clock.hour << ":"
                         << c.clock.minute << ":" << c.clock.second << " done " << c.done);
            // Clearing first means each case sees only the start its own click caused.
            started.clear();
            Click(dlg, Dlg::IDC_BUTTON_READ);
            ASSERT_EQ(started, (std::vector<Start>{{26, 0}}));
            // A started job is stamped with the fake clock's current tick.
            EXPECT_EQ(g_nJobStartTick, clock.Now());
            const bool before = ClockShown(dlg);
            // While the job runs the display stays as it was.
            timers.Advance(clock, 3000);
            // Three seconds into a running read, neither the note nor the clock fields have
            // changed.
            EXPECT_EQ(ClockShown(dlg), before);
            EXPECT_TRUE(dlg.IsTimerRunning(Dlg::kTimerRead));
            EndJob(c.done, &c.clock);
            // One more second of fake time is enough for the read timer to see the ended job, stop
            // itself and update the display.
            timers.Advance(clock, 1000);
            EXPECT_FALSE(dlg.IsTimerRunning(Dlg::kTimerRead));
            ASSERT_EQ(ClockShown(dlg), c.shown);
            if (c.shown) {
                // The shown year is the offset plus 2000; the first case gives 2024-05-03
                // 12:34:56.
                EXPECT_EQ(ActuatorShown(dlg), QDateTime(QDate(c.clock.year + 2000, c.clock.month, c.clock.day),
                                                        QTime(c.clock.hour, c.clock.minute, c.clock.second)));
            } else if (c.done == CJobDispatcher::kJobFailed) {
                // A failed read falls back to the not-read note, even when the clock it left looks
                // plausible (2024-02-29 01:02:03).
                EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_TEXT_NOT_READ),
                          QStringLiteral("Datum und Uhrzeit noch nicht erfasst!"));
            } else {
                // A read that finished with an impossible value shows the wrong-format text
                // instead of the note.
                EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_TEXT_NOT_READ), wrongFormat);
            }
            // The valid box is ticked only after a finished read whose clock has bClockValid set.
            // A failed read clears it even if that flag is 1.
            const bool validShown = c.done == CJobDispatcher::kJobFinished && c.clock.bClockValid;
            EXPECT_EQ(dlg.IsDlgButtonChecked(Dlg::IDC_CHECK_CLOCK_VALID), validShown ? 1 : 0);
        }
        Click(dlg, plat::IDOK);
    });
}

TEST_F(ClockDialogTest, SetFollowsThePcClockUntilTheUserPicksATime) {
    TestClockDlg dlg;
    RunDialog(dlg, [&] {
        // The dialog opens in PC-time mode: the pickers are disabled and show the PC time.
        EXPECT_TRUE(dlg.IsDlgButtonChecked(Dlg::IDC_CHECK_PC_TIME));
        EXPECT_FALSE(dlg.GetDlgItem(Dlg::IDC_DATE_SET)->isEnabled());
        EXPECT_FALSE(dlg.GetDlgItem(Dlg::IDC_TIME_SET)->isEnabled());
        EXPECT_EQ(SetShown(dlg), dlg.pcTime);

        // The pickers follow the PC clock each second; Setzen sends what they show.
        dlg.pcTime = QDateTime(QDate(2026, 3, 4), QTime(23, 59, 58));  // Wednesday
        // At 999 ms the one-second follow timer has not fired yet, so the pickers still show the
        // old PC time; the 1000th millisecond brings the new one.
        timers.Advance(clock, 999);
        EXPECT_NE(SetShown(dlg), dlg.pcTime);
        timers.Advance(clock, 1);
        EXPECT_EQ(SetShown(dlg), dlg.pcTime);
        g_ActuatorClock.bClockValid = 1;
        Click(dlg, Dlg::IDC_BUTTON_SET);
        EXPECT_EQ(started, (std::vector<Start>{{27, 0}}));
        EXPECT_EQ(g_nJobStartTick, clock.Now());
        const ActuatorClock& c = g_ActuatorClock;
        // 2026-03-04 is sent as year 26. Wednesday is dayOfWeek 3, which fits 0 being Sunday (see
        // 2031-12-28 below).
        EXPECT_EQ((std::vector<int>{c.year, c.month, c.day, c.dayOfWeek, c.hour, c.minute, c.second, c.bClockValid}),
                  (std::vector<int>{26, 3, 4, 3, 23, 59, 58, 1}));
        EXPECT_FALSE(dlg.IsTimerRunning(Dlg::kTimerRead));  // nobody waits for the set
        // Ending job 27 clears the busy flag, so the next Setzen can start.
        EndJob(CJobDispatcher::kJobFinished);

        // Off: the pickers are the user's and stand still.
        Click(dlg, Dlg::IDC_CHECK_PC_TIME);
        EXPECT_FALSE(dlg.IsDlgButtonChecked(Dlg::IDC_CHECK_PC_TIME));
        // Turning the mode off stops the follow timer and hands the pickers to the user.
        EXPECT_FALSE(dlg.IsTimerRunning(Dlg::kTimerPcTime));
        EXPECT_TRUE(dlg.GetDlgItem(Dlg::IDC_DATE_SET)->isEnabled());
        EXPECT_TRUE(dlg.GetDlgItem(Dlg::IDC_TIME_SET)->isEnabled());
        dlg.GetDlgItemAs<QDateEdit>(Dlg::IDC_DATE_SET)->setDate(QDate(2031, 12, 28));  // Sunday
        dlg.GetDlgItemAs<QTimeEdit>(Dlg::IDC_TIME_SET)->setTime(QTime(7, 8, 9));
        // Moving the PC time by an hour and letting five seconds pass shows that the pickers no
        // longer follow it.
        dlg.pcTime = dlg.pcTime.addSecs(3600);
        timers.Advance(clock, 5000);
        EXPECT_EQ(SetShown(dlg), QDateTime(QDate(2031, 12, 28), QTime(7, 8, 9)));
        started.clear();
        Click(dlg, Dlg::IDC_BUTTON_SET);
        EXPECT_EQ(started, (std::vector<Start>{{27, 0}}));
        // The picked Sunday 2031-12-28 07:08:09 is sent as year 31, dayOfWeek 0.
        EXPECT_EQ((std::vector<int>{c.year, c.month, c.day, c.dayOfWeek, c.hour, c.minute, c.second}),
                  (std::vector<int>{31, 12, 28, 0, 7, 8, 9}));
        EndJob(CJobDispatcher::kJobFinished);

        // A date the actuator cannot keep (before 2000) cannot be picked.
        auto* date = dlg.GetDlgItemAs<QDateEdit>(Dlg::IDC_DATE_SET);
        // Either way the picker never holds a year outside 2000 to 2255, which is 2000 plus the
        // 0..255 year values accepted by the read cases.
        date->setDate(QDate(1999, 12, 31));
        EXPECT_GE(date->date().year(), 2000);
        date->setDate(QDate(2300, 1, 1));
        EXPECT_LE(date->date().year(), 2255);

        // On again: disabled, back on the PC clock.
        Click(dlg, Dlg::IDC_CHECK_PC_TIME);
        // Switching the mode back on disables the pickers again, and within one second they show
        // the PC time, now an hour later.
        EXPECT_FALSE(dlg.GetDlgItem(Dlg::IDC_DATE_SET)->isEnabled());
        timers.Advance(clock, 1000);
        EXPECT_EQ(SetShown(dlg), dlg.pcTime);
        Click(dlg, plat::IDCANCEL);
    });
    EXPECT_EQ(timers.Pending(), 0);  // closing stops both timers
}

TEST_F(ClockDialogTest, ButtonsDoNothingWhileAnotherJobRuns) {
    // A clock value left over from elsewhere, so the test can see whether the dialog wrongly shows
    // it or wrongly overwrites it.
    const ActuatorClock leftOver{20, 1, 2, 4, 3, 4, 5, 1};
    g_ActuatorClock = leftOver;
    TestClockDlg dlg;
    RunDialog(dlg, [&] {
        // Another job counts as active, so both buttons must refuse to start anything.
        g_bJobActive = 1;
        g_JobDispatcher.m_nJobDone = CJobDispatcher::kJobRunning;
        Click(dlg, Dlg::IDC_BUTTON_READ);
        Click(dlg, Dlg::IDC_BUTTON_SET);
        EXPECT_TRUE(started.empty());
        EXPECT_FALSE(dlg.IsTimerRunning(Dlg::kTimerRead));
        // The other job ends: its clock is not shown as read, and Setzen did not touch it.
        g_bJobActive = 0;
        // The other job now ends as finished. Three seconds of fake time show that the dialog does
        // not take that outcome for a read of its own.
        g_JobDispatcher.m_nJobDone = CJobDispatcher::kJobFinished;
        timers.Advance(clock, 3000);
        EXPECT_FALSE(ClockShown(dlg));
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_TEXT_NOT_READ), QStringLiteral("Datum und Uhrzeit noch nicht erfasst!"));
        const ActuatorClock& c = g_ActuatorClock;
        // Setzen wrote nothing into the global clock while it was refused.
        EXPECT_EQ((std::vector<int>{c.year, c.month, c.day, c.dayOfWeek, c.hour, c.minute, c.second}),
                  (std::vector<int>{20, 1, 2, 4, 3, 4, 5}));
        Click(dlg, plat::IDOK);
    });
}

}  // namespace

}  // namespace clock_dialog_test
