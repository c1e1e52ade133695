// The language commands clicked in the main window's menu, one after another and both ways
// with the English test pack: the menu that carried the clicked item is replaced only once
// the click has been delivered, the window keeps working, and an edit on a page survives
// every rebuild of the pages.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>

#include "LanguageTestSupport.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/ParView.h"
#include "app/test_frame_support.h"
#include "model/ParameterSet.h"
#include "pages/PageEinAusgaenge.h"
#include "pages/PageTable.h"
#include "pages/ParDialog.h"

namespace language_menu_clicks_test {

namespace {

class LanguageMenuClicks : public testing_support::FrameLanguageFixture {};

// The popup of the menu bar that holds the action of `id`.
QMenu* PopupWith(CMainFrame& frame, unsigned id) {
    QAction* item = frame.Router().FindAction(id);
    for (QAction* a : frame.menuBar()->actions())
        if (a->menu() && a->menu()->actions().contains(item)) return a->menu();
    return nullptr;
}

// A left click at `at` of `w`: the press and the release.
void Click(QWidget* w, QPoint at) {
    const QPointF local(at), global(w->mapToGlobal(at));
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent e(t, local, global, Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
}

// Opens the popup from its title in the menu bar and clicks the item of `id`, as the user does:
// the item's command runs from inside the popup's mouse handling.
void ClickMenuItem(CMainFrame& frame, unsigned id) {
    QMenuBar* bar = frame.menuBar();
    QMenu* popup = PopupWith(frame, id);
    ASSERT_NE(popup, nullptr);
    Click(bar, bar->actionGeometry(popup->menuAction()).center());
    ASSERT_TRUE(popup->isVisible());
    Click(popup, popup->actionGeometry(frame.Router().FindAction(id)).center());
}

void Type(QWidget* w, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
    }
}

QLineEdit* IntermediateCloseEdit() {
    CParDialog* page = GetPage(kTabEinAusgaenge);
    return page ? page->GetDlgItemAs<QLineEdit>(int(CPageEinAusgaenge::IDC_INTERMEDIATE_CLOSE)) : nullptr;
}

}  // namespace

TEST_F(LanguageMenuClicks, ClickedBackAndForthTheWindowKeepsWorkingAndThePageEdit) {
    CMainFrame frame;
    frame.show();
    frame.GetParView()->SelectPage(kTabEinAusgaenge, 0);
    QLineEdit* edit = IntermediateCloseEdit();
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->isEnabled());
    edit->selectAll();
    Type(edit, QStringLiteral("37"));
    ASSERT_EQ(edit->text(), QString("37"));

    const struct {
        unsigned command;
        int language;  // the language the interface has afterwards
        const char* fileMenu;
    } steps[] = {
        {ID_LANG_ENGLISH, LANG_ENGLISH, "&File"}, {ID_LANG_GERMAN, LANG_GERMAN, "&Datei"},
        {ID_LANG_ENGLISH, LANG_ENGLISH, "&File"}, {ID_LANG_GERMAN, LANG_GERMAN, "&Datei"},
        {ID_LANG_CZECH, LANG_GERMAN, "&Datei"},  // no Czech pack: the interface stays German
        {ID_LANG_ENGLISH, LANG_ENGLISH, "&File"}, {ID_LANG_GERMAN, LANG_GERMAN, "&Datei"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.command);
        const QPointer<QMenu> clicked = PopupWith(frame, step.command);
        ClickMenuItem(frame, step.command);
        EXPECT_EQ(UiLanguage().Language(), step.language);
        EXPECT_EQ(frame.menuBar()->actions().first()->text(), QString::fromUtf8(step.fileMenu));
        // The menu of the click is out of the bar at once and gone once control is back in the
        // event loop.
        EXPECT_FALSE(frame.menuBar()->actions().contains(clicked->menuAction()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(clicked.isNull());
        ASSERT_NE(PopupWith(frame, step.command), nullptr);

        // The rebuilt page shows the edit, and the set holds it.
        QLineEdit* rebuilt = IntermediateCloseEdit();
        ASSERT_NE(rebuilt, nullptr);
        EXPECT_EQ(rebuilt->text(), QString("37"));
        EXPECT_EQ(g_ParameterSet.byIntermediateClose, 37);
    }
    EXPECT_EQ(frame.GetParView()->GetCurrentTab(), int(kTabEinAusgaenge));
}

}  // namespace language_menu_clicks_test
