// Block reads and the recording download over a scripted port.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "FakeSerialPort.h"
#include "link/ComIO.h"
#include "support/FakeTickClock.h"

using commtest::FakeLine;
using commtest::FakePortInstall;
using Bytes = std::vector<uint8_t>;

namespace {

// The reply to a block request is 226 bytes: 0x02, the length 0xE0, 0x01, the type byte, the block
// number, then 110 big-endian words 0xFF00+i in bytes 5..224, and the XOR of bytes 0..224 in byte
// 225.
Bytes Block(uint8_t number, uint8_t typeByte = 0x10) {
    Bytes b(226, 0);
    b[0] = 0x02;
    b[1] = 0xE0;
    b[2] = 0x01;
    b[3] = typeByte;
    b[4] = number;
    for (int i = 0; i < 110; ++i) {
        const uint16_t w = static_cast<uint16_t>(0xFF00 + i);
        b[5 + 2 * i] = static_cast<uint8_t>(w >> 8);
        b[6 + 2 * i] = static_cast<uint8_t>(w);
    }
    uint8_t x = 0;
    for (int i = 0; i < 225; ++i) x ^= b[i];
    b[225] = x;
    return b;
}

class BlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        io = std::make_unique<CComIO>();
        // ReopenComPort goes through the fake factory. TearDown puts g_nInterfaceType back to 0 so
        // that later tests do not inherit it.
        g_nInterfaceType = 4;
        g_CommState = CommState{};
        g_nComPort = 3;
        ASSERT_EQ(io->ReopenComPort(3), 1);
    }
    void TearDown() override { g_nInterfaceType = 0; }

    // Sets the globals of a job step awaiting block 90, then calls ExchangeBlock twice. The reply
    // is queued by onWrite as soon as the request is written, and the second call's result is
    // returned; -1 means the first call failed.
    int BlockExchange(const Bytes& reply, BlockReply& block) {
        g_bJobStepActive = 1;
        g_bAwaitingAnswer = 1;
        g_wCommand = 0x1000;
        g_nTransferBlock = 90;
        block.bActive = 1;
        block.bPending = 1;
        line->onWrite = [reply](const Bytes&, FakeLine& l) { l.Push(reply); };
        if (!io->ExchangeBlock(&g_CommState, &block)) return -1;
        return io->ExchangeBlock(&g_CommState, &block);
    }

    plat::FakeTickClock clock;
    std::shared_ptr<FakeLine> line = std::make_shared<FakeLine>();
    FakePortInstall install{line};
    std::unique_ptr<CComIO> io;
};

TEST_F(BlockTest, AcceptedBlockFillsTheWords) {
    BlockReply block;
    ASSERT_EQ(BlockExchange(Block(90), block), 1);
    // The request is 14 bytes: block 90 appears as 0x5A and the check byte is 0x45.
    EXPECT_EQ(line->writes[0], (Bytes{0x02, 0x0C, 0x01, 0x10, 0x5A, 0, 0, 0, 0, 0, 0, 0, 0, 0x45}));
    EXPECT_EQ(block.nPort, 3);
    EXPECT_EQ(block.wType, 1);
    EXPECT_EQ(block.wNumber, 90);
    EXPECT_EQ(block.wValues[0], 0xFF00);
    EXPECT_EQ(block.wValues[109], 0xFF00 + 109);
    EXPECT_EQ(block.bPending, 0);
    EXPECT_EQ(g_bAwaitingAnswer, 0);
}

TEST_F(BlockTest, RejectedBlocks) {
    Bytes badCheck = Block(90);
    badCheck[225] ^= 1;
    // 225 bytes whose XOR over 0..224 is 0, so the zero left in byte 225 would match.
    Bytes shortZero = Block(90);
    // Byte 224 is recomputed as the XOR of bytes 0..223, so bytes 0..224 XOR to zero, and then
    // byte 225 is dropped. A receiver that pads the missing byte with zero would see a matching
    // check.
    shortZero[224] = 0;
    uint8_t x = 0;
    for (int i = 0; i < 224; ++i) x ^= shortZero[i];
    shortZero[224] = x;
    shortZero.resize(225);
    Bytes notE0 = Block(90);
    notE0[1] = 0xE1;
    // XOR-ing the change into the check byte keeps the check valid, so only the length byte is
    // wrong.
    notE0[225] ^= 0xE0 ^ 0xE1;
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"bad check byte", badCheck},       {"one byte short", shortZero}, {"other block echoed", Block(91)},
        {"type nibble 2", Block(90, 0x20)}, {"length byte not E0", notE0}, {"silence", {}},
    };
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        BlockReply block;
        const int purges = line->purges;
        EXPECT_EQ(BlockExchange(reply, block), 0);
        EXPECT_EQ(block.bPending, 1);
        EXPECT_EQ(g_bAwaitingAnswer, 1);
        EXPECT_EQ(line->purges, purges);  // a failed block is not purged: the caller reopens
        // Reply bytes a rejected case left unread are dropped, so each case starts from an empty
        // line.
        line->input.clear();
    }
}

TEST_F(BlockTest, InactiveBlockDoesNothing) {
    BlockReply block;
    g_bJobStepActive = 1;
    g_bAwaitingAnswer = 1;
    block.bActive = 0;
    block.bPending = 1;
    // An inactive block reports success without sending anything.
    EXPECT_EQ(io->ExchangeBlock(&g_CommState, &block), 1);
    EXPECT_TRUE(line->writes.empty());
}

class RecordingTest : public BlockTest {
protected:
    // Uses the same two-call pattern as BlockExchange; onWrite queues `bytes` ASCII digits cycling
    // through 0 to 9 as the recording.
    int Download(size_t bytes, uint16_t command = 0x3000, uint16_t number = 1) {
        g_bJobStepActive = 1;
        g_bAwaitingAnswer = 1;
        g_wCommand = command;
        g_nTransferBlock = number;
        g_dwValue = 0;
        line->onWrite = [bytes](const Bytes&, FakeLine& l) {
            for (size_t i = 0; i < bytes; ++i) l.input.push_back(static_cast<uint8_t>('0' + i % 10));
        };
        if (!io->DownloadRecording(&g_CommState)) return -1;
        return io->DownloadRecording(&g_CommState);
    }
    QTemporaryDir dir;
};

TEST_F(RecordingTest, LengthLimitsAndTheCurveFile) {
    const QString file = dir.filePath(QStringLiteral("TGraphTemp.csv"));
    io->SetCurveTempFile(file);
    // 4999 bytes is too short: the download fails, no file is made, and the answer is still
    // awaited.
    EXPECT_EQ(Download(4999), 0);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(g_bAwaitingAnswer, 1);

    EXPECT_EQ(Download(5000), 1);
    EXPECT_EQ(g_bAwaitingAnswer, 0);
    EXPECT_EQ(QFileInfo(file).size(), 5000);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    // The stored curve file must be readable and writable by its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // At most 15000 bytes are taken; the rest is left in the line.
    EXPECT_EQ(Download(15100), 1);
    EXPECT_EQ(QFileInfo(file).size(), 15000);

    // Any other request needs one byte.
    EXPECT_EQ(Download(1, 0x3000, 2), 1);
    // With zero bytes on the line, a request other than recording 1 fails.
    EXPECT_EQ(Download(0, 0x3000, 2), 0);
}

TEST_F(RecordingTest, CurveThatCannotBeStoredFails) {
    // A link where the file should be must not be followed, and a folder cannot be written.
    const QString target = dir.filePath(QStringLiteral("elsewhere.txt"));
    QFile t(target);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("keep");
    t.close();
    const QString link = dir.filePath(QStringLiteral("TGraphTemp.csv"));
    ASSERT_TRUE(QFile::link(target, link));
    // A symlink, a directory and an empty path each fail and leave the answer awaited.
    for (const QString& path : {link, dir.path(), QString()}) {
        SCOPED_TRACE(path.toStdString());
        io->SetCurveTempFile(path);
        EXPECT_EQ(Download(6000), 0);
        EXPECT_EQ(g_bAwaitingAnswer, 1);
    }
    // The target still holds "keep", so the link was not followed.
    QFile check(target);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("keep"));
}

}  // namespace
