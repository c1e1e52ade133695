// Job 2 against the simulated actuator: read, write back, read again. The registers the walk
// writes, in order, for advanced profiles (travel-dependent speed, travel-dependent times on
// newer and on 2.365 firmware, split range) and basic ones, against lists taken from the jump
// tables; every register the walk writes keeps the actuator's value (register 250 with 0x86:
// its bit 2 survives where the set does not hold it) and the second read equals the first.
// Then the walk's failures: a give-up in the middle, a refused register 280, a cancel.

#include "test_write_support.h"

#ifdef COMTORVA_HAVE_SIM

#include <algorithm>

#include "jobs/JobResult.h"
#include "model/SpeedSteps.h"

namespace test_write_walk {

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

// Advanced, firmware 3.18, travel-dependent times: the tables 251-271 and the flags of 250.
Seq AdvancedTimesWalk() {
    Seq s{"W0=211"};
    Range(s, 100, 118), Range(s, 125, 128), Range(s, 130, 148), Range(s, 150, 152), Range(s, 160, 164);
    Range(s, 181, 182), Range(s, 280, 282), Range(s, 300, 303), Range(s, 533, 533), Range(s, 540, 540);
    Range(s, 555, 557), Range(s, 185, 187), Range(s, 251, 271), Range(s, 250, 250);
    for (const std::string& x : Closing("67")) s.push_back(x);
    return s;
}

// Advanced, firmware 3.18, split range: the byte pairs 245-248, no function block.
Seq AdvancedSplitWalk() {
    Seq s{"W0=211"};
    Range(s, 100, 118), Range(s, 125, 128), Range(s, 130, 148), Range(s, 150, 152), Range(s, 245, 248);
    Range(s, 160, 164), Range(s, 181, 182), Range(s, 280, 282), Range(s, 300, 303), Range(s, 533, 533);
    Range(s, 540, 540), Range(s, 555, 557), Range(s, 185, 187);
    for (const std::string& x : Closing("67")) s.push_back(x);
    return s;
}

// Advanced, firmware 2.365, travel-dependent times: the tables 251-260 and the flags of 250,
// whose bit 2 this firmware keeps outside the set (the read does not take it).
Seq AdvancedTimes2365Walk() {
    Seq s{"W0=211"};
    Range(s, 100, 117), Range(s, 125, 128), Range(s, 130, 148), Range(s, 150, 152), Range(s, 160, 164);
    Range(s, 185, 187), Range(s, 251, 260), Range(s, 250, 250);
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

// Basic, firmware 3.18: register 129 after 138, and the tail up to 556.
Seq BasicNewWalk() {
    Seq s{"W0=211"};
    Range(s, 100, 100), Range(s, 104, 105), Range(s, 108, 110), Range(s, 117, 118), Range(s, 125, 128);
    Range(s, 138, 138), Range(s, 129, 129), Range(s, 140, 148), Range(s, 160, 164), Range(s, 282, 282);
    Range(s, 300, 303), Range(s, 555, 556);
    for (const std::string& x : Closing("67")) s.push_back(x);
    return s;
}

struct Profile {
    const char* name;
    const char* order;
    const char* firmware;
    Seq walk;
};

// What the actuator holds in each register the walk writes: values that no reset gives, in
// the register's width and form, so a register the read does not take comes back changed.
uint32_t ActuatorValue(uint16_t reg, uint8_t firstStep, uint8_t topStep) {
    // Explicit where the form matters: hundredths, packed flags, tenths, signed, 32 bits,
    // limits of at least 50.
    static const std::map<uint16_t, uint32_t> kSpecial = {
        {106, 200},         {107, 9800}, {112, 5000},   {113, 1000},       {114, 9000},   {138, 13500},
        {241, 0x80 | 0x19}, {250, 0x86}, {271, 37},     {118, 0x01234567}, {150, 100000}, {185, 0xFFFFFFFBu},
        {181, 600},         {182, 700},  {108, 0x1234}, {109, 0x0321},
    };
    if (const auto it = kSpecial.find(reg); it != kSpecial.end()) return it->second;
    if ((reg >= 100 && reg <= 103) || (reg >= 231 && reg <= 240))
        return uint32_t(firstStep + reg % (topStep - firstStep + 1));  // speed-step codes
    const bool word = reg == 142 || reg == 146 || reg == 151 || reg == 152 || reg == 186 || reg == 280 || reg == 281 ||
                      (reg >= 256 && reg <= 260) || (reg >= 266 && reg <= 270) || (reg >= 300 && reg <= 303);
    if (word) return 1000u + 7u * reg;
    return 1u + (37u * reg) % 250u;
}

class WriteWalk : public WriteTest, public ::testing::WithParamInterface<int> {};

TEST_P(WriteWalk, ReadWriteReadKeepsTheActuatorAndTheSet) {
    const Profile profiles[] = {
        {"advanced 3.18", "8QA75305EE204AD1", "318211025", AdvancedWalk()},
        {"advanced 3.18 times", "8QA75305EE204AJ1", "318211025", AdvancedTimesWalk()},
        {"advanced 3.18 split", "8QA75305EE204AH1", "318211025", AdvancedSplitWalk()},
        {"basic 2.50", "8QA75305EE200AA1", "250000000", BasicWalk()},
        {"basic 3.18", "8QA75305EE200AA1", "318211025", BasicNewWalk()},
        {"advanced 2.365 times", "8QA75305EE204AJ1", "236500000", AdvancedTimes2365Walk()},
    };
    const Profile& p = profiles[GetParam()];
    SCOPED_TRACE(p.name);
    SetSource(p.order, p.firmware);
    const uint8_t firstStep = g_ParameterSet.bySpeedStepFirst, topStep = g_ParameterSet.bySpeedStepTop;
    ASSERT_LT(firstStep, topStep);
    sim::SimActuator::Config config;
    config.orderNumber = p.order;
    config.firmware = p.firmware;
    config.converterPower = DecodedConverterClass(p.order, p.firmware);
    // Every register the walk writes (the actuator tag is the sim's own), and the fieldbus
    // addresses the read takes from 120/121 and the write puts into 60/61 under 67.
    std::vector<uint16_t> written;
    for (const std::string& x : p.walk)
        if (x[1] != '0') written.push_back(uint16_t(std::stoi(x.substr(1))));
    for (uint16_t reg : written) {
        if (reg == 60 || reg == 61 || (reg >= 160 && reg <= 164)) continue;
        const uint32_t value = ActuatorValue(reg, firstStep, topStep);
        config.banks[sim::kBankCommon][reg] = value;
        // Newer actuators also keep the exact speed of each step code as a parameter, which
        // the catalogue reads after the walk.
        if (reg >= 100 && reg <= 103) config.banks[sim::kBankCommon][632 + reg - 100] = StepToSpeed(uint8_t(value));
        if (reg >= 231 && reg <= 240) config.banks[sim::kBankCommon][636 + reg - 231] = StepToSpeed(uint8_t(value));
    }
    config.banks[sim::kBankCommon][120] = config.banks[67][60];
    config.banks[sim::kBankCommon][121] = config.banks[67][61];
    Configure(config);
    auto bankOf = [](uint16_t reg) { return reg == 60 || reg == 61 ? 67 : sim::kBankCommon; };
    std::map<uint16_t, uint32_t> held;
    for (uint16_t reg : written) held[reg] = dev->GetRegister(bankOf(reg), reg);
    g_ParameterSet = ParameterSet{};
    doc->InitParameterGlobals();

    ASSERT_TRUE(Run(1));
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
    for (const auto& [reg, value] : held) EXPECT_EQ(dev->GetRegister(bankOf(reg), reg), value) << "register " << reg;
    EXPECT_EQ(FirstDifference(first, g_ParameterSet), "");
}

INSTANTIATE_TEST_SUITE_P(Profiles, WriteWalk, ::testing::Range(0, 6));

class WriteWalkFailures : public WriteTest {
protected:
    void SetUp() override {
        WriteTest::SetUp();
        config = ConnectSameActuator("8QA75305EE204AD1", "318211025");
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

}  // namespace test_write_walk
