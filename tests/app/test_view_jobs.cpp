// Jobs through the parameter view: StartJob's refusal rule, the first step at once, later
// steps on the view's timer, and the dispatcher's frame for jobs without a handler.

#include "support/FakeTickClock.h"
#include "test_view_support.h"

namespace view_jobs_test {

using namespace view_test;

namespace {

// Records the timer calls a dispatcher makes.
struct TimerLog : JobTimers {
    // Logs "set <id> <ms>" and hands back the id it was given, so every arm looks successful; the
    // tests compare the whole list of strings, so the order of calls matters as much as their
    // values.
    unsigned SetTimer(unsigned id, uint32_t ms) override {
        calls.push_back("set " + std::to_string(id) + " " + std::to_string(ms));
        return id;
    }
    // Logs "kill <id>" and reports success, so the log shows where a dispatcher stops a timer
    // before it runs a step.
    bool KillTimer(unsigned id) override {
        calls.push_back("kill " + std::to_string(id));
        return true;
    }
    std::vector<std::string> calls;
};

}  // namespace

TEST(JobDispatcherFrame, RefusalRuleLeavesEverythingUnchanged) {
    plat::FakeTickClock clock(100);
    CJobDispatcher d;
    TimerLog timers;
    d.SetTimers(&timers);
    int ticks = 0;
    d.RegisterJob(3, [&](unsigned) { ++ticks; });
    // A dispatcher that has not started anything reports its job as finished.
    EXPECT_EQ(d.m_nJobDone, CJobDispatcher::kJobFinished);

    struct Case {
        int cyclic, busy, active;
    };
    // Each of the first three cases raises a single blocking flag: cyclic update, port busy or job
    // active. The last raises all three. Any one of them alone must make StartJob refuse.
    for (const Case& c : {Case{1, 0, 0}, Case{0, 1, 0}, Case{0, 0, 1}, Case{1, 1, 1}}) {
        g_bCyclicUpdate = c.cyclic;
        g_bComBusy = c.busy;
        g_bJobActive = c.active;
        // Marker values go in before each attempt so the checks below prove a refused start writes
        // none of these fields. The clock moves on by 10 each round, so a tick written by the
        // start would no longer read 7.
        d.m_nJobDone = 2;
        d.m_bStepWait = 1;
        d.m_nJobArgument = 99;
        d.m_dwJobStartTick = 7;
        clock.Advance(10);
        EXPECT_FALSE(d.StartJob(3, 5));
        EXPECT_EQ(d.m_nJobDone, 2);
        EXPECT_EQ(d.m_bStepWait, 1);
        EXPECT_EQ(d.m_nJobArgument, 99);
        EXPECT_EQ(d.m_dwJobStartTick, 7u);
        EXPECT_EQ(ticks, 0);
        EXPECT_TRUE(timers.calls.empty());
    }
    g_bCyclicUpdate = g_bComBusy = g_bJobActive = 0;

    // With the flags cleared the start is accepted. The argument 5 and the tick 4242 are stored,
    // both state fields drop to 0, and the handler runs once. The only timer call is the kill of
    // timer 3, because the handler never rearms.
    clock.Set(4242);
    EXPECT_TRUE(d.StartJob(3, 5));
    EXPECT_EQ(ticks, 1) << "the first step runs before StartJob returns";
    EXPECT_EQ(d.m_nJobDone, 0);
    EXPECT_EQ(d.m_bStepWait, 0);
    EXPECT_EQ(d.m_nJobArgument, 5);
    EXPECT_EQ(d.m_dwJobStartTick, 4242u);
    EXPECT_EQ(timers.calls, Seq({"kill 3"}));
}

TEST(JobDispatcherFrame, TickStopsTimerRunsHandlerAndRearmsWithPollPeriod) {
    CJobDispatcher d;
    TimerLog timers;
    d.SetTimers(&timers);
    g_nPollPeriod = 30;
    std::vector<unsigned> seen;
    d.RegisterJob(2, [&](unsigned id) {
        seen.push_back(id);
        if (seen.size() < 2)
            d.Rearm(id);
        else
            d.Arm(1, 35);  // hand over to another job
    });
    // Each tick first kills the timer, then runs the handler. The first tick rearms job 2 and
    // shows as "set 2 35" while g_nPollPeriod is 30. The second tick arms job 1 with 35 ms
    // instead.
    d.OnTimer(2);
    d.OnTimer(2);
    EXPECT_EQ(seen, (std::vector<unsigned>{2, 2}));
    EXPECT_EQ(timers.calls, Seq({"kill 2", "set 2 35", "kill 2", "set 1 35"}));

    // Ids without a handler (5, 11, 14 and the jobs not yet registered) only stop their timer.
    timers.calls.clear();
    for (unsigned id : {5u, 11u, 14u}) d.OnTimer(id);
    EXPECT_EQ(timers.calls, Seq({"kill 5", "kill 11", "kill 14"}));
    EXPECT_FALSE(d.HasJob(5));
    // A null handler unregisters the job rather than storing an empty one.
    d.RegisterJob(2, nullptr);
    EXPECT_FALSE(d.HasJob(2));
    // g_nPollPeriod is global, so it is put back for the tests that follow.
    g_nPollPeriod = 0;
}

class ViewJobs : public ViewFixture {};

TEST_F(ViewJobs, ViewForwardsStartAndTimerTicksToTheDispatcher) {
    UseRecordingPages({0});
    Init();
    // Init makes the view the dispatcher's timer owner, so its timer ticks reach OnTimer.
    EXPECT_EQ(m_dispatcher.GetTimers(), m_view);
    g_nPollPeriod = 10;
    int steps = 0;
    m_dispatcher.RegisterJob(12, [&](unsigned id) {
        if (++steps < 3) m_dispatcher.Rearm(id);
    });
    // Step 1 runs inside StartJob, and the handler rearms after steps 1 and 2. Each 15 ms advance
    // therefore runs one step, and after step 3 no timer runs.
    EXPECT_TRUE(m_view->StartJob(12, 0));
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(m_view->IsTimerRunning(12));
    m_timers.Advance(m_clock, 15);
    EXPECT_EQ(steps, 2);
    m_timers.Advance(m_clock, 15);
    EXPECT_EQ(steps, 3);
    EXPECT_FALSE(m_view->IsTimerRunning(12));

    // A page's start while a step runs is refused silently.
    g_bComBusy = 1;
    EXPECT_FALSE(g_JobDispatcher.StartJob(12, 0));
    EXPECT_FALSE(m_view->StartJob(12, 0));
    EXPECT_EQ(steps, 3);
    EXPECT_TRUE(m_boxes.Shown().empty());
}

TEST_F(ViewJobs, WriteRefusalMessages) {
    UseRecordingPages({0});
    Init();
    // Argument 1 gives message 10613 and argument 0 gives 10588; the first of them is a plain OK
    // box.
    m_view->ReportZeDynMismatch(1);
    m_view->ReportZeDynMismatch(0);
    EXPECT_EQ(m_boxes.ShownIds(), (std::vector<unsigned>{10613, 10588}));
    EXPECT_EQ(m_boxes.Shown()[0].flags & plat::MB_TYPEMASK, plat::MB_OK);
}

TEST_F(ViewJobs, ViewDetachesFromDispatcherWhenDestroyed) {
    UseRecordingPages({0});
    Init();
    // Destroying the host takes the view down, which must clear it as the dispatcher's timers and
    // as the document's observer.
    m_host.reset();
    EXPECT_EQ(m_dispatcher.GetTimers(), nullptr);
    EXPECT_EQ(m_doc->GetObserver(), nullptr);
}

}  // namespace view_jobs_test
