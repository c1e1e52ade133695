// The command word that jobs 3, 10, 12 and 24 send to the simulated actuator: the local/remote
// request never outlives the job that asked for it, the status word of every answer lands in
// the set, and a command in remote is refused before any of it goes out.

#include "test_live_support.h"

#ifdef COMTORVA_HAVE_SIM

#include "model/ParameterSet.h"

namespace test_live_commands {

namespace {

using namespace livetest;

class LiveCommands : public DispatchTest {
protected:
    void Fresh(sim::SimActuator::Config config = {}) {
        Configure(std::move(config));
        dev->ClearLog();
        messages.Clear();
        ui = UiRecorder{};
    }
    // Requests (handshakes included) from `from` on that carried `bits` in word 1.
    int CarriedFrom(size_t from, uint16_t bits) const {
        const auto reqs = dev->Requests();
        int n = 0;
        for (size_t i = from; i < reqs.size(); ++i) n += (reqs[i].aux & bits) != 0;
        return n;
    }
};

// ORT/FERN sets bit 7 and starts job 10; however that job ends (handed over to job 24, the
// actuator never switching, a Cancel, no answer), no later telegram carries the request: not
// the cyclic read's, not a command's, not another job's handshake.
TEST_F(LiveCommands, SwitchRequestEndsWithItsJob) {
    struct Case {
        const char* name;
        const char* firmware;
        bool cancel;
        bool silent;
        int result;
    };
    const Case cases[] = {
        {"handed over to job 24", "318000123", false, false, kJobDone},
        {"never switches", "250000000", false, false, kJobFailed},
        {"cancelled", "250000000", true, false, kJobFailed},
        {"no answer", "250000000", false, true, kJobFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimActuator::Config config;
        config.firmware = c.firmware;
        Fresh(config);
        if (c.silent) SilenceFrom(12, config);  // after the version read
        g_wPcCommandWord = 0x80;                // as the observe page sets it
        g_ParameterSet.wCommandWord = 0x80;
        int ticks = 0;
        ASSERT_TRUE(Run(10, 1, [&](int) {
            if (c.cancel && ++ticks >= 60 && !g_bAwaitingAnswer) g_bAbortRequested = 1;
        }));
        ASSERT_FALSE(ui.finished.empty());
        EXPECT_EQ(ui.finished.back().result, c.result);
        EXPECT_EQ(g_wPcCommandWord & 0x80, 0);
        EXPECT_EQ(g_wAuxOut & 0x80, 0);
        EXPECT_EQ(g_ParameterSet.wCommandWord & 0x80, 0);
        if (c.cancel) {
            EXPECT_GT(CarriedFrom(0, 0x80), 0);  // it was sent before the Cancel
        }

        // What comes next: a cyclic read, a reset with it, a ZU, a history clear.
        Configure(config);
        const size_t after = dev->Requests().size();
        ASSERT_TRUE(RunCycles(2));
        g_wPcCommandWord |= 0x08;
        ASSERT_TRUE(Run(3));
        g_wPcCommandWord |= 0x02;
        ASSERT_TRUE(Run(12));
        ASSERT_TRUE(Run(16));
        EXPECT_GT(dev->Requests().size() - after, 100u);
        EXPECT_EQ(CarriedFrom(after, 0x80), 0);
        g_bAbortRequested = 0;
        g_wPcCommandWord = 0;
    }
}

// Job 12 asks for the status word before it sends the command: in remote the first ZU after
// connecting is refused with the message, and no telegram carries ZU. In local every answer's
// status word lands in the set (ZU, end position CLOSE), so the observe page shows it.
TEST_F(LiveCommands, CommandChecksTheLatestStatusFirst) {
    sim::SimActuator::Config config;
    config.statusWord = 0x0201;  // ready, remote
    Fresh(config);
    doc->m_wStatusCurrent = 0;  // nothing known yet: the full read does not tell it
    g_wPcCommandWord = 0x02;
    ASSERT_TRUE(Run(12));
    EXPECT_EQ(ui.finished.back().result, kJobFailed);
    EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{10082});
    EXPECT_EQ(CarriedFrom(0, 0x07), 0);
    // The refusal still takes the access back.
    EXPECT_EQ(Log(), (std::vector<std::string>{"W0=93", "W0=0"}));
    EXPECT_EQ(g_ParameterSet.wStatusBitsA, 0x0201);
    EXPECT_FALSE(install.PortOpen());

    config.statusWord = (1u << 14) | (1u << 10) | 0x01;  // ZU, end position CLOSE, ready
    Fresh(config);
    ASSERT_TRUE(Run(12));
    ExpectDone(12);
    const auto reqs = dev->Requests();
    std::vector<uint16_t> words;
    for (const sim::RequestRecord& r : reqs)
        if (!r.handshake) words.push_back(r.aux);
    // The closing write of register 0 carries the word the link keeps.
    EXPECT_EQ(words, (std::vector<uint16_t>{0x00, 0x02, 0x02, 0x02, 0x02}));
    EXPECT_EQ(g_ParameterSet.wStatusBitsA, config.statusWord);
    EXPECT_EQ(ui.observe, 1);
}

// Job 24 (the newer generation's switch) takes the status word from its answers as well.
TEST_F(LiveCommands, ServiceFlagTakesTheStatusWord) {
    sim::SimActuator::Config config;
    config.statusWord = 0x0201;
    Fresh(config);
    g_ParameterSet.wStatusBitsA = 0;
    ASSERT_TRUE(Run(24));
    ExpectDone(24);
    EXPECT_EQ(g_ParameterSet.wStatusBitsA, 0x0201);
}

}  // namespace

}  // namespace test_live_commands

#endif
