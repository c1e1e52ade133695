// An actuator that vanishes in the middle of a job (unplugged adapter, device powered off):
// at every kind of step and for every way the port shows the loss, the job gives up within
// the bound of the retry rule (seven failed exchanges), shows the connection message once,
// closes the port and ends as failed. Then an unplug during a write, after which the device
// comes back and the next write runs through.

#include "test_write_support.h"

#ifdef COMTORVA_HAVE_SIM

#include "jobs/JobResult.h"
#include "jobs/LiveJobs.h"
#include "model/TorqueCurveFile.h"
#include "model/TransferParameter.h"
#include "sim/actuator/SimVanish.h"

namespace test_vanishing_actuator {

namespace {

using namespace writetest;

constexpr const char* kOrder = "8QA75305EE204AD1";
constexpr const char* kFirmware = "318211025";

// The longest a failed exchange may take: the reply time-out plus the longest poll period
// (18 ms after six retries) and the timer's 5 ms. Seven of them, and one open attempt of a
// second, bound the time from the loss to the end of the job.
constexpr uint32_t kFailedExchangeMs = 2000 + 18 + 5;
constexpr uint32_t kGiveUpBoundMs = 7 * kFailedExchangeMs + 1000;

class VanishingActuator : public WriteTest {
protected:
    void SetUp() override {
        WriteTest::SetUp();
        RegisterLiveJobs(dispatcher, *doc, &ui);
        g_bCyclicUpdate = 0;
        config.orderNumber = kOrder;
        config.firmware = kFirmware;
        config.converterPower = DecodedConverterClass(kOrder, kFirmware);
        Configure(config);
        SetSource(kOrder, kFirmware);
        g_ComIO.SetCurveTempFile(tmp.filePath(QStringLiteral("TGraphTemp.csv")));
    }
    void TearDown() override {
        g_bCyclicUpdate = 0;
        WriteTest::TearDown();
    }
    void SetSetFirmware(const char* fw) {
        for (int i = 0; i < 9; ++i) g_ParameterSet.szFirmwareVersion[i] = char16_t(fw[i]);
        g_ParameterSet.szFirmwareVersion[9] = 0;
    }
    // The first register the catalogue reads after a clean read of the set.
    int FirstCatalogueRegister() {
        CTransferParameterList& list = doc->m_TransferList;
        list.nKind = kTransferReadAll;
        list.FindFirst();
        return list.pCurrent ? list.pCurrent->number : -1;
    }
    int Reads(int number) const {
        int n = 0;
        for (const sim::RequestRecord& r : dev->Requests()) n += r.command == 0x1000 && r.number == number;
        return n;
    }

    sim::SimActuator::Config config;
    QTemporaryDir tmp;
};

struct StepKind {
    const char* name;
    unsigned job;
    sim::VanishAt at;
    int after;
};

TEST_F(VanishingActuator, EveryStepKindGivesUpWithinTheBoundAndClosesThePort) {
    // Register numbers that depend on the catalogue: found from a clean read.
    ASSERT_TRUE(Run(1));
    ASSERT_EQ(LastJobOutcome().result, kJobDone);
    const int catalogueRegister = FirstCatalogueRegister();
    ASSERT_GT(catalogueRegister, 0);
    ASSERT_EQ(Reads(catalogueRegister), 1) << "the walk reads it too";
    const ParameterSet readSet = g_ParameterSet;

    const StepKind kinds[] = {
        {"handshake", 1, sim::VanishAt::Handshake, 0},  {"read walk", 1, sim::VanishAt::Read, 25},
        {"catalogue", 1, sim::VanishAt::Read, -1},      {"block", 15, sim::VanishAt::Block, 3},
        {"recording", 15, sim::VanishAt::Recording, 0}, {"write walk", 2, sim::VanishAt::Write, -130},
        {"live cycle", 3, sim::VanishAt::Read, 40},
    };
    const sim::VanishHow hows[] = {sim::VanishHow::HangUp, sim::VanishHow::Eio, sim::VanishHow::Closed};
    for (const StepKind& k : kinds) {
        for (const sim::VanishHow how : hows) {
            SCOPED_TRACE(std::string(k.name) + ", " + sim::VanishHowName(how));
            g_ParameterSet = readSet;
            SetSetFirmware(k.at == sim::VanishAt::Block ? "250000000" : kFirmware);
            Configure(config);
            messages.Clear();
            sim::VanishPlan plan;
            plan.how = how;
            plan.at = k.at;
            plan.after = k.after > 0 ? k.after : 0;
            if (k.after == -1) plan.number = catalogueRegister;
            if (k.after < -1) plan.number = -k.after;
            sim::VanishInstallation vanish(dev, plan);

            ASSERT_TRUE(dispatcher.StartJob(k.job, 0));
            if (k.job == 3) g_bCyclicUpdate = 1;
            bool ended = false;
            for (int i = 0; i < 200000 && !ended; ++i) {
                if (timers.due.empty()) {
                    ended = true;
                    break;
                }
                const auto next = *timers.due.begin();
                timers.due.erase(timers.due.begin());
                clock.Advance(next.second);
                dispatcher.OnTimer(next.first);
            }
            ASSERT_TRUE(vanish.Vanished());
            ASSERT_TRUE(ended) << "the job still runs " << plat::TicksSince(vanish.VanishedAtTick(), clock.Now())
                               << " ms after the device went";
            EXPECT_LE(plat::TicksSince(vanish.VanishedAtTick(), clock.Now()), kGiveUpBoundMs);
            // Each failed send was one failed exchange of the rule, none repeated beyond it
            // (a handshake has three tries of its own left when the device goes in it).
            EXPECT_LE(vanish.WritesAfterVanish(), k.at == sim::VanishAt::Handshake ? 7 + 3 : 7);
            EXPECT_EQ(dispatcher.m_nJobDone, CJobDispatcher::kJobFailed);
            EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{32808});
            EXPECT_EQ(vanish.OpenPorts(), 0);
            EXPECT_FALSE(install.PortOpen());
            EXPECT_FALSE(g_ComIO.HasPort());
            EXPECT_EQ(g_bComBusy, 0);
            EXPECT_EQ(g_bCyclicUpdate, 0);
            EXPECT_FALSE(progress.open);
            g_bCyclicUpdate = 0;
        }
    }
}

TEST_F(VanishingActuator, UnplugDuringAWriteKeepsTheSetAndTheNextWriteRunsThrough) {
    ASSERT_TRUE(Run(1));
    ASSERT_EQ(LastJobOutcome().result, kJobDone);
    const ParameterSet before = g_ParameterSet;

    sim::VanishPlan plan;
    plan.how = sim::VanishHow::Eio;
    plan.at = sim::VanishAt::Write;
    plan.number = 140;
    sim::VanishInstallation vanish(dev, plan);
    messages.Clear();
    ASSERT_TRUE(Run(2));
    ASSERT_TRUE(vanish.Vanished());
    EXPECT_EQ(LastJobOutcome().job, 2u);
    EXPECT_EQ(LastJobOutcome().result, kJobFailed);
    EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{32808});
    EXPECT_EQ(FirstDifference(before, g_ParameterSet), "");
    EXPECT_EQ(vanish.OpenPorts(), 0);

    // Plugged in again: the same write starts afresh and ends with the read-back.
    vanish.Return();
    messages.Clear();
    const size_t logStart = dev->Requests().size();
    ASSERT_TRUE(Run(2));
    EXPECT_EQ(LastJobOutcome().job, 1u);
    EXPECT_EQ(LastJobOutcome().result, kJobDone);
    EXPECT_TRUE(messages.Shown().empty());
    const std::vector<std::string> walk = WalkRegisters(logStart);
    ASSERT_FALSE(walk.empty());
    EXPECT_EQ(walk.front(), "W0=211");
    EXPECT_EQ(walk.back(), "W0=0");
    EXPECT_EQ(FirstDifference(before, g_ParameterSet), "");
}

}  // namespace

#endif

}  // namespace test_vanishing_actuator
