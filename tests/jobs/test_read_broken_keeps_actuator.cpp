// A read of one actuator that breaks after it has read the transmitter end positions (0xA6,
// 0xA7) and more beside the set: the set comes back, and so does every value kept beside it,
// so a factory write to the first actuator sends that actuator's own end positions.

#include "test_write_support.h"

#ifdef COMTORVA_HAVE_SIM

#include "jobs/JobResult.h"
#include "jobs/ServiceJobs.h"
#include "model/FactoryValues.h"

namespace test_read_broken_keeps_actuator {

namespace {

using namespace writetest;

constexpr const char* kOrder = "8QA75305EE204AD1";
constexpr const char* kFirmware = "318211025";

class ReadBrokenKeepsActuator : public WriteTest {
protected:
    void SetUp() override {
        WriteTest::SetUp();
        a = ConnectSameActuator(kOrder, kFirmware);
        // Actuator B: the same kind, with end positions, extremes, power and temperatures of
        // its own.
        b = a;
        b.worksNumber = b.secondWorksNumber = 2222222222222ULL;
        b.converterPower = uint16_t(a.converterPower + 1);
        sim::RegisterBank& common = b.banks[sim::kBankCommon];
        common[166] = 5;
        common[167] = 6;
        common[168] = 0x01;
        common[169] = 0x02;
        common[171] = 7;
        common[16] = 9900;
        common[6] = 77;
    }
    // Index of the first read of `reg` among the requests since `from` (handshakes counted,
    // as the simulated actuator counts them for its faults).
    int IndexOfRead(size_t from, uint16_t reg) const {
        const std::vector<sim::RequestRecord> log = dev->Requests();
        for (size_t i = from; i < log.size(); ++i)
            if (log[i].command == 0x1000 && log[i].number == reg) return int(i - from);
        return -1;
    }
    std::vector<std::pair<uint16_t, uint32_t>> EndPositionWrites(size_t from) const {
        std::vector<std::pair<uint16_t, uint32_t>> out;
        const std::vector<sim::RequestRecord> log = dev->Requests();
        for (size_t i = from; i < log.size(); ++i)
            if (log[i].command == 0x2000 && (log[i].number == 0xA6 || log[i].number == 0xA7))
                out.emplace_back(log[i].number, log[i].value);
        return out;
    }
    sim::SimActuator::Config a;
    sim::SimActuator::Config b;
};

TEST_F(ReadBrokenKeepsActuator, FactoryWriteToTheFirstSendsItsOwnEndPositions) {
    // Where B's read has read 0xA7: a complete read of B, counted from its configuration.
    Configure(b);
    size_t start = dev->RequestCount();
    ASSERT_TRUE(Run(1));
    ASSERT_EQ(LastJobOutcome().result, kJobDone);
    const int afterEnds = IndexOfRead(start, 167) + 1;
    ASSERT_GT(afterEnds, 0);
    ASSERT_LT(size_t(afterEnds), dev->RequestCount() - start) << "the read goes on after 0xA7";

    // A read completely.
    Configure(a);
    ASSERT_TRUE(Run(1));
    ASSERT_EQ(LastJobOutcome().result, kJobDone);
    ASSERT_EQ(g_ParameterSet.bEndPositionsKnown, 1);
    ASSERT_EQ(g_ServiceData.nEndPosition1, 1200);
    ASSERT_EQ(g_ServiceData.nEndPosition2, 64000);
    const ParameterSet setA = g_ParameterSet;
    const FactoryValues factoryA = g_FactoryValues;
    const LiveValues liveA = g_LiveValues;

    // B's read breaks right after 0xA7: B falls silent for good.
    sim::SimActuator::Config broken = b;
    broken.fault = sim::FaultMode::Silence;
    broken.faultAfter = afterEnds;
    broken.faultCount = 1000000;
    Configure(broken);
    start = dev->RequestCount();
    ASSERT_TRUE(Run(1));
    EXPECT_EQ(LastJobOutcome().result, kJobFailed);
    ASSERT_GE(IndexOfRead(start, 167), 0) << "the broken read got as far as 0xA7";

    // Everything of A is back: the set, its known flags, and what it keeps beside it.
    EXPECT_EQ(std::memcmp(&g_ParameterSet, &setA, sizeof setA), 0);
    EXPECT_EQ(g_ParameterSet.bEndPositionsKnown, 1);
    EXPECT_EQ(g_ServiceData.nEndPosition1, 1200);
    EXPECT_EQ(g_ServiceData.nEndPosition2, 64000);
    EXPECT_EQ(g_FactoryValues, factoryA);
    EXPECT_EQ(g_FactoryValues.dwNominalPower, a.converterPower);
    EXPECT_EQ(std::memcmp(&g_LiveValues, &liveA, sizeof liveA), 0);

    // Job 9 to A: A's end positions go out, not B's 5 and 6.
    Configure(a);
    g_nFactoryWriteMode = 1;
    start = dev->RequestCount();
    messages.Clear();
    ASSERT_TRUE(Run(9));
    EXPECT_EQ(EndPositionWrites(start), (std::vector<std::pair<uint16_t, uint32_t>>{{0xA6, 1200}, {0xA7, 64000}}));
    EXPECT_EQ(dev->GetRegister(67, 0xA6), 1200u);
    EXPECT_EQ(dev->GetRegister(67, 0xA7), 64000u);
}

}  // namespace

}  // namespace test_read_broken_keeps_actuator

#endif
