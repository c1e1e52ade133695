#pragma once
// The live harness of the page tests: pages on a host window, the program's jobs on a
// dispatcher of their own against the simulated actuator (in-memory port, COM 7), the fake
// clock driving the job timers and the pages' own timers alike, and the program's page
// refresh wiring (AppJobUi -> page table -> CParDialog::RefreshLive).
//
//     class DiagnoseLive : public pagekit::LiveTest {};
//     TEST_F(DiagnoseLive, CountersFollow) {
//         CPageDiagnose page;
//         AddPage(kTabDiagnose, page);
//         pagekit::Click(page, CPageDiagnose::IDC_ACKNOWLEDGE);
//         ASSERT_TRUE(RunUntil([] { return JobsIdle(); }));
//         EXPECT_TRUE(messages.WasShown(10016));
//     }
//
// The page host of the harness forwards StartJob to the harness's dispatcher and counts the
// starts (`starts`); `refuseStarts` makes it refuse as a busy view would.

#include "jobs/test_job_support.h"
#include "support/ManualTimers.h"

#ifdef COMTORVA_HAVE_SIM

#include <QCoreApplication>
#include <functional>
#include <utility>
#include <vector>

#include "PageTestKit.h"
#include "app/AppJobUi.h"
#include "jobs/JobDispatcher.h"
#include "jobs/LiveJobs.h"
#include "pages/PageHost.h"
#include "pages/PageTable.h"
#include "platform/Timers.h"

namespace pagekit {

// The application object exists before any widget of the harness or of a test is built (a
// test run alone has no earlier test that made it).
struct GuiAppFirst {
    GuiAppFirst() { testing_support::GuiApp(); }
};

class LiveTest : private GuiAppFirst,
                 public jobtest::JobTest,
                 public PageHost,
                 public JobTimers,
                 public plat::TimerOwner {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        JobTest::SetUp();
        g_wPcCommandWord = 0;
        g_wPcCommandAnswered = 0;
        dispatcher.SetTimers(this);
        RegisterProgramJobs(dispatcher, *doc, &ui);
        m_previousHost = GetPageHost();
        SetPageHost(this);
        host.resize(700, 520);
        host.show();
    }
    void TearDown() override {
        g_bCyclicUpdate = 0;
        // Let a running job end on its own; then take everything down.
        RunUntil([] { return !g_bComBusy && !g_bJobActive; }, 20000);
        UnregisterProgramJobs(dispatcher);
        dispatcher.SetTimers(nullptr);
        KillAllTimers();
        SetPageHost(m_previousHost);
        for (int tab : m_tabs) SetPage(tab, nullptr);
        g_bComBusy = g_bJobActive = 0;
        JobTest::TearDown();
    }

    // Creates `page` on the host and enters it in the page table under `tab`.
    void AddPage(int tab, CParDialog& page) {
        ASSERT_TRUE(CreateOnHost(page, host, doc.get()));
        SetPage(tab, &page);
        m_tabs.push_back(tab);
    }

    // Moves the fake clock by `ms`, firing job and page timers as they fall due.
    void Advance(uint32_t ms) {
        timers.Advance(clock, ms);
        QCoreApplication::processEvents();
    }
    // Advances in steps of 10 ms until `done` holds (checked before each step); false when
    // it did not within `maxMs`.
    bool RunUntil(const std::function<bool()>& done, uint32_t maxMs = 60000) {
        for (uint32_t t = 0; t <= maxMs; t += 10) {
            if (done()) return true;
            Advance(10);
        }
        return done();
    }

    // The simulator stays silent from request `after` on.
    void SilenceFrom(int after) {
        sim::SimActuator::Config config = dev->GetConfig();
        config.fault = sim::FaultMode::Silence;
        config.faultAfter = after;
        config.faultCount = 100000;
        Configure(std::move(config));
    }

    // PageHost.
    int IsExplorerMode() const override { return 0; }
    bool StartJob(unsigned job, int value) override {
        if (refuseStarts) return false;
        const bool started = dispatcher.StartJob(job, value);
        if (started) starts.push_back({job, value});
        return started;
    }
    int LastJobResult() const override { return dispatcher.m_nJobDone; }
    // JobTimers: the job timers are this harness's window timers.
    unsigned SetTimer(unsigned id, uint32_t ms) override { return plat::TimerOwner::SetTimer(id, ms); }
    bool KillTimer(unsigned id) override { return plat::TimerOwner::KillTimer(id); }
    void OnTimer(unsigned id) override { dispatcher.OnTimer(id); }

    QApplication* app = testing_support::GuiApp();  // before the first widget
    plat::ManualTimers timers;                      // before any timer starts
    CJobDispatcher dispatcher;
    AppJobUi ui{nullptr, nullptr};
    // The application must exist before the host widget (a test may run alone).
    QApplication* m_app = testing_support::GuiApp();
    QWidget host;
    std::vector<std::pair<unsigned, int>> starts;
    bool refuseStarts = false;

private:
    PageHost* m_previousHost = nullptr;
    std::vector<int> m_tabs;
};

}  // namespace pagekit

#endif
