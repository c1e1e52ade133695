// Job 3 (cyclic live read) and job 8 (the same walk through the fieldbus mailbox) against the
// simulated actuator: the registers of the first and later cycles, what lands in the live
// copies, the first-cycle catalogue transfer, a clean stop and a give-up.

#include "test_live_support.h"

#ifdef COMTORVA_HAVE_SIM

#include <algorithm>
#include <set>

#include "model/FactoryValues.h"
#include "model/FirmwareNumber.h"

namespace test_live_cyclic {

namespace {

using namespace livetest;
using Seq = std::vector<std::string>;

void Reads(Seq& s, std::initializer_list<int> regs) {
    for (int r : regs) s.push_back("R" + std::to_string(r));
}
void Range(Seq& s, int from, int to) {
    for (int r = from; r <= to; ++r) s.push_back("R" + std::to_string(r));
}

// From register 9 to the end of a cycle, newer actuator of the advanced variant (3.18).
void NewTail(Seq& s, bool first) {
    Range(s, 9, 13), Range(s, 16, 23), Reads(s, {46, 47, 70, 71, 72, 73}), Range(s, 400, 405);
    Reads(s, {550, 553});
    if (first) s.push_back("R557");
    Reads(s, {558, 559});
}

Seq FirstCycleNew() {
    Seq s;
    Reads(s, {27, 28, 108, 109, 205, 206, 208, 211, 212, 213});
    NewTail(s, true);
    return s;
}

Seq LaterCycleNew() {
    Seq s;
    Reads(s, {2, 6, 7, 8});
    NewTail(s, false);
    return s;
}

class LiveCyclic : public DispatchTest {
protected:
    // The walk's reads of cycle n (0-based): cycles are separated by the catalogue's reads.
    Seq Cycle(int n) const {
        std::set<std::string> catalogue;
        for (const CTransferParameter& e : doc->m_TransferList.Entries())
            for (uint16_t k : e.kinds)
                if (k == kTransferCyclic || k == kTransferCyclicFirst) catalogue.insert("R" + std::to_string(e.number));
        Seq cycle;
        int seen = 0;
        bool inWalk = false;
        for (const std::string& r : Log()) {
            if (r[0] != 'R') continue;
            if (catalogue.count(r)) {
                if (inWalk) ++seen;
                inWalk = false;
                continue;
            }
            inWalk = true;
            if (seen == n) cycle.push_back(r);
        }
        return cycle;
    }
};

TEST_F(LiveCyclic, CyclesFillLiveValuesAndStopCleanly) {
    sim::SimActuator::Config config;
    config.statusWord = 0x1234;
    config.actualValue = 4250;
    config.banks[211][631] = 500;
    config.banks[211][586] = 7;
    config.banks[211][15] = 3;
    Configure(config);
    g_wPcCommandWord = 0x19;

    ASSERT_TRUE(RunCycles(3));
    EXPECT_EQ(Cycle(0), FirstCycleNew());
    EXPECT_EQ(Cycle(1), LaterCycleNew());
    EXPECT_EQ(Cycle(2), LaterCycleNew());

    EXPECT_EQ(Text(g_LiveValues.szFirmwareVersion), QStringLiteral("318000123"));
    EXPECT_EQ(g_LiveValues.byTypeLetter, 'A');
    EXPECT_EQ(g_LiveValues.bOptionFlag, 1);
    EXPECT_EQ(g_LiveValues.wSpeedStep, 500);  // the catalogue's live speed of 3.08 and later
    EXPECT_EQ(g_LiveValues.byBusByte1, 7);
    EXPECT_EQ(doc->m_wStatusCurrent, 0x1234);
    EXPECT_EQ(g_ParameterSet.wStatusBitsA, 0x1234);
    EXPECT_FLOAT_EQ(g_ParameterSet.fActualPosition, 42.5f);
    // The measured values as the simulated actuator holds them by default.
    EXPECT_EQ(g_LiveValues.wMotorCurrent, 23);
    EXPECT_FLOAT_EQ(g_ParameterSet.fMotorTemperature, 4210.0f);
    EXPECT_FLOAT_EQ(g_FactoryValues.fMotorTemp, 4210.0f);
    EXPECT_EQ(g_ParameterSet.sAnalogIn1, 6000);
    EXPECT_EQ(g_ParameterSet.sAnalogIn2, 2000);
    EXPECT_EQ(g_ParameterSet.byBinaryInputs, 0x05);
    EXPECT_EQ(g_LiveValues.sFlangeTorque, 125);
    EXPECT_EQ(g_LiveValues.sFlangeOffset, -10);
    EXPECT_EQ(g_ParameterSet.bNewGeneration, 1);

    // Job begins with access 93; the first catalogue pass is preceded by access 211, once.
    const Seq log = Log();
    EXPECT_EQ(log.front(), "W0=93");
    EXPECT_EQ(std::count(log.begin(), log.end(), "W0=211"), 1);
    EXPECT_EQ(log.back(), "W0=0");
    const auto first211 = std::find(log.begin(), log.end(), "W0=211");
    const auto firstR559 = std::find(log.begin(), log.end(), "R559");
    EXPECT_LT(firstR559 - log.begin(), first211 - log.begin());
    EXPECT_EQ(std::count(log.begin(), log.end(), "R50"), 1);   // kind 4: first pass only
    EXPECT_EQ(std::count(log.begin(), log.end(), "R631"), 3);  // kind 3: after every cycle that goes on

    // Reset and acknowledge (bits 3, 4) go out with the first poll only.
    const auto reqs = dev->Requests();
    const auto firstRead = std::find_if(reqs.begin(), reqs.end(), [](auto& r) { return r.command == 0x1000; });
    ASSERT_NE(firstRead, reqs.end());
    EXPECT_EQ(firstRead->aux, 0x19);
    EXPECT_EQ(reqs.back().aux & 0x18, 0);
    EXPECT_EQ(g_wPcCommandWord, 0x01);

    ExpectDone(3);
    EXPECT_EQ(g_bCyclicUpdate, 0);
    EXPECT_GT(ui.observe, 100);
    EXPECT_EQ(ui.observe, ui.fieldbus);
    EXPECT_EQ(ui.observe, ui.deviceState);
}

TEST_F(LiveCyclic, Register208DecidesTheNewTypeFlag) {
    struct Case {
        const char* order;
        int newType;
        const char* laterStart;
    };
    const Case cases[] = {
        {"8QA75305EC203AA1", 0, "R7"},  // '3': basic type
        {"8QA75305EC207AA1", 1, "R2"},
        {"8QA75305EC200AA1", 0, "R7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        sim::SimActuator::Config config;
        config.orderNumber = c.order;
        Configure(config);
        dev->ClearLog();
        ui.finished.clear();
        const bool ended = RunCycles(2);
        if (!ended) {
            const Seq l = Log();
            std::string t;
            for (size_t i = l.size() > 40 ? l.size() - 40 : 0; i < l.size(); ++i) t += l[i] + " ";
            ADD_FAILURE() << t;
        }
        ASSERT_TRUE(ended);
        EXPECT_EQ(g_LiveValues.bOptionFlag, c.newType);
        EXPECT_EQ(Cycle(1).front(), c.laterStart);
        ExpectDone(3);
    }
}

TEST_F(LiveCyclic, GiveUpEndsTheJobFailedWithTheConnectionMessage) {
    SilenceFrom(30);
    ASSERT_TRUE(dispatcher.StartJob(3, 0));
    g_bCyclicUpdate = 1;
    ASSERT_TRUE(Drive());
    ExpectGaveUp(3);
    EXPECT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(g_bCyclicUpdate, 0);
    // A new start begins again with the first cycle.
    Configure(sim::SimActuator::Config{});
    dev->ClearLog();
    messages.Clear();
    ASSERT_TRUE(RunCycles(1));
    EXPECT_EQ(Cycle(0), FirstCycleNew());
}

TEST_F(LiveCyclic, Job8WalksThroughTheMailbox) {
    // The fieldbus side answers each posted register from the simulated device.
    auto answer = [&](int) {
        if (!g_ProfibusMailbox.bRequest) return;
        g_ProfibusMailbox.dwValue = dev->GetRegister(211, g_ProfibusMailbox.nRegister);
        g_ProfibusMailbox.bRequest = 0;
    };
    std::vector<uint16_t> posted;
    ASSERT_TRUE(dispatcher.StartJob(8, 0));
    g_bCyclicUpdate = 1;
    ASSERT_TRUE(Drive([&](int) {
        if (g_ProfibusMailbox.bRequest && (posted.empty() || posted.back() != g_ProfibusMailbox.nRegister))
            posted.push_back(g_ProfibusMailbox.nRegister);
        answer(0);
        if (std::count(posted.begin(), posted.end(), 550) >= 3) g_bCyclicUpdate = 0;
    })) << ::testing::PrintToString(posted);
    // The first cycle reads the firmware text only; the set's basic type goes on at 9.
    ASSERT_GE(posted.size(), 5u);
    const std::vector<uint16_t> first = {211, 212, 213, 550, 9};
    EXPECT_TRUE(std::equal(first.begin(), first.end(), posted.begin()));
    EXPECT_EQ(Text(g_LiveValues.szFirmwareVersion), QStringLiteral("318000123"));
    EXPECT_EQ(dev->RequestCount(), 0u);  // no telegram at all
    EXPECT_EQ(g_bJobActive, 0);
    EXPECT_EQ(g_bCyclicUpdate, 0);
    EXPECT_EQ(dispatcher.m_nJobDone, CJobDispatcher::kJobFinished);
}

}  // namespace

#endif

}  // namespace test_live_cyclic
