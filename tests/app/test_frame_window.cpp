// The main window as a whole: menus, toolbar, status bar, accelerators and the screenshot.

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QShortcut>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QWindow>

#include "app/CommandIds.h"
#include "app/InfoView.h"
#include "app/MainFrame.h"
#include "app/ModeFlags.h"
#include "app/OwnSplitterWnd.h"
#include "app/OwnStatusBar.h"
#include "app/ParView.h"
#include "app/test_frame_support.h"
#include "jobs/WriteJobs.h"
#include "pages/PageTable.h"
#include "pages/ParDialog.h"
#include "platform/FileDialog.h"
#include "platform/MenuResource.h"
#include "platform/MessageBox.h"
#include "platform/RegistryAcc.h"
#include "platform/Shell.h"
#include "platform/Strings.h"
#include "platform/TickClock.h"
#include "platform/Timers.h"
#include "support/DocumentOpenRecorder.h"
#include "support/FakeTickClock.h"
#include "support/FileDialogScript.h"
#include "support/ManualTimers.h"
#include "support/MessageRecorder.h"
#include "support/TestPaths.h"

// The window system's key entry that Qt's own test library uses: shortcuts see the key first.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString& text = QString(), bool autorep = false, ushort count = 1);

namespace frame_window_test {

namespace {

using frame_test::FrameTest;

// Gathers the captions of the menu bar's popup menus in bar order. Bar actions without a popup are
// skipped, so an index into the result counts popups only.
QStringList TopLevelTitles(QMenuBar* bar) {
    QStringList titles;
    for (QAction* a : bar->actions())
        if (a->menu()) titles << a->text();
    return titles;
}

// Refreshes the command UI before reading the action, so the answer reflects the globals as they
// are now and not the last refresh. A command that has no action counts as disabled.
bool Enabled(CMainFrame& f, unsigned id) {
    f.UpdateCommandUI();
    QAction* a = f.Router().FindAction(id);
    return a && a->isEnabled();
}

// Presses keys on the frame's window the way the window system delivers them.
void PressKeys(CMainFrame& frame, Qt::Key key, Qt::KeyboardModifiers mods) {
    // The frame must have been shown so that it has a native window. An ASSERT in this void helper
    // ends only the helper, not the calling test.
    QWindow* window = frame.windowHandle();
    ASSERT_NE(window, nullptr);
    qt_handleKeyEvent(window, QEvent::KeyPress, key, mods);
    qt_handleKeyEvent(window, QEvent::KeyRelease, key, mods);
    // Delivers what the key handling queued, so a file dialog request is already recorded when the
    // caller checks.
    QCoreApplication::processEvents();
}

// Clears g_bTestBench before and after each test, so a test that turns test-bench mode on cannot
// leak it into the next one. m_manuals is a temporary folder that belongs to each test.
class FrameWindow : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        g_bTestBench = 0;
    }
    void TearDown() override {
        g_bTestBench = 0;
        FrameTest::TearDown();
    }
    // A manual folder of this test holding the (empty) files named.
    QString ManualFolder(const QStringList& files) {
        // EXPECT rather than ASSERT: a failure is reported and the folder path is still returned
        // to the test.
        EXPECT_TRUE(m_manuals.isValid());
        for (const QString& name : files) {
            QFile f(m_manuals.filePath(name));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
        }
        return m_manuals.path();
    }
    QTemporaryDir m_manuals;
};

// The frame is built with the reset state of FrameTest: German, no test-bench mode, no cyclic
// update.
TEST_F(FrameWindow, MenusToolbarAndStatusBarFromResources) {
    CMainFrame frame;
    const QStringList titles = TopLevelTitles(frame.menuBar());
    // The language popup sits right behind the interface menu; no test-bench menu outside
    // test-bench mode.
    const qsizetype iface = titles.indexOf("S&chnittstelle");
    ASSERT_GE(iface, 0);
    ASSERT_LT(iface + 1, titles.size());
    EXPECT_EQ(titles[iface + 1], "DE/EN/CS/PL/ZH/RU");
    // FindPopupByFirstCommand gives null when no popup starts with that command; g_bTestBench was
    // cleared in SetUp.
    EXPECT_FALSE(frame.FindPopupByFirstCommand(ID_TESTBENCH_SETTINGS));
    EXPECT_EQ(plat::FirstCommandId(frame.FindPopupByFirstCommand(ID_COM_PORT)), unsigned(ID_COM_PORT));

    // 34 toolbar entries, the buttons in their order; each run of separators between two
    // groups is one separator on the bar.
    const auto buttons = plat::LoadToolbarResource(IDR_MAINFRAME);
    // The raw resource has 34 entries. On the bar they become 9 buttons plus 7 separators, 16
    // actions in all.
    ASSERT_EQ(buttons.size(), 34u);
    QList<QAction*> actions = frame.GetToolBar()->actions();
    ASSERT_EQ(actions.size(), 9 + 7);
    std::vector<unsigned> ids;
    // Button ids come from each action's data. Each separator is checked to be neither first nor
    // last and to be followed by a button, which rules out two separators in a row.
    for (qsizetype i = 0; i < actions.size(); ++i) {
        if (!actions[i]->isSeparator()) {
            ids.push_back(actions[i]->data().toUInt());
            continue;
        }
        EXPECT_TRUE(i > 0 && i + 1 < actions.size() && !actions[i + 1]->isSeparator()) << "separator " << i;
    }
    EXPECT_EQ(ids,
              (std::vector<unsigned>{ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_PRINT, ID_READ_PARAMETERS, ID_WRITE_PARAMETERS,
                                     ID_EEPROM_WRITE, ID_ORDER_DATA, ID_BT_DISCONNECT, ID_APP_ABOUT}));
    EXPECT_EQ(frame.Router().FindAction(ID_BT_DISCONNECT)->toolTip(), "Verbindung trennen");
    EXPECT_FALSE(frame.Router().FindAction(ID_FILE_OPEN)->icon().isNull());

    COwnStatusBar* bar = frame.GetStatusBar();
    // Five panes, with the polling indicator at index 1. It starts disabled because
    // ResetProgramState cleared g_bCyclicUpdate.
    ASSERT_EQ(bar->GetCount(), 5);
    EXPECT_EQ(bar->GetItemID(1), unsigned(ID_INDICATOR_POLLING));
    EXPECT_EQ(bar->GetPaneText(1), "POLLING");
    EXPECT_FALSE(bar->IsPaneEnabled(1));
    // Setting cyclic update only takes effect on the status bar after UpdateCommandUI; then the
    // pane is enabled and its text is no longer grey.
    g_bCyclicUpdate = 1;
    frame.UpdateCommandUI();
    EXPECT_TRUE(bar->IsPaneEnabled(1));
    EXPECT_NE(bar->PaneTextColor(1), COwnStatusBar::kGrey);
}

// The valid menu has one popup with two children, the item and the separator. The resource escape
// \t in the item text becomes a real tab.
TEST(FrameMenuResource, ParserReportsBrokenResources) {
    QString error;
    auto items = plat::ParseMenu("POPUP \"&A\"\n MENUITEM 1 \"x\\ty\"\n MENUITEM SEPARATOR\nEND\n", &error);
    EXPECT_TRUE(error.isEmpty());
    ASSERT_EQ(items.size(), 1u);
    ASSERT_EQ(items[0].children.size(), 2u);
    EXPECT_EQ(items[0].children[0].text, "x\ty");
    // In order: a popup without END, END without a popup, a non-numeric id, an unterminated string
    // and an unknown keyword. Each must set the error text.
    for (const char* bad : {"POPUP \"A\"\n", "END\n", "MENUITEM x \"a\"\n", "MENUITEM 1 \"open\n", "FOO\n"}) {
        error.clear();
        plat::ParseMenu(bad, &error);
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
    error.clear();
    // The well-formed line still yields one accelerator, while the bare "F12" line without a
    // command id sets the error.
    EXPECT_EQ(plat::ParseAccelerators("Ctrl+O 57601\nF12\n", &error).size(), 1u);
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(FrameWindow, TestBenchMenuOnlyInGermanTestBenchMode) {
    g_bTestBench = 1;
    CMainFrame frame;
    QMenu* bench = frame.FindPopupByFirstCommand(ID_TESTBENCH_SETTINGS);
    ASSERT_TRUE(bench);
    EXPECT_EQ(bench->menuAction()->text(), "Pruefstand");
}

// Interface type 4, valid marker 0x55 and a 16-character order number copied into a zeroed set:
// the state under which the command rules allow most entries.
TEST_F(FrameWindow, CommandsWithoutTargetStayDisabled) {
    g_nInterfaceType = 4;
    g_ParameterSet.byValidMarker = 0x55;
    std::u16string order = u"8QA5123456789012";
    std::copy(order.begin(), order.end(), g_ParameterSet.szOrderNumber);
    CMainFrame frame;
    frame.SetInterfaceType(4);
    // The rules allow these, but their dialogs and jobs are not there.
    EXPECT_FALSE(Enabled(frame, ID_HELP));
    // Execute refuses the command as well, not just the menu state.
    EXPECT_FALSE(frame.Router().Execute(ID_HELP));
    // Commands with a target follow their rules.
    EXPECT_TRUE(Enabled(frame, ID_FILE_OPEN));
    EXPECT_TRUE(Enabled(frame, ID_APP_ABOUT));
    EXPECT_TRUE(Enabled(frame, ID_EXPLORER));
    EXPECT_TRUE(Enabled(frame, ID_ORDER_DATA));  // a 16-character order number is loaded
    // Read and EEPROM write follow whether the dispatcher has job 1 or job 4 registered, so the
    // check holds with or without those registrations.
    EXPECT_EQ(Enabled(frame, ID_READ_PARAMETERS), g_JobDispatcher.HasJob(1));
    EXPECT_EQ(Enabled(frame, ID_EEPROM_WRITE), g_JobDispatcher.HasJob(4));
}

TEST_F(FrameWindow, EepromWriteAsksBeforeTheFactoryDataJob) {
    g_nInterfaceType = 4;
    g_ParameterSet.byValidMarker = 0x55;
    std::u16string order = u"8QA5123456789012";
    std::copy(order.begin(), order.end(), g_ParameterSet.szOrderNumber);
    // Registers a counting job 4 only when none exists, and restores the empty registration at the
    // end, so other tests see the dispatcher as before.
    const bool hadJob = g_JobDispatcher.HasJob(4);
    int ticks = 0;
    if (!hadJob) g_JobDispatcher.RegisterJob(4, [&](unsigned) { ++ticks; });
    CMainFrame frame;
    frame.SetInterfaceType(4);
    ASSERT_TRUE(Enabled(frame, ID_EEPROM_WRITE));

    plat::MessageRecorder boxes;
    // The value 5 is a marker: if the cancel path prepared anything it would change it.
    g_nFactoryWriteMode = 5;
    boxes.QueueAnswer(plat::IDCANCEL);
    EXPECT_TRUE(frame.Router().Execute(ID_EEPROM_WRITE));
    // One box, id 10019, is shown before anything is prepared.
    EXPECT_EQ(boxes.ShownIds(), std::vector<unsigned>{10019});
    EXPECT_EQ(g_nFactoryWriteMode, 5);  // cancelled: nothing prepared

    // After OK the factory write mode is reset to 0. Kill stops the started job before the
    // registration is restored.
    boxes.QueueAnswer(plat::IDOK);
    EXPECT_TRUE(frame.Router().Execute(ID_EEPROM_WRITE));
    EXPECT_EQ(g_nFactoryWriteMode, 0);
    g_JobDispatcher.Kill(4);
    if (!hadJob) g_JobDispatcher.RegisterJob(4, {});
    (void)ticks;
}

// Each case registers a job that counts its steps and records, at its step, the sum of the two
// cancel flags.
TEST_F(FrameWindow, WriteCommandsStartTheirJobsLikeEveryJob) {
    g_nInterfaceType = 4;
    g_ParameterSet.byValidMarker = 0x55;
    std::u16string order = u"8QA5123456789012";
    std::copy(order.begin(), order.end(), g_ParameterSet.szOrderNumber);
    struct Case {
        unsigned command;
        unsigned job;
    };
    for (const Case& c : {Case{ID_WRITE_PARAMETERS, 2}, Case{ID_EEPROM_WRITE, 4}}) {
        SCOPED_TRACE(c.job);
        const bool hadJob = g_JobDispatcher.HasJob(c.job);
        int ticks = 0;
        int cancelSeen = -1;
        g_JobDispatcher.RegisterJob(c.job, [&](unsigned) {
            ++ticks;
            cancelSeen = g_bAbortRequested + g_bResetAfterRead;
        });
        CMainFrame frame;
        frame.SetInterfaceType(4);
        ASSERT_TRUE(Enabled(frame, c.command));
        // Left behind by an earlier job (a cancelled curve read): the new job must not see it.
        g_bAbortRequested = 1;
        g_bResetAfterRead = 1;
        plat::MessageRecorder boxes;
        boxes.QueueAnswer(plat::IDOK);
        EXPECT_TRUE(frame.Router().Execute(c.command));
        // A tick count of 1 right after Execute shows the first step runs synchronously.
        // cancelSeen staying -1 would mean the step never ran; 0 means both flags were clear when
        // it did.
        EXPECT_EQ(ticks, 1);  // the first step runs at once
        EXPECT_EQ(cancelSeen, 0);
        g_JobDispatcher.Kill(c.job);
        if (!hadJob) g_JobDispatcher.RegisterJob(c.job, {});
    }
}

// FileDialogScript records every file dialog request. Showing and activating the window, then
// processing events, gives the key presses a native window with focus.
TEST_F(FrameWindow, AcceleratorOfADisabledCommandDoesNothing) {
    plat::FileDialogScript dialogs;
    CMainFrame frame;
    frame.show();
    frame.activateWindow();
    QCoreApplication::processEvents();

    // While a job runs, Ctrl+O is refused before it can open the file dialog ...
    g_bJobActive = 1;
    PressKeys(frame, Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(dialogs.Requests().empty());
    // ... even when the menu state has not been refreshed since the job started.
    g_bJobActive = 0;
    // The refresh with all flags clear leaves File Open enabled. g_bComBusy is then set without a
    // refresh, so the Ctrl+O below has to be refused when the command runs, not through the
    // action's enabled state.
    frame.UpdateCommandUI();
    g_bComBusy = 1;
    EXPECT_TRUE(frame.Router().FindAction(ID_FILE_OPEN)->isEnabled());
    PressKeys(frame, Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(dialogs.Requests().empty());
    // Ctrl+F (firmware upload) is refused while busy; F12 outside test-bench mode too.
    EXPECT_FALSE(frame.Router().Execute(ID_FIRMWARE_BOOT));
    // The test-bench read-and-save command is refused because g_bTestBench is 0.
    EXPECT_FALSE(frame.Router().Execute(ID_TESTBENCH_READ_SAVE));
    // Idle again: the same keys open the dialog (cancelled by the script).
    g_bComBusy = 0;
    // With everything idle, one open (not save) request is recorded, and its first filter is the
    // program's file type.
    PressKeys(frame, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_FALSE(dialogs.Requests()[0].save);
    EXPECT_EQ(dialogs.Requests()[0].filters.value(0), "COM-TORVA-Dateien (*.ste)");
    frame.close();
}

TEST_F(FrameWindow, InterfaceMarks) {
    CMainFrame frame;
    // Refreshes the command UI first, then reads the check mark of the action.
    auto marked = [&](unsigned id) {
        frame.UpdateCommandUI();
        return frame.Router().FindAction(id)->isChecked();
    };
    frame.SetInterfaceType(4);
    EXPECT_EQ(g_nInterfaceType, 4);
    EXPECT_TRUE(marked(ID_COM_PORT));
    EXPECT_FALSE(marked(ID_BLUETOOTH));
    // A negative type leaves the global and the COM mark untouched.
    frame.SetInterfaceType(-1);  // ignored
    EXPECT_EQ(g_nInterfaceType, 4);
    EXPECT_TRUE(marked(ID_COM_PORT));
    frame.SetInterfaceType(2);
    EXPECT_FALSE(marked(ID_COM_PORT));
    // Type 2 unchecks COM, and Bluetooth stays unchecked because no link is reported in this test.
    EXPECT_FALSE(marked(ID_BLUETOOTH));  // marked only while a Bluetooth link is reported
    frame.SetInterfaceType(0);
    EXPECT_EQ(g_nInterfaceType, 0);
    EXPECT_FALSE(marked(ID_COM_PORT));
}

// English and German manuals are both present, so each OnManual call below shows which language
// the frame uses at that moment.
TEST_F(FrameWindow, LanguagePopupSwitchesAndMarksTheLanguage) {
    plat::SetLanguagePackFolder(plat::BuildPath(QStringLiteral("/test-packs")));
    plat::DocumentOpenRecorder opened;
    const QString manuals = ManualFolder({"Betriebsanleitung_COM-TORVA-EN.pdf", "Betriebsanleitung_COM-TORVA-DE.pdf"});
    CMainFrame frame;
    frame.SetManualFolder(manuals);
    frame.UpdateCommandUI();
    // The frame starts in German.
    EXPECT_TRUE(frame.Router().FindAction(ID_LANG_GERMAN)->isChecked());
    ASSERT_TRUE(frame.Router().Execute(ID_LANG_ENGLISH));
    EXPECT_EQ(frame.Language(), LANG_ENGLISH);
    // The language switch changes both the frame and the stored language id.
    EXPECT_EQ(CRegistryAcc::GetLanId(), LANG_ENGLISH);
    EXPECT_TRUE(frame.Router().FindAction(ID_LANG_ENGLISH)->isChecked());
    EXPECT_FALSE(frame.Router().FindAction(ID_LANG_GERMAN)->isChecked());
    // The menu was loaded again and still carries the language popup behind the interface menu.
    const QStringList titles = TopLevelTitles(frame.menuBar());
    // The menu is rebuilt, and the language popup appears exactly once, not duplicated.
    EXPECT_EQ(titles.count("DE/EN/CS/PL/ZH/RU"), 1);
    frame.OnManual();
    ASSERT_TRUE(frame.Router().Execute(ID_LANG_GERMAN));
    EXPECT_EQ(frame.Language(), LANG_GERMAN);
    frame.OnManual();
    // The first OnManual ran in English and the second in German, so the opened documents follow
    // the current language in call order.
    ASSERT_EQ(opened.Opened().size(), 2u);
    EXPECT_EQ(opened.Opened()[0], manuals + "/Betriebsanleitung_COM-TORVA-EN.pdf");
    EXPECT_EQ(opened.Opened()[1], manuals + "/Betriebsanleitung_COM-TORVA-DE.pdf");
}

// At the default German language the classic and the new-generation manual each open their own DE
// file, and no message is shown.
TEST_F(FrameWindow, ManualsOpenThePdfOfTheLanguage) {
    plat::DocumentOpenRecorder opened;
    plat::MessageRecorder messages;
    const QString manuals =
        ManualFolder({"Betriebsanleitung_COM-TORVA-DE.pdf", "Betriebsanleitung_V-COM-TORVA-DE.pdf"});
    CMainFrame frame;
    frame.SetManualFolder(manuals);
    frame.OnManual();
    frame.OnManualNewGeneration();
    ASSERT_EQ(opened.Opened().size(), 2u);
    EXPECT_EQ(opened.Opened()[0], manuals + "/Betriebsanleitung_COM-TORVA-DE.pdf");
    EXPECT_EQ(opened.Opened()[1], manuals + "/Betriebsanleitung_V-COM-TORVA-DE.pdf");
    EXPECT_TRUE(messages.Shown().empty());
    // Help kind 1 (".hlp" files) has no viewer: nothing opens.
    frame.m_nHelpType = 1;
    frame.OnManual();
    EXPECT_EQ(opened.Opened().size(), 2u);
}

// In an empty folder neither manual opens. Each call shows one message that ends with the full
// path it looked for.
TEST_F(FrameWindow, MissingManualSaysWhereItIsLookedFor) {
    plat::DocumentOpenRecorder opened;
    plat::MessageRecorder messages;
    const QString manuals = ManualFolder({});
    CMainFrame frame;
    frame.SetManualFolder(manuals);
    frame.OnManual();
    frame.OnManualNewGeneration();
    EXPECT_TRUE(opened.Opened().empty());
    ASSERT_EQ(messages.Shown().size(), 2u);
    EXPECT_TRUE(messages.Shown()[0].text.startsWith("Das Benutzerhandbuch ist nicht installiert."))
        << messages.Shown()[0].text.toStdString();
    EXPECT_TRUE(messages.Shown()[0].text.endsWith(manuals + "/Betriebsanleitung_COM-TORVA-DE.pdf"));
    EXPECT_TRUE(messages.Shown()[1].text.endsWith(manuals + "/Betriebsanleitung_V-COM-TORVA-DE.pdf"));
}

// The fake clock and manual timers drive the blink timer, so the phase only changes when the test
// advances time.
TEST_F(FrameWindow, StatusPaneBlinksOnTheTimer) {
    plat::FakeTickClock clock;
    plat::ManualTimers timers;
    COwnStatusBar bar;
    const unsigned ids[] = {0, ID_INDICATOR_POLLING, ID_INDICATOR_CAPS};
    ASSERT_TRUE(bar.SetIndicatorsWithState(ids, 3, true));
    bar.SetPaneColor(1, Qt::red);
    bar.SetPaneBlink(1, true);
    EXPECT_TRUE(bar.IsBlinkTimerRunning());
    const int phase = bar.BlinkPhase();
    // Phase 0 shows the pane grey, the other phase shows its own colour. Which phase comes first
    // is not fixed, so it is read back.
    EXPECT_EQ(bar.PaneTextColor(1), phase == 0 ? COwnStatusBar::kGrey : QColor(Qt::red));
    timers.Advance(clock, COwnStatusBar::kBlinkPeriodMs);
    EXPECT_NE(bar.BlinkPhase(), phase);
    EXPECT_EQ(bar.PaneTextColor(1), bar.BlinkPhase() == 0 ? COwnStatusBar::kGrey : QColor(Qt::red));
    // Stopping the only blinking pane stops the timer and leaves the pane in its own colour.
    bar.SetPaneBlink(1, false);
    EXPECT_FALSE(bar.IsBlinkTimerRunning());
    EXPECT_EQ(bar.PaneTextColor(1), QColor(Qt::red));
    // A longer text widens its pane; a reset of the indicators keeps colours only without reset.
    bar.SetPaneText(2, "A much longer indicator text");
    EXPECT_EQ(bar.GetPaneText(2), "A much longer indicator text");
    // Calling with false keeps the red colour; calling with true resets it.
    bar.SetIndicatorsWithState(ids, 3, false);
    EXPECT_EQ(bar.PaneTextColor(1), QColor(Qt::red));
    bar.SetIndicatorsWithState(ids, 3, true);
    EXPECT_NE(bar.PaneTextColor(1), QColor(Qt::red));
}

// Size, show and event processing come first, so the layout is done before geometry is read.
TEST_F(FrameWindow, ScreenshotOfTheWholeWindow) {
    CMainFrame frame;
    frame.resize(1180, 800);
    frame.show();
    QCoreApplication::processEvents();
    ASSERT_NE(frame.GetInfoView(), nullptr);
    ASSERT_NE(frame.GetParView(), nullptr);
    EXPECT_TRUE(frame.GetInfoView()->isVisible());
    EXPECT_EQ(frame.GetParView()->GetCurrentTab(), 0);
    // The tab control shows its titles above the page, and the page follows the view's size.
    CParView* view = frame.GetParView();
    const QTabBar* tabs = view->GetTabCtrl();
    ASSERT_NE(tabs, nullptr);
    EXPECT_TRUE(tabs->isVisible());
    EXPECT_EQ(tabs->count(), 12);
    EXPECT_EQ(tabs->tabText(0), QString("Antriebsinfo"));
    EXPECT_GE(tabs->height(), tabs->sizeHint().height());
    const CParDialog* page = GetPage(0);
    ASSERT_NE(page, nullptr);
    // The bottom of the tab bar is mapped into view coordinates so it can be compared with the
    // page geometry.
    const int tabsBottom = tabs->mapTo(view, QPoint(0, tabs->height())).y();
    EXPECT_GE(page->geometry().top(), tabsBottom);
    // QRect bottom is inclusive, so a bottom of height - 1 means the page reaches the view's lower
    // edge.
    EXPECT_EQ(page->geometry().bottom(), view->height() - 1);
    // After a resize to 1000x700 the page still matches the view's width and bottom. The frame
    // then goes back to 1180x800 for the screenshot.
    frame.resize(1000, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(page->geometry().width(), view->width());
    EXPECT_EQ(page->geometry().bottom(), view->height() - 1);
    frame.resize(1180, 800);
    QCoreApplication::processEvents();

    const QString folder = plat::BuildPath(QStringLiteral("/screenshots"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString shot = folder + "/main_frame_full.png";
    EXPECT_TRUE(frame.grab().save(shot));
    // Loading the file again checks that the saved file is a readable image.
    EXPECT_FALSE(QPixmap(shot).isNull());
    frame.close();
}

}  // namespace

}  // namespace frame_window_test
