// The exchange engine: retries with the growing poll period, the give-up with its message,
// and a job that gives up being a failed read, not a completed one.

#include "test_job_support.h"

#ifdef COMTORVA_HAVE_SIM

#include "jobs/JobResult.h"
#include "jobs/ReadAllJob.h"

namespace {

using namespace jobtest;

class JobEngine : public JobTest {
protected:
    // The access write of BeginJobStep is request 1 (request 0 is the handshake).
    void SilenceAccessWrite(int count) {
        sim::SimActuator::Config config;
        config.fault = sim::FaultMode::Silence;
        config.faultAfter = 1;
        config.faultCount = count;
        Configure(config);
    }
    // Ticks BeginJobStep until it reports 1 or the engine fails; the poll period after
    // every tick is noted.
    int RunBegin(std::vector<uint16_t>& periods) {
        for (int i = 0; i < 100; ++i) {
            const int r = doc->BeginJobStep(10161, 310, 211, 1);
            periods.push_back(g_nPollPeriod);
            if (r == 1) return 1;
            if (doc->m_nStepState == 3) return 3;
            clock.Advance(g_nPollPeriod + 5u);
        }
        return 0;
    }
};

TEST_F(JobEngine, FirstAnswerTakesTwoTicksAndOneProgressWindow) {
    EXPECT_EQ(doc->BeginJobStep(10161, 310, 211, 1), 0);
    EXPECT_EQ(doc->BeginJobStep(10161, 310, 211, 1), 1);
    EXPECT_EQ(progress.starts.size(), 1u);
    EXPECT_EQ(progress.lastRange, 310);
    EXPECT_EQ(dev->Access(), 211u);
}

TEST_F(JobEngine, RetriesGrowThePollPeriodThenGiveUpClosesThePort) {
    struct Case {
        int silent;
        bool givesUp;
        uint16_t period;  // poll period at the end
    };
    const Case cases[] = {{3, false, 3}, {6, false, 18}, {7, true, 18}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.silent);
        g_nPollPeriod = 0;
        doc->m_nStepState = 1;
        doc->m_nRetryCount = 0;
        messages.Clear();
        g_ComIO.CloseComPort();
        SilenceAccessWrite(c.silent);

        std::vector<uint16_t> periods;
        const int r = RunBegin(periods);
        EXPECT_EQ(r, c.givesUp ? 3 : 1);
        EXPECT_EQ(g_nPollPeriod, c.period);
        EXPECT_EQ(doc->m_nRetryCount, 0);
        // The period grows by 1, 1, 1, 5, 5, 5 ms, one step per retry.
        std::vector<uint16_t> steps;
        for (size_t i = 1; i < periods.size(); ++i)
            if (periods[i] != periods[i - 1]) steps.push_back(uint16_t(periods[i] - periods[i - 1]));
        const std::vector<uint16_t> all = {1, 1, 1, 5, 5, 5};
        EXPECT_EQ(steps, std::vector<uint16_t>(all.begin(), all.begin() + std::min(c.silent, 6)));
        if (c.givesUp) {
            ASSERT_EQ(messages.Shown().size(), 1u);
            EXPECT_EQ(messages.Shown()[0].textId, 32808u);
            EXPECT_EQ(messages.Shown()[0].captionId, 32809u);
            EXPECT_EQ(messages.Shown()[0].flags & plat::MB_ICONMASK, plat::MB_ICONHAND);
            EXPECT_FALSE(install.PortOpen());
            EXPECT_EQ(g_nComErrorCount2, 2);
            EXPECT_FALSE(progress.open);
            // A full reload that keeps what the user typed while the job held the set.
            EXPECT_EQ(hints.hints.back(), DocumentObserver::kHintKeepTyped);
        } else {
            EXPECT_TRUE(messages.Shown().empty());
            EXPECT_TRUE(install.PortOpen());
        }
    }
}

TEST_F(JobEngine, PortThatCannotOpenGivesUpAtOnce) {
    g_nComPort = kCom + 1;  // nothing installed there
    std::vector<uint16_t> periods;
    EXPECT_EQ(RunBegin(periods), 3);
    EXPECT_EQ(periods.size(), 1u);
    EXPECT_TRUE(messages.WasShown(32808));
}

TEST_F(JobEngine, ReadThatGivesUpIsAFailureAndLeavesTheSetAsItWas) {
    // The actuator falls silent in the middle of the walk, for good.
    sim::SimActuator::Config config;
    config.fault = sim::FaultMode::Silence;
    config.faultAfter = 40;
    config.faultCount = 1000;
    Configure(config);
    g_ParameterSet.szActuatorTag[0] = u'X';
    g_ParameterSet.nWorksNumber = 42;
    const ParameterSet before = g_ParameterSet;

    CReadAllJob job;
    job.SetDocument(doc.get());
    job.SetReadAndSave(true);
    qputenv("XDG_CONFIG_HOME", settingsDir.path().toUtf8());
    ASSERT_TRUE(RunToEnd(job));
    EXPECT_EQ(LastJobOutcome().job, 1u);
    EXPECT_EQ(LastJobOutcome().result, kJobFailed);
    EXPECT_NE(LastJobOutcome().exitCode, 0);
    EXPECT_EQ(job.Result(), kJobFailed);
    EXPECT_EQ(g_bReadFromActuator, 0);
    EXPECT_EQ(g_bComBusy, 0);
    EXPECT_EQ(Text(g_ParameterSet.szActuatorTag), Text(before.szActuatorTag));
    EXPECT_EQ(Text(g_ParameterSet.szOrderNumber), Text(before.szOrderNumber));
    EXPECT_EQ(Text(g_ParameterSet.szFirmwareVersion), Text(before.szFirmwareVersion));
    EXPECT_EQ(g_ParameterSet.nWorksNumber, 42u);
    EXPECT_EQ(g_ParameterSet.byValidMarker, before.byValidMarker);
    EXPECT_TRUE(messages.WasShown(32808));
    EXPECT_FALSE(install.PortOpen());
    // Nothing was saved, and the read-and-save ended with this read.
    EXPECT_FALSE(job.IsReadAndSave());
}

}  // namespace

#endif
