// Request frames, masking, check bytes and the reply checks of the short exchange,
// against frames worked out by hand.

#include <gtest/gtest.h>

#include "FakeSerialPort.h"
#include "link/ComIO.h"
#include "model/ParameterSet.h"
#include "support/FakeTickClock.h"

namespace test_telegram_frames {

using commtest::FakeLine;
using commtest::FakePortInstall;
using commtest::WithCheck;
using Bytes = std::vector<uint8_t>;

namespace {

// Hand-out reply with bytes 1..12 = 0x11..0x1C; its mask by the permutation 5,1,8,12,10,2,4,7,9,3,6,11.
const Bytes kHandout = {0x03, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x0F};
// The mask the link is expected to hold once the handshake receives kHandout; the handshake test
// and the outcome table compare CurrentMask against it.
const telegram::Mask kHandoutMask = {0x15, 0x11, 0x18, 0x1C, 0x1A, 0x12, 0x14, 0x17, 0x19, 0x13, 0x16, 0x1B};
// Write 255 to register 0, plain.
const Bytes kHandshake = {0x02, 0x0C, 0x01, 0x20, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xD0};

// Each test gets a new CComIO and a FakeLine installed as the port behind it, with the
// FakeTickClock in place, so the time-out tests measure elapsed time on that clock.
class TelegramTest : public ::testing::Test {
protected:
    // Interface type 0 makes InitComPort and CloseComPort do nothing (see the open-failure test),
    // so SetUp sets a nonzero type; port 5 is the port every test opens.
    void SetUp() override {
        io = std::make_unique<CComIO>();
        g_nInterfaceType = 4;
        g_CommState = CommState{};
        g_CommState.g_nComPort = 5;
    }
    // Puts the interface type back to 0 so whatever runs next starts with no interface selected.
    void TearDown() override { g_nInterfaceType = 0; }

    // Opens without a handshake and prepares a request.
    void Open() { ASSERT_EQ(io->ReopenComPort(5), 1); }
    // Sets the globals that ExchangeTelegram reads; both flags must be 1, since with either one at
    // 0 the exchange returns 1 and sends nothing. Command and number combine into the control
    // word: 0x1000 with 0x0CD goes out as 0x10, 0xCD.
    void Request(uint16_t command, uint16_t number, uint32_t value) {
        g_bJobStepActive = 1;
        g_bAwaitingAnswer = 1;
        g_wCommand = command;
        g_nTransferBlock = number;
        g_dwValue = value;
    }
    // Both phases; the reply (if any) is queued when the request goes out.
    int Exchange(const Bytes& reply) {
        // The reply is pushed from inside the write hook, so it is already on the line when the
        // second call reads.
        line->onWrite = [reply](const Bytes&, FakeLine& l) { l.Push(reply); };
        // The first call sends and the second reads and checks the reply; -1 marks a failed send,
        // apart from the 0 of a rejected reply.
        if (!io->ExchangeTelegram(&g_CommState, 0)) return -1;
        return io->ExchangeTelegram(&g_CommState, 0);
    }

    plat::FakeTickClock clock;
    std::shared_ptr<FakeLine> line = std::make_shared<FakeLine>();
    FakePortInstall install{line};
    std::unique_ptr<CComIO> io;
};

// With no mask, the frame is start 0x02, length 0x0C, address 0x01, then the control word, the
// value big-endian, g_wAuxOut, two zero bytes and an XOR check over the 13 bytes before it.
TEST_F(TelegramTest, PlainReadRequestMatchesHandBuiltFrame) {
    Open();
    Request(0x1000, 0x0CD, 0x12345678);
    g_wAuxOut = 0xABCD;
    ASSERT_EQ(io->ExchangeTelegram(&g_CommState, 0), 1);
    ASSERT_EQ(line->writes.size(), 1u);
    // 02^0C^01^10^CD^12^34^56^78^AB^CD = BC
    EXPECT_EQ(line->writes[0], (Bytes{0x02, 0x0C, 0x01, 0x10, 0xCD, 0x12, 0x34, 0x56, 0x78, 0xAB, 0xCD, 0, 0, 0xBC}));
    // After the send phase alone, the link still waits for the reply.
    EXPECT_EQ(io->IsReplyAwaited(), 1);
}

// The check byte is 0x02 ^ 0x0C ^ 0x01 = 0x0F, because every other byte is zero.
TEST_F(TelegramTest, CommandZeroClearsControlAndValueBytes) {
    Open();
    Request(0, 0x123, 0xDEADBEEF);
    ASSERT_EQ(io->ExchangeTelegram(&g_CommState, 0), 1);
    EXPECT_EQ(line->writes[0], (Bytes{0x02, 0x0C, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0F}));
}

// The hook answers only an exact handshake frame, so any other first frame would get no hand-out
// and the test would fail.
TEST_F(TelegramTest, HandshakeHandsOutMaskAndLaterFramesAreMasked) {
    line->onWrite = [](const Bytes& w, FakeLine& l) {
        if (w == kHandshake) l.Push(kHandout);
    };
    ASSERT_EQ(io->InitComPort(5), 1);
    ASSERT_EQ(line->writes.size(), 1u);
    EXPECT_EQ(line->writes[0], kHandshake);
    EXPECT_EQ(io->CurrentMask(), kHandoutMask);
    EXPECT_EQ(g_bLinkMasked, 1);
    EXPECT_EQ(g_bAwaitingAnswer, 0);

    // Read register 2, then its masked reply: value 0x457, words 0x0100 and 0x1234.
    Request(0x1000, 2, 0);
    // Unmasking XORs bytes 1..12 with the mask. For example, byte 8 gives 0x40 ^ 0x17 = 0x57 and
    // byte 7 gives 0x10 ^ 0x14 = 0x04, which makes the value 0x457.
    const Bytes reply = {0x02, 0x19, 0x10, 0x08, 0x1E, 0x1A, 0x12, 0x10, 0x40, 0x18, 0x13, 0x04, 0x2F, 0x65};
    ASSERT_EQ(Exchange(reply), 1);
    // The plain request for register 2 is masked over bytes 1..12 (0x0C ^ 0x15 = 0x19, 0x02 ^ 0x1C
    // = 0x1E). The check byte 0x11 is the XOR of the masked bytes, not of the plain ones.
    EXPECT_EQ(line->writes[1],
              (Bytes{0x02, 0x19, 0x10, 0x08, 0x1E, 0x1A, 0x12, 0x14, 0x17, 0x19, 0x13, 0x16, 0x1B, 0x11}));
    EXPECT_EQ(g_dwValue, 0x457u);
    EXPECT_EQ(g_wAuxIn, 0x0100);
    EXPECT_EQ(g_wAuxIn2, 0x1234);
    EXPECT_EQ(g_bAwaitingAnswer, 0);

    // A close drops the mask.
    EXPECT_EQ(io->CloseComPort(), 1);
    EXPECT_EQ(io->CurrentMask(), telegram::Mask{});
    EXPECT_EQ(g_bLinkMasked, 0);
}

// The fields are the result of Exchange, g_bAwaitingAnswer afterwards, and whether the port was
// purged during the exchange.
struct ReplyCase {
    const char* name;
    uint16_t command;
    Bytes reply;
    int result;
    int awaitingAfter;
    bool purged;
};

// The same good reply passes as a read answer and as a write echo. Every rejection purges the
// line; only a differing write echo also clears the awaiting flag.
TEST_F(TelegramTest, ReplyChecks) {
    // Read of register 7 (control word 0x1007) or write of 300 (0x012C) to it.
    const Bytes good = WithCheck({0x02, 0x0C, 0x01, 0x10, 0x07, 0x00, 0x00, 0x01, 0x2C, 0x00, 0x05, 0x00, 0x06});
    // The result is 15 bytes: a 0x55 first, then the good reply. The reply is rejected rather than
    // found after the stray byte.
    Bytes stray(good.size() + 1, 0x55);
    std::copy(good.begin(), good.end(), stray.begin() + 1);
    Bytes badCheck = good;
    // Flipping the lowest bit is enough to break the XOR check.
    badCheck[13] ^= 0x01;
    const std::vector<ReplyCase> cases = {
        {"read accepted", 0x1000, good, 1, 0, false},
        {"write echo accepted", 0x2000, good, 1, 0, false},
        {"stray byte before the reply", 0x1000, stray, 0, 1, true},
        {"type nibble 2", 0x1000, WithCheck({0x02, 0x0C, 0x01, 0x20, 0x07, 0, 0, 1, 0x2C, 0, 0, 0, 0}), 0, 1, true},
        {"bad check byte", 0x1000, badCheck, 0, 1, true},
        {"other register echoed", 0x1000, WithCheck({0x02, 0x0C, 0x01, 0x10, 0x08, 0, 0, 1, 0x2C, 0, 0, 0, 0}), 0, 1,
         true},
        {"other address", 0x1000, WithCheck({0x02, 0x0C, 0x02, 0x10, 0x07, 0, 0, 1, 0x2C, 0, 0, 0, 0}), 0, 1, true},
        {"hand-out outside the handshake", 0x1000, WithCheck({0x03, 0x0C, 0x01, 0x10, 0x07, 0, 0, 1, 0x2C, 0, 0, 0, 0}),
         0, 1, true},
        {"write echo differs", 0x2000, WithCheck({0x02, 0x0C, 0x01, 0x10, 0x07, 0, 0, 1, 0x2D, 0, 0, 0, 0}), 0, 0,
         true},
        {"short reply", 0x1000, Bytes(good.begin(), good.begin() + 13), 0, 1, true},
        {"silence", 0x1000, {}, 0, 1, true},
        {"no start byte", 0x1000, Bytes(14, 0x55), 0, 1, true},
    };
    Open();
    // One port and one CComIO serve all cases in turn. The empty-input check proves each case
    // leaves nothing behind for the next.
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int purgesBefore = line->purges;
        Request(c.command, 7, 300);
        EXPECT_EQ(Exchange(c.reply), c.result);
        EXPECT_EQ(g_bAwaitingAnswer, c.awaitingAfter);
        EXPECT_EQ(line->purges > purgesBefore, c.purged);
        EXPECT_EQ(io->IsReplyAwaited(), 0);
        EXPECT_TRUE(line->input.empty());
        // Only an accepted read stores the value and both aux words: 300 (0x012C), 5 and 6.
        if (c.result == 1 && c.command == 0x1000) {
            EXPECT_EQ(g_dwValue, 300u);
            EXPECT_EQ(g_wAuxIn, 5);
            EXPECT_EQ(g_wAuxIn2, 6);
        }
    }
}

// Silence ends after at least 2000 ms and at most 2200 ms on the fake clock.
TEST_F(TelegramTest, SilenceTimesOutAfterTwoSecondsOfFakeTime) {
    Open();
    Request(0x1000, 7, 0);
    const uint32_t start = clock.Now();
    EXPECT_EQ(Exchange({}), 0);
    EXPECT_GE(clock.Now() - start, 2000u);
    EXPECT_LE(clock.Now() - start, 2200u);
}

// Each flag alone at 0 turns the exchange into a no-op that still reports success.
TEST_F(TelegramTest, ExchangeOutsideAStepDoesNothing) {
    Open();
    Request(0x1000, 7, 0);
    g_bJobStepActive = 0;
    EXPECT_EQ(io->ExchangeTelegram(&g_CommState, 0), 1);
    g_bJobStepActive = 1;
    g_bAwaitingAnswer = 0;
    EXPECT_EQ(io->ExchangeTelegram(&g_CommState, 0), 1);
    EXPECT_TRUE(line->writes.empty());
}

// answeredExchange counts frames written during one run; result is what KeyExchange returns when
// run on its own.
struct HandshakeCase {
    const char* name;
    int answeredExchange;  // 1-based exchange that gets the reply, 0: none
    Bytes reply;
    bool failWrites;
    int result;
    size_t framesSent;
    bool masked;
};

// The handshake sends at most four frames. An answer to the fourth still installs the mask, yet
// KeyExchange reports 0. A plain echo or a hand-out with a bad check byte counts as success
// without a mask.
TEST_F(TelegramTest, HandshakeOutcomes) {
    Bytes badHandout = kHandout;
    // Inverting every bit of the check byte is certain to fail the check.
    badHandout[13] ^= 0xFF;
    const Bytes echo = WithCheck({0x02, 0x0C, 0x01, 0x10, 0x00, 0, 0, 0, 0xFF, 0, 0, 0, 0});
    const std::vector<HandshakeCase> cases = {
        {"mask at once", 1, kHandout, false, 1, 1, true},
        {"plain echo, no mask", 1, echo, false, 1, 1, false},
        {"hand-out with a wrong check byte still opens, unmasked", 1, badHandout, false, 1, 1, false},
        {"third exchange answered", 3, kHandout, false, 1, 3, true},
        {"only the fourth answered", 4, kHandout, false, 0, 4, true},
        {"no answer", 0, kHandout, false, 0, 4, false},
        {"sends fail: bounded", 0, kHandout, true, 0, 0, false},
    };
    for (const HandshakeCase& c : cases) {
        SCOPED_TRACE(c.name);
        line->writes.clear();
        line->failWrite = c.failWrites;
        int exchanges = 0;
        // The hook counts writes by reference; the count is reset before KeyExchange so the same
        // frame number gets the reply in both runs.
        line->onWrite = [&](const Bytes&, FakeLine& l) {
            if (++exchanges == c.answeredExchange) l.Push(c.reply);
        };
        EXPECT_EQ(io->InitComPort(5), 1);  // the open itself succeeds whatever the handshake does
        EXPECT_EQ(io->IsReplyAwaited(), 0);
        EXPECT_EQ(line->writes.size(), c.framesSent);
        EXPECT_EQ(g_bLinkMasked, c.masked ? 1 : 0);
        EXPECT_EQ(io->CurrentMask() == kHandoutMask, c.masked);
        // The handshake's own result, run again on the open port.
        io->ResetMask();
        exchanges = 0;
        line->writes.clear();
        EXPECT_EQ(io->KeyExchange(), c.result);
        EXPECT_EQ(io->CloseComPort(), 1);
    }
}

// ENOENT is retried every 100 ms for one second, which makes 10 attempts. Only g_nComErrorCount2
// records the failure, as 3.
TEST_F(TelegramTest, OpenFailureRetriesForTheWindowAndReportsKind3) {
    line->openErrorCode = ENOENT;
    const uint32_t start = clock.Now();
    EXPECT_EQ(io->InitComPort(5), 0);
    EXPECT_EQ(g_nComErrorCount2, 3);
    EXPECT_EQ(g_nComErrorCount, 0);
    EXPECT_EQ(line->opens, 10);  // every 100 ms for a second
    EXPECT_GE(clock.Now() - start, 1000u);
    // After a failed open, at least the text or the code of the last error is set.
    EXPECT_FALSE(io->LastOpenError().text.isEmpty() && io->LastOpenError().code == 0);

    // Error code 0 ends after the first attempt; port 0 never tries.
    line->opens = 0;
    line->openErrorCode = 0;
    line->failOpen = true;
    EXPECT_EQ(io->InitComPort(5), 0);
    EXPECT_EQ(line->opens, 1);
    line->opens = 0;
    EXPECT_EQ(io->InitComPort(0), 0);
    EXPECT_EQ(line->opens, 0);

    // Interface 0: nothing is tried at all.
    g_nInterfaceType = 0;
    EXPECT_EQ(io->InitComPort(5), 0);
    EXPECT_EQ(io->CloseComPort(), 0);
    EXPECT_EQ(line->opens, 0);
}

// With g_nComType 2, an open 10 ms after a close waits at least 600 ms. A busy port is retried for
// about 30 s instead of one second.
TEST_F(TelegramTest, BluetoothVirtualPortWaitsAfterACloseAndRetriesLonger) {
    g_nComType = 2;
    line->onWrite = [](const Bytes&, FakeLine& l) { l.Push(kHandout); };
    ASSERT_EQ(io->InitComPort(5), 1);
    io->CloseComPort();
    clock.Advance(10);
    uint32_t start = clock.Now();
    ASSERT_EQ(io->InitComPort(5), 1);
    EXPECT_GE(clock.Now() - start, 600u);
    io->CloseComPort();

    // EBUSY makes every later open attempt fail, so the full retry window runs out.
    line->openErrorCode = EBUSY;
    clock.Advance(1000);
    start = clock.Now();
    EXPECT_EQ(io->InitComPort(5), 0);
    EXPECT_GE(clock.Now() - start, 30000u);
    EXPECT_LT(clock.Now() - start, 30300u);
}

// With interface type 2 and no transport, nothing is opened. CloseComPort still returns 1, and
// ConnectBluetooth leaves the type as it is.
TEST_F(TelegramTest, BluetoothWithoutTransportReportsNotConnected) {
    g_nInterfaceType = 2;
    EXPECT_EQ(io->InitComPort(5), 0);
    EXPECT_EQ(line->opens, 0);
    EXPECT_EQ(io->CloseComPort(), 1);
    io->ConnectBluetooth(QStringLiteral("BluetoothLE#00:11:22:33:44:55"));
    EXPECT_EQ(g_nInterfaceType, 2);
    // A marker other than 0xFF shows that DisconnectBluetooth resets it.
    g_ParameterSet.byValidMarker = 0x55;
    io->DisconnectBluetooth();
    EXPECT_EQ(g_nInterfaceType, 0);
    EXPECT_EQ(g_ParameterSet.byValidMarker, 0xFF);
}

// The reads take 9500 ms in all against a 2000 ms time-out. They succeed only because each
// arriving byte restarts the time-out.
TEST_F(TelegramTest, SlowSteadyStreamNeverTimesOut) {
    Open();
    // One byte every 1900 ms against a 2000 ms time-out.
    for (uint32_t i = 1; i <= 5; ++i) line->timed.emplace_back(clock.Now() + 1900 * i, static_cast<uint8_t>(i));
    uint8_t buf[5] = {};
    uint32_t got = 0;
    EXPECT_EQ(io->ReadWithTimeout(buf, 5, got, 2000), 1);
    EXPECT_EQ(got, 5u);
    EXPECT_EQ(buf[4], 5);
}

}  // namespace

}  // namespace test_telegram_frames
