// Job 28 against the simulated actuator on the fake clock: the CSV file's name, header and
// one line per sample, with decimal commas, for the set number of minutes.

#include "test_job_support.h"

#ifdef COMTORVA_HAVE_SIM

#include <sys/resource.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>

#include "jobs/DataRecordingJob.h"
#include "jobs/JobResult.h"
#include "platform/RegistryAcc.h"

namespace {

using namespace jobtest;

class DataRecording : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        sim::SimActuator::Config config;
        config.banks[sim::kBankCommon][6] = 123;     // DC link current 12.3 A
        config.banks[sim::kBankCommon][13] = 4567;   // 45.67 % open
        config.banks[sim::kBankCommon][557] = 1;     // torque measured
        config.banks[sim::kBankCommon][558] = 2505;  // 250.5 Nm
        Configure(config);
        CRegistryAcc::SetTextfilePath(logs.path());
        start = clock.Now();
        job.SetDocument(doc.get());
        job.SetClock(
            [this] { return QDateTime(QDate(2024, 5, 3), QTime(12, 34, 0)).addMSecs(qint64(clock.Now() - start)); });
        g_nRecordingMinutes = 1;
        g_bRecordingActive = 1;
    }
    QStringList Lines() const {
        QFile f(job.FilePath());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromLatin1(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir logs;
    uint32_t start = 0;
    CDataRecordingJob job;
};

TEST_F(DataRecording, OneMinuteOfSamples) {
    ASSERT_TRUE(RunToEnd(job));
    EXPECT_EQ(job.Result(), kJobDone);
    EXPECT_EQ(g_bRecordingActive, 0);
    EXPECT_EQ(g_bComBusy, 0);
    EXPECT_EQ(job.FilePath(), logs.filePath("DataLog_2024_05_03_12_34.csv"));
    const QStringList lines = Lines();
    ASSERT_GT(lines.size(), 1);
    EXPECT_EQ(lines[0], "Date & Time[DD:MM:YYYY HH:MM:SS];Position[%open];DC link current[A];Torque[Nm]\r");
    // About one line a second (poll period + 940 ms plus the four exchanges).
    EXPECT_GE(lines.size() - 1, 55);
    EXPECT_LE(lines.size() - 1, 64);
    const QRegularExpression line(R"(^03\.05\.2024  12:3[45]:\d\d;45,67;12,3;250,5$)");
    for (int i = 1; i < lines.size(); ++i) EXPECT_TRUE(line.match(lines[i]).hasMatch()) << lines[i].toStdString();
    EXPECT_EQ(Text(g_ConnectedActuator.szFirmwareVersion), QStringLiteral("318000123"));
    EXPECT_FALSE(progress.open);
}

TEST_F(DataRecording, OlderFirmwareRecordsWithoutTorque) {
    sim::SimActuator::Config config = dev->GetConfig();
    config.firmware = "304000000";
    Configure(config);
    job.RequestStop();  // cleared by the start
    ASSERT_TRUE(RunToEnd(job));
    const QStringList lines = Lines();
    ASSERT_GT(lines.size(), 50);
    EXPECT_TRUE(lines[1].endsWith(";45,67;12,3;")) << lines[1].toStdString();
    for (const sim::RequestRecord& r : dev->Requests()) EXPECT_NE(r.number, 558);
}

TEST_F(DataRecording, NegativeTorqueIsRecordedWithItsSign) {
    // 0xFFF6: the flange's -1.0 Nm, as the observe page shows it.
    dev->SetRegister(sim::kBankCommon, 558, 0xFFF6);
    ASSERT_TRUE(RunToEnd(job));
    const QStringList lines = Lines();
    ASSERT_GT(lines.size(), 1);
    EXPECT_TRUE(lines[1].endsWith(";45,67;12,3;-1,0")) << lines[1].toStdString();
}

TEST_F(DataRecording, StopEndsAfterTheNextLine) {
    // The dialog's stop, and Cancel of the progress window, which is taken and cleared.
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancel" : "stop");
        int lines = 0;
        bool asked = false;
        for (int i = 0; i < 1000; ++i) {
            const int phaseBefore = job.Phase();
            const int next = job.Tick();
            if (phaseBefore == 8) ++lines;
            if (lines == 3 && !asked) {
                asked = true;
                if (cancel)
                    g_bAbortRequested = 1;
                else
                    job.RequestStop();
            }
            if (next < 0) break;
            clock.Advance(uint32_t(next));
        }
        EXPECT_EQ(lines, 4);
        EXPECT_EQ(job.Result(), kJobDone);
        EXPECT_EQ(Lines().size(), 5);
        EXPECT_EQ(g_bAbortRequested, 0);
        EXPECT_EQ(dev->Requests().back().value, 0u);  // register 0 back at 0
        EXPECT_FALSE(progress.open);
    }
}

TEST_F(DataRecording, UnwritableFolderEndsWithTheFileError) {
    CRegistryAcc::SetTextfilePath(logs.filePath("missing/deeper"));
    ASSERT_TRUE(RunToEnd(job));
    EXPECT_EQ(job.Result(), kJobFailed);
    EXPECT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(g_bRecordingActive, 0);
}

// A disk that refuses a line ends the recording as failed, with a message naming the file;
// the lines before stay in the file, which ends with a whole line and is closed, and register
// 0 goes back to 0. A full device refuses every byte; a file that stops growing takes half a
// line first.
TEST_F(DataRecording, FailedWriteEndsTheRecordingAsFailed) {
    struct Case {
        const char* name;
        bool fullDevice;
    };
    for (const Case c : {Case{"full device", true}, Case{"file stops growing", false}}) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        QTemporaryDir folder;
        CRegistryAcc::SetTextfilePath(folder.path());
        const QString path = folder.filePath("DataLog_2024_05_03_12_34.csv");
        int linesWritten = 0;
        if (c.fullDevice) {
            if (!QFile::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
            ASSERT_TRUE(QFile::link("/dev/full", path));
            job.SetWriter({});
        } else {
            // The header and three lines fit; the fourth line stops halfway.
            job.SetWriter([&](QFile& file, const QByteArray& bytes) -> qint64 {
                if (linesWritten < 4) {
                    ++linesWritten;
                    return file.write(bytes);
                }
                if (linesWritten++ == 4) return file.write(bytes.left(bytes.size() / 2));
                return -1;
            });
        }
        ASSERT_TRUE(RunToEnd(job));
        EXPECT_EQ(job.Result(), kJobFailed);
        EXPECT_EQ(g_bRecordingActive, 0);
        EXPECT_EQ(g_bComBusy, 0);
        ASSERT_EQ(messages.ShownIds(), std::vector<unsigned>{60304});
        EXPECT_TRUE(messages.Shown()[0].text.contains(path)) << messages.Shown()[0].text.toStdString();
        EXPECT_EQ(dev->Requests().back().value, 0u);  // register 0 back at 0
        EXPECT_FALSE(progress.open);
        if (!c.fullDevice) {
            const QStringList lines = Lines();
            ASSERT_EQ(lines.size(), 4);
            for (int i = 1; i < 4; ++i) EXPECT_TRUE(lines[i].endsWith(";250,5")) << lines[i].toStdString();
            EXPECT_EQ(QFileInfo(path).size(), qint64((lines.join('\n') + '\n').size()));
        }
        // The file is closed: it can be removed and the folder with it.
        EXPECT_TRUE(QFile::remove(path));
    }
    job.SetWriter({});
}

// The same with a real file-size limit of the process: the kernel takes half of the fourth
// line, then refuses; the file keeps the header and three whole lines.
TEST_F(DataRecording, FileSizeLimitEndsTheRecordingWithWholeLines) {
    constexpr rlim_t kHeader = 80, kLine = 38;
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    if (before.rlim_max != RLIM_INFINITY && before.rlim_max < kHeader + 4 * kLine) GTEST_SKIP();
    // Without this the limit would end the test program with SIGXFSZ.
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previous), 0);
    rlimit limited = before;
    limited.rlim_cur = kHeader + 3 * kLine + kLine / 2;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool ended = RunToEnd(job);
    setrlimit(RLIMIT_FSIZE, &before);
    sigaction(SIGXFSZ, &previous, nullptr);
    ASSERT_TRUE(ended);
    EXPECT_EQ(job.Result(), kJobFailed);
    ASSERT_EQ(messages.ShownIds(), std::vector<unsigned>{60304});
    EXPECT_TRUE(messages.Shown()[0].text.contains(job.FilePath()));
    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 4);
    for (int i = 1; i < 4; ++i) EXPECT_TRUE(lines[i].endsWith(";250,5")) << lines[i].toStdString();
    EXPECT_EQ(QFileInfo(job.FilePath()).size(), qint64(kHeader + 3 * kLine));
    EXPECT_EQ(dev->Requests().back().value, 0u);
}

}  // namespace

#endif
