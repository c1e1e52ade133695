// Job 1 reads that are thrown away: Cancel in the middle of the walk or of the switch read,
// and the refusal to go on with an actuator that has to be reset. None of them may end as a
// completed read, and a cancelled one leaves the set and the test-bench folders as they were.

#include "test_job_support.h"

#ifdef COMTORVA_HAVE_SIM

#include <QDir>

#include "jobs/JobResult.h"
#include "jobs/JobUi.h"
#include "jobs/ReadAllJob.h"
#include "platform/RegistryAcc.h"

namespace {

using namespace jobtest;

class SwitchUi : public JobUi {
public:
    void OnMiradexSettingsRead() override { ++switchesShown; }
    int switchesShown = 0;
};

class ReadThrownAway : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        CRegistryAcc::SetPruefstandPfad(bench.filePath("eins"));
        CRegistryAcc::SetPruefstandPfad2(bench.filePath("zwei"));
        job.SetDocument(doc.get());
        job.SetUi(&ui);
    }
    // Runs the job; `cancelNow` is asked after every tick whether the user presses Cancel.
    template <class Cancel>
    bool RunCancelling(Cancel cancelNow) {
        bool cancelled = false;
        for (int i = 0; i < 20000; ++i) {
            const int next = job.Tick();
            if (next < 0) return cancelled;
            if (!cancelled && cancelNow()) {
                cancelled = true;
                g_bAbortRequested = 1;
            }
            clock.Advance(uint32_t(next));
        }
        return false;
    }
    bool LastRequestReads(uint16_t reg) const {
        const std::vector<sim::RequestRecord> log = dev->Requests();
        return !log.empty() && log.back().command == 0x1000 && log.back().number == reg;
    }
    QStringList BenchFiles() const {
        QStringList files;
        for (const char* which : {"eins", "zwei"}) {
            QDir dir(bench.filePath(which) + "/Ste 123456");
            files += dir.entryList(QDir::Files);
        }
        return files;
    }

    QTemporaryDir bench;
    SwitchUi ui;
    CReadAllJob job;
};

TEST_F(ReadThrownAway, CancelDuringTheWalkFailsAndLeavesSetAndBenchAlone) {
    g_ParameterSet.szActuatorTag[0] = u'X';
    g_ParameterSet.nWorksNumber = 42;
    const ParameterSet before = g_ParameterSet;
    job.SetReadAndSave(true);

    ASSERT_TRUE(RunCancelling([this] { return LastRequestReads(150); }));
    EXPECT_EQ(LastJobOutcome().result, kJobFailed);
    EXPECT_NE(LastJobOutcome().exitCode, 0);
    EXPECT_EQ(g_bReadFromActuator, 0);
    EXPECT_EQ(g_bResetAfterRead, 0);
    EXPECT_EQ(g_bComBusy, 0);
    // The set the job started with, not the half that was read.
    EXPECT_EQ(Text(g_ParameterSet.szActuatorTag), Text(before.szActuatorTag));
    EXPECT_EQ(Text(g_ParameterSet.szOrderNumber), Text(before.szOrderNumber));
    EXPECT_EQ(Text(g_ParameterSet.szFirmwareVersion), Text(before.szFirmwareVersion));
    EXPECT_EQ(g_ParameterSet.nWorksNumber, 42u);
    EXPECT_EQ(g_ParameterSet.byValidMarker, before.byValidMarker);
    // No delivery copy of a half-read set; the register 0 is back at 0 and the port closed.
    EXPECT_TRUE(BenchFiles().isEmpty()) << BenchFiles().join(' ').toStdString();
    // Nor is the next read a read-and-save.
    EXPECT_FALSE(job.IsReadAndSave());
    EXPECT_EQ(Describe(dev->Requests().back()), "W0=0");
    EXPECT_FALSE(install.PortOpen());
    EXPECT_FALSE(progress.open);
}

TEST_F(ReadThrownAway, CancelDuringTheSwitchReadFailsWithoutTheSwitchDialog) {
    sim::SimActuator::Config config;
    config.orderNumber = "8QA75305EC200AA1";  // basic
    config.firmware = "250000000";
    Configure(config);

    ASSERT_TRUE(RunCancelling([this] { return job.Phase() == 2 && LastRequestReads(12); }));
    EXPECT_EQ(LastJobOutcome().result, kJobFailed);
    EXPECT_EQ(ui.switchesShown, 0);
    EXPECT_EQ(g_bResetAfterRead, 0);
    EXPECT_EQ(Describe(dev->Requests().back()), "W0=0");
    // The set itself had been read completely before the switches.
    EXPECT_EQ(g_ParameterSet.byValidMarker, kValidMarker);
}

TEST_F(ReadThrownAway, RefusingToGoOnWithAnActuatorToBeResetKeepsNoActuatorSet) {
    // An old advanced actuator on 0-20 mA: the walk asks whether to go on.
    sim::SimActuator::Config config;
    config.firmware = "126000000";
    config.banks[sim::kBankCommon][108] = 0x200;
    config.banks[sim::kBankCommon][110] = 3;
    Configure(config);
    messages.QueueAnswer(plat::IDNO);

    ASSERT_TRUE(RunToEnd(job));
    EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{10032});
    EXPECT_EQ(LastJobOutcome().result, kJobFailed);
    EXPECT_EQ(g_bReadFromActuator, 0);
    EXPECT_EQ(g_bResetAfterRead, 0);
    EXPECT_EQ(Text(g_ParameterSet.szOrderNumber), QStringLiteral("8QA73015EB204AB1"));
    EXPECT_NE(g_ParameterSet.byValidMarker, kValidMarker);
}

}  // namespace

#endif
