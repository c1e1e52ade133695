// The simulated actuator against frames worked out by hand: handshake and mask hand-out,
// a masked short exchange, a block, the recording stream, and what each fault mode does to
// the bytes on the line.
#include <gtest/gtest.h>

#include <vector>

#include "sim/actuator/SimActuator.h"

namespace test_sim_actuator_frames {

namespace {

using Bytes = std::vector<uint8_t>;
using sim::FaultMode;
using sim::SimActuator;

// Handshake request: write 255 to register 0, unmasked.
const Bytes kHandshake = {0x02, 0x0C, 0x01, 0x20, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xD0};
// Write 93 to register 0, unmasked.
const Bytes kWrite93 = {0x02, 0x0C, 0x01, 0x20, 0x00, 0x00, 0x00, 0x00, 0x5D, 0x00, 0x00, 0x00, 0x00, 0x72};
// Its echo with status word 0x1234 and actual value 0x0BB8.
const Bytes kEcho93 = {0x02, 0x0C, 0x01, 0x10, 0x00, 0x00, 0x00, 0x00, 0x5D, 0x12, 0x34, 0x0B, 0xB8, 0xD7};

// A mask whose bytes are easy to follow: 0x10, 0x21, ..., 0xCB.
SimActuator::Config TestConfig(bool mask) {
    SimActuator::Config c;
    c.mask = mask;
    for (size_t i = 0; i < 12; ++i) c.maskBytes[i] = static_cast<uint8_t>(0x10 + 0x11 * i);
    c.statusWord = 0x1234;
    c.actualValue = 0x0BB8;
    return c;
}

Bytes Exchange(SimActuator& a, const Bytes& request) {
    a.Receive(request.data(), request.size());
    Bytes out(a.Available());
    out.resize(a.Take(out.data(), out.size()));
    return out;
}

Bytes Request(uint16_t control, uint32_t value) {
    Bytes b = {0x02,
               0x0C,
               0x01,
               static_cast<uint8_t>(control >> 8),
               static_cast<uint8_t>(control),
               static_cast<uint8_t>(value >> 24),
               static_cast<uint8_t>(value >> 16),
               static_cast<uint8_t>(value >> 8),
               static_cast<uint8_t>(value),
               0,
               0,
               0,
               0};
    uint8_t x = 0;
    for (uint8_t v : b) x ^= v;
    b.push_back(x);
    return b;
}

uint32_t ReplyValue(const Bytes& r) {
    return static_cast<uint32_t>(r[5]) << 24 | static_cast<uint32_t>(r[6]) << 16 | static_cast<uint32_t>(r[7]) << 8 |
           r[8];
}

TEST(SimActuatorFrames, HandshakeHandsOutMaskThenMasksBothDirections) {
    SimActuator a(TestConfig(true));
    // Mask byte i sits at frame position 5, 1, 8, 12, 10, 2, 4, 7, 9, 3, 6, 11.
    EXPECT_EQ(Exchange(a, kHandshake),
              (Bytes{0x03, 0x21, 0x65, 0xA9, 0x76, 0x10, 0xBA, 0x87, 0x32, 0x98, 0x54, 0xCB, 0x43, 0xC3}));
    EXPECT_TRUE(a.MaskInForce());

    // Read register 211 (firmware characters 1-4, "3180"), masked; the check byte covers the masked bytes.
    const Bytes request = {0x02, 0x1C, 0x20, 0x22, 0x90, 0x54, 0x65, 0x76, 0x87, 0x98, 0xA9, 0xBA, 0xCB, 0x0C};
    EXPECT_EQ(Exchange(a, request),
              (Bytes{0x02, 0x1C, 0x20, 0x22, 0x90, 0x64, 0x5D, 0x47, 0xB4, 0x8A, 0x9D, 0xB1, 0x73, 0x93}));
    const auto log = a.Requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[0].handshake);
    EXPECT_FALSE(log[0].masked);
    EXPECT_TRUE(log[1].masked);
    EXPECT_EQ(log[1].command, 0x1000);
    EXPECT_EQ(log[1].number, 211);
}

TEST(SimActuatorFrames, PlainRequestWhileMaskedIsAnsweredPlainUnlessStrict) {
    for (bool strict : {false, true}) {
        auto c = TestConfig(true);
        c.strictMask = strict;
        SimActuator a(c);
        Exchange(a, kHandshake);
        // After a reopen without handshake the program sends plain frames.
        EXPECT_EQ(Exchange(a, kWrite93), strict ? Bytes{} : kEcho93) << "strict " << strict;
    }
}

TEST(SimActuatorFrames, BlockReplyUnderPlainAccess) {
    auto c = TestConfig(false);
    c.blocks[90] = {};
    c.blocks[90][0] = 0xFFF6;
    c.blocks[90][1] = 0x0102;
    SimActuator a(c);
    ASSERT_EQ(Exchange(a, kWrite93), kEcho93);
    const Bytes reply = Exchange(a, Request(0x1000 | 90, 0));
    ASSERT_EQ(reply.size(), sim::kBlockSize);
    Bytes expected(sim::kBlockSize, 0);
    const Bytes head = {0x02, 0xE0, 0x01, 0x10, 0x5A, 0xFF, 0xF6, 0x01, 0x02};
    std::copy(head.begin(), head.end(), expected.begin());
    expected[225] = 0xA3;
    EXPECT_EQ(reply, expected);

    // Under full access the same number is an ordinary register.
    Exchange(a, Request(0x2000, 211));
    EXPECT_EQ(Exchange(a, Request(0x1000 | 90, 0)).size(), sim::kTelegramSize);
}

TEST(SimActuatorFrames, RecordingStreamIsRawAndLongEnough) {
    SimActuator a(TestConfig(false));
    const Bytes stream = Exchange(a, Request(0x3001, 0));
    EXPECT_EQ(stream, a.GetConfig().recording);
    EXPECT_GE(stream.size(), 5000u);
    EXPECT_LE(stream.size(), 15000u);
    const std::string text(stream.begin(), stream.end());
    EXPECT_EQ(text.rfind("Version:;1.0\n\nTorque chart 1 => Position CLOSE:;0,00;", 0), 0u);
    EXPECT_NE(text.find("Torque measurement flange:;No;"), std::string::npos);
}

// Each fault mode on the first request after a plain handshake (write 93 to register 0).
struct FaultCase {
    FaultMode mode;
    Bytes reply;
    uint32_t accessAfter;
};

TEST(SimActuatorFrames, FaultModesChangeTheByteStream) {
    Bytes wrongKind = kEcho93;
    wrongKind[3] = 0x20;
    wrongKind[13] ^= 0x30;
    Bytes badCheck = kEcho93;
    badCheck[13] ^= 0xFF;
    Bytes wrongEcho = kEcho93;
    wrongEcho[8] = 0x5C;
    wrongEcho[13] ^= 0x01;
    Bytes stray = {0x00};
    stray.insert(stray.end(), kEcho93.begin(), kEcho93.end());
    const FaultCase cases[] = {
        {FaultMode::None, kEcho93, 93},
        {FaultMode::Silence, {}, 255},
        {FaultMode::StrayByte, stray, 93},
        {FaultMode::WrongReplyKind, wrongKind, 93},
        {FaultMode::BadCheckByte, badCheck, 93},
        {FaultMode::WrongWriteEcho, wrongEcho, 255},
        {FaultMode::ShortStream, Bytes(kEcho93.begin(), kEcho93.end() - 1), 93},
        {FaultMode::Disconnect, {}, 255},
    };
    for (const auto& fc : cases) {
        SCOPED_TRACE(sim::FaultModeName(fc.mode));
        auto c = TestConfig(false);
        c.fault = fc.mode;
        c.faultAfter = 1;
        SimActuator a(c);
        ASSERT_EQ(Exchange(a, kHandshake).size(), sim::kTelegramSize);
        EXPECT_EQ(Exchange(a, kWrite93), fc.reply);
        EXPECT_EQ(a.Access(), fc.accessAfter);
        // The window is one request wide: the next one is answered normally, unless the line is gone.
        const bool gone = fc.mode == FaultMode::Disconnect;
        EXPECT_EQ(a.Disconnected(), gone);
        EXPECT_EQ(Exchange(a, kWrite93), gone ? Bytes{} : kEcho93);
    }
}

TEST(SimActuatorFrames, FaultsOnHandshakeAndBlocks) {
    {  // A hand-out with a bad check byte.
        auto c = TestConfig(true);
        c.fault = FaultMode::BadCheckByte;
        SimActuator a(c);
        const Bytes r = Exchange(a, kHandshake);
        ASSERT_EQ(r.size(), sim::kTelegramSize);
        EXPECT_EQ(r[13], 0xC3 ^ 0xFF);
    }
    {  // Only the fourth handshake is answered.
        auto c = TestConfig(true);
        c.fault = FaultMode::AnswerOnlyFourthHandshake;
        SimActuator a(c);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(Exchange(a, kHandshake).empty()) << i;
        EXPECT_EQ(Exchange(a, kHandshake)[0], 0x03);
    }
    {  // Short stream: a block loses its last byte, the recording is cut to shortLength.
        auto c = TestConfig(false);
        c.fault = FaultMode::ShortStream;
        c.faultAfter = 1;
        c.faultCount = 2;
        SimActuator a(c);
        Exchange(a, kWrite93);
        EXPECT_EQ(Exchange(a, Request(0x1000 | 88, 0)).size(), sim::kBlockSize - 1);
        EXPECT_EQ(Exchange(a, Request(0x3001, 0)).size(), 4999u);
    }
    {  // Silence for three requests after the first.
        auto c = TestConfig(false);
        c.fault = FaultMode::Silence;
        c.faultAfter = 1;
        c.faultCount = 3;
        SimActuator a(c);
        std::vector<size_t> sizes;
        for (int i = 0; i < 6; ++i) sizes.push_back(Exchange(a, kWrite93).size());
        EXPECT_EQ(sizes, (std::vector<size_t>{14, 0, 0, 0, 14, 14}));
    }
}

TEST(SimActuatorFrames, FramingDropsNoiseAndBadCheckBytes) {
    SimActuator a(TestConfig(false));
    Bytes bad = kWrite93;
    bad[13] ^= 1;
    EXPECT_TRUE(Exchange(a, bad).empty());
    EXPECT_EQ(a.BadFrames(), 1u);
    // Noise, then a request split over two writes.
    Bytes noise = {0xFF, 0x13, 0x11};
    noise.insert(noise.end(), kWrite93.begin(), kWrite93.begin() + 5);
    EXPECT_TRUE(Exchange(a, noise).empty());
    EXPECT_EQ(Exchange(a, Bytes(kWrite93.begin() + 5, kWrite93.end())), kEcho93);
    EXPECT_EQ(a.RequestCount(), 1u);
}

TEST(SimActuatorFrames, IdentityAndBanks) {
    auto c = TestConfig(false);
    c.firmware = "304000002";
    c.orderNumber = "8QA73015EB204AB1";
    c.worksNumber = 42;
    SimActuator a(c);
    const auto read = [&](uint16_t control) { return ReplyValue(Exchange(a, Request(control, 0))); };
    Exchange(a, Request(0x2000, 211));
    EXPECT_EQ(read(0x1000 | 0), 211u);            // register 0 answers the access value
    EXPECT_EQ(read(0x1000 | 205), 0x3741'5138u);  // "8QA7", least significant byte first
    EXPECT_EQ(read(0x1000 | 208), 0x3142'4134u);  // "4AB1"
    EXPECT_EQ(read(0x1000 | 213), static_cast<uint32_t>('2'));
    EXPECT_EQ(read(0x1000 | 204), 0u);
    EXPECT_EQ(read(0x1000 | 203), 42u);
    EXPECT_EQ(read(0x9000 | 111), 150u);  // converter power
    EXPECT_EQ(read(0x1000 | 111), 255u);  // the same number in the parameter bank: no alternative mode

    // Under service access 203 is the clock; a write lands in that bank only.
    Exchange(a, Request(0x2000, 67));
    EXPECT_EQ(read(0x1000 | 203), (24u << 24) | (5u << 16) | (5u << 8) | 3u);
    Exchange(a, Request(0x2000 | 203, 0x19010203));
    EXPECT_EQ(a.GetRegister(67, 203), 0x19010203u);
    EXPECT_EQ(a.GetRegister(211, 203), 42u);

    // Parameters written under full access read back under plain access; EEPROM is its own bank.
    Exchange(a, Request(0x2000, 211));
    Exchange(a, Request(0x2000 | 115, 7));
    Exchange(a, Request(0x8000 | 115, 9));
    Exchange(a, Request(0x2000, 93));
    EXPECT_EQ(read(0x1000 | 115), 7u);
    EXPECT_EQ(read(0x4000 | 115), 9u);

    a.SetRegister(211, 0, 0);  // make register 0 read 0
    EXPECT_EQ(read(0x1000 | 0), 0u);
}

TEST(SimActuatorFrames, UnansweredRegistersAndLog) {
    auto c = TestConfig(false);
    c.unansweredRegisters = {77};
    SimActuator a(c);
    EXPECT_TRUE(Exchange(a, Request(0x1000 | 77, 0)).empty());
    EXPECT_EQ(Exchange(a, Request(0x1000 | 76, 0)).size(), sim::kTelegramSize);
    const auto log = a.Requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].number, 77);
    EXPECT_FALSE(log[0].answered);
    EXPECT_EQ(log[1].number, 76);
    EXPECT_TRUE(log[1].answered);
    a.ClearLog();
    EXPECT_EQ(a.RequestCount(), 0u);
}

}  // namespace

}  // namespace test_sim_actuator_frames
