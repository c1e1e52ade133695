// "Fehlerspeicher löschen" (job 16) answered "Ja" to Cancel before the clear command went out:
// the history is not cleared, the link closes and the job ends as failed.

#include "test_write_support.h"

#ifdef COMTORVA_HAVE_SIM

#include "jobs/JobResult.h"
#include "jobs/ServiceJobs.h"

namespace test_clear_history_cancel {

namespace {

using namespace writetest;

constexpr uint16_t kClearRegister = 0xC5;

class ClearHistoryCancel : public WriteTest {
protected:
    void SetUp() override {
        WriteTest::SetUp();
        RegisterServiceJobs(dispatcher, *doc, &ui);
        g_nComPort = kCom;
    }
};

TEST_F(ClearHistoryCancel, CancelBeforeTheClearCommandClearsNothing) {
    // Cancel after the link opened (its handshake answered), and after the access code too.
    for (size_t answeredBeforeCancel : {1u, 2u}) {
        SCOPED_TRACE(answeredBeforeCancel);
        dev->ClearLog();
        g_bAbortRequested = 0;
        ForgetJobOutcome(16);
        ASSERT_TRUE(dispatcher.StartJob(16, 0));
        bool cancelled = false;
        for (int i = 0; i < 1000 && !timers.due.empty(); ++i) {
            if (!cancelled && dev->RequestCount() >= answeredBeforeCancel && !g_bAwaitingAnswer) {
                g_bAbortRequested = 1;  // "Ja" to the progress window's Cancel
                cancelled = true;
            }
            const auto next = *timers.due.begin();
            timers.due.erase(timers.due.begin());
            clock.Advance(next.second);
            dispatcher.OnTimer(next.first);
        }
        ASSERT_TRUE(timers.due.empty());
        ASSERT_TRUE(cancelled);
        for (const sim::RequestRecord& r : dev->Requests())
            EXPECT_FALSE(r.command == 0x2000 && r.number == kClearRegister) << "the history was cleared";
        EXPECT_EQ(LastOutcomeOfJob(16).result, kJobFailed);
        EXPECT_EQ(dev->Requests().back().command, 0x2000);
        EXPECT_EQ(dev->Requests().back().number, 0);  // the link closed with W0 = 0
        EXPECT_EQ(dev->Requests().back().value, 0u);
    }
}

}  // namespace

}  // namespace test_clear_history_cancel

#endif
