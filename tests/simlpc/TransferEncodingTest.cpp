// Data into the target's RAM buffer: hex packets, binary bursts with their checksum,
// consecutive download buffers, word reads.
#include <gtest/gtest.h>

#include "SimHost.h"

using simtest::Ok;
using simtest::SimHost;

namespace {
// Builds a raw byte string, so a burst can carry zero bytes, CR, LF and "=".
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s.push_back(static_cast<char>(v));
    return s;
}
}  // namespace

TEST(LpcTransfer, HexPacketsStoreLittleEndianWordsAtTheirOffset) {
    SimHost h;
    // 8 words make a 32-byte buffer filled with 0xEE.
    EXPECT_EQ(h.Cmd("dataSet 8 ee"), Ok());
    // Bytes 01..08 as the host encodes them: two words, least significant byte first.
    EXPECT_EQ(h.Cmd("dataPacket 0 4030201 8070605"), Ok());
    // Offset 0x18 is byte 24, so DEADBEEF lands there least significant byte first.
    EXPECT_EQ(h.Cmd("dataPacket 18 deadbeef"), Ok());
    const auto ram = h.target->Ram();
    // The buffer is 32 bytes: filled with EE, then the words; RAM beyond it is untouched.
    std::vector<std::uint8_t> want(34, 0xEE);
    for (int i = 0; i < 8; ++i) want[i] = static_cast<std::uint8_t>(i + 1);
    want[24] = 0xEF, want[25] = 0xBE, want[26] = 0xAD, want[27] = 0xDE;
    // want covers 34 bytes, so the two bytes just past the buffer, 32 and 33, are checked to stay
    // 0.
    want[32] = want[33] = 0;
    EXPECT_EQ(std::vector<std::uint8_t>(ram.begin(), ram.begin() + 34), want);
    // Two words from 0x1c would end at 0x24, past the 0x20-byte buffer.
    EXPECT_EQ(h.Cmd("dataPacket 1c 1 2"), "LPC_ERROR Data at offset 0x1c exceed the buffer of 0x20 bytes\r\n");
    EXPECT_EQ(h.Cmd("dataPacket 0"), "LPC_ERROR No data words\r\n");
}

// The checksum is the 32-bit sum of little-endian words, with the last partial word padded by
// 0xFF. For example, 0xFFFFFFFF + 0xFFFF0201 = 0x1FFFF0200 truncates to 0xFFFF0200.
TEST(LpcTransfer, BurstChecksumCompletesTheLastWordWithFF) {
    struct Case {
        std::string data;
        std::string sum;
    } cases[] = {
        {Bytes({1, 2, 3, 4, 5}), "4030106"},                        // 0x04030201 + 0xFFFFFF05
        {Bytes({0x0D, 0x0A, '=', 0}), "3d0a0d"},                    // line-end bytes are data inside a burst
        {Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x02}), "ffff0200"},  // sum wraps at 32 bits
        {Bytes({0x80}), "ffffff80"},
    };
    for (const auto& c : cases) {
        SimHost h;
        // 16 zero bytes, so any byte not written stays 0.
        h.Cmd("dataSet 4 0");
        // std::to_string writes decimal, which matches hex for these sizes of at most 6. The burst
        // goes to offset 2.
        const std::string head = "databurst " + std::to_string(c.data.size()) + " 2 " + c.sum;
        EXPECT_EQ(h.Cmd(head), Ok()) << head;
        // The data bytes follow without "=" or CR, and the burst's reply comes once the last byte
        // arrives.
        EXPECT_EQ(h.Raw(c.data), Ok()) << head;
        const auto ram = h.target->Ram();
        EXPECT_EQ(std::string(ram.begin() + 2, ram.begin() + 2 + c.data.size()), c.data) << head;
        EXPECT_EQ(ram[0], 0);
    }
}

TEST(LpcTransfer, BurstArrivingInPiecesAndFollowedByALine) {
    SimHost h;
    h.Cmd("dataSet 4 ff");
    EXPECT_EQ(h.Cmd("databurst 5 0 4030106"), Ok());
    // Two of five bytes arrived, so there is no reply yet.
    EXPECT_EQ(h.Raw(Bytes({1, 2})), "");
    // The last three bytes end the burst, and "=print 9" right after them is parsed as a normal
    // line.
    EXPECT_EQ(h.Raw(Bytes({3, 4, 5}) + "=print 9\r"), Ok() + Ok({"9"}));
    EXPECT_EQ(h.target->Ram()[4], 5);
    // Byte 4 is the burst's last byte, and byte 5 keeps the 0xFF fill.
    EXPECT_EQ(h.target->Ram()[5], 0xFF);
}

TEST(LpcTransfer, BadBurstsAreRefused) {
    SimHost h;
    EXPECT_EQ(h.Cmd("databurst 4 0 0"), "LPC_ERROR No buffer set (dataSet)\r\n");
    h.Cmd("dataSet 4 ff");
    // 0x10 bytes at offset 8 would need 0x18 bytes of the 0x10-byte buffer.
    EXPECT_EQ(h.Cmd("databurst 10 8 0"), "LPC_ERROR Burst of 0x10 bytes does not fit the buffer of 0x10 bytes\r\n");
    EXPECT_EQ(h.Cmd("databurst 0 0 0"), "LPC_ERROR Burst of 0x0 bytes does not fit the buffer of 0x10 bytes\r\n");
    // The header is accepted; the checksum is only checked once the data has arrived.
    EXPECT_EQ(h.Cmd("databurst 4 0 1234"), Ok());
    EXPECT_EQ(h.Raw(Bytes({1, 2, 3, 4})),
              "LPC_ERROR Checksum mismatch (received 0x00001234, calculated 0x04030201)\r\n");
    // A failed burst does not even apply the dataSet fill, so RAM keeps its initial zero.
    EXPECT_EQ(h.target->Ram()[0], 0);  // nothing stored, buffer not even preset
    EXPECT_EQ(h.Cmd("dataSet 20000 ff"), "LPC_ERROR Invalid buffer of 0x20000 words or fill value\r\n");
}

// Each dataSet after a buffer that received data starts the next buffer right behind it: 64-byte
// buffers at 0x00, 0x40 and 0x80.
TEST(LpcTransfer, DownloadBuffersFollowEachOtherInRam) {
    sim::LpcTarget::Config cfg;
    cfg.ramSize = 0x100;
    SimHost h(cfg);
    // Three buffers of 64 bytes as a download sends them; the last dataSet carries no data.
    for (int buffer = 0; buffer < 3; ++buffer) {
        EXPECT_EQ(h.Cmd("dataSet 10 0"), Ok());
        char line[64];
        // Multiplying by 0x01010101 makes every byte equal the buffer number plus one.
        const std::uint32_t w = 0x01010101u * static_cast<std::uint32_t>(buffer + 1);
        std::snprintf(line, sizeof line, "dataPacket 0 %x %x", w, w);
        EXPECT_EQ(h.Cmd(line), Ok());
    }
    EXPECT_EQ(h.Cmd("dataSet 10 0"), Ok());
    const auto ram = h.target->Ram();
    EXPECT_EQ(ram[0x00], 1);
    EXPECT_EQ(ram[0x40], 2);
    // Two words are 8 bytes, so 0x87 is the last written byte of the third buffer and 0x88 keeps
    // the fill.
    EXPECT_EQ(ram[0x87], 3);
    EXPECT_EQ(ram[0x88], 0);
    // A fifth buffer no longer fits the RAM.
    EXPECT_EQ(h.Cmd("dataPacket 0 1"), Ok());
    // The fifth buffer would start at 0x100, the end of the RAM; dataSet accepts it, and only the
    // dataPacket fails.
    EXPECT_EQ(h.Cmd("dataSet 10 0"), Ok());
    EXPECT_EQ(h.Cmd("dataPacket 0 1"), "LPC_ERROR Buffer exceeds RAM\r\n");
}

// After a programPage the next dataSet starts again at the RAM start, unlike the download flow.
TEST(LpcTransfer, ProgramFlowReusesTheBufferFromRamStart) {
    SimHost h;
    for (std::uint32_t page = 0; page < 3; ++page) {
        EXPECT_EQ(h.Cmd("dataSet 80 ff"), Ok());
        char line[64];
        std::snprintf(line, sizeof line, "dataPacket 0 %x", 0xA0u + page);
        EXPECT_EQ(h.Cmd(line), Ok());
        // One 512-byte buffer is one page, so the pages are 0x200 apart.
        std::snprintf(line, sizeof line, "programPage %x 1", 0x1A000000u + page * 0x200);
        EXPECT_EQ(h.Cmd(line), Ok());
    }
    EXPECT_EQ(h.Cmd("dataSet 80 ff"), Ok());
    // The image is selected by the memory's name.
    const auto image = h.target->FlashImage("banka");
    EXPECT_EQ(image[0x000], 0xA0);
    EXPECT_EQ(image[0x200], 0xA1);
    EXPECT_EQ(image[0x400], 0xA2);
    // Only the first word of each page was sent, so 0x404 keeps the 0xFF fill.
    EXPECT_EQ(image[0x404], 0xFF);
}

TEST(LpcTransfer, ReadWordFromFlashAndRam) {
    SimHost h;
    h.target->PresetFlash(0x1A00001C, {0x78, 0x56, 0x34, 0x12});
    // A "0x" prefix is accepted, and the word reads little-endian.
    EXPECT_EQ(h.Cmd("readWord 0x1a00001c"), Ok({"12345678"}));
    h.Cmd("dataSet 4 ab");
    h.Cmd("dataPacket 0 11223344");
    // 0x10000000 is where the buffer starts in RAM. Ten words are read: one sent word, three fill
    // words of the 16-byte buffer, then zeros, with eight words per line.
    EXPECT_EQ(h.Cmd("readWord 10000000 a"),
              Ok({"11223344 abababab abababab abababab 00000000 00000000 00000000 00000000", "00000000 00000000"}));
    EXPECT_EQ(h.Cmd("readWord 1a000002"), "LPC_ERROR Address 0x1a000002 is not word aligned\r\n");
    EXPECT_EQ(h.Cmd("readWord 20000000"), "LPC_ERROR Invalid address 0x20000000\r\n");
    // 0x101 words is more than one read accepts.
    EXPECT_EQ(h.Cmd("readWord 1a000000 101"), "LPC_ERROR Invalid word count 0x101\r\n");
}
