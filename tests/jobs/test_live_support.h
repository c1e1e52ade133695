#pragma once
// Running the live, service and clock jobs through a dispatcher against the simulated
// actuator, on the fake clock: the timers are a recorder, the UI a counter of page refreshes.

#include "test_job_support.h"

#ifdef COMTORVA_HAVE_SIM

#include <functional>
#include <map>

#include "jobs/ClockJobs.h"
#include "jobs/JobTimerRecorder.h"
#include "jobs/JobUi.h"
#include "jobs/LiveJobs.h"
#include "jobs/ServiceJobs.h"

namespace livetest {

using namespace jobtest;

using jobtest::TimerRecorder;

class UiRecorder : public JobUi {
public:
    void RefreshObservePage() override { ++observe; }
    void RefreshDeviceStatePage() override { ++deviceState; }
    void RefreshFieldbusPages() override { ++fieldbus; }
    void RefreshCurvePage() override { ++curve; }
    void OnTorqueCurvesRead() override { ++curvesRead; }
    void ShowMiradexDialog() override { ++miradex; }
    void OnJobFinished(const JobOutcome& o) override { finished.push_back(o); }
    int observe = 0, deviceState = 0, fieldbus = 0, curve = 0, curvesRead = 0, miradex = 0;
    std::vector<JobOutcome> finished;
};

class DispatchTest : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        g_wPcCommandWord = 0;
        g_wPcCommandAnswered = 0;
        g_ConnectedActuator = ConnectedActuator{};
        g_ServiceData = ServiceData{};
        g_ActuatorClock = ActuatorClock{};
        g_bSimuLTActive = g_bSimuPBActive = 0;
        dispatcher.SetTimers(&timers);
        RegisterLiveJobs(dispatcher, *doc, &ui);
        RegisterServiceJobs(dispatcher, *doc, &ui);
        RegisterClockJobs(dispatcher, *doc, &ui);
    }

    // Starts `job` and drives its timer ticks on the fake clock until no timer is armed;
    // `eachTick` runs before every tick. False when the job did not end.
    bool Run(unsigned job, int value = 0, const std::function<void(int)>& eachTick = {}, int maxTicks = 50000) {
        if (!dispatcher.StartJob(job, value)) return false;
        return Drive(eachTick, maxTicks);
    }
    bool Drive(const std::function<void(int)>& eachTick = {}, int maxTicks = 50000) {
        for (int tick = 0; timers.armed && tick < maxTicks; ++tick) {
            if (eachTick) eachTick(tick);
            clock.Advance(timers.period);
            dispatcher.OnTimer(timers.armed);
        }
        return timers.armed == 0;
    }
    // Runs job 3 with the cyclic flag on for `cycles` completed walks, then switches it off
    // and lets the job end.
    bool RunCycles(int cycles) {
        if (!dispatcher.StartJob(3, 0)) return false;
        g_bCyclicUpdate = 1;
        int done = 0;
        int phase = doc->m_Live.nPhase;
        return Drive([&](int) {
            // A cycle ends when the job leaves phase 1 for the catalogue or the end.
            if (phase == 1 && doc->m_Live.nPhase != 1 && ++done >= cycles) g_bCyclicUpdate = 0;
            phase = doc->m_Live.nPhase;
        });
    }
    // The requests the device answered or saw, without the handshakes, as "R<n>"/"W<n>=<v>".
    std::vector<std::string> Log() const {
        std::vector<std::string> out;
        for (const sim::RequestRecord& r : dev->Requests())
            if (!r.handshake) out.push_back(Describe(r));
        return out;
    }
    int Count(const std::string& what) const {
        int n = 0;
        for (const std::string& s : Log()) n += s == what;
        return n;
    }
    // Counts `what` in the requests that arrived since the last call (cheap per tick).
    int CountNew(const std::string& what) {
        const auto reqs = dev->Requests();
        for (; m_seen < reqs.size(); ++m_seen)
            if (!reqs[m_seen].handshake && Describe(reqs[m_seen]) == what) ++m_newCount;
        return m_newCount;
    }
    void ResetCount() {
        m_seen = 0;
        m_newCount = 0;
    }
    size_t m_seen = 0;
    int m_newCount = 0;
    // Silence from request `after` on, for good.
    void SilenceFrom(int after, sim::SimActuator::Config config = {}) {
        config.fault = sim::FaultMode::Silence;
        config.faultAfter = after;
        config.faultCount = 100000;
        Configure(std::move(config));
    }
    void ExpectGaveUp(unsigned job) {
        EXPECT_EQ(dispatcher.m_nJobDone, CJobDispatcher::kJobFailed);
        ASSERT_FALSE(ui.finished.empty());
        EXPECT_EQ(ui.finished.back().job, job);
        EXPECT_EQ(ui.finished.back().result, kJobFailed);
        EXPECT_TRUE(messages.WasShown(32808));
        EXPECT_EQ(g_bComBusy, 0);
        EXPECT_FALSE(install.PortOpen());
    }
    void ExpectDone(unsigned job) {
        EXPECT_EQ(dispatcher.m_nJobDone, CJobDispatcher::kJobFinished);
        ASSERT_FALSE(ui.finished.empty());
        EXPECT_EQ(ui.finished.back().job, job);
        EXPECT_EQ(ui.finished.back().result, kJobDone);
        EXPECT_TRUE(messages.Shown().empty());
        EXPECT_EQ(g_bComBusy, 0);
        EXPECT_FALSE(install.PortOpen());
    }

    CJobDispatcher dispatcher;
    TimerRecorder timers;
    UiRecorder ui;
};

}  // namespace livetest

#endif
