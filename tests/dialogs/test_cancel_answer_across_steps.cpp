// "Ja" to the progress window's Cancel question during a job of several steps, each step with
// its own window. The job's timers run on in the question's event loop, so the step that showed
// the question may end before the user answers, however long the user takes. The answer still
// belongs to the job that asked: the job goes no further than the request in flight (or the
// rest of a step that ends as begun) and does not end done. Only a job started after the
// question was asked ignores it.

#include "jobs/test_write_support.h"
#include "support/ManualTimers.h"

#ifdef COMTORVA_HAVE_SIM

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/AppJobUi.h"
#include "dialogs/DiaSer.h"
#include "jobs/JobResult.h"
#include "jobs/ServiceJobs.h"
#include "platform/Dialog.h"
#include "platform/GuiTestApp.h"
#include "platform/Strings.h"
#include "platform/Timers.h"

namespace cancel_answer_across_steps_test {

namespace {

using namespace writetest;

constexpr const char* kOrder = "8QA75305EE204AD1";
constexpr const char* kFirmware = "318211025";
constexpr unsigned kCancelQuestion = 10013;

// The job timers, as the parameter view keeps them: each tick goes to the dispatcher.
class ViewTimers : public JobTimers, public plat::TimerOwner {
public:
    unsigned SetTimer(unsigned id, uint32_t ms) override { return plat::TimerOwner::SetTimer(id, ms); }
    bool KillTimer(unsigned id) override { return plat::TimerOwner::KillTimer(id); }
    void OnTimer(unsigned id) override { g_JobDispatcher.OnTimer(id); }
};

// The real progress window, noting the caption of every step that opens it.
class NotingWindow : public CDiaSer {
public:
    void Start(const QString& title, uint16_t steps) override {
        starts.push_back(title);
        CDiaSer::Start(title, steps);
    }
    std::vector<QString> starts;
};

// The user: lets the question stand while `whileAsking` runs, then answers "Ja". Any other
// box is noted and answered with its safe button.
class User : public plat::MessagePresenter {
public:
    User() { m_previous = plat::SetMessagePresenter(this); }
    ~User() override { plat::SetMessagePresenter(m_previous); }
    int Show(const plat::MessageRequest& request) override {
        shown.push_back(request.textId);
        if (request.textId != kCancelQuestion) return (request.flags & plat::MB_YESNO) ? plat::IDNO : plat::IDOK;
        if (whileAsking) whileAsking();
        return plat::IDYES;
    }
    std::function<void()> whileAsking;
    std::vector<unsigned> shown;

private:
    plat::MessagePresenter* m_previous = nullptr;
};

class CancelAnswerAcrossSteps : public WriteTest {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        WriteTest::SetUp();
        g_JobDispatcher.ResetState();
        g_JobDispatcher.SetTimers(&m_jobTimers);
        RegisterProgramJobs(g_JobDispatcher, *doc, nullptr);
        m_previous = InstallTransferWindow(&window);
    }
    void TearDown() override {
        user.whileAsking = {};
        g_bAbortRequested = 1;
        Drive([] { return !JobRuns(); }, 60000);
        window.DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        InstallTransferWindow(m_previous);
        UnregisterProgramJobs(g_JobDispatcher);
        g_JobDispatcher.SetTimers(nullptr);
        g_JobDispatcher.ResetState();
        g_bComBusy = g_bJobActive = 0;
        g_bAbortRequested = 0;
        g_bPendingWrite = 0;
        WriteTest::TearDown();
    }

    static bool JobRuns() { return g_bComBusy || g_bJobActive || CJobDispatcher::CurrentRun() != 0; }
    // Runs the timers on the fake clock in 10 ms steps until `done` holds.
    bool Drive(const std::function<bool()>& done, uint32_t maxMs) {
        for (uint32_t t = 0; t < maxMs; t += 10) {
            if (done()) return true;
            m_timers.Advance(clock, 10);
            QCoreApplication::processEvents();
        }
        return done();
    }
    void ClickCancel() {
        ASSERT_TRUE(window.Exists());
        auto* cancel = window.Window()->GetDlgItemAs<QPushButton>(plat::IDCANCEL);
        ASSERT_NE(cancel, nullptr);
        cancel->click();
    }
    // A fresh actuator holding the set's own identity, and the set as read from it.
    void Prepare() {
        sim::SimActuator::Config c = ConnectSameActuator(kOrder, kFirmware);
        c.banks[211][0x15] = 150;  // the new transmitter's reading (job 23)
        Configure(c);
        g_ServiceData = ServiceData{};
        g_ServiceData.nEndPosition1 = 20;
        g_ServiceData.nEndPosition2 = 900;
        g_ServiceData.nTransmitterRef = 100;
        window.starts.clear();
        user.shown.clear();
    }

    NotingWindow window;
    User user;
    plat::ManualTimers m_timers;

private:
    ViewTimers m_jobTimers;
    TransferProgress* m_previous = nullptr;
};

struct JobCase {
    const char* name;
    unsigned job;
    bool pendingEeprom;    // the pages left EEPROM values to write first
    unsigned askIn;        // caption id of the step whose window asks
    bool stepEndsAsBegun;  // that step is never left half done (factory data, EEPROM values)
};

const JobCase kJobs[] = {
    {"write, EEPROM values first", CWriteJobs::kJobWrite, true, 10162, true},
    {"write, in the walk", CWriteJobs::kJobWrite, false, 10160, false},
    {"write with factory data, in the factory data", CWriteJobs::kJobWriteChecked, false, 10166, true},
    {"write with factory data, in the walk", CWriteJobs::kJobWriteChecked, false, 10160, false},
    {"write with factory data, marking it done", CWriteJobs::kJobWriteChecked, false, 10039, true},
    {"factory data only", CWriteJobs::kJobFactoryData, false, 10166, true},
    {"position-transmitter exchange", 23, false, 10586, false},
};

TEST_F(CancelAnswerAcrossSteps, EachJobRunsToItsEndWithoutAQuestion) {
    for (const JobCase& c : kJobs) {
        SCOPED_TRACE(c.name);
        Prepare();
        g_bPendingWrite = c.pendingEeprom ? 1 : 0;
        ASSERT_TRUE(g_JobDispatcher.StartJob(c.job, 0));
        ASSERT_TRUE(Drive([] { return !JobRuns(); }, 120000));
        EXPECT_EQ(g_JobDispatcher.m_nJobDone, CJobDispatcher::kJobFinished);
        // More than one step showed the window, the asking one among them.
        EXPECT_GE(window.starts.size(), 2u);
        EXPECT_NE(std::find(window.starts.begin(), window.starts.end(), plat::LoadResString(c.askIn)),
                  window.starts.end());
        EXPECT_TRUE(user.shown.empty());
    }
}

TEST_F(CancelAnswerAcrossSteps, LateJaStopsTheJobThatAsked) {
    const uint32_t delays[] = {0, 500, 2000, 5000, 8000};
    for (const JobCase& c : kJobs)
        for (const uint32_t delay : delays) {
            SCOPED_TRACE(std::string(c.name) + ", answered after " + std::to_string(delay) + " ms");
            Prepare();
            g_bPendingWrite = c.pendingEeprom ? 1 : 0;
            const QString caption = plat::LoadResString(c.askIn);
            bool ranAtAnswer = false;
            bool stepRanAtAnswer = false;
            size_t requestsAtAnswer = 0;
            size_t startsAtAnswer = 0;
            user.whileAsking = [&] {
                QPointer<plat::CDialog> asking = window.Window();
                // The job goes on in the question's event loop while the user thinks.
                Drive([] { return false; }, delay);
                ranAtAnswer = JobRuns();
                stepRanAtAnswer = !asking.isNull() && window.Window() == asking.data();
                requestsAtAnswer = dev->Requests().size();
                startsAtAnswer = window.starts.size();
            };
            ASSERT_TRUE(g_JobDispatcher.StartJob(c.job, 0));
            ASSERT_TRUE(Drive([&] { return window.Exists() && window.Window()->windowTitle() == caption; }, 60000));
            ClickCancel();
            ASSERT_TRUE(Drive([] { return !JobRuns(); }, 120000));
            EXPECT_EQ(user.shown, std::vector<unsigned>{kCancelQuestion});
            ASSERT_TRUE(ranAtAnswer) << "the job ended under the question";
            EXPECT_NE(g_JobDispatcher.m_nJobDone, CJobDispatcher::kJobFinished);
            EXPECT_NE(LastJobOutcome().result, kJobDone);
            // No further step opened its window after the answer.
            EXPECT_EQ(window.starts.size(), startsAtAnswer);
            const std::vector<sim::RequestRecord> log = dev->Requests();
            std::vector<std::string> after;
            for (size_t i = requestsAtAnswer; i < log.size(); ++i)
                if (!log[i].handshake) after.push_back(Describe(log[i]));
            // At most the request in flight and the link's closing write, unless the answer
            // came in a step that is finished as begun.
            if (!(stepRanAtAnswer && c.stepEndsAsBegun)) {
                EXPECT_LE(after.size(), 2u) << ::testing::PrintToString(after);
            }
            EXPECT_FALSE(window.Exists());
            EXPECT_EQ(g_bAbortRequested, 0);
            EXPECT_EQ(CJobDispatcher::CurrentRun(), 0u);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
}

// The question outlives the job that asked (its last step ended under it) and a new job starts
// before the answer: the new job does not see the "Ja".
TEST_F(CancelAnswerAcrossSteps, JaToAnEndedJobDoesNotStopTheNextOne) {
    Prepare();
    const QString readCaption = plat::LoadResString(10161);
    bool nextStarted = false;
    user.whileAsking = [&] {
        ASSERT_TRUE(Drive([] { return !JobRuns(); }, 60000));
        EXPECT_EQ(g_JobDispatcher.m_nJobDone, CJobDispatcher::kJobFinished);
        nextStarted = g_JobDispatcher.StartJob(CWriteJobs::kJobReadAll, 0);
        Drive([] { return false; }, 500);
    };
    ASSERT_TRUE(g_JobDispatcher.StartJob(CWriteJobs::kJobReadAll, 0));
    ASSERT_TRUE(Drive([&] { return window.Exists() && window.Window()->windowTitle() == readCaption; }, 60000));
    ClickCancel();
    ASSERT_TRUE(nextStarted);
    ASSERT_TRUE(Drive([] { return !JobRuns(); }, 60000));
    EXPECT_EQ(g_JobDispatcher.m_nJobDone, CJobDispatcher::kJobFinished);
    EXPECT_EQ(LastJobOutcome().result, kJobDone);
    EXPECT_EQ(g_bAbortRequested, 0);
}

}  // namespace

}  // namespace cancel_answer_across_steps_test

#endif
