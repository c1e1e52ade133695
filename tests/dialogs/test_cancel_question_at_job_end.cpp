// The progress window's Cancel question while its job comes to its end: the job's timers run on
// in the question's event loop, so the job may end (its time is up, the actuator falls silent,
// its last request is answered) before the user answers. The question then asks about nothing:
// it goes as if answered "Nein", before the job's last message, which would otherwise stand
// over it and leave it asking after its OK.

#include "jobs/test_write_support.h"
#include "support/ManualTimers.h"

#ifdef COMTORVA_HAVE_SIM

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <vector>

#include "app/AppJobUi.h"
#include "dialogs/DiaSer.h"
#include "jobs/DataRecordingJob.h"
#include "jobs/JobResult.h"
#include "platform/Dialog.h"
#include "platform/GuiTestApp.h"
#include "platform/RegistryAcc.h"
#include "platform/Strings.h"
#include "platform/Timers.h"

namespace cancel_question_at_job_end_test {

namespace {

using namespace writetest;

constexpr const char* kOrder = "8QA75305EE204AD1";
constexpr const char* kFirmware = "318211025";
constexpr unsigned kCancelQuestion = 10013;
constexpr unsigned kNoConnection = 32808;     // "Keine Verbindung zum Stellantrieb!"
constexpr unsigned kRecordingSaved = 60306;   // "Die Datenaufzeichnung ist beendet. ..."
constexpr unsigned kCurvesNotUsable = 60305;  // "Die gelesenen Momentenkurven ... nicht übernommen."
constexpr unsigned kLineRefused = 60304;      // "Die Datenaufzeichnung wurde abgebrochen: ..."
constexpr unsigned kReadCaption = 10161;
constexpr unsigned kRecordingCaption = 161;
constexpr unsigned kCurvesCaption = 10163;
constexpr unsigned kJobReadCurves = 15;
constexpr unsigned kOtherActuator = 60320;   // "... anderer Antrieb ..."
constexpr unsigned kWalkCaption = 10160;     // the write's walk
constexpr unsigned kFactoryCaption = 10166;  // the factory data
constexpr uint64_t kOtherWorks = 1234567890999ULL;

// The job timers, as the parameter view keeps them: each tick goes to the dispatcher.
class ViewTimers : public JobTimers, public plat::TimerOwner {
public:
    unsigned SetTimer(unsigned id, uint32_t ms) override { return plat::TimerOwner::SetTimer(id, ms); }
    bool KillTimer(unsigned id) override { return plat::TimerOwner::KillTimer(id); }
    void OnTimer(unsigned id) override { g_JobDispatcher.OnTimer(id); }
};

class CancelQuestionAtJobEnd : public WriteTest {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        WriteTest::SetUp();
        g_JobDispatcher.ResetState();
        g_JobDispatcher.SetTimers(&m_jobTimers);
        RegisterProgramJobs(g_JobDispatcher, *doc, nullptr);
        m_previous = InstallTransferWindow(&window);
        CRegistryAcc::SetTextfilePath(m_logs.path());
        m_curveFile = g_ComIO.CurveTempFile();
        g_ComIO.SetCurveTempFile(m_logs.filePath(QStringLiteral("TGraphTemp.csv")));
    }
    void TearDown() override {
        messages.whileOpen = {};
        g_bAbortRequested = 1;
        Drive([] { return !JobRuns(); }, 60000);
        window.DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        InstallTransferWindow(m_previous);
        UnregisterProgramJobs(g_JobDispatcher);
        g_JobDispatcher.SetTimers(nullptr);
        g_JobDispatcher.ResetState();
        g_bComBusy = g_bJobActive = g_bRecordingActive = 0;
        g_bAbortRequested = 0;
        g_ComIO.SetCurveTempFile(m_curveFile);
        DataRecordingJob().SetWriter({});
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

    CDiaSer window;
    plat::ManualTimers m_timers;

private:
    QTemporaryDir m_logs;
    QString m_curveFile;
    ViewTimers m_jobTimers;
    TransferProgress* m_previous = nullptr;
};

TEST_F(CancelQuestionAtJobEnd, TheQuestionGoesBeforeTheLastMessage) {
    struct Case {
        const char* name;
        unsigned job;
        unsigned caption;  // of the window whose Cancel is clicked
        bool silence;      // the actuator falls silent while the question stands
        std::vector<unsigned> lastMessages;
        bool cutDownload = false;  // the curve download ends early: no curve file
        bool diskRefuses = false;  // the recording's first line cannot be written
    };
    const Case cases[] = {
        {"recording, its time runs out", CDataRecordingJob::kJobId, kRecordingCaption, false, {kRecordingSaved}},
        {"recording, the actuator falls silent",
         CDataRecordingJob::kJobId,
         kRecordingCaption,
         true,
         {kNoConnection, kRecordingSaved}},
        {"read, the actuator falls silent", CWriteJobs::kJobReadAll, kReadCaption, true, {kNoConnection}},
        {"read, its last request answered", CWriteJobs::kJobReadAll, kReadCaption, false, {}},
        {"torque curves, the download is no curve file",
         kJobReadCurves,
         kCurvesCaption,
         false,
         {kCurvesNotUsable},
         true},
        {"recording, the disk refuses its first line",
         CDataRecordingJob::kJobId,
         kRecordingCaption,
         false,
         {kLineRefused},
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimActuator::Config config = ConnectSameActuator(kOrder, kFirmware);
        if (c.cutDownload) config.recording.resize(config.recording.size() * 3 / 4);
        Configure(config);
        int writes = 0;
        DataRecordingJob().SetWriter([&](QFile& file, const QByteArray& bytes) {
            // The header goes in; the lines after it do not.
            return c.diskRefuses && writes++ > 0 ? qint64(-1) : file.write(bytes);
        });
        messages.Clear();
        const std::vector<unsigned> withdrawnBefore = messages.WithdrawnIds();
        QPointer<plat::CDialog> asked;
        bool endedUnderQuestion = false;
        std::vector<unsigned> standingAtEnd{0};
        std::vector<std::vector<unsigned>> standingUnderLast;
        bool progressShownUnderLast = false;
        messages.whileOpen = [&](const plat::MessageRequest& request) {
            if (request.textId != kCancelQuestion) {
                standingUnderLast.push_back(messages.StandingIds());
                // A window the job has given up: it stood only for the question.
                progressShownUnderLast = progressShownUnderLast || (!window.Exists() && asked && asked->isVisible());
                return;
            }
            if (c.silence) {
                config.fault = sim::FaultMode::Silence;
                config.faultAfter = 0;
                config.faultCount = 100000000;
                Configure(config);
            }
            endedUnderQuestion = Drive([] { return !JobRuns(); }, 120000);
            standingAtEnd = messages.StandingIds();
        };
        if (c.job == CDataRecordingJob::kJobId) {
            g_nRecordingMinutes = 1;
            g_bRecordingActive = 1;
        }
        ASSERT_TRUE(g_JobDispatcher.StartJob(c.job, 0));
        const QString caption = plat::LoadResString(c.caption);
        ASSERT_TRUE(Drive([&] { return window.Exists() && window.Window()->windowTitle() == caption; }, 60000));
        asked = window.Window();
        ClickCancel();
        messages.whileOpen = {};

        ASSERT_TRUE(endedUnderQuestion);
        std::vector<unsigned> shown{kCancelQuestion};
        shown.insert(shown.end(), c.lastMessages.begin(), c.lastMessages.end());
        EXPECT_EQ(messages.ShownIds(), shown);
        // Each last message stands alone, a progress window the job has given up gone from the
        // screen.
        ASSERT_EQ(standingUnderLast.size(), c.lastMessages.size());
        for (size_t i = 0; i < c.lastMessages.size(); ++i)
            EXPECT_EQ(standingUnderLast[i], std::vector<unsigned>{c.lastMessages[i]}) << "under message " << i;
        EXPECT_FALSE(progressShownUnderLast);
        // Once the job has ended nothing asks any more.
        EXPECT_EQ(standingAtEnd, std::vector<unsigned>{});
        std::vector<unsigned> withdrawn = withdrawnBefore;
        withdrawn.push_back(kCancelQuestion);
        EXPECT_EQ(messages.WithdrawnIds(), withdrawn);
        // "Nein": nothing is left to stop the next job.
        EXPECT_EQ(g_bAbortRequested, 0);
        EXPECT_FALSE(window.Exists());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(asked.isNull());
        if (c.job == CDataRecordingJob::kJobId) {
            EXPECT_EQ(LastOutcomeOfJob(c.job).result, c.silence || c.diskRefuses ? kJobFailed : kJobDone);
            EXPECT_EQ(g_bRecordingActive, 0);
        }
    }
}

// A write whose cable is moved to another actuator after the identification finds it at the
// opening of its next step and ends there with its message: a Cancel question asked as that
// step's window came up goes first.
TEST_F(CancelQuestionAtJobEnd, AnotherActuatorAtTheNextStep) {
    struct Case {
        const char* name;
        unsigned job;
        unsigned caption;  // of the step that finds the other actuator
    };
    const Case cases[] = {
        {"write (job 2), its walk", CWriteJobs::kJobWrite, kWalkCaption},
        {"factory data (job 9)", CWriteJobs::kJobFactoryData, kFactoryCaption},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const sim::SimActuator::Config config = ConnectSameActuator(kOrder, kFirmware);
        sim::SimActuator::Config otherConfig = config;
        otherConfig.worksNumber = otherConfig.secondWorksNumber = kOtherWorks;
        auto other = std::make_shared<sim::SimActuator>(otherConfig);
        messages.Clear();
        std::vector<std::vector<unsigned>> standingUnderLast;
        bool ended = false;
        messages.whileOpen = [&](const plat::MessageRequest& request) {
            if (request.textId != kCancelQuestion) {
                standingUnderLast.push_back(messages.StandingIds());
                return;
            }
            ended = Drive([] { return !JobRuns(); }, 120000);
        };
        const int opensBefore = install.OpenCount();
        ASSERT_TRUE(g_JobDispatcher.StartJob(c.job, 0));
        // The identification has closed its link: the cable goes to the other actuator.
        ASSERT_TRUE(Drive([&] { return install.OpenCount() > opensBefore && !install.PortOpen(); }, 60000));
        sim::SimPortInstallation moved(other, kCom);
        const QString caption = plat::LoadResString(c.caption);
        ASSERT_TRUE(Drive([&] { return window.Exists() && window.Window()->windowTitle() == caption; }, 60000));
        ClickCancel();
        messages.whileOpen = {};
        EXPECT_TRUE(ended);
        EXPECT_EQ(messages.ShownIds(), (std::vector<unsigned>{kCancelQuestion, kOtherActuator}));
        ASSERT_EQ(standingUnderLast.size(), 1u);
        EXPECT_EQ(standingUnderLast[0], std::vector<unsigned>{kOtherActuator});
        EXPECT_TRUE(messages.StandingIds().empty());
        EXPECT_EQ(LastOutcomeOfJob(c.job).result, kJobFailed);
        EXPECT_EQ(g_bAbortRequested, 0);
        EXPECT_TRUE(other->Requests().size() > 0);
    }
}

}  // namespace

}  // namespace cancel_question_at_job_end_test

#endif
