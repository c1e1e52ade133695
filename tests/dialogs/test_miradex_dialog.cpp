// The MIRADEX switch and potentiometer dialog (template 262): what it shows before the switches
// are read, and the pictures, figures and status line for the readings against the set.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <functional>

#include "dialogs/DiaEinstMiradex.h"
#include "dialogs/MiradexBitmaps.h"
#include "jobs/JobGlobals.h"
#include "jobs/MiradexTestSet.h"
#include "model/ParameterSet.h"
#include "model/VariantFlags.h"
#include "platform/GuiTestApp.h"
#include "platform/TickClock.h"
#include "platform/Timers.h"
#include "support/FakeTickClock.h"
#include "support/ManualTimers.h"
#include "support/TestPaths.h"

namespace miradex_dialog_test {

namespace {

using Dlg = CDiaEinstMiradex;

// The three status texts are compared character for character with the status box: kReading while
// the switches are unread, then kDiffer or kIdentical once the readings have been compared with
// the set.
const QString kReading = QStringLiteral("Daten werden aus dem Antrieb gelesen.");
const QString kDiffer = QStringLiteral("Achtung!\nGespeicherte und eingestellte Werte stimmen nicht überein.");
const QString kIdentical = QStringLiteral("Gespeicherte und eingestellte Werte sind identisch.");

// The dialog reads and the tests write the globals g_ParameterSet, g_VariantFlags,
// g_MiradexReadings and g_bMiradexRead, so SetUp keeps copies and TearDown puts them back, so that
// no test leaks its changes into the next.
class MiradexDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        m_set = g_ParameterSet;
        m_flags = g_VariantFlags;
        m_readings = g_MiradexReadings;
        m_read = g_bMiradexRead;
        // The copies are taken before UseAgreeingSet overwrites the globals, so TearDown restores
        // the state from before the test; clearing g_bMiradexRead makes every dialog open in the
        // waiting state.
        miradex_test::UseAgreeingSet();
        g_bMiradexRead = 0;
    }
    void TearDown() override {
        g_ParameterSet = m_set;
        g_VariantFlags = m_flags;
        g_MiradexReadings = m_readings;
        g_bMiradexRead = m_read;
    }

    // The single-shot timer is posted before DoModal starts its loop, so `act` runs once the
    // dialog is up; `act` must close the dialog, or DoModal never returns.
    static int RunModal(Dlg& dlg, std::function<void()> act) {
        QTimer::singleShot(0, &dlg, [act] { act(); });
        return dlg.DoModal();
    }
    static QString Status(const Dlg& dlg) { return dlg.GetDlgItemAs<QTextEdit>(Dlg::IDC_STATUS)->toPlainText(); }
    // The colour of the status text (every character has the same).
    static QColor StatusColour(const Dlg& dlg) {
        // QTextCursor::charFormat gives the format of the character before the cursor, so position
        // 1 yields the first character's colour; the status text must not be empty.
        QTextCursor cursor(dlg.GetDlgItemAs<QTextEdit>(Dlg::IDC_STATUS)->document());
        cursor.setPosition(1);
        return cursor.charFormat().foreground().color();
    }
    static std::vector<int> SwitchPictures(const Dlg& dlg) {
        std::vector<int> out;
        // Entry i is the picture of kSwitchIds[i]; the cases below pair it with bit i of
        // nMiradexDipSwitches, so 0x08 shows in the fourth entry and 0xC0 in the last two.
        for (int id : Dlg::kSwitchIds) out.push_back(dlg.PictureOf(id));
        return out;
    }
    static QStringList Figures(const Dlg& dlg) {
        // Order: speed, closing torque (TORQUE1), opening torque (TORQUE2), as the cases that
        // change nMiradexTorqueStep1 and nMiradexTorqueStep2 show.
        return {dlg.GetDlgItemText(Dlg::IDC_EDIT_SPEED), dlg.GetDlgItemText(Dlg::IDC_EDIT_TORQUE1),
                dlg.GetDlgItemText(Dlg::IDC_EDIT_TORQUE2)};
    }
    static std::vector<int> PotPictures(const Dlg& dlg) {
        return {dlg.PictureOf(Dlg::IDC_PICTURE_SPEED), dlg.PictureOf(Dlg::IDC_PICTURE_TORQUE1),
                dlg.PictureOf(Dlg::IDC_PICTURE_TORQUE2)};
    }
    static void Close(Dlg& dlg) { dlg.GetDlgItemAs<QAbstractButton>(plat::IDOK)->click(); }

    // The fake clock and the manual timers drive the dialog's poll timer by hand: timers.Advance
    // moves the clock and returns how many timer ticks fired.
    plat::FakeTickClock clock;
    plat::ManualTimers timers;
    ParameterSet m_set{};
    VariantFlags m_flags{};
    MiradexReadings m_readings{};
    int m_read = 0;
};

// The *_DIFFERS pictures mark a switch or potentiometer whose reading disagrees with the set; the
// plain ones mark agreement.
constexpr int kOff = IDB_MIRADEX_SWITCH_OFF, kOn = IDB_MIRADEX_SWITCH_ON;
constexpr int kOffX = IDB_MIRADEX_SWITCH_OFF_DIFFERS, kOnX = IDB_MIRADEX_SWITCH_ON_DIFFERS;
constexpr int kSpeed = IDB_MIRADEX_POT_SPEED, kSpeedX = IDB_MIRADEX_POT_SPEED_DIFFERS;
constexpr int kTorque = IDB_MIRADEX_POT_TORQUE, kTorqueX = IDB_MIRADEX_POT_TORQUE_DIFFERS;

TEST_F(MiradexDialogTest, WaitsWithDashesUntilTheSwitchesAreRead) {
    Dlg dlg;
    RunModal(dlg, [&] {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("MIRADEX DIP-Schalter / Potentiometer"));
        // The controls the dialog works with, each of its kind.
        EXPECT_NE(dlg.GetDlgItemAs<QTextEdit>(Dlg::IDC_STATUS), nullptr);
        for (int id : {Dlg::IDC_EDIT_SPEED, Dlg::IDC_EDIT_TORQUE1, Dlg::IDC_EDIT_TORQUE2})
            EXPECT_NE(dlg.GetDlgItemAs<QLineEdit>(id), nullptr) << id;
        for (int id : {Dlg::IDC_PICTURE_SPEED, Dlg::IDC_PICTURE_TORQUE1, Dlg::IDC_PICTURE_TORQUE2, Dlg::IDC_LABEL_DIP})
            EXPECT_NE(dlg.GetDlgItemAs<QLabel>(id), nullptr) << id;
        for (int id : Dlg::kSwitchIds) EXPECT_NE(dlg.GetDlgItemAs<QLabel>(id), nullptr) << id;
        EXPECT_EQ(dlg.GetDlgItemText(plat::IDOK), QStringLiteral("Schließen"));
        EXPECT_EQ(dlg.GetDlgItemText(plat::IDCANCEL), QStringLiteral("Abbrechen"));
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_LABEL_DIP), QStringLiteral("DIP-Schalter"));

        // Until the read completes, every figure shows dashes and every switch is drawn off,
        // whatever the readings hold.
        auto expectWaiting = [&] {
            EXPECT_EQ(Figures(dlg), (QStringList{"---", "---", "---"}));
            EXPECT_EQ(Status(dlg), kReading);
            EXPECT_EQ(StatusColour(dlg), Dlg::kStatusColour);
            EXPECT_EQ(SwitchPictures(dlg), std::vector<int>(8, kOff));
            EXPECT_EQ(PotPictures(dlg), (std::vector<int>{kSpeed, kTorque, kTorque}));
        };
        expectWaiting();
        EXPECT_EQ(dlg.GetDlgItem(Dlg::IDC_STATUS)->palette().color(QPalette::Base), Dlg::kStatusBackground);
        EXPECT_TRUE(dlg.GetDlgItemAs<QTextEdit>(Dlg::IDC_STATUS)->isReadOnly());
        // A read that never completes: the dialog keeps waiting, polling every 200 ms.
        g_MiradexReadings.nMiradexDipSwitches = 0xFF;
        // With a 200 ms poll, nothing fires by 199 ms; advancing to 1199 ms fires the ticks at
        // 200, 400, 600, 800 and 1000, five in all.
        EXPECT_EQ(timers.Advance(clock, 199), 0);
        EXPECT_EQ(timers.Advance(clock, 1000), 5);
        // The 0xFF switch reading is ignored while g_bMiradexRead is 0, so the display is
        // unchanged.
        expectWaiting();
        EXPECT_TRUE(dlg.IsTimerRunning(Dlg::kTimerRead));

        // Read: the next tick draws the settings and the polling stops.
        g_bMiradexRead = 1;
        // From 1199 ms to 1399 ms only the 1200 ms tick falls due; it sees the read flag, draws
        // the readings and stops the timer. 0xFF turns on switches the agreeing set does not ask
        // for, hence kDiffer.
        EXPECT_EQ(timers.Advance(clock, 200), 1);
        EXPECT_FALSE(dlg.IsTimerRunning(Dlg::kTimerRead));
        EXPECT_EQ(Figures(dlg), (QStringList{"4", "80", "60"}));
        EXPECT_EQ(Status(dlg), kDiffer);
        // With the timer stopped, a further second fires nothing.
        EXPECT_EQ(timers.Advance(clock, 1000), 0);
        Close(dlg);
    });
    // Closing the dialog leaves no timer behind.
    EXPECT_EQ(timers.Pending(), 0);
}

TEST_F(MiradexDialogTest, PicturesFiguresAndStatusFollowTheComparison) {
    ParameterSet& ps = g_ParameterSet;
    MiradexReadings& m = g_MiradexReadings;
    const struct {
        const char* name;
        std::function<void()> change;
        std::vector<int> switches, pots;
        QStringList figures;
        bool differs;
    } cases[] = {
        {"everything agrees", [] {}, std::vector<int>(8, kOff), {kSpeed, kTorque, kTorque}, {"4", "80", "60"}, false},
        {"switches on as asked",
         [&] {
             ps.wStructureCode1 = 0x0006;  // 1, 2 and 3 on
             ps.byOutputSignal3 = 9;       // 4 and 5 on
             ps.byControlMode = 8;         // 6 on
             m.nMiradexDipSwitches = 0x3F;
         },
         {kOn, kOn, kOn, kOn, kOn, kOn, kOff, kOff},
         {kSpeed, kTorque, kTorque},
         {"4", "80", "60"},
         false},
        {"switch 1 asked on but off, switch 4 on but not asked",
         [&] {
             ps.wStructureCode1 = 0x0000;
             m.nMiradexDipSwitches = 0x08;
         },
         {kOffX, kOff, kOff, kOnX, kOff, kOff, kOff, kOff},
         {kSpeed, kTorque, kTorque},
         {"4", "80", "60"},
         true},
        {"switches 7 and 8 on differ",
         [&] { m.nMiradexDipSwitches = 0xC0; },
         {kOff, kOff, kOff, kOff, kOff, kOff, kOnX, kOnX},
         {kSpeed, kTorque, kTorque},
         {"4", "80", "60"},
         true},
        {"speed potentiometer on another step",
         [&] { m.nMiradexSpeedStep = 16; },
         std::vector<int>(8, kOff),
         {kSpeedX, kTorque, kTorque},
         {"7", "80", "60"},
         true},
        {"closing torque differs, 100 %",
         [&] { m.nMiradexTorqueStep1 = 0; },
         std::vector<int>(8, kOff),
         {kSpeed, kTorqueX, kTorque},
         {"4", "100", "60"},
         true},
        {"opening torque differs, 30 %",
         [&] { m.nMiradexTorqueStep2 = 7; },
         std::vector<int>(8, kOff),
         {kSpeed, kTorque, kTorqueX},
         {"4", "80", "30"},
         true},
        {"first speed step, both torques at 100 %",
         [&] {
             ps.wSpeedOpen = 125;
             ps.byTorqueClose = ps.byTorqueOpen = 0;
             m = {0x00, 10, 0, 0};
         },
         std::vector<int>(8, kOff),
         {kSpeed, kTorque, kTorque},
         {"1", "100", "100"},
         false},
    };
    // A baseline taken after SetUp's agreeing set; each case starts again from it, so the changes
    // made by one case do not carry into the next.
    const MiradexReadings readings = g_MiradexReadings;
    const ParameterSet set = g_ParameterSet;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_ParameterSet = set;
        g_MiradexReadings = readings;
        c.change();
        // The flag is set before the dialog opens, so the first poll tick, after exactly
        // kReadPollMs, draws the readings.
        g_bMiradexRead = 1;
        Dlg dlg;
        RunModal(dlg, [&] {
            timers.Advance(clock, Dlg::kReadPollMs);
            EXPECT_EQ(SwitchPictures(dlg), c.switches);
            EXPECT_EQ(PotPictures(dlg), c.pots);
            EXPECT_EQ(Figures(dlg), c.figures);
            EXPECT_EQ(Status(dlg), c.differs ? kDiffer : kIdentical);
            EXPECT_EQ(StatusColour(dlg), c.differs ? Dlg::kDiffersColour : Dlg::kStatusColour);
            Close(dlg);
        });
    }
}

TEST_F(MiradexDialogTest, EveryPictureIsDrawnAndTheDialogIsPhotographed) {
    // Ids 264 to 274 all have pictures; the ids just outside that range, 263 and 275, give a null
    // pixmap.
    for (int id = 264; id <= 274; ++id) {
        const QPixmap picture = MiradexBitmap(id);
        EXPECT_FALSE(picture.isNull()) << id;
    }
    EXPECT_TRUE(MiradexBitmap(263).isNull());
    EXPECT_TRUE(MiradexBitmap(275).isNull());
    // A differing switch is drawn apart from an equal one in the same position.
    EXPECT_NE(MiradexBitmap(kOn).toImage(), MiradexBitmap(kOnX).toImage());
    EXPECT_NE(MiradexBitmap(kOn).toImage(), MiradexBitmap(kOff).toImage());

    g_ParameterSet.wStructureCode1 = 0x0002;  // 1 and 2 asked on
    g_MiradexReadings = {0x45, 14, 2, 5};     // 1, 3 and 7 on; speed and opening torque off
    g_bMiradexRead = 1;
    Dlg dlg;
    RunModal(dlg, [&] {
        timers.Advance(clock, Dlg::kReadPollMs);
        EXPECT_EQ(Status(dlg), kDiffer);
        const QString folder = plat::BuildPath(QStringLiteral("/screenshots"));
        QDir().mkpath(folder);
        // The screenshot goes to a screenshots folder under the build path, created first; the
        // save result is checked so that a failed write shows up.
        EXPECT_TRUE(dlg.grab().save(folder + QStringLiteral("/dialog_262.png")));
        Close(dlg);
    });
}

}  // namespace

}  // namespace miradex_dialog_test
