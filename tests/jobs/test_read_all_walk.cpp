// Job 1 against the simulated actuator: what lands in the set, and the registers the walk
// visits for three firmware/variant profiles, against lists taken from the jump tables.

#include "jobs/JobTimerRecorder.h"
#include "test_job_support.h"

#ifdef COMTORVA_HAVE_SIM

#include <algorithm>
#include <functional>
#include <set>

#include "jobs/JobResult.h"
#include "jobs/ReadAllJob.h"
#include "jobs/ReadJobs.h"
#include "jobs/ReadWalkTables.h"
#include "model/FirmwareNumber.h"

namespace test_read_all_walk {

namespace {

using namespace jobtest;

using Seq = std::vector<std::string>;

// Appends reads from `from` down to `to`, both included, in the "R<n>" form that Describe
// produces: Down(s, 13, 11) adds R13 R12 R11. It adds nothing when from < to.
void Down(Seq& s, int from, int to) {
    for (int r = from; r >= to; --r) s.push_back("R" + std::to_string(r));
}
// Ascending counterpart of Down: Up(s, 91, 93) adds R91 R92 R93.
void Up(Seq& s, int from, int to) {
    for (int r = from; r <= to; ++r) s.push_back("R" + std::to_string(r));
}
void One(Seq& s, int r) {
    s.push_back("R" + std::to_string(r));
}

// Joins the entries with spaces for the failure message; a trailing space is left in.
std::string Join(const Seq& s) {
    std::string out;
    for (const std::string& x : s) out += x + " ";
    return out;
}

// One walk expectation: the order number and firmware strings given to the simulator, the value of
// register 11 in the common bank, and the expected request sequence.
struct Profile {
    const char* name;
    const char* order;
    const char* firmware;
    uint32_t reg11;
    Seq walk;  // from the read of register 0 to the final write of 0
};

// Advanced (QUANTELOR), firmware 3.18, sign bit of register 11 set.
Seq AdvancedNew() {
    Seq s{"R0"};
    Down(s, 214, 211), Down(s, 208, 203), One(s, 28), Down(s, 187, 185), Down(s, 164, 160);
    Down(s, 241, 221), Down(s, 216, 215), Down(s, 303, 300), Down(s, 282, 280), Down(s, 182, 181);
    Down(s, 405, 400), Down(s, 66, 65), Down(s, 152, 150), Down(s, 148, 130), Down(s, 128, 125);
    Down(s, 121, 120), Down(s, 118, 100), Down(s, 84, 80), Down(s, 77, 75), One(s, 67), Down(s, 73, 70);
    One(s, 60), Down(s, 52, 50), Down(s, 47, 46), Down(s, 36, 29), Down(s, 24, 15);
    Down(s, 13, 11), Down(s, 14, 6);  // 11 first: sign set, back to 14
    One(s, 533), One(s, 540), One(s, 550), Down(s, 559, 555), One(s, 553), One(s, 2);
    // The descending reads are followed by writes of 0 and then 67 to register 0, an ascending
    // block, and a final write of 0.
    s.push_back("W0=0");
    s.push_back("W0=67");
    Up(s, 91, 101), Up(s, 116, 121), Up(s, 166, 169), One(s, 171), One(s, 122);
    s.push_back("W0=0");
    return s;
}

// Basic (MIRADEX), firmware 2.50.
Seq BasicOld() {
    // Compared with AdvancedNew, this walk drops 187-185, 241-221, the 300s, 400s and 550s and
    // 166-171, and it reads 122 inside its ascending block.
    Seq s{"R0"};
    Down(s, 214, 211), Down(s, 208, 203), One(s, 28), Down(s, 164, 160), Down(s, 216, 215), One(s, 282);
    Down(s, 148, 140), Down(s, 138, 130), Down(s, 128, 125), Down(s, 121, 120), Down(s, 117, 100);
    Down(s, 84, 80), Down(s, 77, 75), Down(s, 71, 70), Down(s, 52, 50), Down(s, 36, 30), Down(s, 24, 15);
    // Register 11 is 0 in this profile, so after R13-R11 the walk starts again at 13, not at 14 as
    // in the sign-set walk.
    Down(s, 13, 11), Down(s, 13, 6);
    s.push_back("W0=0");
    s.push_back("W0=67");
    Up(s, 91, 101), Up(s, 116, 122);
    s.push_back("W0=0");
    return s;
}

// Advanced, firmware 2.35.
Seq AdvancedOld() {
    // Same variant as AdvancedNew but firmware 2.35: fewer blocks, and the second low pass stops
    // at 10, followed only by R6 and R2.
    Seq s{"R0"};
    Down(s, 214, 211), Down(s, 208, 203), One(s, 28), Down(s, 187, 185), Down(s, 164, 160);
    Down(s, 241, 221), Down(s, 152, 150), Down(s, 140, 130), Down(s, 128, 125), Down(s, 121, 120);
    Down(s, 117, 100), Down(s, 84, 80), Down(s, 77, 75), Down(s, 71, 70), One(s, 60), Down(s, 52, 50);
    Down(s, 36, 30), Down(s, 24, 15), Down(s, 13, 11), Down(s, 13, 10), One(s, 6), One(s, 2);
    s.push_back("W0=0");
    s.push_back("W0=67");
    Up(s, 91, 101), Up(s, 116, 122);
    s.push_back("W0=0");
    return s;
}

// The parameter is the index into the profile table built inside the test.
class ReadAllWalk : public JobTest, public ::testing::WithParamInterface<int> {};

TEST_P(ReadAllWalk, VisitsTheRegistersOfTheJumpTables) {
    const Profile profiles[] = {
        {"advanced 3.18", "8QA75305EC204AA1", "318000123", 0x8000, AdvancedNew()},
        {"basic 2.50", "8QA75305EC200AA1", "250000000", 0, BasicOld()},
        {"advanced 2.35", "8QA75305EC204AA1", "235000000", 0, AdvancedOld()},
    };
    const Profile& p = profiles[GetParam()];
    SCOPED_TRACE(p.name);
    sim::SimActuator::Config config;
    config.orderNumber = p.order;
    config.firmware = p.firmware;
    // Only the 3.18 profile sets 0x8000 here, the sign bit its walk turns back on.
    config.banks[sim::kBankCommon][11] = p.reg11;
    Configure(config);

    CReadAllJob job;
    job.SetDocument(doc.get());
    ASSERT_TRUE(RunToEnd(job));
    EXPECT_EQ(LastJobOutcome().result, kJobDone);
    // None of the three profiles may end up marked as split range.
    EXPECT_EQ(g_VariantFlags.bSplitRange, 0);

    // The walk lies between the access write of the job's start and the catalogue's.
    Seq walk;
    bool inWalk = false;
    int accessWrites = 0;
    for (const sim::RequestRecord& r : dev->Requests()) {
        if (r.handshake) continue;
        if (r.command == 0x2000 && r.number == 0 && r.value == 211) {
            // inWalk is true only after the first access write, so the second and any later ones
            // end the walk for good.
            inWalk = ++accessWrites == 1;
            continue;
        }
        if (inWalk) walk.push_back(Describe(r));
    }
    EXPECT_EQ(walk, p.walk) << "visited: " << Join(walk) << "\nexpected: " << Join(p.walk);
}

INSTANTIATE_TEST_SUITE_P(Profiles, ReadAllWalk, ::testing::Values(0, 1, 2));

class ReadAll : public JobTest {};

// Catalogue parameters above 300 get 0x01020304 + number (parameter 301 holds 0x01020431), so a
// value stored under the wrong parameter shows up.
TEST_F(ReadAll, FillsIdentityMarkerAndCatalogueValues) {
    sim::SimActuator::Config config;
    // Distinct values for every catalogue parameter, so a wrong store shows.
    for (const CTransferParameter& e : doc->m_TransferList.Entries())
        if (e.number > 300) config.banks[sim::kBankCommon][e.number] = 0x01020304u + e.number;
    Configure(config);

    CReadAllJob job;
    job.SetDocument(doc.get());
    // A fixed clock, so the data-set date checks below see year 2024 and minute 34.
    job.SetClock([] { return QDateTime(QDate(2024, 5, 3), QTime(12, 34)); });
    int ticks = 0;
    // Ticks by hand rather than with RunToEnd, so every step can check that the bus stays busy and
    // that the global dispatcher refuses job 9. Tick's result is the delay to advance the fake
    // clock, negative once the job has ended.
    while (ticks < 20000) {
        const int next = job.Tick();
        ++ticks;
        if (next < 0) break;
        EXPECT_EQ(g_bComBusy, 1) << "tick " << ticks;
        EXPECT_FALSE(g_JobDispatcher.StartJob(9, 0));
        clock.Advance(uint32_t(next));
    }
    ASSERT_EQ(LastJobOutcome().result, kJobDone);
    EXPECT_EQ(LastJobOutcome().exitCode, 0);
    EXPECT_EQ(g_bComBusy, 0);

    // The identity fields hold what the simulated actuator answers by default; both works-number
    // fields get the same value.
    EXPECT_EQ(Text(g_ParameterSet.szActuatorTag), QStringLiteral("SIM VELOR 01"));
    EXPECT_EQ(Text(g_ParameterSet.szOrderNumber), QStringLiteral("8QA75305EE204AA1"));
    EXPECT_EQ(Text(g_ParameterSet.szFirmwareVersion), QStringLiteral("318000123"));
    EXPECT_EQ(g_ParameterSet.nWorksNumber, 1234567890123ULL);
    EXPECT_EQ(g_ParameterSet.nFirstWorksNumber, 1234567890123ULL);
    EXPECT_EQ(g_ParameterSet.byValidMarker, kValidMarker);
    EXPECT_FLOAT_EQ(g_ParameterSet.fActualPosition, 50.0f);
    EXPECT_EQ(g_ParameterSet.wDcLinkVoltage, 560);
    EXPECT_EQ(g_VariantFlags.bAdvancedVariant, 1);
    EXPECT_EQ(g_bReadFromActuator, 1);
    EXPECT_EQ(g_DataSetDate.year, 2024);
    EXPECT_EQ(g_DataSetDate.minute, 34);
    EXPECT_EQ(g_wWriteCompatibility, 150);  // the information register 111
    ASSERT_FALSE(hints.hints.empty());
    EXPECT_EQ(hints.hints.back(), 1);

    // Every catalogue parameter the sequence asked for holds the actuator's value.
    std::set<uint16_t> asked;
    int accessWrites = 0;
    for (const sim::RequestRecord& r : dev->Requests()) {
        if (r.command == 0x2000 && r.number == 0 && r.value == 211)
            ++accessWrites;
        else if (accessWrites == 2 && r.command == 0x1000)
            asked.insert(r.number);
    }
    ASSERT_GT(asked.size(), 20u);
    int checked = 0;
    for (const CTransferParameter& e : doc->m_TransferList.Entries()) {
        const bool readAll = std::find(e.kinds.begin(), e.kinds.end(), kTransferReadAll) != e.kinds.end();
        // Skips non-catalogue entries, entries that were not asked for, entries without storage,
        // and entries not of the read-all kind.
        if (e.number <= 300 || !asked.count(e.number) || !e.value.p || !readAll) continue;
        // Compares only the bytes the entry stores: one for type 1, two for types 2 and 4,
        // otherwise four, capped at the value's width. For type 2 and parameter 301, 0x0431 is
        // compared.
        const int width = std::min<int>(e.type == 1 ? 1 : (e.type == 2 || e.type == 4) ? 2 : 4, e.value.width);
        const uint32_t mask = width == 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1;
        EXPECT_EQ(uint32_t(e.GetValue()) & mask, (0x01020304u + e.number) & mask) << "parameter " << e.number;
        ++checked;
    }
    EXPECT_GT(checked, 20);
    EXPECT_TRUE(messages.Shown().empty());
    // Exactly one progress start, and the progress is closed at the end.
    EXPECT_TRUE(progress.starts.size() == 1 && !progress.open);
}

// Register 77 left unanswered does not fail the job: it is asked once and never retried, and the
// poll period stays 0.
TEST_F(ReadAll, OptionalRegister77MayStaySilent) {
    sim::SimActuator::Config config;
    config.unansweredRegisters = {77};
    Configure(config);
    CReadAllJob job;
    job.SetDocument(doc.get());
    ASSERT_TRUE(RunToEnd(job));
    EXPECT_EQ(LastJobOutcome().result, kJobDone);
    int asked77 = 0;
    for (const sim::RequestRecord& r : dev->Requests()) asked77 += r.command == 0x1000 && r.number == 77;
    EXPECT_EQ(asked77, 1);  // no retry
    EXPECT_EQ(g_nPollPeriod, 0);
}

// When register 0 reads 0, R0 is followed directly by W0=67 and the ascending block, and the main
// descending walk (R214 onward) never runs.
TEST_F(ReadAll, RegisterZeroReadingZeroRunsOnlyTheShortWalk) {
    sim::SimActuator::Config config;
    config.banks[sim::kBankCommon][0] = 0;
    Configure(config);
    CReadAllJob job;
    job.SetDocument(doc.get());
    ASSERT_TRUE(RunToEnd(job));
    Seq walk;
    int accessWrites = 0;
    for (const sim::RequestRecord& r : dev->Requests()) {
        if (r.handshake) continue;
        // ++accessWrites is nonzero, so it both counts the access write and skips it; only
        // requests made while the count is 1 are collected.
        if (r.command == 0x2000 && r.number == 0 && r.value == 211 && ++accessWrites) continue;
        if (accessWrites == 1) walk.push_back(Describe(r));
    }
    ASSERT_GE(walk.size(), 3u);
    EXPECT_EQ(walk[0], "R0");
    EXPECT_EQ(walk[1], "W0=67");  // the reset set's firmware 3.18 is above 2.29
    EXPECT_EQ(walk[2], "R91");
    EXPECT_EQ(walk.back(), "W0=0");
    EXPECT_EQ(std::count(walk.begin(), walk.end(), "R214"), 0);
}

// Store rules whose form is more than a copy: tenths, the packed flags of 250 (the third
// only above firmware 2.37), a signed word, the byte pairs of 245-248.
TEST_F(ReadAll, StoreRulesUndoWhatTheWriteSends) {
    // Each case sets a firmware string, stores one register value through StoreWalkRegister, and
    // checks the resulting fields with holds.
    struct Case {
        const char* firmware;
        uint16_t reg;
        uint32_t value;
        std::function<bool()> holds;
    };
    ParameterSet& ps = g_ParameterSet;
    const Case cases[] = {
        {"318211025", 271, 25, [&] { return ps.fOfs501 == 2.5f; }},
        {"318211025", 250, 0x86, [&] { return ps.nOfs489[0] == 0 && ps.nOfs489[1] == 1 && ps.nOfs489[2] == 1; }},
        {"237000000", 250, 0x85, [&] { return ps.nOfs489[0] == 1 && ps.nOfs489[1] == 0 && ps.nOfs489[2] == 7; }},
        {"318211025", 185, 0xFFFFFFFBu, [&] { return ps.sProcCtrlGain == -5; }},
        {"318211025", 247, 0x12, [&] { return ps.byOfs452[1] == 0x12 && ps.byOfs450[1] == 7; }},
        {"318211025", 248, 0x34, [&] { return ps.byOfs450[1] == 0x34 && ps.byOfs452[1] == 7; }},
        {"318211025", 303, 0x1234, [&] { return ps.wCustomerParam[3] == 0x1234 && ps.wCustomerParam[2] == 7; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firmware << " register " << c.reg);
        // Copies the nine firmware characters into the set, where the store rules look up the
        // firmware.
        for (int i = 0; i < 9; ++i) ps.szFirmwareVersion[i] = char16_t(c.firmware[i]);
        // Neighbouring fields are set to 7 so a store that overreaches shows. With 0x85 at
        // firmware 2.37, nOfs489[2] must stay 7, while 0x86 at 3.18 writes the third flag (bits
        // 0-2 give 0, 1, 1).
        ps.nOfs489[2] = 7;
        ps.byOfs450[1] = ps.byOfs452[1] = 7;
        ps.wCustomerParam[2] = 7;
        EXPECT_TRUE(StoreWalkRegister(c.reg, c.value));
        EXPECT_TRUE(c.holds());
    }
}

using OneShotTimers = jobtest::TimerRecorder;

// Job 1 through a dispatcher with recorded timers. byReadAndSave is cleared, so no delivery copies
// are written.
TEST_F(ReadAll, RunsThroughTheDispatcherAndReportsDone) {
    CJobDispatcher dispatcher;
    OneShotTimers timers;
    dispatcher.SetTimers(&timers);
    RegisterReadJobs(dispatcher, *doc, nullptr);
    dispatcher.m_byReadAndSave = 0;
    ASSERT_TRUE(dispatcher.StartJob(1, 0));
    EXPECT_EQ(dispatcher.m_nJobDone, CJobDispatcher::kJobRunning);
    EXPECT_FALSE(dispatcher.StartJob(28, 0));  // busy
    int ticks = 0;
    while (timers.armed && ticks++ < 20000) {
        // Each armed period must be the current poll period plus 5.
        EXPECT_EQ(timers.period, g_nPollPeriod + 5u);
        clock.Advance(timers.period);
        dispatcher.OnTimer(timers.armed);
    }
    EXPECT_EQ(timers.armed, 0u);
    EXPECT_EQ(dispatcher.m_nJobDone, CJobDispatcher::kJobFinished);
    EXPECT_EQ(g_ParameterSet.byValidMarker, kValidMarker);
    EXPECT_EQ(g_bComBusy, 0);
}

}  // namespace

#endif

}  // namespace test_read_all_walk
