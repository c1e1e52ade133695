// Whole exchanges and the fault table against the simulated actuator over the in-memory
// port, on the fake clock.

#if __has_include("sim/actuator/SimSerialPort.h")

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "link/ComIO.h"
#include "platform/TickClock.h"
#include "sim/actuator/SimActuator.h"
#include "sim/actuator/SimSerialPort.h"
#include "support/FakeTickClock.h"

namespace test_link_sim {

namespace {

using sim::FaultMode;

// Fixture that runs CComIO on interface type 4 against a SimActuator installed as port 5, on the
// fake clock, so time-outs cost no real time and each case can swap the simulator's config through
// Fresh.
class LinkSim : public ::testing::Test {
protected:
    void SetUp() override { Fresh(sim::SimActuator::Config{}); }
    void TearDown() override { g_nInterfaceType = 0; }

    // Fresh gives the shared simulator a new config and replaces the link object, so each case
    // starts with a new CComIO, a curve file in the temp directory and reset globals, while the
    // port installation stays.
    void Fresh(const sim::SimActuator::Config& config) {
        dev->SetConfig(config);
        io = std::make_unique<CComIO>();
        io->SetCurveTempFile(tmp.filePath(QStringLiteral("TGraphTemp.csv")));
        g_nInterfaceType = 4;
        g_CommState = CommState{};
        g_nComPort = 5;
    }
    // Arm loads the request globals; FaultTable reads g_bAwaitingAnswer afterwards, expecting 0
    // after a success and 1 after most failed reads.
    void Arm(uint16_t command, uint16_t number, uint32_t value) {
        g_bJobStepActive = 1;
        g_bAwaitingAnswer = 1;
        g_wCommand = command;
        g_nTransferBlock = number;
        g_dwValue = value;
    }
    // The first call sends the request and the second takes the answer; -1 marks a failed send.
    int Exchange(uint16_t command, uint16_t number, uint32_t value) {
        Arm(command, number, value);
        if (!io->ExchangeTelegram(&g_CommState, 0)) return -1;
        return io->ExchangeTelegram(&g_CommState, 0);
    }
    // Block starts from a fresh BlockReply marked active and pending, so words left from an
    // earlier case cannot pass for the new reply.
    int Block(uint16_t number) {
        Arm(0x1000, number, 0);
        block = BlockReply{};
        block.bActive = 1;
        block.bPending = 1;
        if (!io->ExchangeBlock(&g_CommState, &block)) return -1;
        return io->ExchangeBlock(&g_CommState, &block);
    }
    int Recording() {
        Arm(0x3000, 1, 0);
        if (!io->DownloadRecording(&g_CommState)) return -1;
        return io->DownloadRecording(&g_CommState);
    }

    plat::FakeTickClock clock;
    std::shared_ptr<sim::SimActuator> dev = std::make_shared<sim::SimActuator>();
    // The simulated port is installed once for the fixture under number 5, the number g_nComPort
    // and every Init and Reopen use.
    sim::SimPortInstallation install = sim::InstallSimPort(dev, 5);
    std::unique_ptr<CComIO> io;
    BlockReply block;
    QTemporaryDir tmp;
};

TEST_F(LinkSim, MaskedSessionBlockAfterReopenAndRecording) {
    const auto config = dev->GetConfig();
    ASSERT_EQ(io->InitComPort(5), 1);
    EXPECT_EQ(g_bLinkMasked, 1);
    // The mask the link holds after InitComPort must be the one the simulator handed out in the
    // handshake.
    EXPECT_TRUE(dev->MaskInForce());
    EXPECT_EQ(io->CurrentMask(), config.maskBytes);

    ASSERT_EQ(Exchange(0x2000, 0, 211), 1);
    for (uint16_t reg : {203, 204, 205, 206, 207, 208, 211, 212, 213}) {
        SCOPED_TRACE(reg);
        ASSERT_EQ(Exchange(0x1000, reg, 0), 1);
        EXPECT_EQ(g_dwValue, dev->GetRegister(211, reg));
    }
    ASSERT_EQ(Exchange(0x2000, 0, 0), 1);
    const auto log = dev->Requests();
    // Twelve requests: the handshake, the write of 211, nine register reads and the closing write
    // of 0; index 4 is the third read, register 205, and every request after the handshake went
    // masked.
    ASSERT_EQ(log.size(), 12u);
    for (size_t i = 1; i < log.size(); ++i) EXPECT_TRUE(log[i].masked) << i;
    EXPECT_EQ(log[4].number, 205);
    EXPECT_EQ(io->CloseComPort(), 1);

    // Curve blocks are read under access 93 on a port reopened without a handshake.
    ASSERT_EQ(io->InitComPort(5), 1);
    ASSERT_EQ(Exchange(0x2000, 0, 93), 1);
    io->CloseComPort();
    ASSERT_EQ(io->ReopenComPort(5), 1);
    ASSERT_EQ(Block(90), 1);
    EXPECT_EQ(block.wNumber, 90);
    // The block must equal the simulator's block 90 word for word.
    EXPECT_TRUE(std::equal(std::begin(block.wValues), std::end(block.wValues), config.blocks.at(90).begin()));
    io->CloseComPort();

    ASSERT_EQ(io->InitComPort(5), 1);
    ASSERT_EQ(Exchange(0x2000, 0, 211), 1);
    ASSERT_EQ(Recording(), 1);
    QFile f(io->CurveTempFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray got = f.readAll();
    // The stream is at least 5000 bytes long; the 4999-byte recording case in FaultTable is
    // expected to fail.
    EXPECT_GE(got.size(), 5000);
    EXPECT_EQ(got, QByteArray(reinterpret_cast<const char*>(config.recording.data()),
                              static_cast<qsizetype>(config.recording.size())));
}

// Handshake runs KeyExchange directly on a port reopened without the Init handshake.
enum class Op { Read, Write, Block, Recording, Handshake };

// result is what run() must return, and awaitingAfter the value g_bAwaitingAnswer must have
// afterwards.
struct FaultCase {
    const char* name;
    FaultMode fault;
    Op op;
    int result;
    int awaitingAfter;
    bool retryWorks;  // the next try (fault window passed) succeeds
};

TEST_F(LinkSim, FaultTable) {
    const std::vector<FaultCase> cases = {
        {"no fault: read", FaultMode::None, Op::Read, 1, 0, true},
        {"silence", FaultMode::Silence, Op::Read, 0, 1, true},
        {"stray byte before the reply", FaultMode::StrayByte, Op::Read, 0, 1, true},
        {"wrong reply kind", FaultMode::WrongReplyKind, Op::Read, 0, 1, true},
        {"bad check byte", FaultMode::BadCheckByte, Op::Read, 0, 1, true},
        {"short reply", FaultMode::ShortStream, Op::Read, 0, 1, true},
        {"wrong write echo", FaultMode::WrongWriteEcho, Op::Write, 0, 0, true},
        {"disconnect", FaultMode::Disconnect, Op::Read, 0, 1, false},
        {"block: silence", FaultMode::Silence, Op::Block, 0, 1, true},
        {"block: wrong kind", FaultMode::WrongReplyKind, Op::Block, 0, 1, true},
        {"block: bad check byte", FaultMode::BadCheckByte, Op::Block, 0, 1, true},
        {"block: one byte short", FaultMode::ShortStream, Op::Block, 0, 1, true},
        {"recording: 4999 bytes", FaultMode::ShortStream, Op::Recording, 0, 1, true},
        {"recording: complete", FaultMode::None, Op::Recording, 1, 0, true},
        {"handshake: only the 4th answered", FaultMode::AnswerOnlyFourthHandshake, Op::Handshake, 0, 0, true},
        {"handshake: bad check byte opens unmasked", FaultMode::BadCheckByte, Op::Handshake, 1, 1, true},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimActuator::Config config;
        config.fault = c.fault;
        config.strayByte = 0x02;  // a start byte in the wrong place
        // Requests so far: the handshake, then the access write for block and recording.
        config.faultAfter = c.op == Op::Handshake ? 0 : (c.op == Op::Block || c.op == Op::Recording ? 2 : 1);
        // 225 cuts a block by its last byte; 4999 cuts the recording one byte below 5000.
        config.shortLength = c.op == Op::Block ? 225 : 4999;
        Fresh(config);
        auto run = [&]() -> int {
            switch (c.op) {
                case Op::Read:
                    return Exchange(0x1000, 205, 0);
                case Op::Write:
                    return Exchange(0x2000, 0, 211);
                case Op::Block:
                    return Block(90);
                case Op::Recording:
                    return Recording();
                case Op::Handshake:
                    return io->KeyExchange();
            }
            return -1;
        };
        // A handshake case starts from a reopen so that no handshake has run yet and faultAfter 0
        // hits the first one KeyExchange sends.
        if (c.op == Op::Handshake) {
            ASSERT_EQ(io->ReopenComPort(5), 1);
        } else {
            ASSERT_EQ(io->InitComPort(5), 1);
            if (c.op == Op::Block || c.op == Op::Recording) {
                ASSERT_EQ(Exchange(0x2000, 0, c.op == Op::Block ? 93 : 211), 1);
            }
            // The block is read after a close and reopen, following the access write of 93.
            if (c.op == Op::Block) {
                io->CloseComPort();
                ASSERT_EQ(io->ReopenComPort(5), 1);
            }
        }
        const uint32_t start = clock.Now();
        EXPECT_EQ(run(), c.result);
        EXPECT_EQ(g_bAwaitingAnswer, c.awaitingAfter);
        EXPECT_LE(clock.Now() - start, 8500u);  // four handshakes of 2 s at most
        if (c.op == Op::Handshake) {
            // Only the fourth-handshake case ends masked; a hand-out with a bad check byte still
            // returns 1 but leaves the link unmasked.
            EXPECT_EQ(g_bLinkMasked, c.fault == FaultMode::AnswerOnlyFourthHandshake ? 1 : 0);
            continue;
        }
        // The fault window is one request wide, so the same operation run again succeeds; a block
        // is retried only after a reopen.
        if (c.retryWorks) {
            if (c.op == Op::Block) {  // a failed block read is retried on a reopened port
                io->CloseComPort();
                ASSERT_EQ(io->ReopenComPort(5), 1);
            }
            EXPECT_EQ(run(), 1);
        } else {
            // After a disconnect the simulator stays gone, so a new InitComPort fails and
            // g_nComErrorCount2 stands at 3.
            io->CloseComPort();
            EXPECT_EQ(io->InitComPort(5), 0);
            EXPECT_EQ(g_nComErrorCount2, 3);
        }
        // Each case ends with the port closed, so the next case's Fresh and open start from a
        // closed port.
        io->CloseComPort();
    }
}

}  // namespace

#endif

}  // namespace test_link_sim
