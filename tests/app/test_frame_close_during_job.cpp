// Closing the main window while a job talks to the actuator: the window stays while the
// transfer question is open; "Nein" leaves the job running and the window open, "Ja" raises the
// abort request as the progress window's Cancel does and closes once the job has stopped.

#include <gtest/gtest.h>

#include "app/MainFrame.h"
#include "app/test_frame_support.h"
#include "jobs/JobDispatcher.h"
#include "jobs/JobEndMessage.h"
#include "jobs/JobGlobals.h"
#include "model/Globals.h"
#include "support/FakeTickClock.h"
#include "support/ManualTimers.h"
#include "support/MessageRecorder.h"

namespace frame_close_during_job_test {

namespace {

constexpr unsigned kTransferQuestion = 10013;

class FrameCloseDuringJob : public frame_test::FrameTest {
protected:
    void TearDown() override {
        g_bAbortRequested = 0;
        FrameTest::TearDown();
    }
    plat::FakeTickClock clock;
    plat::ManualTimers timers;
    plat::MessageRecorder messages;
};

}  // namespace

TEST_F(FrameCloseDuringJob, NeinKeepsTheJobAndTheWindowJaClosesOnceTheJobStopped) {
    CMainFrame frame;
    frame.show();
    g_bJobActive = 1;

    messages.QueueAnswer(plat::IDNO);
    EXPECT_FALSE(frame.close());
    EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{kTransferQuestion});
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(g_bAbortRequested, 0);
    timers.Advance(clock, 1000);
    EXPECT_TRUE(frame.isVisible());

    messages.Clear();
    messages.QueueAnswer(plat::IDYES);
    EXPECT_FALSE(frame.close());
    EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{kTransferQuestion});
    EXPECT_EQ(g_bAbortRequested, 1);
    // The job has not seen the request yet: the window waits, and a second close asks nothing.
    timers.Advance(clock, 1000);
    EXPECT_TRUE(frame.isVisible());
    messages.Clear();
    EXPECT_FALSE(frame.close());
    EXPECT_TRUE(messages.ShownIds().empty());

    g_bJobActive = 0;  // the job stopped
    timers.Advance(clock, 1000);
    EXPECT_FALSE(frame.isVisible());
    EXPECT_TRUE(messages.ShownIds().empty());
}

// "Ja" to the transfer question, but the job (a read) completed before it saw the stop, while the
// question stood, and left a set of its own: the close asks to save it before the window goes,
// whether it goes by the waiting close or by the user's next close box, and Cancel keeps the
// window with nothing left waiting. A job that gave the user's set back closes without a word.
TEST_F(FrameCloseDuringJob, ASetTheJobLeftIsNotDroppedUnasked) {
    constexpr unsigned kAskToSave = 19101;
    struct Case {
        const char* name;
        bool setChanged;  // the job ended with a set other than the user's
        bool closeAgain;  // the user's close box comes before the waiting close runs
        int saveAnswer;   // to the save question, should it come (Abbrechen would keep the window)
        bool windowGoes;
    };
    const Case cases[] = {
        {"the user's set given back", false, false, plat::IDCANCEL, true},
        {"the user's set given back, closed again", false, true, plat::IDCANCEL, true},
        {"a set of its own, Nein", true, false, plat::IDNO, true},
        {"a set of its own, Abbrechen", true, false, plat::IDCANCEL, false},
        {"a set of its own, closed again, Nein", true, true, plat::IDNO, true},
        {"a set of its own, closed again, Abbrechen", true, true, plat::IDCANCEL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame_test::ResetProgramState();
        plat::MessageRecorder boxes;  // the case's own answers, over the fixture's
        CMainFrame frame;
        frame.show();
        frame.GetDocument()->SetModifiedFlag(false);  // a new set, nothing to lose
        g_bJobActive = 1;

        boxes.QueueAnswer(plat::IDYES);
        EXPECT_FALSE(frame.close());
        EXPECT_EQ(boxes.ShownIds(), std::vector<unsigned>{kTransferQuestion});
        // The job ends (before it saw the stop, for a read that completed: as read from an actuator).
        if (c.setChanged) {
            g_ParameterSet.byValidMarker = kValidMarker;
            g_ParameterSet.nWorksNumber = 1234567890123ULL;
        }
        g_bJobActive = 0;
        g_bAbortRequested = 0;

        boxes.Clear();
        boxes.QueueAnswer(c.saveAnswer);
        if (c.closeAgain) {
            EXPECT_EQ(frame.close(), c.windowGoes);
        } else {
            timers.Advance(clock, 1000);
        }
        const std::vector<unsigned> asked = c.setChanged ? std::vector<unsigned>{kAskToSave} : std::vector<unsigned>{};
        EXPECT_EQ(boxes.ShownIds(), asked);
        EXPECT_EQ(frame.isVisible(), !c.windowGoes);
        // Nothing waits any more: the window stays until the user closes it again.
        timers.Advance(clock, 1000);
        EXPECT_EQ(frame.isVisible(), !c.windowGoes);
        EXPECT_EQ(boxes.ShownIds(), asked);
    }
}

TEST_F(FrameCloseDuringJob, WithoutAJobNothingIsAsked) {
    CMainFrame frame;
    frame.show();
    EXPECT_TRUE(frame.close());
    EXPECT_TRUE(messages.ShownIds().empty());
}

// The live read keeps the line busy on every round, cyclic or a single round that carries a
// fault reset; it moves no set, and a close during it neither asks nor waits for it to end by
// itself (the cyclic one never would while its page is shown).
TEST_F(FrameCloseDuringJob, TheLiveReadAloneIsNoTransfer) {
    for (const bool cyclic : {true, false}) {
        SCOPED_TRACE(cyclic ? "cyclic" : "a single round");
        CMainFrame frame;
        frame.show();
        g_JobDispatcher.RegisterJob(3, [](unsigned) { g_bComBusy = 1; });
        g_JobDispatcher.OnTimer(3);  // a step of the live read
        g_bCyclicUpdate = cyclic ? 1 : 0;
        EXPECT_TRUE(frame.close());
        EXPECT_TRUE(messages.ShownIds().empty());
        EXPECT_FALSE(frame.isVisible());
        g_JobDispatcher.RegisterJob(3, {});
        g_bCyclicUpdate = 0;
        g_bComBusy = 0;
    }
}

// The job ends with its message while a question of the close stands (its timers run in the
// box's loop): the question goes first, as if answered so that nothing happens (the transfer
// question "Nein", the save question Cancel), and the window stays with the message.
TEST_F(FrameCloseDuringJob, AJobEndingWithItsMessageTakesTheClosesQuestionDown) {
    constexpr unsigned kAskToSave = 19101;
    constexpr unsigned kOtherActuator = 60320;
    constexpr unsigned kJob = 2;
    struct Case {
        const char* name;
        bool setChanged;  // the close asks to save first
        unsigned question;
    };
    const Case cases[] = {
        {"under the transfer question", false, kTransferQuestion},
        {"under the save question", true, kAskToSave},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame_test::ResetProgramState();
        plat::MessageRecorder boxes;
        CMainFrame frame;
        frame.show();
        frame.GetDocument()->SetModifiedFlag(false);
        if (c.setChanged) g_ParameterSet.nWorksNumber = 1234567890123ULL;
        // A write that, once let go, finds another actuator and ends with its message.
        bool letGo = false;
        g_JobDispatcher.RegisterJob(kJob, [&letGo](unsigned id) {
            g_bComBusy = 1;
            if (!letGo) return g_JobDispatcher.Rearm(id);
            JobEndMessageRes(kOtherActuator, 0, plat::MB_OK | plat::MB_ICONEXCLAMATION);
            g_bComBusy = 0;
            g_JobDispatcher.m_nJobDone = CJobDispatcher::kJobFailed;
        });
        ASSERT_TRUE(g_JobDispatcher.StartJob(kJob, 0));
        // OK to the message; were the question to stay under it, "Nein" to the question.
        boxes.QueueAnswer(plat::IDOK);
        boxes.QueueAnswer(plat::IDNO);
        std::vector<unsigned> underMessage{0};
        boxes.whileOpen = [&](const plat::MessageRequest& request) {
            if (request.textId == kOtherActuator) {
                underMessage = boxes.StandingIds();
            } else if (request.textId == c.question) {
                letGo = true;
                timers.Advance(clock, 1000);
            }
        };
        EXPECT_FALSE(frame.close());
        boxes.whileOpen = {};
        EXPECT_EQ(boxes.ShownIds(), (std::vector<unsigned>{c.question, kOtherActuator}));
        EXPECT_EQ(underMessage, std::vector<unsigned>{kOtherActuator});
        EXPECT_EQ(boxes.WithdrawnIds(), std::vector<unsigned>{c.question});
        EXPECT_TRUE(frame.isVisible());
        EXPECT_EQ(g_bAbortRequested, 0);
        // Nothing waits to close the window.
        timers.Advance(clock, 1000);
        EXPECT_TRUE(frame.isVisible());
        EXPECT_EQ(boxes.ShownIds().size(), 2u);
        g_JobDispatcher.RegisterJob(kJob, {});
        g_JobDispatcher.ResetState();
    }
}

}  // namespace frame_close_during_job_test
