// The read command, the new data set and the read-and-save start of the parameter view: where a
// later Save writes (only after a completed read), and that nothing is reset while a job runs.

#include <QFile>

#include "jobs/JobGlobals.h"
#include "jobs/ReadAllJob.h"
#include "jobs/ReadJobs.h"
#include "link/ComIO.h"
#include "model/ParameterSet.h"
#include "pages/ActuatorTag.h"
#include "pages/PageKurvenaufnahmeRule.h"
#include "platform/RegistryAcc.h"
#include "sim/actuator/SimSerialPort.h"
#include "test_view_support.h"

namespace view_read_test {

using namespace view_test;

namespace {

// Records the ticks of job 1.
struct JobProbe {
    explicit JobProbe(CJobDispatcher& d, unsigned job = 1) {
        d.RegisterJob(job, [this](unsigned id) { ticks.push_back(id); });
    }
    std::vector<unsigned> ticks;
};

}  // namespace

TEST(ViewReadPath, TargetPathRules) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    QFile existing(folder + "/X_a.ste");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();

    struct Case {
        QString docPath, setting, proposed, expected;
        bool recent;
    };
    const Case cases[] = {
        // The document's folder, the file exists: into the recent-file list.
        {folder + "/old.ste", "", "X_a.ste", folder + "/X_a.ste", true},
        {folder + "/old.ste", "/elsewhere", "new.ste", folder + "/new.ste", false},
        // No document path: the "Path" setting's folder when it exists.
        {"", folder, "new.ste", folder + "/new.ste", false},
        {"", folder + "/", "new.ste", folder + "/new.ste", false},
        {"", folder + "/missing", "new.ste", "new.ste", false},
        {"", "N:\\FE\\Daten", "new.ste", "new.ste", false},
        // An empty setting names no folder (not the root).
        {"", "", "new.ste", "new.ste", false},
    };
    for (const Case& c : cases) {
        bool recent = !c.recent;
        EXPECT_EQ(CParView::ReadTargetPath(c.docPath, c.setting, c.proposed, &recent), c.expected)
            << c.docPath.toStdString() << " | " << c.setting.toStdString();
        EXPECT_EQ(recent, c.recent) << c.docPath.toStdString();
    }
}

class ViewRead : public ViewFixture {};

TEST_F(ViewRead, ReadResetsTheSetAndStartsJobOneWithPollPeriodArgument) {
    UseRecordingPages({0});
    Init();
    JobProbe probe(m_dispatcher);
    StoreActuatorTag("VORHER");
    g_bReadFromActuator = 1;
    g_nPollPeriod = 40;
    m_clock.Set(77777);
    CRegistryAcc::SetPath(m_profile.path());
    m_view->SetFileNameProposer([] { return QStringLiteral("M12.ste"); });

    m_view->OnReadParameters();

    EXPECT_EQ(probe.ticks, std::vector<unsigned>{1});
    EXPECT_EQ(m_dispatcher.m_nJobArgument, 45);
    EXPECT_EQ(m_dispatcher.m_nJobDone, 0);
    EXPECT_EQ(m_dispatcher.m_dwJobStartTick, 77777u);
    EXPECT_EQ(g_nJobStartTick, 77777u);
    EXPECT_EQ(g_bReadFromActuator, 0);
    EXPECT_NE(ActuatorTagText(), QString("VORHER"));
    // Path and title wait for the read to complete.
    EXPECT_EQ(m_frame.m_pathSets, 0);
    EXPECT_TRUE(m_doc->GetPathName().isEmpty());
}

// The path a later Save uses and the title belong to a completed read; a read that gives up
// or is cancelled leaves the document with the set and the path it had.
TEST_F(ViewRead, OnlyACompletedReadTakesTheNewPathAndTitle) {
    UseRecordingPages({0});
    Init();
    enum Ending { kCompletes, kGivesUp, kCancelled };
    for (const Ending ending : {kCompletes, kGivesUp, kCancelled}) {
        SCOPED_TRACE(int(ending));
        sim::SimActuator::Config config;
        if (ending == kGivesUp) {
            config.fault = sim::FaultMode::Silence;
            config.faultAfter = 40;
            config.faultCount = 1000;
        }
        auto actuator = std::make_shared<sim::SimActuator>(config);
        sim::SimPortInstallation port = sim::InstallSimPort(actuator, 7);
        g_nComPort = 7;
        g_nInterfaceType = 4;
        RegisterReadJobs(m_dispatcher, *m_doc, nullptr);
        CRegistryAcc::SetPath(m_profile.path());
        const QString oldPath = m_profile.path() + "/alt.ste";
        m_doc->SetPathName(oldPath);
        m_frame.m_pathSets = 0;
        m_frame.m_title = QStringLiteral("alt.ste - COM-TORVA");
        StoreActuatorTag("VORHER");
        g_bReadFromActuator = 1;

        m_view->OnReadParameters();
        for (int i = 0; i < 20000 && m_dispatcher.m_nJobDone == CJobDispatcher::kJobRunning; ++i) {
            // Cancel in the middle of the walk.
            if (ending == kCancelled && actuator->RequestCount() > 40) g_bAbortRequested = 1;
            m_timers.Advance(m_clock, 50);
        }
        ASSERT_NE(m_dispatcher.m_nJobDone, CJobDispatcher::kJobRunning);
        if (ending == kCompletes) {
            // No naming settings: the rules propose the name of a set without a file.
            EXPECT_EQ(m_doc->GetPathName(), m_profile.path() + "/Unbenannt.ste");
            EXPECT_EQ(m_frame.m_path, m_doc->GetPathName());
            EXPECT_FALSE(m_frame.m_addToRecent);
            EXPECT_EQ(m_frame.m_title, QString("PC Parametrierungsprogramm COM-TORVA"));
            EXPECT_EQ(ActuatorTagText(), QString("SIM VELOR 01"));
            EXPECT_EQ(g_bReadFromActuator, 1);
        } else {
            EXPECT_EQ(m_dispatcher.m_nJobDone, CJobDispatcher::kJobFailed);
            EXPECT_EQ(m_doc->GetPathName(), oldPath);
            EXPECT_EQ(m_frame.m_pathSets, 0);
            EXPECT_EQ(m_frame.m_title, QString("alt.ste - COM-TORVA"));
            EXPECT_EQ(ActuatorTagText(), QString("VORHER"));
            EXPECT_EQ(g_bReadFromActuator, 1);
        }
        g_ComIO.CloseComPort();
    }
    m_dispatcher.RegisterJob(CReadAllJob::kJobId, {});
    ReadAllJob().SetDocument(nullptr);
    g_nInterfaceType = 0;
}

TEST_F(ViewRead, RefusedReadLeavesSetPathAndJobStateAlone) {
    UseRecordingPages({0});
    Init();
    JobProbe probe(m_dispatcher);
    for (int* flag : {&g_bComBusy, &g_bJobActive, &g_bCyclicUpdate}) {
        *flag = 1;
        StoreActuatorTag("LAEUFT");
        g_bReadFromActuator = 1;
        g_nJobStartTick = 123;
        m_view->OnReadParameters();
        EXPECT_TRUE(probe.ticks.empty());
        EXPECT_EQ(ActuatorTagText(), QString("LAEUFT"));
        EXPECT_EQ(g_bReadFromActuator, 1);
        EXPECT_EQ(g_nJobStartTick, 123u);
        EXPECT_EQ(m_frame.m_pathSets, 0);
        EXPECT_EQ(m_dispatcher.m_nJobDone, 1);
        *flag = 0;
    }
}

TEST_F(ViewRead, NewDataSetChoices) {
    UseRecordingPages({0});
    Init();
    JobProbe probe(m_dispatcher);
    struct Case {
        int answer, choice;
        bool busy;
        bool tagKept;        // the set was not reset
        unsigned readTicks;  // job 1 started
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {plat::IDCANCEL, 0, false, true, 0, {}},
        {plat::IDOK, 1, false, true, 0, {"S0", "L0"}},
        {plat::IDOK, 0, false, false, 0, {"S0", "L0"}},
        // The pages show the new set before its read starts.
        {plat::IDOK, 2, false, false, 1, {"S0", "L0"}},
        // While a job runs File New does nothing at all, whatever the choice would be.
        {plat::IDOK, 2, true, true, 0, {}},
        {plat::IDOK, 0, true, true, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.answer << "/" << c.choice << "/" << c.busy);
        StoreActuatorTag("ALT");
        probe.ticks.clear();
        m_log.clear();
        g_bComBusy = c.busy;
        m_view->SetNewDataSetPrompt([&c](int& choice) {
            choice = c.choice;
            return c.answer;
        });
        m_view->OnFileNew();
        EXPECT_EQ(ActuatorTagText() == QString("ALT"), c.tagKept);
        EXPECT_EQ(probe.ticks.size(), c.readTicks);
        EXPECT_EQ(m_log, c.log);
        g_bComBusy = 0;
    }
}

TEST_F(ViewRead, ReadAndSaveArmsTimerOneUnlessBusy) {
    UseRecordingPages({0});
    Init();
    JobProbe probe(m_dispatcher);
    g_nPollPeriod = 20;
    g_bJobActive = 1;
    m_view->StartReadAndSave();
    EXPECT_EQ(m_dispatcher.m_byReadAndSave, 0);
    EXPECT_FALSE(m_view->IsTimerRunning(1));
    g_bJobActive = 0;

    g_bReadFromActuator = 1;
    g_bAbortRequested = 1;  // left over from an earlier job
    m_view->StartReadAndSave();
    EXPECT_EQ(m_dispatcher.m_byReadAndSave, 1);
    EXPECT_EQ(g_bReadFromActuator, 0);
    EXPECT_EQ(g_bAbortRequested, 0);
    EXPECT_TRUE(m_view->IsTimerRunning(1));
    EXPECT_TRUE(probe.ticks.empty());
    // Before its first tick the read already holds the link: no other job starts beside it.
    EXPECT_TRUE(CJobDispatcher::IsBusy());
    EXPECT_FALSE(m_dispatcher.StartJob(15, 0));
    m_timers.Advance(m_clock, 24);
    EXPECT_TRUE(probe.ticks.empty());
    m_timers.Advance(m_clock, 1);
    EXPECT_EQ(probe.ticks, std::vector<unsigned>{1});
}

TEST_F(ViewRead, CommandsPassedToTheFrameAndCurveRules) {
    UseRecordingPages({0});
    Init();
    m_view->OnFileSave();
    m_view->OnFileSaveAs();
    EXPECT_EQ(m_frame.m_saves, 1);
    EXPECT_EQ(m_frame.m_saveAs, 1);

    EXPECT_FALSE(CanSaveTorqueCurve());
    g_bCurvePresent = 1;
    EXPECT_TRUE(CanSaveTorqueCurve());

    // Job 15 under the same refusal rule as any start.
    JobProbe probe(m_dispatcher, 15);
    g_bCyclicUpdate = 1;
    m_view->OnReadTorqueCurve();
    EXPECT_TRUE(probe.ticks.empty());
    g_bCyclicUpdate = 0;
    m_view->OnReadTorqueCurve();
    EXPECT_EQ(probe.ticks, std::vector<unsigned>{15});
    EXPECT_EQ(m_dispatcher.m_nJobArgument, 0);
}

TEST_F(ViewRead, EveryUpdateMarksTheDocumentModified) {
    UseRecordingPages({0});
    Init();
    for (int hint : {0, 1}) {
        m_doc->SetModifiedFlag(false);
        m_view->OnUpdate(nullptr, hint);
        EXPECT_TRUE(m_doc->IsModified()) << hint;
    }
}

TEST_F(ViewRead, NewDataSetOffersToSaveBeforeTheSetIsReplaced) {
    UseRecordingPages({0});
    Init();
    JobProbe probe(m_dispatcher);
    struct Case {
        int choice;
        bool keep;  // the save check says "stop"
        bool asked, tagKept;
        unsigned readTicks;
    };
    const Case cases[] = {
        {0, true, true, true, 0},   {0, false, true, false, 0}, {2, true, true, true, 0},
        {2, false, true, false, 1}, {1, true, false, true, 0},  // the order number alone replaces nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.choice << "/" << c.keep);
        StoreActuatorTag("ALT");
        probe.ticks.clear();
        int asked = 0;
        m_view->SetNewDataSetPrompt([&c](int& choice) {
            choice = c.choice;
            return plat::IDOK;
        });
        m_view->SetSaveModifiedCheck([&] {
            ++asked;
            return !c.keep;
        });
        m_view->OnFileNew();
        EXPECT_EQ(asked, c.asked ? 1 : 0);
        EXPECT_EQ(ActuatorTagText() == QString("ALT"), c.tagKept);
        EXPECT_EQ(probe.ticks.size(), c.readTicks);
    }
}

}  // namespace view_read_test
