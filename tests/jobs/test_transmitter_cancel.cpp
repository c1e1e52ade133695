// "Ja" to the Cancel question while the position-transmitter write (job 23) takes the new
// transmitter's reading: the conversation closes register 0 next, the end positions (0xA6,
// 0xA7) are never written, and the job ends as failed, so the dialog does not go on as if
// they had been.

#include "test_live_support.h"

#ifdef COMTORVA_HAVE_SIM

namespace test_transmitter_cancel {

namespace {

using namespace livetest;
using Seq = std::vector<std::string>;

class TransmitterCancel : public DispatchTest {};

TEST_F(TransmitterCancel, YesToCancelInTheFirstHalfWritesNoEndPosition) {
    // The first half's requests; the Cancel comes after this many of them were sent.
    const Seq firstHalf = {"W0=67", "W157=0", "W157=1", "R21", "W0=0"};
    for (size_t cancelAfter = 0; cancelAfter < firstHalf.size(); ++cancelAfter) {
        SCOPED_TRACE("cancel after " + std::to_string(cancelAfter) + " requests");
        sim::SimActuator::Config config;
        config.banks[211][0x15] = 150;
        Configure(config);
        dev->ClearLog();
        messages.Clear();
        ui = UiRecorder{};
        g_ServiceData = ServiceData{};
        g_ServiceData.nEndPosition1 = 20;
        g_ServiceData.nEndPosition2 = 900;
        g_ServiceData.nTransmitterRef = 100;
        bool cancelled = false;
        ASSERT_TRUE(Run(23, 0, [&](int) {
            if (!cancelled && Log().size() >= cancelAfter && progress.open) {
                g_bAbortRequested = 1;  // the user answered "Ja"
                cancelled = true;
            }
        }));
        ASSERT_TRUE(cancelled);
        const Seq log = Log();
        for (const std::string& r : log) {
            EXPECT_NE(r.rfind("W166=", 0), 0u) << r;
            EXPECT_NE(r.rfind("W167=", 0), 0u) << r;
        }
        // What was sent is a prefix of the first half that closes register 0.
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), "W0=0");
        EXPECT_LE(log.size(), std::max<size_t>(cancelAfter + 1, 2));
        EXPECT_EQ(dispatcher.m_nJobDone, CJobDispatcher::kJobFailed);
        ASSERT_FALSE(ui.finished.empty());
        EXPECT_EQ(ui.finished.back().job, 23u);
        EXPECT_EQ(ui.finished.back().result, kJobFailed);
        EXPECT_TRUE(messages.Shown().empty());
        EXPECT_FALSE(install.PortOpen());
        EXPECT_FALSE(progress.open);
        EXPECT_EQ(g_bResetAfterRead, 0);
        EXPECT_EQ(g_bAbortRequested, 0);
        // The end positions stay where they were: nothing moved them for a write not made.
        EXPECT_EQ(g_ServiceData.nEndPosition1, 20);
        EXPECT_EQ(g_ServiceData.nEndPosition2, 900);
    }

    // Without a Cancel both halves run: the end positions are written, shifted by 50.
    sim::SimActuator::Config config;
    config.banks[211][0x15] = 150;
    Configure(config);
    dev->ClearLog();
    g_ServiceData = ServiceData{};
    g_ServiceData.nEndPosition1 = 20;
    g_ServiceData.nEndPosition2 = 900;
    g_ServiceData.nTransmitterRef = 100;
    ASSERT_TRUE(Run(23));
    ExpectDone(23);
    EXPECT_EQ(Count("W166=70"), 1);
    EXPECT_EQ(Count("W167=950"), 1);
}

// Cancel pressed in the first half, its question still open when that half ends (the job's
// timers run on in the question's event loop): the end positions wait for the answer. "Ja"
// writes none of them, "Nein" lets the second half run.
TEST_F(TransmitterCancel, EndPositionsWaitForAnOpenCancelQuestion) {
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Ja" : "Nein");
        sim::SimActuator::Config config;
        config.banks[211][0x15] = 150;
        Configure(config);
        dev->ClearLog();
        ui = UiRecorder{};
        g_ServiceData = ServiceData{};
        g_ServiceData.nEndPosition1 = 20;
        g_ServiceData.nEndPosition2 = 900;
        g_ServiceData.nTransmitterRef = 100;
        int waited = 0;
        ASSERT_TRUE(Run(23, 0, [&](int) {
            if (Log().size() == 1 && !progress.asking && waited == 0) progress.asking = true;  // Cancel pressed
            if (!progress.asking) return;
            // The first half ends under the question; the job then waits for 100 ticks.
            if (!Log().empty() && Log().back() == "W0=0" && ++waited > 100) {
                EXPECT_EQ(Count("W166=70"), 0);
                progress.asking = false;
                if (yes) g_bAbortRequested = 1;
            }
        }));
        EXPECT_GT(waited, 100);
        EXPECT_EQ(Count("W157=1"), 1) << "the first half ran on under the question";
        EXPECT_EQ(Count("W166=70"), yes ? 0 : 1);
        EXPECT_EQ(Count("W167=950"), yes ? 0 : 1);
        EXPECT_EQ(ui.finished.back().result, yes ? kJobFailed : kJobDone);
        EXPECT_FALSE(progress.open);
        EXPECT_FALSE(install.PortOpen());
    }
}

}  // namespace

}  // namespace test_transmitter_cancel

#endif
