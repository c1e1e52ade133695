// Cancel of the progress window in the write jobs (2, 4, 9), the PROFIBUS jobs (7, 6) and the
// torque-curve read (15): the job ends as failed without its read-back, a step that has begun
// writing is not left half done, and neither the cancel nor the stop request leaks into the
// next job. Also what else a write must not leave behind (the pages' one-shot command bits),
// and a PROFIBUS write with no fieldbus side to serve its mailbox.

#include "test_write_support.h"

#ifdef COMTORVA_HAVE_SIM

#include <algorithm>
#include <functional>

#include "jobs/JobResult.h"
#include "jobs/LiveJobs.h"
#include "platform/Strings.h"

namespace test_job_cancel {

namespace {

using namespace writetest;

constexpr const char* kOrder = "8QA75305EE204AD1";
constexpr const char* kFirmware = "318211025";

class JobCancel : public WriteTest {
protected:
    void SetUp() override {
        WriteTest::SetUp();
        config = ConnectSameActuator(kOrder, kFirmware);
    }

    // The user presses Cancel (and answers "Yes") once the progress window shows `caption`.
    std::function<void()> CancelWhenShown(const QString& caption, int afterTicks = 0) {
        return [this, caption, afterTicks, seen = -1, done = false]() mutable {
            if (done) return;
            if (seen < 0 && progress.open && !progress.starts.empty() && progress.starts.back() == caption) seen = 0;
            if (seen >= 0 && seen++ == afterTicks) {
                g_bAbortRequested = 1;
                done = true;
            }
        };
    }

    // The fieldbus side: answers every posted request from the simulated actuator.
    void ServeMailbox() {
        ProfibusMailbox& m = g_ProfibusMailbox;
        if (!m.bRequest) return;
        // The converter power comes from the actuator's information bank, as on the serial line.
        if (m.bRequest == 1) m.dwValue = dev->GetRegister(m.nRegister == 0x6F ? sim::kBankInfo : 211, m.nRegister);
        if (m.bRequest == 2) written.push_back(m.nRegister);
        m.bRequest = 0;
        ++mailboxRequests;
    }

    // Drives `job` with the fieldbus side serving and a cancel once `caption` showed for
    // `afterTicks` ticks; returns the requests served up to the cancel (-1: none came).
    int DriveProfibusWithCancel(unsigned job, unsigned caption, int afterTicks) {
        int atCancel = -1;
        auto cancel = CancelWhenShown(plat::LoadResString(caption), afterTicks);
        EXPECT_TRUE(Drive(job, [&] {
            cancel();
            if (g_bAbortRequested && atCancel < 0) atCancel = mailboxRequests;
            ServeMailbox();
        }));
        return atCancel;
    }

    // `access` 0: under any access value.
    bool Wrote(uint16_t reg, size_t from, uint32_t access = 0) const {
        const std::vector<sim::RequestRecord> log = dev->Requests();
        return std::any_of(log.begin() + long(from), log.end(), [reg, access](const sim::RequestRecord& r) {
            return r.command == 0x2000 && r.number == reg && (access == 0 || r.access == access);
        });
    }

    // Nothing of the cancelled job is left for the next one: a full read runs to its end.
    void ExpectNextReadUnaffected() {
        EXPECT_EQ(g_bAbortRequested, 0);
        EXPECT_EQ(g_bResetAfterRead, 0);
        EXPECT_EQ(g_bComBusy, 0);
        EXPECT_EQ(g_bJobActive, 0);
        ASSERT_TRUE(Run(CWriteJobs::kJobReadAll));
        EXPECT_EQ(LastJobOutcome().job, CWriteJobs::kJobReadAll);
        EXPECT_EQ(LastJobOutcome().result, kJobDone);
        EXPECT_EQ(Text(g_ParameterSet.szOrderNumber), QString::fromLatin1(kOrder));
    }

    sim::SimActuator::Config config;
    std::vector<uint16_t> written;
    int mailboxRequests = 0;
};

TEST_F(JobCancel, SerialWriteJobsEndFailedWithoutReadBack) {
    struct Case {
        const char* name;
        unsigned job;
        unsigned cancelDuring;  // caption id of the window the user cancels
        int afterTicks;
        bool factoryComplete;  // the factory data, once begun, are written whole
    };
    const Case cases[] = {
        {"job 2 in the walk", CWriteJobs::kJobWrite, 10160, 20, false},
        {"job 4 in the factory data", CWriteJobs::kJobWriteChecked, 10166, 3, true},
        {"job 4 in the walk", CWriteJobs::kJobWriteChecked, 10160, 20, true},
        {"job 9 in the factory data", CWriteJobs::kJobFactoryData, 10166, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Configure(config);
        SetSource(kOrder, kFirmware);
        messages.Clear();
        progress.starts.clear();
        const size_t start = dev->Requests().size();
        ASSERT_TRUE(Drive(c.job, CancelWhenShown(plat::LoadResString(c.cancelDuring), c.afterTicks)));
        EXPECT_EQ(LastJobOutcome().job, c.job);
        EXPECT_EQ(LastJobOutcome().result, kJobFailed);
        EXPECT_EQ(dispatcher.m_nJobDone, kJobFailed);
        EXPECT_FALSE(progress.open);
        if (c.factoryComplete) {
            EXPECT_TRUE(Wrote(0x80, start));  // the last factory parameter
        }
        // The parameter walk (under 211; 100 under 67 is a factory register) stops early;
        // setup-done never follows a cancel.
        EXPECT_FALSE(Wrote(100, start, 211) && c.cancelDuring == 10166);
        const std::vector<sim::RequestRecord> log = dev->Requests();
        EXPECT_FALSE(std::any_of(log.begin() + long(start), log.end(),
                                 [](const sim::RequestRecord& r) { return r.command == 0x8000 && r.number == 59; }));
        ExpectNextReadUnaffected();
    }
}

// "Ja" while a write identifies the actuator: the identification reads nothing more, closes the
// link with its closing write, and the write ends failed without writing anything.
TEST_F(JobCancel, CancelDuringTheIdentificationReadsNoFurther) {
    for (const unsigned job : {CWriteJobs::kJobWrite, CWriteJobs::kJobWriteChecked, CWriteJobs::kJobFactoryData}) {
        SCOPED_TRACE(job);
        Configure(config);
        SetSource(kOrder, kFirmware);
        messages.Clear();
        const size_t start = dev->Requests().size();
        size_t atCancel = 0;
        ASSERT_TRUE(Drive(job, [&] {
            if (atCancel) return;
            const std::vector<sim::RequestRecord> log = dev->Requests();
            // The third identity register (0xD3) has been asked for.
            if (std::any_of(log.begin() + long(start), log.end(),
                            [](const sim::RequestRecord& r) { return r.command == 0x1000 && r.number == 0xD3; })) {
                g_bAbortRequested = 1;
                atCancel = log.size();
            }
        }));
        ASSERT_GT(atCancel, 0u);
        EXPECT_EQ(LastJobOutcome().result, kJobFailed);
        const std::vector<sim::RequestRecord> log = dev->Requests();
        // At most the request in flight is sent again, then register 0 is closed.
        std::vector<sim::RequestRecord> after(log.begin() + long(atCancel), log.end());
        ASSERT_FALSE(after.empty());
        EXPECT_LE(after.size(), 2u);
        EXPECT_EQ(after.back().command, 0x2000);
        EXPECT_EQ(after.back().number, 0);
        EXPECT_EQ(after.back().value, 0u);
        EXPECT_TRUE(messages.ShownIds().empty());
        ExpectNextReadUnaffected();
    }
}

TEST_F(JobCancel, StopRequestLeftByARefusedWriteDoesNotCutTheNextReadShort) {
    // The refusal ends job 2 before its walk; a cancel raised meanwhile must not survive it.
    sim::SimActuator::Config other = config;
    other.orderNumber = "8QB75305EE204AD1";
    Configure(other);
    ASSERT_TRUE(Drive(CWriteJobs::kJobWrite, [] { g_bAbortRequested = 1; }));
    EXPECT_EQ(LastJobOutcome().result, kJobFailed);
    Configure(config);
    ExpectNextReadUnaffected();
}

TEST_F(JobCancel, ProfibusWriteCompletesAndReadsBack) {
    ASSERT_TRUE(Drive(CWriteJobs::kJobProfibusWrite, [this] { ServeMailbox(); }));
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_EQ(LastJobOutcome().job, CWriteJobs::kJobProfibusRead);
    EXPECT_EQ(LastJobOutcome().result, kJobDone);
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(progress.starts.back(), plat::LoadResString(10168));
    EXPECT_EQ(Text(g_ParameterSet.szOrderNumber), QString::fromLatin1(kOrder));
}

TEST_F(JobCancel, ProfibusJobsCancelledStopAtOnceAndFailWithoutReadBack) {
    struct Case {
        const char* name;
        unsigned job;
        unsigned caption;
    };
    const Case cases[] = {
        {"write (job 7)", CWriteJobs::kJobProfibusWrite, 10171},
        {"read (job 6)", CWriteJobs::kJobProfibusRead, 10168},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetSource(kOrder, kFirmware);
        progress.starts.clear();
        mailboxRequests = 0;
        const int atCancel = DriveProfibusWithCancel(c.job, c.caption, 10);
        ASSERT_GE(atCancel, 0);
        // At most the request already posted is served; the walk posts nothing more.
        EXPECT_LE(mailboxRequests, atCancel + 1);
        EXPECT_EQ(LastJobOutcome().job, c.job);
        EXPECT_EQ(LastJobOutcome().result, kJobFailed);
        EXPECT_EQ(dispatcher.m_nJobDone, kJobFailed);
        EXPECT_FALSE(progress.open);
        EXPECT_EQ(g_ProfibusMailbox.bRequest, 0);
        // No read-back after a cancelled write.
        EXPECT_EQ(std::count(progress.starts.begin(), progress.starts.end(), plat::LoadResString(10168)),
                  c.job == CWriteJobs::kJobProfibusRead ? 1 : 0);
        // A stopped read is thrown away: the set gets the default order number.
        if (c.job == CWriteJobs::kJobProfibusRead) {
            EXPECT_EQ(Text(g_ParameterSet.szOrderNumber), QStringLiteral("8QA73015EB204AB1"));
        }
        ExpectNextReadUnaffected();
    }
}

TEST_F(JobCancel, CancelledCurveReadLeavesNothingForTheNextWrite) {
    RegisterLiveJobs(dispatcher, *doc, &ui);
    struct Case {
        const char* name;
        const char* firmware;  // newer: the recording download; older: twelve blocks
        int afterTicks;
    };
    const Case cases[] = {{"newer firmware", kFirmware, 0}, {"older firmware", "250000000", 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Configure(config);
        SetSource(kOrder, c.firmware);
        const size_t start = dev->Requests().size();
        ASSERT_TRUE(Drive(15, CancelWhenShown(plat::LoadResString(10163), c.afterTicks)));
        EXPECT_EQ(LastJobOutcome().job, 15u);
        EXPECT_EQ(LastJobOutcome().result, kJobFailed);
        EXPECT_EQ(g_bAbortRequested, 0);
        EXPECT_FALSE(progress.open);
        const std::vector<sim::RequestRecord> log = dev->Requests();
        ASSERT_GT(log.size(), start);
        EXPECT_EQ(Describe(log.back()), "W0=0");
        // Stopped early: no download, and not all of the twelve blocks.
        size_t curveRequests = 0;
        for (size_t i = start; i < log.size(); ++i)
            if (log[i].command == 0x3000 || (log[i].command == 0x1000 && log[i].number >= 88)) ++curveRequests;
        EXPECT_LT(curveRequests, 24u);

        // The write that follows runs to its end and reads the set back.
        SetSource(kOrder, kFirmware);
        const size_t before = dev->Requests().size();
        ASSERT_TRUE(Run(CWriteJobs::kJobWrite));
        EXPECT_TRUE(Wrote(100, before));
        EXPECT_EQ(LastJobOutcome().job, CWriteJobs::kJobReadAll);
        EXPECT_EQ(LastJobOutcome().result, kJobDone);
    }
}

TEST_F(JobCancel, WritesUseUpThePagesOneShotCommandBits) {
    // Bits 3 and 4 (fault reset, maintenance) go with the write; bit 0 stays.
    g_wPcCommandWord = 0x19;
    ASSERT_TRUE(Run(CWriteJobs::kJobWrite));
    EXPECT_EQ(LastJobOutcome().result, kJobDone);
    EXPECT_EQ(g_wPcCommandWord, 0x01);

    SetSource(kOrder, kFirmware);
    g_wPcCommandWord = 0x19;
    ASSERT_TRUE(Drive(CWriteJobs::kJobProfibusWrite, [this] {
        // Cleared on the walk's first posting already.
        if (g_ProfibusMailbox.bRequest == 2 && written.empty()) {
            EXPECT_EQ(g_wPcCommandWord, 0x01);
        }
        ServeMailbox();
    }));
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(g_wPcCommandWord, 0x01);
}

TEST_F(JobCancel, ProfibusJobsFailAtTheFirstRequestNobodyServed) {
    struct Case {
        unsigned job;
        int servedBeforeSilence;
    };
    const Case cases[] = {{CWriteJobs::kJobProfibusWrite, 0},
                          {CWriteJobs::kJobProfibusWrite, 20},
                          {CWriteJobs::kJobProfibusRead, 0},
                          {CWriteJobs::kJobProfibusRead, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.job) + " after " + std::to_string(c.servedBeforeSilence));
        SetSource(kOrder, kFirmware);
        messages.Clear();
        progress.starts.clear();
        written.clear();
        mailboxRequests = 0;
        ASSERT_TRUE(Drive(c.job, [&] {
            if (mailboxRequests < c.servedBeforeSilence) ServeMailbox();
        }));
        EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{32808});
        EXPECT_EQ(LastJobOutcome().job, c.job);
        EXPECT_EQ(LastJobOutcome().result, kJobFailed);
        if (c.job == CWriteJobs::kJobProfibusWrite) {
            // Without any answer the identification fails: nothing is compared or written.
            EXPECT_EQ(written.empty(), c.servedBeforeSilence == 0);
            // No read-back of a write that did not happen.
            EXPECT_EQ(std::count(progress.starts.begin(), progress.starts.end(), plat::LoadResString(10168)), 0);
        } else {
            // Whatever was taken before the silence is no read: thrown away.
            EXPECT_EQ(Text(g_ParameterSet.szOrderNumber), QStringLiteral("8QA73015EB204AB1"));
        }
        EXPECT_EQ(g_ProfibusMailbox.bRequest, 0);
        EXPECT_EQ(g_bJobActive, 0);
        EXPECT_FALSE(progress.open);
        ExpectNextReadUnaffected();
    }
}

}  // namespace

#endif

}  // namespace test_job_cancel
