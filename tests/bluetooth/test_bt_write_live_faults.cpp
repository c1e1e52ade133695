// The write job and the cyclic live read over the program's one link object while the stand-in
// library plays a link that falls mid-exchange or an actuator that falls silent: each ends
// failed with one "Keine Verbindung zum Stellantrieb!", the transport in its state (0 after
// the fall, 1 while the link stands), bounded on the job's fake clock, never hanging.

#include <gtest/gtest.h>

#include "StandInLink.h"

#if __has_include("jobs/test_write_support.h")
#include "jobs/test_live_support.h"
#include "jobs/test_write_support.h"
#endif

#ifdef COMTORVA_HAVE_SIM

namespace {

using namespace standin;

struct LinkFault {
    const char* name;
    int fault;
    int param;  // sends answered before the fault
    uint8_t state;
    uint32_t boundMs;
};

// After the handshake and a few requests of the job the link falls, or the actuator falls
// silent: then each of the exchange's seven tries costs its receive window (2 x 2000 ms,
// doubled on Bluetooth, served by the transport's 3000 ms receives: about 6.5 s).
const LinkFault kLinkFaults[] = {
    {"LinkFalls", kDropAfter, 12, 0, 10000},
    {"FallsSilent", kSilence, 12, 1, 60000},
};

class BtWriteFaults : public writetest::WriteTest {
protected:
    void SetUp() override {
        WriteTest::SetUp();
        if (!link.Install(clock)) GTEST_SKIP() << "stand-in library not built";
    }
    void TearDown() override {
        WriteTest::TearDown();
        link.Remove();
    }
    StandInLink link;
};

TEST_F(BtWriteFaults, WriteEndsFailedWithTheConnectionMessage) {
    for (const LinkFault& c : kLinkFaults) {
        SCOPED_TRACE(c.name);
        link.SetFault(kNoFault);
        ASSERT_TRUE(link.Connect());
        // The set to write back is the one just read from this actuator.
        ASSERT_TRUE(Run(1));
        ASSERT_EQ(LastJobOutcome().result, kJobDone);
        ASSERT_TRUE(messages.Shown().empty());

        link.SetFault(c.fault, c.param);
        const uint32_t start = clock.Now();
        ASSERT_TRUE(Run(2));
        const uint32_t spent = clock.Now() - start;
        std::printf("[ fault    ] write, %s: %u ms on the job's clock\n", c.name, spent);
        EXPECT_LE(spent, c.boundMs);
        EXPECT_EQ(LastJobOutcome().result, kJobFailed);
        EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{32808});
        EXPECT_EQ(g_ComIO.Transport().GetConnectionState(), c.state);
        EXPECT_EQ(g_bComBusy, 0);
        messages.Clear();
    }
}

class BtLiveFaults : public livetest::DispatchTest {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        if (!link.Install(clock)) GTEST_SKIP() << "stand-in library not built";
    }
    void TearDown() override {
        DispatchTest::TearDown();
        link.Remove();
    }
    StandInLink link;
};

TEST_F(BtLiveFaults, CyclicReadEndsFailedWithTheConnectionMessage) {
    for (const LinkFault& c : kLinkFaults) {
        SCOPED_TRACE(c.name);
        link.SetFault(kNoFault);
        ASSERT_TRUE(link.Connect());
        link.SetFault(c.fault, c.param);
        ui.finished.clear();
        const uint32_t start = clock.Now();
        ASSERT_TRUE(dispatcher.StartJob(3, 0));
        g_bCyclicUpdate = 1;
        ASSERT_TRUE(Drive());
        const uint32_t spent = clock.Now() - start;
        std::printf("[ fault    ] live, %s: %u ms on the job's clock\n", c.name, spent);
        EXPECT_LE(spent, c.boundMs);
        ASSERT_FALSE(ui.finished.empty());
        EXPECT_EQ(ui.finished.back().job, 3u);
        EXPECT_EQ(ui.finished.back().result, kJobFailed);
        EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{32808});
        EXPECT_EQ(g_bCyclicUpdate, 0);
        EXPECT_EQ(g_bComBusy, 0);
        EXPECT_EQ(g_ComIO.Transport().GetConnectionState(), c.state);
        messages.Clear();
    }
}

}  // namespace

#endif
