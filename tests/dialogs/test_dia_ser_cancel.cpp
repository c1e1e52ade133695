// The progress window's Cancel question while the job ends: the job's timers keep running in
// the question's event loop, so the job may finish (and take the window down) before the user
// answers. The window must outlive its open question, and an answer that comes too late
// cancels nothing, neither the finished job nor the next one.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <functional>

#include "../platform/GuiTestApp.h"
#include "dialogs/DiaSer.h"
#include "jobs/JobGlobals.h"
#include "jobs/TransferProgress.h"
#include "platform/Dialog.h"
#include "platform/MessageBox.h"

namespace dia_ser_cancel_test {

namespace {

// Answers every box after running `whileAsking`, as if timers had fired in its event loop.
class AskingPresenter : public plat::MessagePresenter {
public:
    AskingPresenter() { m_previous = plat::SetMessagePresenter(this); }
    ~AskingPresenter() override { plat::SetMessagePresenter(m_previous); }
    int Show(const plat::MessageRequest& request) override {
        shown.push_back(request.textId);
        if (whileAsking) whileAsking();
        return answer;
    }
    std::function<void()> whileAsking;
    int answer = plat::IDYES;
    std::vector<unsigned> shown;

private:
    plat::MessagePresenter* m_previous = nullptr;
};

class DiaSerCancelWhileJobEnds : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        g_bAbortRequested = 0;
        m_previous = InstallTransferWindow(&dlg);
    }
    void TearDown() override {
        InstallTransferWindow(m_previous);
        dlg.DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        g_bAbortRequested = 0;
    }
    void PressCancel() {
        auto* cancel = dlg.Window()->GetDlgItemAs<QPushButton>(plat::IDCANCEL);
        ASSERT_NE(cancel, nullptr);
        cancel->click();
    }

    AskingPresenter asking;
    CDiaSer dlg;

private:
    TransferProgress* m_previous = nullptr;
};

TEST_F(DiaSerCancelWhileJobEnds, LateAnswerCancelsNothingAndTheWindowGoesAfterTheQuestion) {
    struct Case {
        const char* name;
        int answer;
        bool nextJobStarts;  // a new job opened the window again before the answer
    };
    const Case cases[] = {
        {"yes, job ended", plat::IDYES, false},
        {"no, job ended", plat::IDNO, false},
        {"yes, next job running", plat::IDYES, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlg.Start(QStringLiteral("Parametrierdaten in den Antrieb schreiben"), 310);
        ASSERT_TRUE(dlg.Exists());
        QPointer<plat::CDialog> asked = dlg.Window();
        bool aliveWhileAsking = false;
        asking.answer = c.answer;
        asking.whileAsking = [&] {
            // The job ends as its step would end it.
            TransferWindow().Destroy();
            aliveWhileAsking = !asked.isNull();
            if (c.nextJobStarts) TransferWindow().Start(QStringLiteral("Parametrierdaten aus dem Antrieb lesen"), 310);
        };
        PressCancel();
        EXPECT_TRUE(aliveWhileAsking);  // its handler and the box are still on the stack
        EXPECT_EQ(g_bAbortRequested, 0);
        EXPECT_EQ(dlg.Exists(), c.nextJobStarts);
        if (c.nextJobStarts) {
            EXPECT_NE(dlg.Window(), asked.data());
            EXPECT_TRUE(dlg.Window()->isVisible());
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(asked.isNull());
        dlg.DestroyWindow();
    }
    EXPECT_EQ(asking.shown, std::vector<unsigned>(3, 10013));
}

TEST_F(DiaSerCancelWhileJobEnds, AnswerWhileTheJobRunsStillCancelsIt) {
    dlg.Start(QStringLiteral("x"), 5);
    asking.answer = plat::IDYES;
    PressCancel();
    EXPECT_EQ(g_bAbortRequested, 1);
    ASSERT_TRUE(dlg.Exists());
    EXPECT_FALSE(dlg.Window()->isVisible());  // hidden until the job takes it down
    EXPECT_TRUE(dlg.DestroyWindow());
    EXPECT_FALSE(dlg.Exists());
}

}  // namespace

}  // namespace dia_ser_cancel_test
