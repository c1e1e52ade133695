// The torque-curve recording dialog (template 237) with a scripted stand-in for job 13: the
// question by firmware, No starts nothing, the status line following the curve state word
// inside the dialog's own dispatch loop, and the closing verdict in green or red. The loop
// runs on the fake clock: its pump fires the manual timers.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "dialogs/DiaKurve.h"
#include "jobs/JobDispatcher.h"
#include "jobs/LiveJobs.h"
#include "model/Globals.h"
#include "model/ParameterSet.h"
#include "platform/GuiTestApp.h"
#include "platform/MessageBox.h"
#include "platform/Strings.h"
#include "platform/TickClock.h"
#include "platform/Timers.h"
#include "support/FakeTickClock.h"
#include "support/ManualTimers.h"
#include "support/MessageRecorder.h"
#include "support/TestPaths.h"

namespace curverec_dialog_test {

namespace {

using Dlg = CDiaKurve;
constexpr unsigned kJob = Dlg::kJobRecording;

// The job timers, as the parameter view keeps them.
class ViewTimers : public JobTimers, public plat::TimerOwner {
public:
    unsigned SetTimer(unsigned id, uint32_t ms) override { return plat::TimerOwner::SetTimer(id, ms); }
    bool KillTimer(unsigned id) override { return plat::TimerOwner::KillTimer(id); }
    void OnTimer(unsigned id) override { g_JobDispatcher.OnTimer(id); }
};

void SetFirmware(const char16_t* text) {
    std::u16string s(text);
    std::fill(std::begin(g_ParameterSet.szFirmwareVersion), std::end(g_ParameterSet.szFirmwareVersion), u'\0');
    std::copy(s.begin(), s.end(), g_ParameterSet.szFirmwareVersion);
}

class CurveRecDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        g_bComBusy = g_bJobActive = g_bCyclicUpdate = 0;
        g_nCurveSlot = 0;
        g_bCurveRunning = g_bCurveOk = 0;
        g_nCurveState = 0;
        g_bCurveCancel = 0;
        g_nPollPeriod = 20;
        g_ParameterSet = ParameterSet{};
        SetFirmware(u"300000001");
        g_JobDispatcher.ResetState();
        g_JobDispatcher.SetTimers(&m_jobTimers);
        // Plays `script`: one entry per tick, each returning false to end the job with
        // `result`; the tick's state is noted for the status texts it led to.
        g_JobDispatcher.RegisterJob(kJob, [this](unsigned id) {
            ++ticks;
            slotAtTick.push_back(g_nCurveSlot);
            g_bComBusy = 1;
            if (size_t(ticks) <= script.size() && script[size_t(ticks) - 1]()) {
                g_JobDispatcher.Rearm(id);
                return;
            }
            g_bCurveRunning = 0;
            g_bComBusy = 0;
            g_JobDispatcher.m_nJobDone = result;
        });
    }
    void TearDown() override {
        g_JobDispatcher.RegisterJob(kJob, nullptr);
        g_JobDispatcher.SetTimers(nullptr);
        g_JobDispatcher.ResetState();
        g_bComBusy = g_bJobActive = g_bCyclicUpdate = 0;
        g_bCurveRunning = g_bCurveOk = 0;
        g_bCurveCancel = 0;
        g_nPollPeriod = 0;
        g_ParameterSet = ParameterSet{};
    }

    // Runs `act` inside the modal dialog, whose dispatch loop fires the manual timers; a loop
    // that does not end within the bound fails the test instead of hanging.
    void RunModal(Dlg& dlg, const std::function<void()>& act) {
        int passes = 0;
        dlg.SetMessagePump([this, &passes] {
            if (++passes > 200000) {
                ADD_FAILURE() << "dispatch loop did not end";
                g_bComBusy = 0;
            }
            if (pumpHook) pumpHook();
            return timers.RunDue() > 0;
        });
        QTimer::singleShot(0, &dlg, [&] {
            act();
            dlg.EndDialog(plat::IDOK);
        });
        dlg.DoModal();
    }
    static void Click(Dlg& dlg, int id) { dlg.GetDlgItemAs<QAbstractButton>(id)->click(); }
    static void Choose(Dlg& dlg, int index) {
        auto* combo = dlg.GetDlgItemAs<QComboBox>(Dlg::IDC_COMBO_CURVE);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    static QString Status(Dlg& dlg) { return dlg.GetDlgItemText(Dlg::IDC_EDIT_STATUS); }
    static QColor StatusColour(Dlg& dlg) {
        return dlg.GetDlgItem(Dlg::IDC_EDIT_STATUS)->palette().color(QPalette::Text);
    }
    // A tick that keeps the job going and sets the recording state.
    static std::function<bool()> Tick(int running, uint16_t state) {
        return [running, state] {
            g_bCurveRunning = running;
            g_nCurveState = state;
            return true;
        };
    }

    plat::FakeTickClock clock;
    plat::ManualTimers timers;
    plat::MessageRecorder messages;
    ViewTimers m_jobTimers;
    std::vector<std::function<bool()>> script;
    int result = CJobDispatcher::kJobFinished;
    int ticks = 0;
    std::vector<uint16_t> slotAtTick;
    std::function<void()> pumpHook;
};

TEST_F(CurveRecDialogTest, OpensReadyToStartAndNoStartsNothing) {
    messages.QueueAnswer(plat::IDNO);
    Dlg dlg;
    EXPECT_EQ(dlg.GetCurveNumber(), -1);
    RunModal(dlg, [&] {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Momentenkurve"));
        EXPECT_EQ(Status(dlg), QStringLiteral("mit \"Start Aufnahme\" beginnen."));
        // The first curve is chosen from the start, so Start never runs without a slot.
        EXPECT_EQ(dlg.GetDlgItemAs<QComboBox>(Dlg::IDC_COMBO_CURVE)->currentIndex(), 0);
        EXPECT_EQ(dlg.GetCurveNumber(), 0);
        EXPECT_TRUE(dlg.GetDlgItem(Dlg::IDC_BUTTON_START)->isEnabled());
        EXPECT_EQ(StatusColour(dlg), QGuiApplication::palette().color(QPalette::Highlight));
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_BUTTON_START), QStringLiteral("Start Aufnahme"));
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_BUTTON_CANCEL_REC), QStringLiteral("Abbrechen"));
        EXPECT_EQ(dlg.GetDlgItemText(plat::IDOK), QStringLiteral("Schließen"));
        const QString folder = plat::BuildPath(QStringLiteral("/screenshots"));
        QDir().mkpath(folder);
        dlg.grab().save(folder + QStringLiteral("/dialog_237.png"));

        Choose(dlg, 1);
        Click(dlg, Dlg::IDC_BUTTON_START);
        EXPECT_EQ(ticks, 0);
        EXPECT_EQ(g_nCurveSlot, 1);
        EXPECT_EQ(Status(dlg), QStringLiteral("mit \"Start Aufnahme\" beginnen."));
        EXPECT_TRUE(dlg.GetDlgItem(Dlg::IDC_BUTTON_START)->isEnabled());
    });
    EXPECT_EQ(messages.Shown().size(), 1u);
}

TEST_F(CurveRecDialogTest, QuestionNamesTheOperatingModeUpToFirmware236) {
    const struct {
        const char16_t* firmware;
        unsigned askId;
    } cases[] = {{u"235999999", 10070}, {u"236000000", 10070}, {u"236000001", 10366}, {u"318000000", 10366}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(QString::fromUtf16(c.firmware).toStdString()));
        SetFirmware(c.firmware);
        messages.Clear();
        messages.QueueAnswer(plat::IDNO);
        Dlg dlg;
        RunModal(dlg, [&] { Click(dlg, Dlg::IDC_BUTTON_START); });
        ASSERT_EQ(messages.Shown().size(), 1u);
        const plat::MessageRequest& asked = messages.Shown()[0];
        EXPECT_EQ(asked.textId, c.askId);
        EXPECT_EQ(asked.captionId, 10071u);
        EXPECT_EQ(asked.flags & plat::MB_TYPEMASK, plat::MB_YESNO);
        EXPECT_EQ(asked.text, plat::LoadResString(10069) + plat::LoadResString(c.askId));
        EXPECT_TRUE(asked.text.startsWith(QStringLiteral("Bei der Kurvenaufnahme wird der Stellantrieb\n")));
    }
}

TEST_F(CurveRecDialogTest, StatusFollowsTheCurveStateUntilTheVerdict) {
    // Two ticks before the actuator reports the recording, then curve 2 runs, an unknown
    // state word leaves the text, and the recording ends with a new curve.
    script = {Tick(0, 1), Tick(0, 1), Tick(1, 1), Tick(1, 4), Tick(1, 4), Tick(1, 6), Tick(1, 6), [] {
                  g_bCurveOk = 1;
                  return false;
              }};
    messages.QueueAnswer(plat::IDYES);
    std::vector<QString> seen;
    Dlg dlg;
    pumpHook = [&] {
        if (seen.empty() || seen.back() != Status(dlg)) seen.push_back(Status(dlg));
        // The slot and the start button stay locked while the job runs.
        if (g_bComBusy) {
            EXPECT_FALSE(dlg.GetDlgItem(Dlg::IDC_BUTTON_START)->isEnabled());
            EXPECT_FALSE(dlg.GetDlgItem(Dlg::IDC_COMBO_CURVE)->isEnabled());
        }
    };
    RunModal(dlg, [&] {
        Choose(dlg, 2);
        Click(dlg, Dlg::IDC_BUTTON_START);
        EXPECT_EQ(ticks, int(script.size()));
        EXPECT_EQ(g_JobDispatcher.m_nJobDone, CJobDispatcher::kJobFinished);
        EXPECT_EQ(Status(dlg), QStringLiteral("erfolgreich beendet."));
        EXPECT_EQ(StatusColour(dlg), QColor(0, 170, 0));
        EXPECT_TRUE(dlg.GetDlgItem(Dlg::IDC_BUTTON_START)->isEnabled());
        EXPECT_TRUE(dlg.GetDlgItem(Dlg::IDC_COMBO_CURVE)->isEnabled());
    });
    EXPECT_EQ(slotAtTick, std::vector<uint16_t>(script.size(), 2));
    const std::vector<QString> expected = {QStringLiteral("gestartet."), QStringLiteral("ist möglich"),
                                           QStringLiteral("Kurve 2 läuft")};
    EXPECT_EQ(seen, expected);
}

TEST_F(CurveRecDialogTest, VerdictWhenTheJobEndsWithoutARecordingOrCannotStart) {
    const struct {
        const char* name;
        bool recordingSeen;
        int curveOk;
        int* refusingFlag;
        bool success;
    } cases[] = {
        {"never running, no curve", false, 0, nullptr, false},
        {"never running, curve ok", false, 1, nullptr, true},
        {"ran, no new curve", true, 0, nullptr, false},
        // A refused start must not pass off an earlier recording's success as its own.
        {"refused while the cyclic update runs", false, 1, &g_bCyclicUpdate, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ticks = 0;
        script.clear();
        if (c.recordingSeen) script = {Tick(1, 2), Tick(1, 2)};
        script.push_back([&c] {
            g_bCurveOk = c.curveOk;
            return false;
        });
        g_bCurveOk = c.curveOk;
        if (c.refusingFlag) *c.refusingFlag = 1;
        messages.QueueAnswer(plat::IDYES);
        Dlg dlg;
        RunModal(dlg, [&] {
            Choose(dlg, 0);
            Click(dlg, Dlg::IDC_BUTTON_START);
            EXPECT_EQ(Status(dlg),
                      c.success ? QStringLiteral("erfolgreich beendet.") : QStringLiteral("fehlerhaft beendet."));
            EXPECT_EQ(StatusColour(dlg), c.success ? QColor(0, 170, 0) : QColor(170, 0, 0));
            EXPECT_TRUE(dlg.GetDlgItem(Dlg::IDC_BUTTON_START)->isEnabled());
        });
        EXPECT_EQ(ticks, c.refusingFlag ? 0 : int(script.size()));
        if (c.refusingFlag) *c.refusingFlag = 0;
    }
}

TEST_F(CurveRecDialogTest, AbbrechenAsksTheRunningJobToStopAndANewStartClearsIt) {
    // The stand-in ends the recording once it sees the stop request.
    auto untilCancelled = [] {
        g_bCurveRunning = 1;
        g_nCurveState = 2;
        return g_bCurveCancel == 0;
    };
    script = std::vector<std::function<bool()>>(1000, untilCancelled);
    messages.QueueAnswer(plat::IDYES);
    Dlg dlg;
    pumpHook = [&] {
        if (ticks == 20) Click(dlg, Dlg::IDC_BUTTON_CANCEL_REC);
    };
    RunModal(dlg, [&] {
        Choose(dlg, 0);
        g_bCurveCancel = 1;  // left over from before: a new start clears it
        Click(dlg, Dlg::IDC_BUTTON_START);
        EXPECT_EQ(ticks, 21);
        EXPECT_EQ(g_bCurveCancel, 1);
        EXPECT_EQ(Status(dlg), QStringLiteral("fehlerhaft beendet."));
    });
}

}  // namespace

}  // namespace curverec_dialog_test
