// The potentiometer-deviation display (template 291): what it shows for the deviation and
// direction words the potentiometer job leaves behind, refreshed by its 200 ms timer.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QTimer>
#include <functional>

#include "dialogs/DiaJustierungPoti.h"
#include "jobs/ServiceJobs.h"
#include "platform/GuiTestApp.h"
#include "platform/TickClock.h"
#include "platform/Timers.h"
#include "support/FakeTickClock.h"
#include "support/ManualTimers.h"
#include "support/TestPaths.h"

namespace potdev_dialog_test {

namespace {

using Dlg = CDiaJustierungPoti;

// Each test starts and ends with g_ServiceData at its defaults, so the direction and deviation
// words one test leaves behind never reach the next dialog. The fake clock and manual timers let a
// test fire the dialog's refresh timer by advancing time itself.
class PotDeviationDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        g_ServiceData = ServiceData{};
    }
    void TearDown() override { g_ServiceData = ServiceData{}; }

    // The action is queued on the dialog with a zero delay, so it runs only once DoModal has
    // entered its loop. The action must end the dialog itself, or the modal loop keeps running.
    static int RunModal(Dlg& dlg, std::function<void()> act) {
        QTimer::singleShot(0, &dlg, [act] { act(); });
        return dlg.DoModal();
    }
    // Writes the two words the potentiometer job would leave behind. The dialog reads them only at
    // its next refresh, not here.
    static void Set(uint16_t direction, uint16_t deviation) {
        g_ServiceData.wPotiDirection = direction;
        g_ServiceData.wPotiDeviation = deviation;
    }
    static QString Shown(Dlg& dlg) { return dlg.GetDlgItemText(Dlg::IDC_STATIC_VALUE); }
    // isHidden reports whether the dialog has hidden the control itself, whatever the state of the
    // window around it.
    static bool ImageShown(Dlg& dlg, int id) { return !dlg.GetDlgItem(id)->isHidden(); }

    plat::FakeTickClock clock;
    plat::ManualTimers timers;
};

TEST_F(PotDeviationDialogTest, OpensWithDashesAndLargeBoldFigures) {
    Set(Dlg::kDirectionLeft, 25);  // not shown before the first refresh
    Dlg dlg;
    RunModal(dlg, [&] {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Endlageneinstellung - Anzeige Poti-Abweichung"));
        EXPECT_EQ(Shown(dlg), QStringLiteral("---"));
        EXPECT_FALSE(ImageShown(dlg, Dlg::IDC_STATIC_LEFT));
        EXPECT_FALSE(ImageShown(dlg, Dlg::IDC_STATIC_RIGHT));
        const QFont font = dlg.GetDlgItem(Dlg::IDC_STATIC_VALUE)->font();
        EXPECT_EQ(font.pixelSize(), 120);
        EXPECT_TRUE(font.bold());
        EXPECT_EQ(dlg.GetDlgItemText(plat::IDOK), QStringLiteral("Schließen"));
        EXPECT_TRUE(dlg.GetDlgItem(plat::IDCANCEL)->isHidden());
        // Nothing changes until the refresh timer has run once.
        EXPECT_EQ(timers.Advance(clock, 199), 0);
        EXPECT_EQ(Shown(dlg), QStringLiteral("---"));
        // 199 ms fire nothing; the 200th ms fires the refresh exactly once, and only then does the
        // 25 set before the dialog was built appear.
        EXPECT_EQ(timers.Advance(clock, 1), 1);
        EXPECT_EQ(Shown(dlg), QStringLiteral("25"));
        dlg.GetDlgItemAs<QAbstractButton>(plat::IDOK)->click();
    });
    // Closed: the refresh timer is gone with the window.
    EXPECT_EQ(timers.Pending(), 0);
}

TEST_F(PotDeviationDialogTest, ShowsDeviationColourAndTurningDirection) {
    struct Case {
        const char* name;
        uint16_t direction, deviation;
        const char* text;
        bool green, left, right;
    };
    // The table fixes the mapping. Deviation 0xFFFF shows "Ok". Direction 0xFFFF means no value
    // yet and shows dashes, whatever the deviation. Direction 0 alone turns the figure green.
    // Direction 1 shows the left arrow and direction 2 the right one. Any other direction, such as
    // 7, shows the figure with no arrow.
    const Case cases[] = {
        {"inside the window", 0, 25, "25", true, false, false},
        {"turn left, in tolerance", 1, 0xFFFF, "Ok", false, true, false},
        {"turn right", 2, 1234, "1234", false, false, true},
        {"zero deviation", 2, 0, "0", false, false, true},
        {"largest figure", 1, 0xFFFE, "65534", false, true, false},
        {"no value yet", 0xFFFF, 25, "---", false, false, false},
        {"no value, deviation Ok", 0xFFFF, 0xFFFF, "---", false, false, false},
        {"unknown direction", 7, 40, "40", false, false, false},
    };
    Dlg dlg;
    RunModal(dlg, [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Set(c.direction, c.deviation);
            // One refresh period per case gives exactly one tick, so each case is judged on a
            // single refresh.
            ASSERT_EQ(timers.Advance(clock, Dlg::kRefreshPeriodMs), 1);
            EXPECT_EQ(Shown(dlg), QString::fromLatin1(c.text));
            EXPECT_EQ(dlg.ValueColour(), c.green ? Dlg::kInWindowColour : Dlg::kNormalColour);
            EXPECT_EQ(dlg.GetDlgItem(Dlg::IDC_STATIC_VALUE)->palette().color(QPalette::WindowText), dlg.ValueColour());
            EXPECT_EQ(ImageShown(dlg, Dlg::IDC_STATIC_LEFT), c.left);
            EXPECT_EQ(ImageShown(dlg, Dlg::IDC_STATIC_RIGHT), c.right);
            // The label checked is the right arrow whenever the case expects no left arrow, so
            // this holds even for cases showing no arrow: the image is loaded whether or not it is
            // visible.
            EXPECT_FALSE(
                dlg.GetDlgItemAs<QLabel>(c.left ? Dlg::IDC_STATIC_LEFT : Dlg::IDC_STATIC_RIGHT)->pixmap().isNull());
        }
        // A screenshot for review: turn left, 37 off.
        Set(Dlg::kDirectionLeft, 37);
        timers.Advance(clock, Dlg::kRefreshPeriodMs);
        // mkpath creates the screenshot folder under the build path if it is missing, so the save
        // does not depend on an earlier run.
        const QString folder = plat::BuildPath(QStringLiteral("/screenshots"));
        QDir().mkpath(folder);
        dlg.grab().save(folder + QStringLiteral("/dialog_291.png"));
        dlg.GetDlgItemAs<QAbstractButton>(plat::IDOK)->click();
    });
}

}  // namespace

}  // namespace potdev_dialog_test
