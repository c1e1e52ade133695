// A question opened while the progress window is up (the close's transfer question, say, which
// Qt centres over the main window, right where the progress window stands) must not be covered
// by it: the progress window moves where it covers none of the question, or, when the screen
// has no such place, below it. Once the question is answered it is back above the main window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>

#include "../platform/GuiTestApp.h"
#include "dialogs/DiaSer.h"
#include "platform/Dialog.h"
#include "platform/MessageBox.h"
#include "platform/Timers.h"
#include "platform/Window.h"
#include "support/FakeTickClock.h"

namespace dia_ser_question_clear_test {

namespace {

void Settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

struct Seen {
    bool asked = false;
    QRect progress;
    QWidget* progressParent = nullptr;
    bool progressShown = false;
    QWidget* modal = nullptr;
};

// Opens a modal question with `geometry` (null: over the progress window, as a question centred
// over the main window opens) and notes where the progress window stands while it is open.
Seen AskWhileTheProgressWindowIsUp(CDiaSer& dlg, QWidget* mainWnd, QRect geometry) {
    Seen seen;
    QDialog question(mainWnd);
    question.setWindowTitle(QStringLiteral("COM-TORVA"));
    question.setGeometry(geometry.isNull() ? dlg.Window()->geometry() : geometry);
    QTimer::singleShot(0, &question, [&] {
        Settle();
        seen.asked = true;
        seen.progress = dlg.Window()->frameGeometry();
        seen.progressParent = dlg.Window()->parentWidget();
        seen.progressShown = dlg.Window()->isVisible();
        seen.modal = QApplication::activeModalWidget();
        EXPECT_EQ(seen.modal, &question);
        if (seen.progressParent == &question) {
            EXPECT_FALSE(seen.progress.intersects(question.frameGeometry()))
                << "the progress window covers part of the question";
        }
        question.reject();  // "Nein"
    });
    question.exec();
    Settle();
    return seen;
}

class DiaSerQuestionClear : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        m_main.setWindowTitle(QStringLiteral("PC Parametrierungsprogramm COM-TORVA"));
        m_main.setGeometry(QRect(QPoint(40, 30), QSize(560, 440)));
        m_main.show();
        plat::SetMainWnd(&m_main);
        m_dlg.Start(QStringLiteral("Parametrierdaten und Werksdaten aus dem Antrieb lesen"), 100);
        Settle();
        ASSERT_TRUE(m_dlg.Exists());
    }
    void TearDown() override {
        m_dlg.DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        plat::SetMainWnd(nullptr);
    }
    // Back after the answer: above the main window, on the screen, with Cancel.
    void ExpectBackAboveTheMainWindow() {
        ASSERT_TRUE(m_dlg.Exists());
        EXPECT_EQ(m_dlg.Window()->parentWidget(), &m_main);
        EXPECT_TRUE(m_dlg.Window()->isVisible());
        EXPECT_TRUE(m_dlg.Window()->isEnabled());
    }

    // The application comes before the first widget of the fixture.
    struct AppFirst {
        AppFirst() { testing_support::GuiApp(); }
    } m_app;
    QWidget m_main;
    CDiaSer m_dlg;
};

TEST_F(DiaSerQuestionClear, AQuestionOverTheProgressWindowIsNotCovered) {
    const Seen seen = AskWhileTheProgressWindowIsUp(m_dlg, &m_main, QRect());
    ASSERT_TRUE(seen.asked);
    // Not blocked by the question, and out of its way.
    EXPECT_NE(seen.progressParent, &m_main);
    EXPECT_TRUE(seen.progressShown);
    const QRect area = m_main.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(seen.progress)) << "not wholly on the screen";
    ExpectBackAboveTheMainWindow();
}

TEST_F(DiaSerQuestionClear, WithNoRoomBesideTheQuestionItStandsBelowIt) {
    // A question that leaves no room on the screen for the progress window.
    const QRect area = m_main.screen()->availableGeometry();
    const Seen seen = AskWhileTheProgressWindowIsUp(m_dlg, &m_main, area.adjusted(0, 0, 0, -20));
    ASSERT_TRUE(seen.asked);
    // Below the question: the question's own window is no longer the one it belongs to (a
    // window manager keeps a window above the one it belongs to).
    EXPECT_EQ(seen.progressParent, &m_main);
    EXPECT_TRUE(seen.progressShown);
    ExpectBackAboveTheMainWindow();
}

// Cancel's question answered "Nein", and a dialog opened at once, before the box's event loop
// has returned (the user's next keys come in the same batch of window-system events): the
// dialog's own loop runs inside the box's, so the answer is taken only after it. Meanwhile the
// progress window must follow the dialog as it follows any other, or the dialog blocks its
// Cancel until it is closed.
class AnswerThenOpenDialog : public plat::MessagePresenter {
public:
    AnswerThenOpenDialog(CDiaSer& dlg, QWidget* mainWnd) : m_dlg(dlg), m_main(mainWnd) {}
    int Show(const plat::MessageRequest&) override {
        QDialog question(plat::MessageOwner());
        question.setModal(true);
        QTimer::singleShot(0, &question, [&] {
            Settle();
            question.done(QDialog::Rejected);  // "Nein": the box goes, its loop still runs
            QDialog clock(m_main);
            clock.setModal(true);
            clock.setGeometry(QRect(QPoint(60, 60), QSize(300, 240)));
            QTimer::singleShot(0, &clock, [&] {
                Settle();
                parentWhileDialog = m_dlg.Exists() ? m_dlg.Window()->parentWidget() : nullptr;
                dialog = &clock;
                clock.reject();
            });
            clock.exec();
        });
        question.exec();
        return plat::IDNO;
    }
    QWidget* parentWhileDialog = nullptr;
    const QWidget* dialog = nullptr;

private:
    CDiaSer& m_dlg;
    QWidget* m_main;
};

TEST_F(DiaSerQuestionClear, ADialogOpenedRightAfterTheAnswerHoldsNoCancelBack) {
    AnswerThenOpenDialog presenter(m_dlg, &m_main);
    plat::MessagePresenter* before = plat::SetMessagePresenter(&presenter);
    auto* cancel = m_dlg.Window()->GetDlgItemAs<QPushButton>(plat::IDCANCEL);
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    plat::SetMessagePresenter(before);
    Settle();
    ASSERT_NE(presenter.dialog, nullptr);
    // Under the dialog, not blocked by it: its Cancel stays the user's.
    EXPECT_EQ(presenter.parentWhileDialog, presenter.dialog);
    ExpectBackAboveTheMainWindow();
}

// A job step that shows its window anew while a dialog the user opened stands (a write's
// read-back begins under "Bestelldaten", say): a dialog with room beside it gets the new window
// beside it; one without room keeps it below, as a window that was up before the dialog is.
// Notes where the progress window stands when it is first shown: a window placed only after its
// show is mapped for a moment where the window system put it, over the dialog it must not cover,
// and a window manager may keep it there.
class FirstShowWatch : public QObject {
public:
    FirstShowWatch() { qApp->installEventFilter(this); }
    ~FirstShowWatch() override { qApp->removeEventFilter(this); }
    bool shown = false;
    QRect at;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && !shown && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            const auto* dialog = qobject_cast<plat::CDialog*>(w);
            if (dialog && dialog->GetTemplateId() == CDiaSer::kTemplateId) {
                shown = true;
                at = w->geometry();
            }
        }
        return false;
    }
};

TEST(DiaSerMadeUnderADialog, TheNewWindowCoversNoPartOfTheDialog) {
    testing_support::GuiApp();
    QWidget mainWnd;
    mainWnd.setGeometry(QRect(QPoint(40, 30), QSize(560, 440)));
    mainWnd.show();
    plat::SetMainWnd(&mainWnd);
    const QRect area = mainWnd.screen()->availableGeometry();
    const struct {
        const char* name;
        QRect dialog;
        bool beside;
    } cases[] = {
        {"room beside the dialog", QRect(area.topLeft() + QPoint(20, 20), QSize(300, 240)), true},
        {"no room beside the dialog", area.adjusted(0, 0, 0, -20), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDiaSer dlg;
        QDialog dialog(&mainWnd);
        dialog.setGeometry(c.dialog);
        bool looked = false;
        QTimer::singleShot(0, &dialog, [&] {
            Settle();
            const QString title = QStringLiteral("Parametrierdaten und Werksdaten aus dem Antrieb lesen");
            FirstShowWatch firstShow;
            dlg.Start(title, 100);
            Settle();
            ASSERT_TRUE(dlg.Exists());
            looked = true;
            EXPECT_TRUE(dlg.Window()->isVisible());
            EXPECT_TRUE(firstShow.shown);
            EXPECT_EQ(firstShow.at, dlg.Window()->geometry()) << "shown first elsewhere, then moved";
            const bool underDialog = dlg.Window()->parentWidget() == &dialog;
            EXPECT_EQ(underDialog, c.beside) << "beside the dialog, or below it";
            if (underDialog) {
                EXPECT_FALSE(dlg.Window()->frameGeometry().intersects(dialog.frameGeometry()))
                    << "the new progress window covers part of the dialog";
            }
            dialog.reject();
        });
        dialog.exec();
        EXPECT_TRUE(looked);
        dlg.DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    plat::SetMainWnd(nullptr);
}

// Opens the modal dialog `title` over a main window whose progress window is up; `before` runs
// just before it opens, `look` once it is up, then it closes.
void OverTheProgressWindow(const char* title, const std::function<void(CDiaSer&)>& before,
                           const std::function<void(CDiaSer&, QDialog&)>& look) {
    testing_support::GuiApp();
    QWidget mainWnd;
    mainWnd.setGeometry(QRect(QPoint(40, 30), QSize(560, 440)));
    mainWnd.show();
    plat::SetMainWnd(&mainWnd);
    CDiaSer dlg;
    dlg.Start(QStringLiteral("Parametrierdaten und Werksdaten aus dem Antrieb lesen"), 100);
    Settle();
    ASSERT_TRUE(dlg.Exists());
    QDialog dialog(&mainWnd);
    dialog.setWindowTitle(QString::fromUtf8(title));
    dialog.setGeometry(QRect(QPoint(60, 60), QSize(300, 200)));
    if (before) before(dlg);
    bool looked = false;
    QTimer::singleShot(0, &dialog, [&] {
        Settle();
        looked = true;
        look(dlg, dialog);
        dialog.reject();
    });
    dialog.exec();
    EXPECT_TRUE(looked);
    dlg.DestroyWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    plat::SetMainWnd(nullptr);
}

// A dialog opened while the progress window is up takes the window along as it shows, so the
// window is shown anew under it. A window manager that gives a newly shown window of the focused
// one the keyboard (icewm does) must not leave the dialog without it: the progress window hands it
// back, unless the user clicked it.
TEST(DiaSerShownAnewUnderADialog, TheKeyboardGoesBackToTheDialog) {
    OverTheProgressWindow("Bestelldaten", nullptr, [](CDiaSer& dlg, QDialog& dialog) {
        ASSERT_EQ(dlg.Window()->parentWidget(), &dialog);
        // The window manager focuses the progress window once it has mapped it anew.
        dlg.Window()->activateWindow();
        Settle();
        EXPECT_EQ(QApplication::activeWindow(), &dialog) << "the progress window kept the keyboard";
    });
}

// A job step opens its window over the main window, which the user works in. A window manager
// that hands the new window the keyboard all the same (icewm may) must not leave the main window
// without it: it goes back, unless the user clicked the progress window.
TEST(DiaSerActivatedByTheWindowManager, TheKeyboardGoesBackUnlessTheUserClickedIt) {
    testing_support::GuiApp();
    const struct {
        const char* name;
        bool clicked;
    } cases[] = {
        {"shown over the main window", false},
        {"clicked by the user", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget mainWnd;
        mainWnd.setGeometry(QRect(QPoint(40, 30), QSize(560, 440)));
        mainWnd.show();
        plat::SetMainWnd(&mainWnd);
        mainWnd.activateWindow();
        Settle();
        ASSERT_EQ(QApplication::activeWindow(), &mainWnd);
        CDiaSer dlg;
        dlg.Start(QStringLiteral("Parametrierdaten und Werksdaten aus dem Antrieb lesen"), 100);
        Settle();
        ASSERT_TRUE(dlg.Exists());
        QWidget* progress = dlg.Window();
        if (c.clicked) {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), progress->mapToGlobal(QPointF(5, 5)),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(progress, &press);
        }
        // The window manager focuses the window it has just mapped.
        progress->activateWindow();
        Settle();
        EXPECT_EQ(QApplication::activeWindow(), c.clicked ? progress : &mainWnd);
        dlg.DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        plat::SetMainWnd(nullptr);
    }
}

// A dialog that opens while the progress window is up takes the window along. The window shows
// under it only once the dialog itself is out: a window shown before the window it belongs to
// belongs, for the window manager, to a window it does not know, and openbox stacks such a
// window as one of its own, below the main window.
TEST(DiaSerTakenAlongByADialog, ItShowsOnlyOnceTheDialogIsOut) {
    struct OwnerAtShow : QObject {
        QWidget* progress = nullptr;
        int shows = 0;
        bool ownerOut = true;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (watched == progress && event->type() == QEvent::Show) {
                ++shows;
                const QWidget* owner = progress->parentWidget();
                if (!owner->windowHandle() || !owner->windowHandle()->isVisible()) ownerOut = false;
            }
            return false;
        }
    } watch;
    OverTheProgressWindow(
        "Echtzeituhr einstellen",
        [&watch](CDiaSer& dlg) {
            watch.progress = dlg.Window();
            dlg.Window()->installEventFilter(&watch);
        },
        [&watch](CDiaSer& dlg, QDialog& dialog) {
            EXPECT_EQ(dlg.Window()->parentWidget(), &dialog);
            EXPECT_TRUE(dlg.Window()->isVisible());
            EXPECT_GE(watch.shows, 1);
            EXPECT_TRUE(watch.ownerOut) << "shown under the dialog before the dialog was out";
        });
}

// A window manager that puts the progress window back over the question each time the window
// is placed anew beside it: after a few tries the window stands below the question, which is
// then wholly uncovered, and still shows Cancel there.
TEST(DiaSerMovedOverTheQuestion, AfterAFewTriesItStandsBehindTheQuestion) {
    plat::FakeTickClock clock;
    plat::EnterManualTimerMode();
    OverTheProgressWindow("COM-TORVA", nullptr, [&clock](CDiaSer& dlg, QDialog& question) {
        QWidget* progress = dlg.Window();
        ASSERT_EQ(progress->parentWidget(), &question);
        EXPECT_FALSE(progress->frameGeometry().intersects(question.frameGeometry()));
        int moves = 0;
        for (; moves < 20 && progress->parentWidget() == &question; ++moves) {
            progress->move(question.pos() + QPoint(30, 20));  // the window manager's doing
            Settle();
            clock.Advance(600);
            plat::FireDueTimers();
            Settle();
        }
        EXPECT_EQ(progress->parentWidget(), plat::GetMainWnd()) << "still over the question after " << moves
                                                                << " moves";
        EXPECT_TRUE(progress->isVisible());
        // Left where it stands now, it stays below the question.
        clock.Advance(2000);
        plat::FireDueTimers();
        Settle();
        EXPECT_EQ(progress->parentWidget(), plat::GetMainWnd());
        EXPECT_EQ(QApplication::activeModalWidget(), &question);
    });
    plat::LeaveManualTimerMode();
}

}  // namespace

}  // namespace dia_ser_question_clear_test
