#include <gtest/gtest.h>

#include "jobs/JobDispatcher.h"
#include "jobs/JobGlobals.h"
#include "model/Globals.h"

// A job started by the user begins without the cancel or reset request of an earlier job.
TEST(JobDispatcherStart, LeftoverCancelAndResetDoNotReachTheNextJob) {
    CJobDispatcher dispatcher;
    int seenAbort = -1;
    int seenReset = -1;
    dispatcher.RegisterJob(27, [&](unsigned) {
        seenAbort = g_bAbortRequested;
        seenReset = g_bResetAfterRead;
    });
    g_bAbortRequested = 1;
    g_bResetAfterRead = 1;
    ASSERT_TRUE(dispatcher.StartJob(27, 0));
    EXPECT_EQ(seenAbort, 0);
    EXPECT_EQ(seenReset, 0);

    // A refused start changes nothing.
    g_bComBusy = 1;
    g_bAbortRequested = 1;
    EXPECT_FALSE(dispatcher.StartJob(27, 0));
    EXPECT_EQ(g_bAbortRequested, 1);
    g_bComBusy = 0;
    g_bAbortRequested = 0;
}
