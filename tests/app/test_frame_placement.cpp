// Window placement, bar visibility and splitter widths kept through the settings.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QToolBar>

#include "app/FrameOnScreen.h"
#include "app/MainFrame.h"
#include "app/OwnSplitterWnd.h"
#include "app/OwnStatusBar.h"
#include "app/WindowPlacement.h"
#include "app/test_frame_support.h"
#include "platform/RegistryAcc.h"
#include "platform/Settings.h"

namespace frame_placement_test {

namespace {

using frame_test::FrameTest;

// Each case is a stored text of four numbers (left, top, right, bottom) and whether ParseWindowPos
// takes it. Right and bottom lie one past the rectangle, so "0058 0053 1177 0820" gives a width of
// 1177 - 58 = 1119 and a height of 820 - 53 = 767. The boundary cases show that 560 wide and 384
// high are the smallest sizes taken. Fewer than four numbers, letters, an empty text or a number
// too large are all refused.
TEST(FrameWindowPos, StoredRectangleIsUsedOnlyWhenLargeEnough) {
    struct Case {
        const char* text;
        bool used;
        QRect rect;
    } cases[] = {
        {"0058 0053 1177 0820", true, QRect(58, 53, 1119, 767)},
        {"0100 0100 0600 0400", false, {}},  // 500 x 300
        {"0000 0000 0559 0500", false, {}},  // width exactly 559
        {"0000 0000 0560 0383", false, {}},  // height exactly 383
        {"0000 0000 0560 0384", true, QRect(0, 0, 560, 384)},
        {"-008 -008 1928 1088", true, QRect(-8, -8, 1936, 1096)},
        {"10 20 900", false, {}},  // three numbers
        {"a b c d", false, {}},
        {"", false, {}},
        {"0 0 99999999999 500", false, {}},  // out of range
    };
    for (const Case& c : cases) {
        // The output is prefilled with a marker rectangle, so a refused text is seen to leave it
        // as it was, not merely to return false.
        QRect rect(1, 2, 3, 4);
        EXPECT_EQ(ParseWindowPos(c.text, rect), c.used) << c.text;
        EXPECT_EQ(rect, c.used ? c.rect : QRect(1, 2, 3, 4)) << c.text;
    }
    // FormatWindowPos is the inverse of the parse: each number fills four characters with leading
    // zeros, and a minus sign takes one of them, as in "-008".
    EXPECT_EQ(FormatWindowPos(QRect(58, 53, 1119, 767)), "0058 0053 1177 0820");
    EXPECT_EQ(FormatWindowPos(QRect(-8, -8, 1936, 1096)), "-008 -008 1928 1088");
}

// ShowCommandFor takes the iconized and maximized flags. Minimised wins over maximised and shows
// the window without activating it. In all four cases the out flag copies the maximized flag, so a
// window minimised from the maximised state is known to come back maximised.
TEST(FrameWindowPos, ShowCommands) {
    bool toMax = false;
    EXPECT_EQ(ShowCommandFor(1, 1, &toMax), SW_SHOWMINNOACTIVE);
    EXPECT_TRUE(toMax);
    EXPECT_EQ(ShowCommandFor(1, 0, &toMax), SW_SHOWMINNOACTIVE);
    EXPECT_FALSE(toMax);
    EXPECT_EQ(ShowCommandFor(0, 1, &toMax), SW_SHOWMAXIMIZED);
    EXPECT_TRUE(toMax);
    EXPECT_EQ(ShowCommandFor(0, 0, &toMax), SW_SHOWNORMAL);
    EXPECT_FALSE(toMax);
}

// Window rectangle (without its frame), the frame around it and the screens' available areas
// -> where the window goes: with its frame wholly on one screen, moved as little as it must.
TEST(FrameWindowPos, StoredRectangleIsFittedToTheScreens) {
    // Traced through the cases: an 800 x 600 window at 5000, 5000 lands in the screen's bottom
    // right corner, at 1920 - 800 = 1120 and 1080 - 600 = 480. A window lying 120 pixels on the
    // first screen and 880 on the second moves onto the second, at 1920. A window wider than its
    // screen is cut to that screen's width, 1280. With no screen known, the stored rectangle comes
    // back unchanged.
    const QRect full(0, 0, 1920, 1080);
    const QRect right(1920, 0, 1280, 1024);
    const QRect laptop(0, 0, 1366, 768);
    const QRect laptopPanel(0, 0, 1366, 740);   // a panel along the bottom
    // These are the frame's left, top, right and bottom margins. With them the fit keeps the
    // frame, not only the window, on the screen. For example, filling 1920 x 1080 becomes 1920 - 4
    // - 4 = 1912 wide and 1080 - 23 - 4 = 1053 high, placed at 4, 23.
    const QMargins frame(4, 23, 4, 4);          // title bar and borders
    // On the 768-pixel laptop screen the 767-pixel height still fits unframed, so only the top
    // moves, to 768 - 767 = 1. Framed, it needs 767 + 27 = 794 pixels, so it is cut to 768 - 27 =
    // 741; on the 740-pixel area it becomes 713.
    const QRect firstStart(58, 53, 1119, 767);  // "WindowPos" before any was stored
    struct Case {
        const char* name;
        QRect stored;
        QList<QRect> screens;
        QRect placed;
        // The margins are zero unless a case gives the frame, so most cases fit the bare
        // rectangle.
        QMargins frame = {};
    } cases[] = {
        {"on the screen", QRect(58, 53, 1119, 767), {full}, QRect(58, 53, 1119, 767)},
        {"from another layout", QRect(5000, 5000, 800, 600), {full}, QRect(1120, 480, 800, 600)},
        {"left of the screen", QRect(-3000, 100, 800, 600), {full}, QRect(0, 100, 800, 600)},
        {"title bar above the screen", QRect(100, -200, 800, 600), {full}, QRect(100, 0, 800, 600)},
        {"huge", QRect(0, 0, 90000, 90000), {full}, full},
        {"larger than the screen", QRect(-8, -8, 1936, 1096), {full}, full},
        {"partly off to the right", QRect(1500, 100, 800, 600), {full}, QRect(1120, 100, 800, 600)},
        {"only a corner on the screen", QRect(1850, 100, 800, 600), {full}, QRect(1120, 100, 800, 600)},
        {"on the second screen", QRect(2000, 50, 1000, 700), {full, right}, QRect(2000, 50, 1000, 700)},
        {"across both screens, mostly the second",
         QRect(1800, 50, 1000, 700),
         {full, right},
         QRect(1920, 50, 1000, 700)},
        {"second screen gone", QRect(2000, 50, 1000, 700), {full}, QRect(920, 50, 1000, 700)},
        {"too large for the smaller screen", QRect(1920, 0, 1800, 1000), {full, right}, QRect(1920, 0, 1280, 1000)},
        {"no screen known", QRect(5000, 5000, 800, 600), {}, QRect(5000, 5000, 800, 600)},
        // The first start on a laptop's screen: the status bar was below the screen.
        {"first start, small screen", firstStart, {laptop}, QRect(58, 1, 1119, 767)},
        {"first start, small screen, framed", firstStart, {laptop}, QRect(58, 23, 1119, 741), frame},
        {"first start, small screen with a panel, framed", firstStart, {laptopPanel}, QRect(58, 23, 1119, 713), frame},
        {"framed, on the screen", QRect(100, 100, 800, 600), {full}, QRect(100, 100, 800, 600), frame},
        {"framed, title bar above the screen", QRect(100, 10, 800, 600), {full}, QRect(100, 23, 800, 600), frame},
        {"framed, border off to the left", QRect(0, 100, 800, 600), {full}, QRect(4, 100, 800, 600), frame},
        {"framed, filling the screen", QRect(0, 0, 1920, 1080), {full}, QRect(4, 23, 1912, 1053), frame},
        {"framed, on the second screen's edge",
         QRect(1920, 0, 1000, 700),
         {full, right},
         QRect(1924, 23, 1000, 700),
         frame},
    };
    for (const Case& c : cases) EXPECT_EQ(FitToScreens(c.stored, c.screens, c.frame), c.placed) << c.name;
}

// Each test here builds the real main frame after writing the settings it reads, and reads back
// what the frame stored when it was closed.
class FramePlacement : public FrameTest {};

// One stored text places the window wholly off the screen, the other makes it far larger than any
// screen. In both cases the built frame must lie inside the primary screen's available area.
TEST_F(FramePlacement, StoredRectangleOffTheScreenComesBackOnIt) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const char* stored : {"5000 5000 5800 5600", "0000 0000 90000 90000"}) {
        CRegistryAcc::SetWindowPos(stored);
        CMainFrame frame;
        EXPECT_TRUE(screen.contains(frame.geometry())) << stored;
    }
}

// The window is placed before the window manager has framed it; once its frame is known it is
// fitted again, so that it stands wholly on the screen, frame included. Where the user moves it
// later is the user's business.
TEST_F(FramePlacement, ShownWindowStandsWithItsFrameOnTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The stored rectangle equals the available area, so before any frame is known the window
    // takes the whole area.
    CRegistryAcc::SetWindowPos(FormatWindowPos(screen));
    CMainFrame frame;
    EXPECT_EQ(frame.geometry(), screen);
    frame.show();
    // Several rounds of events give the window manager time to frame the window and the frame time
    // to fit itself again.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    const QMargins border = FrameOnScreen::FrameOf(&frame);
    // Without a reported frame the expectations below cannot hold, so the test stops here.
    ASSERT_FALSE(border.isNull()) << "the platform tells no frame";
    EXPECT_TRUE(screen.contains(frame.frameGeometry()));
    // The client area shrinks by exactly the frame's margins: the edges move in rather than the
    // whole window moving.
    EXPECT_EQ(frame.geometry(), screen.marginsRemoved(border));

    // A later move by 100, 50 stays where the user put it; the fit done after framing does not
    // undo it.
    const QRect moved = frame.geometry().translated(100, 50);
    frame.setGeometry(moved);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(frame.geometry(), moved);
    frame.close();
}

// A normal rectangle as large as the screen (stored under a larger monitor and fitted to this
// one before any frame was known), the program started maximised or minimised: once restored,
// the window stands with its frame on the screen, also when the user worked in it before.
TEST_F(FramePlacement, WindowStartedMaximisedStandsWithItsFrameOnTheScreenWhenRestored) {
    // iconized and maximized are the flags stored in the settings. clickFirst sends a mouse press
    // into the window before it is restored, showing that input in between does not stop the frame
    // from being fitted.
    struct Case {
        const char* name;
        int iconized, maximized;
        bool clickFirst;
    };
    const Case cases[] = {
        {"maximised", 0, 1, false},
        {"maximised, clicked into", 0, 1, true},
        {"minimised", 1, 0, false},
    };
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRegistryAcc::SetWindowPos(FormatWindowPos(screen));
        CRegistryAcc::SetIsIconized(c.iconized);
        CRegistryAcc::SetIsMaximized(c.maximized);
        CMainFrame frame;
        frame.show();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        // The stored flags must have taken effect, or the restore below would test nothing.
        ASSERT_NE(frame.windowState(), Qt::WindowNoState);
        if (c.clickFirst) {
            const QPointF at(frame.width() / 2.0, frame.height() / 2.0);
            QMouseEvent press(QEvent::MouseButtonPress, at, frame.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(&frame, &press);
        }
        frame.setWindowState(Qt::WindowNoState);
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        const QMargins border = FrameOnScreen::FrameOf(&frame);
        ASSERT_FALSE(border.isNull()) << "the platform tells no frame";
        // On failure the frame's bottom edge is printed for diagnosis.
        EXPECT_TRUE(screen.contains(frame.frameGeometry())) << frame.frameGeometry().bottom();
        EXPECT_EQ(frame.geometry(), screen.marginsRemoved(border));
        frame.close();
    }
}

// The rectangles lie on the test screen (800 x 600): one partly off it would come back moved.
TEST_F(FramePlacement, NormalRectangleRoundTrip) {
    // This text gives 720 - 120 = 600 by 540 - 90 = 450. Closing writes the same text back and
    // clears both state flags, since the window was neither minimised nor maximised.
    CRegistryAcc::SetWindowPos("0120 0090 0720 0540");
    {
        CMainFrame frame;
        EXPECT_EQ(frame.geometry(), QRect(120, 90, 600, 450));
        frame.close();
    }
    EXPECT_EQ(CRegistryAcc::GetWindowPos(), "0120 0090 0720 0540");
    EXPECT_EQ(CRegistryAcc::GetIsIconized(), 0);
    EXPECT_EQ(CRegistryAcc::GetIsMaximized(), 0);
}

TEST_F(FramePlacement, TooSmallRectangleKeepsTheDefaultPlacement) {
    // 500 x 300 is refused by the parse, so the frame keeps its default size, which exceeds both
    // minimum constants.
    CRegistryAcc::SetWindowPos("0100 0100 0600 0400");
    CMainFrame frame;
    EXPECT_GT(frame.width(), kMinStoredWidth);
    EXPECT_GT(frame.height(), kMinStoredHeight);
}

TEST_F(FramePlacement, MinimisedAfterMaximisedComesBackThatWay) {
    CRegistryAcc::SetWindowPos("0050 0040 0750 0540");
    {
        CMainFrame frame;
        // Both state flags are set at once, as for a window minimised from the maximised state.
        frame.setWindowState(Qt::WindowMinimized | Qt::WindowMaximized);
        frame.close();
    }
    EXPECT_EQ(CRegistryAcc::GetIsIconized(), 1);
    EXPECT_EQ(CRegistryAcc::GetIsMaximized(), 1);
    // The normal rectangle is stored apart from the state flags, so it comes through this close
    // unchanged.
    EXPECT_EQ(CRegistryAcc::GetWindowPos(), "0050 0040 0750 0540");
    CMainFrame again;
    EXPECT_EQ(again.windowState(), Qt::WindowMinimized | Qt::WindowMaximized);
    // The iconized flag takes precedence, so the window starts minimised without activation.
    EXPECT_EQ(again.RestoreWindowPlacement(), SW_SHOWMINNOACTIVE);

    // RestoreWindowPlacement reads the settings again on each call. Clearing only the stored
    // iconized flag turns the result to maximised and drops the minimised state.
    CRegistryAcc::SetIsIconized(0);
    EXPECT_EQ(again.RestoreWindowPlacement(), SW_SHOWMAXIMIZED);
    EXPECT_EQ(again.windowState(), Qt::WindowMaximized);
}

TEST_F(FramePlacement, ViewStateBitsAndTheExplorer) {
    CRegistryAcc::WriteInt("ViewState", 3);  // toolbar and status bar, navigation pane hidden
    {
        CMainFrame frame;
        EXPECT_FALSE(frame.GetToolBar()->isHidden());
        EXPECT_FALSE(frame.GetStatusBar()->isHidden());
        EXPECT_EQ(frame.m_bExplorerVisible, 0);
        EXPECT_EQ(frame.IsExplorerMode(), 0);
        // HiddenColumn reports the hidden splitter column: 0 for the navigation column, and -1
        // once none is hidden after OnExplorer.
        EXPECT_EQ(frame.GetSplitter()->HiddenColumn(), 0);
        frame.OnExplorer();
        EXPECT_EQ(frame.m_bExplorerVisible, 1);
        EXPECT_EQ(frame.GetSplitter()->HiddenColumn(), -1);
        frame.close();
    }
    // Showing the navigation pane adds bit 4 to the 3 read at start, so close writes 7.
    EXPECT_EQ(CRegistryAcc::ReadInt("ViewState", 0), 7);

    CRegistryAcc::WriteInt("ViewState", 4);  // only the navigation pane
    {
        CMainFrame frame;
        EXPECT_TRUE(frame.GetToolBar()->isHidden());
        EXPECT_TRUE(frame.GetStatusBar()->isHidden());
        EXPECT_EQ(frame.m_bExplorerVisible, 1);
        frame.Router().Execute(59393);  // status bar back on
        frame.close();
    }
    // The result is 4 for the navigation pane plus 2 for the status bar the command turned back
    // on. The toolbar's bit 1 stays clear.
    EXPECT_EQ(CRegistryAcc::ReadInt("ViewState", 0), 6);
}

// ParseSizes reads each width from at most four characters and skips blanks between them. So
// "12345 6" gives 1234, then 5 from the fifth digit. Fewer than two numbers, or a letter where a
// number belongs, fails.
TEST(FrameSplitter, SizesTextParsesLikeTheStoredFormat) {
    struct Case {
        const char* text;
        bool ok;
        int w0, w1;
    } cases[] = {
        {"266 824", true, 266, 824}, {" 266  824", true, 266, 824}, {"12345 6", true, 1234, 5}, {"300", false, 0, 0},
        {"", false, 0, 0},           {"x 1", false, 0, 0},
    };
    for (const Case& c : cases) {
        int w0 = 0, w1 = 0;
        EXPECT_EQ(COwnSplitterWnd::ParseSizes(c.text, w0, w1), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(w0, c.w0) << c.text;
            EXPECT_EQ(w1, c.w1) << c.text;
        }
    }
    // FormatSizes right-aligns each width in four characters with one blank between the fields: "
    // 266", then " ", then " 824".
    EXPECT_EQ(COwnSplitterWnd::FormatSizes(266, 824), " 266  824");
}

TEST_F(FramePlacement, SplitterWidthsRoundTrip) {
    // The splitter takes the stored widths as soon as the frame is built, before it is shown.
    CRegistryAcc::SetWindowSplitSize(" 300  800");
    {
        CMainFrame frame;
        EXPECT_EQ(frame.GetSplitter()->RememberedWidth(0), 300);
        EXPECT_EQ(frame.GetSplitter()->RememberedWidth(1), 800);
        frame.resize(1200, 700);
        frame.show();
        QCoreApplication::processEvents();
        frame.GetSplitter()->setSizes({350, 800});
        QCoreApplication::processEvents();
        const QList<int> sizes = frame.GetSplitter()->sizes();
        frame.close();
        // Close stores the sizes the splitter really has, whatever they came to. Only the first
        // column's 350 is checked exactly.
        EXPECT_EQ(CRegistryAcc::GetWindowSplitSize(), COwnSplitterWnd::FormatSizes(sizes[0], sizes[1]));
        EXPECT_EQ(sizes[0], 350);
    }
    // With the navigation column hidden the widths it had are kept.
    CRegistryAcc::SetWindowSplitSize(" 280  700");
    // 3 has no navigation bit, so the frame starts with that column hidden.
    CRegistryAcc::WriteInt("ViewState", 3);
    {
        CMainFrame frame;
        frame.close();
    }
    EXPECT_EQ(CRegistryAcc::GetWindowSplitSize(), " 280  700");
}

}  // namespace

}  // namespace frame_placement_test
