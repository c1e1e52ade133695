// Job 2 against the simulated actuator: read, write back, read again. The registers the walk
// writes, in order, for an advanced and a basic profile, against lists taken from the jump
// tables; the values land unchanged in the actuator and the second read equals the first.
// Then the walk's failures: a give-up in the middle, a refused register 280, a cancel.

#include "test_write_support.h"

#ifdef COMTORVA_HAVE_SIM

#include <algorithm>

#include "comm/JobResult.h"

namespace {

using namespace writetest;
using Seq = std::vector<std::string>;

std::string Join(const Seq& s) {
    std::string out;
    for (const std::string& x : s) out += x + " ";
    return out;
}

Seq Closing(const char* pass2Access) {
    return {"W0=0", std::string("W0=") + pass2Access, "W60", "W61", "W0=0"};
}

// Advanced, firmware 3.18, travel-dependent speed, process data valid.
Seq AdvancedWalk() {
    Seq s{"W0=211"};
    Range(s, 100, 118), Range(s, 125, 128), Range(s, 130, 148), Range(s, 150, 152), Range(s, 160, 164);
    Range(s, 181, 182), Range(s, 280, 282), Range(s, 300, 303), Range(s, 533, 533), Range(s, 540, 540);
    Range(s, 555, 557), Range(s, 185, 187), Range(s, 221, 241);
    for (const std::string& x : Closing("67")) s.push_back(x);
    return s;
}

// Basic, firmware 2.50.
Seq BasicWalk() {
    Seq s{"W0=211"};
    Range(s, 108, 110), Range(s, 117, 117), Range(s, 125, 128), Range(s, 138, 138), Range(s, 140, 148);
    Range(s, 160, 164), Range(s, 282, 282);
    for (const std::string& x : Closing("67")) s.push_back(x);
    return s;
}

struct Profile {
    const char* name;
    const char* order;
    const char* firmware;
    Seq walk;
};

// Registers whose value the read stores unchanged: the write must send them back as read.
const std::map<uint16_t, uint32_t> kPlainRegisters = {
    {104, 3},  {105, 4},   {108, 0x1234}, {109, 0x0321}, {110, 2},      {111, 3},   {115, 7},   {116, 8},
    {117, 1},  {125, 11},  {126, 12},     {127, 13},     {128, 14},     {130, 20},  {131, 21},  {132, 22},
    {133, 23}, {134, 24},  {135, 25},     {136, 26},     {139, 1},      {140, 5},   {142, 96},  {143, 1},
    {144, 9},  {146, 192}, {147, 2},      {148, 10},     {150, 100000}, {151, 300}, {152, 400}, {186, 55},
    {187, 66}, {280, 12},  {281, 34},     {282, 7},      {540, 1},      {555, 2},   {556, 3},
};

// Byte fields that travel in hundredths, and the packed flags of register 241 (0x80 + bits):
// what the actuator holds must come back unchanged after a read and a write.
const std::map<uint16_t, uint32_t> kScaledRegisters = {
    {106, 200}, {107, 9800}, {112, 5000}, {113, 1000}, {114, 9000}, {138, 13500}, {241, 0x80 | 0x01 | 0x08 | 0x10},
};

class WriteWalk : public WriteTest, public ::testing::WithParamInterface<int> {};

TEST_P(WriteWalk, ReadWriteReadKeepsTheActuatorAndTheSet) {
    const Profile profiles[] = {
        {"advanced 3.18", "8QA75305EE204AD1", "318211025", AdvancedWalk()},
        {"basic 2.50", "8QA75305EE200AA1", "250000000", BasicWalk()},
    };
    const Profile& p = profiles[GetParam()];
    SCOPED_TRACE(p.name);
    sim::SimActuator::Config config;
    config.orderNumber = p.order;
    config.firmware = p.firmware;
    config.converterPower = DecodedConverterClass(p.order, p.firmware);
    for (const auto& [reg, value] : kPlainRegisters) config.banks[sim::kBankCommon][reg] = value;
    for (const auto& [reg, value] : kScaledRegisters) config.banks[sim::kBankCommon][reg] = value;
    Configure(config);

    ASSERT_TRUE(Run(1));
    EXPECT_EQ(g_ParameterSet.nSpeedSourceLocal, 0);
    EXPECT_EQ(g_ParameterSet.nSpeedSourceRemote, 1);
    ASSERT_EQ(LastJobOutcome().result, kJobDone);
    const ParameterSet first = g_ParameterSet;
    const size_t logStart = dev->Requests().size();

    ASSERT_TRUE(Run(2));
    // Job 2 hands over to job 1, which read the set back.
    EXPECT_EQ(LastJobOutcome().job, 1u);
    EXPECT_EQ(LastJobOutcome().result, kJobDone);
    EXPECT_EQ(g_bComBusy, 0);
    EXPECT_EQ(doc->m_wWriteCheck, 0);
    EXPECT_TRUE(messages.Shown().empty()) << messages.Shown().front().textId;

    const Seq walk = WalkRegisters(logStart);
    EXPECT_EQ(walk, p.walk) << "written: " << Join(walk) << "\nexpected: " << Join(p.walk);
    for (const auto& [reg, value] : kPlainRegisters)
        EXPECT_EQ(dev->GetRegister(sim::kBankCommon, reg), value) << "register " << reg;
    for (const auto& [reg, value] : kScaledRegisters) {
        if (reg == 241 && std::find(walk.begin(), walk.end(), "241") == walk.end()) continue;
        EXPECT_EQ(dev->GetRegister(sim::kBankCommon, reg), value) << "register " << reg;
    }
    EXPECT_EQ(FirstDifference(first, g_ParameterSet), "");
}

INSTANTIATE_TEST_SUITE_P(Profiles, WriteWalk, ::testing::Values(0, 1));

class WriteWalkFailures : public WriteTest {
protected:
    void SetUp() override {
        WriteTest::SetUp();
        config.orderNumber = "8QA75305EE204AD1";
        config.firmware = "318211025";
        config.converterPower = DecodedConverterClass("8QA75305EE204AD1", "318211025");
        Configure(config);
        SetSource("8QA75305EE204AD1", "318211025");
    }
    // Index (since the last SetConfig) of the first write of `reg` in a clean write.
    int IndexOfWrite(uint16_t reg) {
        const size_t start = dev->Requests().size();
        EXPECT_TRUE(Run(2));
        const std::vector<sim::RequestRecord> log = dev->Requests();
        for (size_t i = start; i < log.size(); ++i)
            if (log[i].command == 0x2000 && log[i].number == reg) return int(i - start);
        return -1;
    }
    sim::SimActuator::Config config;
};

TEST_F(WriteWalkFailures, GiveUpLeavesTheSetThenTheNextWriteStartsAfresh) {
    const ParameterSet before = g_ParameterSet;
    const int at = IndexOfWrite(130);
    ASSERT_GT(at, 0);
    // The clean run read the set back; start again from the same source.
    g_ParameterSet = before;
    doc->DecodeOrderNumber();
    sim::SimActuator::Config broken = config;
    broken.fault = sim::FaultMode::Silence;
    broken.faultAfter = at;
    broken.faultCount = 1000;
    Configure(broken);
    messages.Clear();
    ASSERT_TRUE(Run(2));
    EXPECT_EQ(LastJobOutcome().job, 2u);
    EXPECT_EQ(LastJobOutcome().result, kJobFailed);
    EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{32808});
    EXPECT_EQ(FirstDifference(before, g_ParameterSet), "");
    EXPECT_EQ(doc->m_WriteWalk.bSecondPass + doc->m_WriteWalk.bClosing + doc->m_WriteWalk.bDeadBand, 0);
    EXPECT_EQ(g_bComBusy, 0);

    Configure(config);
    messages.Clear();
    const size_t start = dev->Requests().size();
    ASSERT_TRUE(Run(2));
    EXPECT_EQ(LastJobOutcome().result, kJobDone);
    EXPECT_EQ(WalkRegisters(start), AdvancedWalk());
}

TEST_F(WriteWalkFailures, RefusedRegister280GetsItsSecondChanceAfter281) {
    const int at = IndexOfWrite(280);
    ASSERT_GT(at, 0);
    sim::SimActuator::Config once = config;
    once.fault = sim::FaultMode::Silence;
    once.faultAfter = at;
    once.faultCount = 1;
    Configure(once);
    SetSource("8QA75305EE204AD1", "318211025");
    const size_t start = dev->Requests().size();
    ASSERT_TRUE(Run(2));
    EXPECT_EQ(LastJobOutcome().result, kJobDone);
    const Seq walk = WalkRegisters(start);
    const auto it = std::find(walk.begin(), walk.end(), "W280");
    ASSERT_NE(it, walk.end());
    EXPECT_EQ(Seq(it, it + 5), (Seq{"W280", "W281", "W280", "W282", "W300"}));
}

TEST_F(WriteWalkFailures, AlwaysRefused280EndsInAGiveUpNotAnEndlessAlternation) {
    sim::SimActuator::Config deaf = config;
    deaf.unansweredRegisters = {280};
    Configure(deaf);
    const size_t start = dev->Requests().size();
    ASSERT_TRUE(Run(2));
    EXPECT_EQ(LastJobOutcome().result, kJobFailed);
    EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{32808});
    const Seq walk = WalkRegisters(start);
    EXPECT_EQ(std::count(walk.begin(), walk.end(), "W281"), 2);
    EXPECT_EQ(std::count(walk.begin(), walk.end(), "W282"), 0);
}

TEST_F(WriteWalkFailures, CancelClosesTheWalkAndWritesNothingMore) {
    // Cancel as soon as the walk has written register 110.
    const size_t start = dev->Requests().size();
    ASSERT_TRUE(dispatcher.StartJob(2, 0));
    for (int i = 0; i < 60000 && !timers.due.empty(); ++i) {
        const auto next = *timers.due.begin();
        timers.due.erase(timers.due.begin());
        clock.Advance(next.second);
        const std::vector<sim::RequestRecord> log = dev->Requests();
        if (!log.empty() && log.back().number == 110 && log.back().command == 0x2000) g_bAbortRequested = 1;
        dispatcher.OnTimer(next.first);
    }
    EXPECT_EQ(LastJobOutcome().job, 2u);
    EXPECT_EQ(LastJobOutcome().result, kJobFailed);
    const Seq walk = WalkRegisters(start);
    ASSERT_GE(walk.size(), 3u);
    EXPECT_EQ(walk.back(), "W0=0");
    EXPECT_LE(std::count_if(walk.begin(), walk.end(), [](const std::string& x) { return x == "W111"; }), 1);
    EXPECT_EQ(std::count(walk.begin(), walk.end(), "W60"), 0);
    // No catalogue write and no read-back after a cancel.
    int fullAccess = 0;
    const std::vector<sim::RequestRecord> log = dev->Requests();
    for (size_t i = start; i < log.size(); ++i)
        if (log[i].command == 0x2000 && log[i].number == 0 && log[i].value == 211) ++fullAccess;
    EXPECT_EQ(fullAccess, 2);
    EXPECT_FALSE(progress.open);
    EXPECT_EQ(g_bComBusy, 0);
}

}  // namespace

#endif
