// Job 1 (read everything) over the program's one link object while the stand-in library plays
// a faulty link: the link falls mid-exchange, replies come late or twice, writes are refused
// or never confirmed, the actuator stays silent. Each fault ends in its outcome (the job done,
// or one "Keine Verbindung zum Stellantrieb!" and the job failed), the transport in its state,
// and within a bounded time on the job's fake clock. No reply is ever taken for another
// request's: the values read are the actuator's.

#include <gtest/gtest.h>

#include "StandInLink.h"

#if __has_include("jobs/test_job_support.h")
#include "jobs/ReadAllJob.h"
#include "jobs/test_job_support.h"
#endif

#ifdef COMTORVA_HAVE_SIM

namespace {

using namespace standin;

struct FaultCase {
    const char* name;
    int fault;
    int param;
    bool jobDone;      // else: failed with one 32808
    uint8_t state;     // the transport's connection state afterwards
    uint32_t boundMs;  // the job's time on the fake clock at most
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class BtJobFaults : public jobtest::JobTest, public ::testing::WithParamInterface<FaultCase> {
protected:
    void SetUp() override {
        JobTest::SetUp();
        if (!link.Install(clock)) GTEST_SKIP() << "stand-in library not built";
    }
    void TearDown() override {
        JobTest::TearDown();
        link.Remove();
    }

    StandInLink link;
};

TEST_P(BtJobFaults, EndsInItsOutcomeWithinBoundedTime) {
    const FaultCase& c = GetParam();
    ASSERT_TRUE(link.Connect());
    link.SetFault(c.fault, c.param);

    const uint32_t start = clock.Now();
    CReadAllJob job;
    job.SetDocument(doc.get());
    ASSERT_TRUE(RunToEnd(job));  // never hangs
    const uint32_t spent = clock.Now() - start;
    std::printf("[ fault    ] %s: %u ms on the job's clock\n", c.name, spent);
    EXPECT_LE(spent, c.boundMs);

    EXPECT_EQ(g_ComIO.Transport().GetConnectionState(), c.state);
    EXPECT_EQ(g_nInterfaceType, 1);
    if (c.jobDone) {
        EXPECT_EQ(LastJobOutcome().result, kJobDone);
        EXPECT_TRUE(messages.Shown().empty());
        EXPECT_EQ(g_ParameterSet.byValidMarker, kValidMarker);
        EXPECT_EQ(jobtest::Text(g_ParameterSet.szOrderNumber), QStringLiteral("8QA75305EE204AA1"));
        EXPECT_EQ(jobtest::Text(g_ParameterSet.szFirmwareVersion), QStringLiteral("318000123"));
    } else {
        EXPECT_EQ(LastJobOutcome().result, kJobFailed);
        EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{32808});
        EXPECT_NE(g_ParameterSet.byValidMarker, kValidMarker);
    }
    EXPECT_EQ(progress.open, false);

    // Once the fault is gone the same link object reads again (after a reconnect when the
    // link fell).
    link.SetFault(kNoFault);
    if (c.state != 1) {
        ASSERT_TRUE(link.Connect());
    }
    messages.Clear();
    CReadAllJob again;
    again.SetDocument(doc.get());
    ASSERT_TRUE(RunToEnd(again));
    EXPECT_EQ(LastJobOutcome().result, kJobDone);
    EXPECT_TRUE(messages.Shown().empty());
}

// Bounds: a fault-free read takes about 3.7 s on the job's clock (its poll periods). A silent
// or late link costs each of the 4 handshake tries its receive window (2 x 2000 ms, doubled on
// Bluetooth, served by the transport's 3000 ms receives: about 6.5 s); a refused write fails
// each try at once; a fallen link ends every further exchange at once. The bounds of those two
// leave room for sends that a busy machine serves late (each costs its 500 ms).
const FaultCase kFaults[] = {
    {"LinkFallsMidExchange", kDropAfter, 30, false, 0, 10000},
    {"ReplyAfterTheWindow", kLate, 0, false, 1, 30000},
    {"ReplyTwice", kTwice, 0, true, 1, 20000},
    {"WriteRefused", kRefuseWrite, 0, false, 1, 5000},
    {"WriteNotConfirmed", kNoWriteResponse, 2, true, 1, 20000},
    {"Silence", kSilence, 0, false, 1, 30000},
    // The library holds each write 3 s (300 ms in real time at the transport's speed) before
    // it confirms it, or before it gives up on a confirmation that never comes. Each send
    // counts as not sent after its 500 ms, so the job fails as with a refused write; the
    // link stands.
    {"WriteTakes3s", kSlowWrite, 300, false, 1, 5000},
    {"WriteNeverConfirmed", kWriteUnconfirmed, 300, false, 1, 5000},
};

INSTANTIATE_TEST_SUITE_P(Faults, BtJobFaults, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

#endif
