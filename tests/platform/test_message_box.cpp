#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "platform/GuiTestApp.h"
#include "platform/MessageBox.h"
#include "platform/Strings.h"
#include "platform/Window.h"
#include "support/MessageRecorder.h"

using namespace plat;

TEST(MessageBox, RecorderSeesIdAndAnswersFromScript) {
    MessageRecorder rec;
    rec.QueueAnswer(IDNO);
    EXPECT_EQ(MessageBoxRes(10346, 10036, MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBoxRes(10346, 10036, MB_YESNO | MB_DEFBUTTON2), IDNO);  // default button
    EXPECT_EQ(MessageBoxRes(10346), IDOK);
    ASSERT_EQ(rec.Shown().size(), 3u);
    EXPECT_EQ(rec.Shown()[0].text, QStringLiteral("PC Parametrierungsprogramm COM-TORVA"));
    EXPECT_EQ(rec.Shown()[0].caption, QStringLiteral("Achtung"));
    EXPECT_TRUE(rec.WasShown(10346));
}

TEST(MessageBox, RecorderRestoresPreviousPresenter) {
    MessagePresenter* before = GetMessagePresenter();
    {
        MessageRecorder outer;
        {
            MessageRecorder inner;
            EXPECT_EQ(GetMessagePresenter(), &inner);
        }
        EXPECT_EQ(GetMessagePresenter(), &outer);
    }
    EXPECT_EQ(GetMessagePresenter(), before);
}

TEST(MessageBox, DefaultAnswers) {
    const struct {
        unsigned flags;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_RETRYCANCEL, IDRETRY},
    };
    for (const auto& c : cases) EXPECT_EQ(DefaultAnswer(c.flags), c.answer) << c.flags;
}

// A box belongs to the window it is about: a modal dialog in front, else the active window, else
// the main window, so that it never opens behind the program.
TEST(MessageBox, BoxIsOwnedByTheDialogInFrontElseTheMainWindow) {
    testing_support::GuiApp();
    QWidget main;
    main.show();
    SetMainWnd(&main);
    EXPECT_EQ(MessageOwner(), &main);

    QDialog dialog(&main);
    dialog.setModal(true);
    dialog.show();
    EXPECT_EQ(MessageOwner(), &dialog);
    dialog.hide();

    // The real box: made a child of its owner, and answered here.
    QWidget* parentSeen = nullptr;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        parentSeen = box->parentWidget();
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(MessageBoxText("Keine Verbindung zum Stellantrieb!", "COM-TORVA", MB_YESNO), IDNO);
    EXPECT_EQ(parentSeen, &main);

    // An owner that closes for good while its box is open takes the box along; nothing is
    // deleted twice and the box counts as cancelled.
    auto* closing = new QDialog(&main);
    closing->setModal(true);
    closing->show();
    QTimer::singleShot(0, [closing] { delete closing; });
    EXPECT_EQ(MessageBoxText("Text", "Titel", MB_OKCANCEL), IDCANCEL);
    SetMainWnd(nullptr);
}

// A question about something that has gone meanwhile (a job that ended under its Cancel
// question) is taken down by the program: it leaves the screen at once, before the box the
// code running under it shows next, and its call returns the answer given once that code has
// returned. An answer the box has no button for takes nothing down.
TEST(MessageBox, AnOpenBoxTakenDownAnswersAsGiven) {
    testing_support::GuiApp();
    for (const int given : {IDNO, IDYES}) {
        SCOPED_TRACE(given);
        unsigned serial = 0;
        bool refused = false;
        bool withdrawn = false;
        bool firstShownUnderNext = true;
        QTimer::singleShot(0, [&] {
            QPointer<QWidget> first = QApplication::activeModalWidget();
            ASSERT_NE(first, nullptr);
            refused = !WithdrawMessageBox(serial, IDOK);
            withdrawn = WithdrawMessageBox(serial, given);
            QTimer::singleShot(0, [&] {
                firstShownUnderNext = first && first->isVisible();
                auto* next = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                ASSERT_NE(next, nullptr);
                next->button(QMessageBox::Ok)->click();
                // Still up (not taken down): answered here, so that the test ends.
                QTimer::singleShot(0, [first] {
                    if (auto* box = qobject_cast<QMessageBox*>(first.data()); box && box->isVisible())
                        box->button(QMessageBox::No)->click();
                });
            });
            MessageBoxText("Die Datenaufzeichnung ist beendet.", "COM-TORVA", MB_OK);
        });
        EXPECT_EQ(MessageBoxRes(10013, 0, MB_YESNO | MB_ICONEXCLAMATION, &serial), given);
        EXPECT_NE(serial, 0u);
        EXPECT_TRUE(refused);
        EXPECT_TRUE(withdrawn);
        EXPECT_FALSE(firstShownUnderNext);
        // Answered: nothing is left to take down.
        EXPECT_FALSE(WithdrawMessageBox(serial, given));
    }
}
