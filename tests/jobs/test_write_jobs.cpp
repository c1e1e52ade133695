// Jobs 2, 4 and 9 against the simulated actuator: refusals (one message per difference, nothing
// written), the write query's three answers, and the main paths of jobs 4 and 9 up to the
// read-back by job 1.

#include "test_write_support.h"

#ifdef COMTORVA_HAVE_SIM

#include <algorithm>

#include "jobs/JobResult.h"

namespace test_write_jobs {

namespace {

using namespace writetest;

// The set and the simulated actuator both start from this order number and firmware; each refusal
// case changes one or two characters of the target.
constexpr const char* kOrder = "8QA75305EE204AD1";
constexpr const char* kFirmware = "318211025";

// ConnectSameActuator returns the actuator's configuration; tests copy it, change one field and
// pass it to Configure.
class WriteJobs : public WriteTest {
protected:
    void SetUp() override {
        WriteTest::SetUp();
        config = ConnectSameActuator(kOrder, kFirmware);
    }
    // Searches the request log from index from for a write (command 0x2000) to reg. Callers pass
    // the log size taken just before a run, so only that run's requests count.
    bool Wrote(uint16_t reg, size_t from = 0) const {
        const std::vector<sim::RequestRecord> log = dev->Requests();
        return std::any_of(log.begin() + long(from), log.end(),
                           [reg](const sim::RequestRecord& r) { return r.command == 0x2000 && r.number == reg; });
    }
    sim::SimActuator::Config config;
};

TEST_F(WriteJobs, EachDifferenceIsRefusedWithItsMessageAndNothingIsWritten) {
    struct Case {
        const char* name;
        const char* target;
        std::vector<unsigned> shown;
    };
    // "control kind and software functions" differs in two characters and expects both messages in
    // this order; "variant" also differs in two and shows 10026 and then 10028.
    const Case cases[] = {
        {"kind", "8QB75305EE204AD1", {10022}},
        {"torque", "8QA75405EE204AD1", {10024}},
        {"software functions", "8QA75305EE204AA1", {10027}},
        {"control kind and software functions", "8QA70305EE204AA1", {10023, 10027}},
        {"variant", "8QA75305EE200AD1", {10026, 10028}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimActuator::Config target = config;
        target.orderNumber = c.target;
        Configure(target);
        SetSource(kOrder, kFirmware);
        messages.Clear();
        const size_t start = dev->Requests().size();
        ASSERT_TRUE(Run(2));
        EXPECT_EQ(messages.ShownIds(), c.shown);
        EXPECT_EQ(LastJobOutcome().result, kJobFailed);
        // Registers 100 and 108 are where the register walk starts, so neither being written means
        // the walk never ran.
        EXPECT_FALSE(Wrote(100, start) || Wrote(108, start));
        EXPECT_EQ(doc->m_wWriteCheck, 0);
        EXPECT_EQ(g_bComBusy, 0);
    }
}

// The three answers to the write query: IDCANCEL fails with no parameters written, IDNO writes
// parameters only, and IDYES runs job 4 with the factory data first. ui.queries grows by one per
// run.
TEST_F(WriteJobs, WriteQueryAnswersForAnotherUnit) {
    // Another unit: works and second number differ.
    SetSource(kOrder, kFirmware, 777);
    // The copy lets the third run start from the same source set as the first two.
    const ParameterSet source = g_ParameterSet;

    ui.answers = {plat::IDCANCEL};
    size_t start = dev->Requests().size();
    ASSERT_TRUE(Run(2));
    EXPECT_EQ(ui.queries, 1);
    EXPECT_EQ(LastJobOutcome().result, kJobFailed);
    EXPECT_FALSE(Wrote(100, start));

    ui.answers = {plat::IDNO};
    start = dev->Requests().size();
    ASSERT_TRUE(Run(2));
    EXPECT_EQ(ui.queries, 2);
    EXPECT_TRUE(Wrote(100, start));
    EXPECT_FALSE(Wrote(0x50, start));  // parameters only
    // The outcome is job 1's because a write ends with the read-back.
    EXPECT_EQ(LastJobOutcome().job, 1u);
    EXPECT_EQ(LastJobOutcome().result, kJobDone);

    // Factory data and parameters: job 4 runs and writes the order number first.
    g_ParameterSet = source;
    doc->DecodeOrderNumber();
    ui.answers = {plat::IDYES};
    start = dev->Requests().size();
    ASSERT_TRUE(Run(2));
    EXPECT_EQ(ui.queries, 3);
    EXPECT_TRUE(Wrote(0x50, start));
    EXPECT_TRUE(Wrote(100, start));
    EXPECT_EQ(LastJobOutcome().job, 1u);
    EXPECT_EQ(LastJobOutcome().result, kJobDone);
    EXPECT_EQ(g_bComBusy, 0);
}

TEST_F(WriteJobs, Job4WritesFactoryDataParametersSetupAndCommitThenReadsBack) {
    const size_t start = dev->Requests().size();
    ASSERT_TRUE(Run(4));
    EXPECT_EQ(LastJobOutcome().job, 1u);
    EXPECT_EQ(LastJobOutcome().result, kJobDone);
    EXPECT_TRUE(messages.Shown().empty());
    // The order of the phases: factory data (0x50..), the register walk (100..), setup done
    // (EEPROM write of 59), commit (register 0 := 142).
    std::vector<std::string> marks;
    // The marks record the phases in the order the simulated actuator received them.
    const std::vector<sim::RequestRecord> log = dev->Requests();
    for (size_t i = start; i < log.size(); ++i) {
        const sim::RequestRecord& r = log[i];
        if (r.command == 0x2000 && r.number == 0x50) marks.push_back("factory");
        if (r.command == 0x2000 && r.number == 0x290) marks.push_back("0x290");
        if (r.command == 0x2000 && r.number == 100) marks.push_back("walk");
        if (r.command == 0x8000 && r.number == 59) marks.push_back("setup");
        if (r.command == 0x2000 && r.number == 0 && r.value == 142) marks.push_back("142");
    }
    // 0x290 (parameter 656) comes again with the catalogue after the walk.
    EXPECT_EQ(marks, (std::vector<std::string>{"factory", "142", "0x290", "walk", "0x290", "setup", "142"}));
    // The order number travels two characters per parameter, the odd one in the high byte.
    EXPECT_EQ(dev->GetRegister(67, 0x50), (uint32_t('8') << 8) | 'Q');
    EXPECT_EQ(g_bJobActive, 0);
}

// Job 9 writes factory data (0x57 is in that range) but no walk register. A smaller converter is
// then refused with 10029 before 0x50 is written.
TEST_F(WriteJobs, Job9WritesFactoryDataOnlyAndRefusesAnotherConverter) {
    size_t start = dev->Requests().size();
    ASSERT_TRUE(Run(9));
    EXPECT_TRUE(Wrote(0x57, start));
    EXPECT_FALSE(Wrote(100, start));
    EXPECT_EQ(LastJobOutcome().job, 1u);
    EXPECT_EQ(LastJobOutcome().result, kJobDone);

    // A 750 W converter for a 1.5 kW set (speed code B: no speed-range question).
    constexpr const char* kSpeedB = "8QA75305BE204AD1";
    sim::SimActuator::Config small = config;
    small.orderNumber = kSpeedB;
    small.converterPower = 75;
    Configure(small);
    SetSource(kSpeedB, kFirmware);
    messages.Clear();
    start = dev->Requests().size();
    ASSERT_TRUE(Run(9));
    EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{10029});
    EXPECT_FALSE(Wrote(0x50, start));
    EXPECT_EQ(LastJobOutcome().result, kJobFailed);
}

// A target with firmware 317 below the set's 318 triggers question 10038: IDNO writes nothing, and
// IDYES writes and takes the target's firmware text into the set.
TEST_F(WriteJobs, Job2AcceptsOlderFirmwareOnlyWhenAsked) {
    sim::SimActuator::Config older = config;
    older.firmware = "317000000";
    Configure(older);
    messages.QueueAnswer(plat::IDNO);
    size_t start = dev->Requests().size();
    ASSERT_TRUE(Run(2));
    EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{10038});
    EXPECT_FALSE(Wrote(100, start));

    // The actuator is configured again and the source reset, so the second run starts from the
    // same pair as the first.
    Configure(older);
    SetSource(kOrder, kFirmware);
    messages.Clear();
    messages.QueueAnswer(plat::IDYES);
    start = dev->Requests().size();
    ASSERT_TRUE(Run(2));
    EXPECT_TRUE(Wrote(100, start));
    EXPECT_EQ(LastJobOutcome().result, kJobDone);
    EXPECT_EQ(Text(g_ParameterSet.szFirmwareVersion), QStringLiteral("317000000"));
}

}  // namespace

#endif

}  // namespace test_write_jobs
