// Closing the main window while the data recording runs against the simulated actuator, "Ja"
// to the transfer question: the recording writes its line, ends, and names its file in its
// last message; the window waits until that message is answered, however long it stands,
// and closes after.

#include "app/FrameJobsSupport.h"
#include "jobs/test_job_support.h"
#include "support/ManualTimers.h"

#ifdef COMTORVA_HAVE_SIM

#include <QDir>
#include <QTemporaryDir>
#include <functional>

#include "app/MainFrame.h"
#include "jobs/DataRecordingJob.h"
#include "jobs/JobResult.h"
#include "platform/GuiTestApp.h"
#include "platform/RegistryAcc.h"

namespace frame_close_recording_test {

namespace {

constexpr unsigned kTransferQuestion = 10013;
constexpr unsigned kIdsRecordingSaved = 60306;

// Answers from the script as the recorder does; while the recording's last message stands,
// the program's timers go on running (the box's own event loop), as long as `whileOpen` says.
class StandingBox : public plat::MessageRecorder {
public:
    int Show(const plat::MessageRequest& request) override {
        if (request.textId == kIdsRecordingSaved && whileOpen) whileOpen();
        return plat::MessageRecorder::Show(request);
    }
    std::function<void()> whileOpen;
};

class FrameCloseRecording : public jobtest::JobTest {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        JobTest::SetUp();
        g_JobDispatcher.ResetState();
        CRegistryAcc::SetTextfilePath(m_logs.path());
        m_frame = std::make_unique<CMainFrame>(doc.get());
        frame_jobs::RegisterFrameJobs(*doc);
        m_frame->show();
    }
    void TearDown() override {
        frame_jobs::ReleaseFrameJobs(m_frame);
        frame_jobs::EndJobState();
        g_bRecordingActive = 0;
        g_bAbortRequested = 0;
        JobTest::TearDown();
    }
    int LinesWritten() const {
        const QStringList files = QDir(m_logs.path()).entryList(QDir::Files);
        if (files.isEmpty()) return 0;
        QFile f(QDir(m_logs.path()).filePath(files[0]));
        if (!f.open(QIODevice::ReadOnly)) return 0;
        return int(f.readAll().count('\n')) - 1;
    }

    QTemporaryDir m_logs;
    std::unique_ptr<CMainFrame> m_frame;
    plat::ManualTimers m_timers;
};

TEST_F(FrameCloseRecording, TheLastMessageStandsUntilAnsweredBeforeTheWindowCloses) {
    StandingBox box;
    g_nRecordingMinutes = 5;
    g_bRecordingActive = 1;
    ASSERT_TRUE(g_JobDispatcher.StartJob(CDataRecordingJob::kJobId, int(g_nPollPeriod) + 5));
    int passes = 0;
    while (LinesWritten() < 3 && ++passes < 20000) m_timers.Advance(clock, 20);
    ASSERT_GE(LinesWritten(), 3);

    box.QueueAnswer(plat::IDYES);
    EXPECT_FALSE(m_frame->close());
    EXPECT_EQ(box.ShownIds(), std::vector<unsigned>{kTransferQuestion});

    // The box stands for a minute of the program's time, its timers running.
    bool visibleWhileOpen = true;
    int openChecks = 0;
    box.whileOpen = [&] {
        for (int i = 0; i < 60; ++i) {
            m_timers.Advance(clock, 1000);
            visibleWhileOpen = visibleWhileOpen && m_frame->isVisible();
            ++openChecks;
        }
    };
    passes = 0;
    while (m_frame->isVisible() && ++passes < 20000) m_timers.Advance(clock, 20);
    EXPECT_EQ(box.ShownIds(), (std::vector<unsigned>{kTransferQuestion, kIdsRecordingSaved}));
    EXPECT_EQ(openChecks, 60);
    EXPECT_TRUE(visibleWhileOpen) << "the window closed under the recording's last message";
    EXPECT_FALSE(m_frame->isVisible());
    EXPECT_EQ(LastOutcomeOfJob(CDataRecordingJob::kJobId).result, kJobDone);
    EXPECT_EQ(g_bRecordingActive, 0);
}

}  // namespace

}  // namespace frame_close_recording_test

#endif
