// The data recording (job 28) against the simulated actuator: a stop before its first line
// ends it once the request in flight is answered, with no sample read and no file, register 0
// written back to 0 when an access code had gone out; and
// its last message stands while the job still counts as running, so nothing that waits for
// the job's end (a close of the main window) takes the message away.

#include "test_job_support.h"

#ifdef COMTORVA_HAVE_SIM

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <set>

#include "jobs/DataRecordingJob.h"
#include "jobs/JobResult.h"
#include "platform/RegistryAcc.h"

namespace test_recording_stop_and_end {

namespace {

using namespace jobtest;

constexpr unsigned kIdsRecordingSaved = 60306;

class RecordingStopAndEnd : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        sim::SimActuator::Config config;
        config.banks[sim::kBankCommon][557] = 1;  // torque measured: the sample has three reads
        Configure(config);
        CRegistryAcc::SetTextfilePath(logs.path());
        job.SetDocument(doc.get());
        g_nRecordingMinutes = 1;
        g_bRecordingActive = 1;
    }
    QStringList LogFiles() const { return QDir(logs.path()).entryList(QDir::Files); }

    QTemporaryDir logs;
    CDataRecordingJob job;
};

bool IsAccessWrite(const sim::RequestRecord& r) {
    return !r.handshake && r.command == 0x2000 && r.number == 0;
}

// The stop comes after each tick of the start-up in turn (the register 0 write, the file, the
// version read, the access write, the torque flag, the first sample's reads), once as the
// dialog's stop and once as "Ja" to Cancel.
TEST_F(RecordingStopAndEnd, AStopBeforeTheFirstLineReadsNothingMoreClosesTheAccessAndLeavesNoFile) {
    std::set<int> phasesStopped;
    int closedAfterStop = 0;
    for (const bool cancel : {false, true}) {
        for (int ticksBefore = 1;; ++ticksBefore) {
            SCOPED_TRACE(std::string(cancel ? "cancel" : "stop") + " after tick " + std::to_string(ticksBefore));
            g_bRecordingActive = 1;
            messages.Clear();
            const size_t runStart = dev->Requests().size();
            bool lineWritten = false;
            int ticks = 0;
            int next = 0;
            for (; ticks < ticksBefore && next >= 0; ++ticks) {
                lineWritten = lineWritten || job.Phase() == 8;
                next = job.Tick();
                if (next >= 0) clock.Advance(uint32_t(next));
            }
            ASSERT_GE(next, 0) << "the recording ended by itself";
            if (lineWritten || job.Phase() == 8) {
                // Past the start-up: the stop now ends the recording after its next line.
                job.RequestStop();
                ASSERT_TRUE(RunToEnd(job));
                break;
            }
            phasesStopped.insert(job.Phase());
            const size_t sentAtStop = dev->Requests().size();
            if (cancel)
                g_bAbortRequested = 1;
            else
                job.RequestStop();
            ASSERT_TRUE(RunToEnd(job));
            const std::vector<sim::RequestRecord> log = dev->Requests();
            // After the stop at most the closing write goes out (with the handshake of its open).
            for (size_t i = sentAtStop; i < log.size(); ++i)
                EXPECT_TRUE(log[i].handshake || (IsAccessWrite(log[i]) && log[i].value == 0)) << Describe(log[i]);
            // An access code that went out in this run is taken back: register 0's last write is 0.
            std::vector<uint32_t> accessWrites;
            for (size_t i = runStart; i < log.size(); ++i)
                if (IsAccessWrite(log[i])) accessWrites.push_back(log[i].value);
            const bool accessSent = std::any_of(accessWrites.begin(), accessWrites.end(), [](uint32_t v) { return v; });
            if (accessSent) {
                EXPECT_EQ(accessWrites.back(), 0u);
            }
            if (log.size() > sentAtStop) ++closedAfterStop;
            EXPECT_EQ(job.Result(), kJobFailed);
            EXPECT_TRUE(LogFiles().isEmpty()) << LogFiles().join(' ').toStdString();
            EXPECT_TRUE(messages.Shown().empty());
            EXPECT_FALSE(install.PortOpen());
            EXPECT_FALSE(progress.open);
            EXPECT_EQ(g_bRecordingActive, 0);
            EXPECT_EQ(g_bComBusy, 0);
            EXPECT_EQ(g_bAbortRequested, 0);
            EXPECT_EQ(g_bAwaitingAnswer, 0);
            // The next recording starts afresh and records.
            g_bRecordingActive = 1;
            g_nRecordingMinutes = 1;
            ASSERT_TRUE(RunToEnd(job));
            EXPECT_EQ(job.Result(), kJobDone);
            ASSERT_EQ(LogFiles().size(), 1);
            ASSERT_TRUE(QFile::remove(QDir(logs.path()).filePath(LogFiles()[0])));
        }
    }
    // Every phase of the start-up saw a stop: register 0, file, version, access, torque flag
    // and the first sample's three reads.
    EXPECT_EQ(phasesStopped, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    // From the version read's access write on, the stop needed its closing write.
    EXPECT_GT(closedAfterStop, 0);
}

// Records whether the job still counted as running when its last message came.
class BusyAtMessage : public plat::MessageRecorder {
public:
    int Show(const plat::MessageRequest& request) override {
        if (request.textId == kIdsRecordingSaved) {
            comBusy = g_bComBusy;
            recordingActive = g_bRecordingActive;
        }
        return plat::MessageRecorder::Show(request);
    }
    int comBusy = -1;
    int recordingActive = -1;
};

TEST_F(RecordingStopAndEnd, TheLastMessageComesWhileTheJobStillRuns) {
    BusyAtMessage box;
    ASSERT_TRUE(RunToEnd(job));
    EXPECT_EQ(job.Result(), kJobDone);
    ASSERT_EQ(box.ShownIds(), std::vector<unsigned>{kIdsRecordingSaved});
    EXPECT_EQ(box.comBusy, 1);
    EXPECT_EQ(box.recordingActive, 1);
    // Answered, the job has ended.
    EXPECT_EQ(g_bComBusy, 0);
    EXPECT_EQ(g_bRecordingActive, 0);
}

}  // namespace

}  // namespace test_recording_stop_and_end

#endif
