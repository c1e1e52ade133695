// The up-down control made by the template loader: buddy, 32-bit range, the UDN_DELTAPOS
// handler that sees position and step and may change or refuse it, clamping without wrap,
// base 16, acceleration and auto-repeat on the fake clock; and EN_KILLFOCUS, sent only for
// focus changes the user makes.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <climits>
#include <vector>

#include "platform/Dialog.h"
#include "platform/DialogTemplate.h"
#include "platform/GuiTestApp.h"
#include "platform/SpinButton.h"
#include "platform/TestTemplateSuite.h"
#include "platform/TickClock.h"
#include "platform/Timers.h"
#include "support/FakeTickClock.h"
#include "support/ManualTimers.h"

using namespace plat;

namespace {

// Dialog built from template 9002; the fixture relies on that template holding the buddy edit
// 1101, a second edit 1102 and the spin control 1110.
class SpinDialog : public CDialog {
public:
    SpinDialog() : CDialog(9002) {}
};

// clock and timers are declared before dlg, so they are constructed before the dialog and its spin
// control and destroyed after them.
class SpinButtonTest : public testing_support::TestTemplateSuite {
protected:
    void SetUp() override {
        // Registered before Create so every UDN_DELTAPOS from control 1110 is seen; seen stores a
        // copy taken before the handler can alter nm, and the handler's return decides the step
        // (true refuses it, false lets it go ahead with nm as changed).
        dlg.MapDeltaPos(1110, [this](NMUPDOWN& nm) {
            seen.push_back(nm);
            if (handler) return handler(nm);
            return false;
        });
        // A fatal failure here stops SetUp, and the test body then does not run.
        ASSERT_TRUE(dlg.Create());
        spin = dlg.GetDlgItemAs<CSpinButtonCtrl>(1110);
        ASSERT_NE(spin, nullptr);
    }
    // The buddy's text is where the spin writes its position, so the tests read the position
    // through it.
    QString Buddy() const { return dlg.GetDlgItemText(1101); }

    FakeTickClock clock;
    ManualTimers timers;
    SpinDialog dlg;
    // Points at a control found in dlg; null until SetUp has created the dialog.
    CSpinButtonCtrl* spin = nullptr;
    std::vector<NMUPDOWN> seen;
    std::function<bool(NMUPDOWN&)> handler;
};

}  // namespace

TEST_F(SpinButtonTest, TemplateGivesBuddyAndRange) {
    EXPECT_EQ(spin->GetBuddy(), dlg.GetDlgItem(1101));
    int lo = -1, hi = -1;
    spin->GetRange32(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 250);
    spin->SetPos32(17);
    EXPECT_EQ(Buddy(), QString("17"));
    EXPECT_EQ(spin->GetPos32(), 17);
    // The position is read back from the buddy's text, so text written straight into the edit
    // moves it.
    dlg.SetDlgItemText(1101, "999");
    EXPECT_EQ(spin->GetPos32(), 250);  // the buddy's number, clamped into the range
}

TEST_F(SpinButtonTest, HandlerSeesPositionAndDeltaAndMayChangeOrRefuse) {
    spin->SetPos32(10);
    EXPECT_TRUE(spin->Step(1));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].iPos, 10);
    EXPECT_EQ(seen[0].iDelta, 1);
    EXPECT_EQ(Buddy(), QString("11"));

    // The handler doubles the step.
    handler = [](NMUPDOWN& nm) {
        nm.iDelta *= 2;
        return false;
    };
    // From 11 the control asks for -1; the handler makes it -2, and the buddy shows 11 - 2 = 9.
    EXPECT_TRUE(spin->Step(-1));
    EXPECT_EQ(Buddy(), QString("9"));

    // It refuses: nothing moves.
    handler = [](NMUPDOWN&) { return true; };
    // A refused step returns false and leaves both position and buddy text as they were.
    EXPECT_FALSE(spin->Step(1));
    EXPECT_EQ(Buddy(), QString("9"));

    // It sets its own position and refuses the step.
    handler = [this](NMUPDOWN&) {
        spin->SetPos32(100);
        return true;
    };
    // The position set inside the notification stays even though the step itself is refused.
    spin->Step(1);
    EXPECT_EQ(Buddy(), QString("100"));
}

TEST_F(SpinButtonTest, ClampsAtTheBoundsWithoutWrapping) {
    spin->SetPos32(249);
    // 249 plus 5 would pass the upper bound of 250; the position stops at 250 rather than wrapping
    // to 0.
    spin->Step(1, 5);
    EXPECT_EQ(Buddy(), QString("250"));
    spin->Step(1);
    EXPECT_EQ(Buddy(), QString("250"));
    spin->SetPos32(0);
    spin->Step(-1);
    EXPECT_EQ(Buddy(), QString("0"));

    // 32-bit range: the step saturates instead of overflowing.
    spin->SetRange32(INT_MIN, INT_MAX);
    spin->SetPos32(INT_MAX - 1);
    // INT_MAX - 1 plus 20 does not fit in an int; the position saturates at INT_MAX.
    spin->Step(1, 20);
    EXPECT_EQ(spin->GetPos32(), INT_MAX);
    spin->SetPos32(INT_MIN);
    spin->Step(-1);
    EXPECT_EQ(spin->GetPos32(), INT_MIN);
}

TEST_F(SpinButtonTest, ReversedRangeAndBase16) {
    spin->SetRange32(100, 0);  // the up arrow moves towards 0
    spin->SetPos32(50);
    // With the range given as 100..0, an up step from 50 gives 49.
    spin->Step(1);
    EXPECT_EQ(spin->GetPos32(), 49);
    spin->SetRange32(0, 0xFFFF);
    // SetBase returns the previous base, 10 by default.
    EXPECT_EQ(spin->SetBase(16), 10);
    spin->SetPos32(0xFE);
    spin->Step(1);
    // In base 16 the buddy shows the number with a 0x prefix: 0xFE plus one is shown as 0xFF.
    EXPECT_EQ(Buddy(), QString("0xFF"));
    EXPECT_EQ(spin->GetPos32(), 0xFF);
    // Base 8 is not accepted: the call returns 0, not the previous 16.
    EXPECT_EQ(spin->SetBase(8), 0);
}

TEST_F(SpinButtonTest, HoldingAnArrowRepeatsAndAcceleratesOnTheClock) {
    spin->SetRange32(0, 100000);
    spin->SetPos32(0);
    // Steps of 1 from the start of the hold, and steps of 5 once it has lasted 2 seconds.
    spin->SetAccel({{0, 1}, {2, 5}});
    // The first QToolButton child is taken as the up arrow.
    auto* up = spin->findChildren<QToolButton*>().front();
    // Emitting the signal drives the arrow without any mouse event.
    emit up->pressed();
    EXPECT_EQ(spin->GetPos32(), 1);  // the first step at once
    // One millisecond short of the repeat delay, no repeat has happened yet.
    timers.Advance(clock, CSpinButtonCtrl::kRepeatDelayMs - 1);
    EXPECT_EQ(spin->GetPos32(), 1);
    timers.Advance(clock, 1);
    EXPECT_EQ(spin->GetPos32(), 2);  // repeating after the delay
    // Ten more periods give ten more steps of 1: 2 becomes 12.
    timers.Advance(clock, CSpinButtonCtrl::kRepeatPeriodMs * 10);
    EXPECT_EQ(spin->GetPos32(), 12);
    // After two seconds held the step is 5.
    timers.Advance(clock, 2000 - CSpinButtonCtrl::kRepeatDelayMs - CSpinButtonCtrl::kRepeatPeriodMs * 10);
    const int before = spin->GetPos32();
    timers.Advance(clock, CSpinButtonCtrl::kRepeatPeriodMs);
    EXPECT_EQ(spin->GetPos32() - before, 5);
    // Releasing the arrow stops the repeat, so 5 s more on the fake clock move nothing.
    emit up->released();
    const int held = spin->GetPos32();
    timers.Advance(clock, 5000);
    EXPECT_EQ(spin->GetPos32(), held);
    EXPECT_FALSE(spin->IsRepeating());
}

TEST_F(SpinButtonTest, ArrowKeysInTheBuddyStep) {
    spin->SetPos32(5);
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    // Key events go to the buddy edit, not to the spin: Up moves 5 to 6, and two Downs move 6 to
    // 4.
    QCoreApplication::sendEvent(dlg.GetDlgItem(1101), &up);
    EXPECT_EQ(Buddy(), QString("6"));
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(dlg.GetDlgItem(1101), &down);
    QCoreApplication::sendEvent(dlg.GetDlgItem(1101), &down);
    EXPECT_EQ(Buddy(), QString("4"));
}

TEST_F(SpinButtonTest, UserStepTellsTheBuddysChangeHandler) {
    int changes = 0;
    dlg.MapNotify(1101, EN_CHANGE, [&] { ++changes; });
    spin->SetPos32(3);  // from code: no notification
    EXPECT_EQ(changes, 0);
    // A step writes the buddy's text and gives exactly one EN_CHANGE.
    spin->Step(1);
    EXPECT_EQ(changes, 1);
}

TEST_F(SpinButtonTest, KillFocusOnlyForUserFocusChanges) {
    int kills = 0;
    dlg.MapNotify(1102, EN_KILLFOCUS, [&] { ++kills; });
    QWidget* edit = dlg.GetDlgItem(1102);
    // Tab, Backtab, Mouse and Shortcut count as user focus changes; Other, Popup and ActiveWindow
    // do not.
    const struct {
        Qt::FocusReason reason;
        int expected;
    } cases[] = {
        {Qt::TabFocusReason, 1},          {Qt::BacktabFocusReason, 1}, {Qt::MouseFocusReason, 1},
        {Qt::ShortcutFocusReason, 1},     {Qt::OtherFocusReason, 0},   {Qt::PopupFocusReason, 0},
        {Qt::ActiveWindowFocusReason, 0},
    };
    for (const auto& c : cases) {
        kills = 0;
        QFocusEvent out(QEvent::FocusOut, c.reason);
        QCoreApplication::sendEvent(edit, &out);
        // Streaming the reason names the failing case in the message.
        EXPECT_EQ(kills, c.expected) << c.reason;
    }
    // Focus-in is no kill focus.
    kills = 0;
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(edit, &in);
    EXPECT_EQ(kills, 0);
}
