// A question of someone else's (the close's transfer question, say) may take the progress window
// as its owner when that was the active window. A step that ends while the question stands must
// not take the question, and with it the windows that moved under it, down with its window.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include "../platform/GuiTestApp.h"
#include "dialogs/DiaSer.h"
#include "jobs/JobGlobals.h"
#include "platform/Dialog.h"

namespace dia_ser_owned_question_test {

namespace {

TEST(DiaSerOwnedQuestion, StepEndingUnderAQuestionItOwnsKeepsTheQuestionAndTheNextWindow) {
    testing_support::GuiApp();
    CDiaSer dlg;
    dlg.Start(QStringLiteral("Parametrierdaten in den Antrieb schreiben"), 310);
    ASSERT_TRUE(dlg.Exists());
    QPointer<plat::CDialog> first = dlg.Window();

    auto* question = new QDialog(first.data());
    QPointer<QDialog> asked(question);
    bool questionLived = false;
    bool nextShown = false;
    QPointer<plat::CDialog> next;
    QTimer::singleShot(0, question, [&] {
        // The write's step ends and its read-back opens the window again.
        EXPECT_TRUE(dlg.DestroyWindow());
        EXPECT_FALSE(dlg.Exists());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        questionLived = !asked.isNull() && asked->isVisible();
        dlg.Start(QStringLiteral("Parametrierdaten und Werksdaten aus dem Antrieb lesen"), 100);
        next = dlg.Window();
        question->reject();  // "Nein"
    });
    question->exec();
    EXPECT_TRUE(questionLived);
    EXPECT_EQ(g_bAbortRequested, 0);
    delete question;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The window of the ended step is gone; the next step's window is on the screen.
    EXPECT_TRUE(first.isNull());
    ASSERT_FALSE(next.isNull());
    nextShown = next->isVisible();
    EXPECT_TRUE(nextShown);
    EXPECT_EQ(dlg.Window(), next.data());
    dlg.DestroyWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

}  // namespace dia_ser_owned_question_test
