// Flash behaviour of the simulated target: programming only clears bits, erase regions,
// write protection, blank check and verify, page rules.
#include <gtest/gtest.h>

#include <numeric>

#include "SimHost.h"

using simtest::Ok;
using simtest::SimHost;

namespace {

// Flash address that the default-configured target accepts for programPage, verifyPage and
// eraseFlash; only tests using SimHost without a custom Config rely on it.
constexpr std::uint32_t kBankA = 0x1A000000;

// Small memory: four sectors of 1 KiB, pages of 256 bytes, sector 3 protected.
sim::LpcTarget::Config SmallFlash() {
    sim::LpcTarget::Config cfg;
    // Sectors start at 0x1000, 0x1400, 0x1800 and 0x1C00, so the memory ends at 0x2000; after an
    // erase the tests see 0xFF bytes.
    cfg.flash = {sim::FlashLayout{"Tiny", 0x1000, {0x400, 0x400, 0x400, 0x400}, 0x100, 0, 0xFF, {3}}};
    // 4 KiB of RAM, enough for the 512-byte buffer of "dataSet 80".
    cfg.ramSize = 0x1000;
    return cfg;
}

// Words of a page as dataPacket arguments.
std::string Words(const std::vector<std::uint8_t>& bytes) {
    std::string s;
    char buf[16];
    // bytes.size() must be a multiple of four, because each step reads four elements.
    for (size_t i = 0; i < bytes.size(); i += 4) {
        std::uint32_t w =
            bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | static_cast<std::uint32_t>(bytes[i + 3]) << 24;
        // Hex without leading zeros, one space before each word, as dataPacket expects.
        std::snprintf(buf, sizeof buf, " %x", w);
        s += buf;
    }
    return s;
}

// Loads one page of data into the buffer and programs (or verifies) it at addr.
std::string PageOp(SimHost& h, const char* op, std::uint32_t addr, const std::vector<std::uint8_t>& page) {
    char set[32];
    // Word count in hex with fill ff: a 512-byte page gives "dataSet 80 ff".
    std::snprintf(set, sizeof set, "dataSet %zx ff", page.size() / 4);
    std::string out = h.Cmd(set);
    out += h.Cmd("dataPacket 0" + Words(page));
    char line[64];
    std::snprintf(line, sizeof line, "%s %x 1", op, addr);
    // All three replies are concatenated, so success compares equal to Ok() + Ok() + Ok().
    return out + h.Cmd(line);
}

}  // namespace

TEST(LpcFlashMemory, ProgramWithoutEraseOnlyClearsBits) {
    sim::FlashMemory m(sim::FlashLayout{"M", 0, {0x100}, 0x10, 0, 0xFF, {}});
    const std::uint8_t first[] = {0xF0, 0x0F, 0xAA};
    const std::uint8_t second[] = {0x3C, 0xFF, 0x55};
    // An empty string is the success result of Program, Erase and Region.
    EXPECT_EQ(m.Program(0x10, first, 3), "");
    EXPECT_EQ(m.Program(0x10, second, 3), "");
    // The second write ANDs with the first: 0xF0 & 0x3C = 0x30, 0x0F & 0xFF = 0x0F, 0xAA & 0x55 =
    // 0x00.
    EXPECT_EQ(m.Image()[0x10], 0x30);
    EXPECT_EQ(m.Image()[0x11], 0x0F);
    EXPECT_EQ(m.Image()[0x12], 0x00);
    // The first differing byte is at 0x10 (0x30 stored, 0x3C wanted), and its address is returned.
    EXPECT_EQ(m.FirstMismatch(0x10, second, 3), 0x10u);
    EXPECT_EQ(m.Erase(0, 0x100), "");
    EXPECT_FALSE(m.FirstNonBlank(0, 0x100).has_value());
}

TEST(LpcFlashMemory, RegionsAndRanges) {
    // Sectors of 0x800 + 0x400 + 0x400 fill exactly 0x1000 bytes, so the memory ends right at the
    // 4 GiB boundary.
    sim::FlashMemory m(sim::FlashLayout{"M", 0xFFFFF000, {0x800, 0x400, 0x400}, 0x100, 0, 0xFF, {}});
    std::uint32_t start = 0, len = 0;
    // The memory's base address selects the whole memory.
    EXPECT_EQ(m.Region(0xFFFFF000, start, len), "");
    EXPECT_EQ(len, 0x1000u);
    // A sector's start address selects just that sector.
    EXPECT_EQ(m.Region(0xFFFFFC00, start, len), "");
    EXPECT_EQ(start, 0xFFFFFC00u);
    EXPECT_EQ(len, 0x400u);
    // 0xFFFFF100 lies inside sector 0 but is not its start, so Region returns an error text.
    EXPECT_NE(m.Region(0xFFFFF100, start, len), "");
    EXPECT_EQ(m.SectorAt(0xFFFFFFFF), 2);
    EXPECT_TRUE(m.ContainsRange(0xFFFFFF00, 0x100));
    EXPECT_FALSE(m.ContainsRange(0xFFFFFF00, 0x101));  // would wrap past 4 GiB
    // 0x200 bytes from 0xFFFFFF00 would pass 4 GiB, so the constructor throws.
    EXPECT_THROW(sim::FlashMemory(sim::FlashLayout{"W", 0xFFFFFF00, {0x200}, 0x100, 0, 0xFF, {}}),
                 std::invalid_argument);
}

TEST(LpcFlash, ProgrammingTwiceWithoutEraseFailsVerify) {
    SimHost h;
    std::vector<std::uint8_t> a(512), b(512);
    // The bytes wrap at 256: a holds 0..255 twice, b starts at 7.
    std::iota(a.begin(), a.end(), 0);
    std::iota(b.begin(), b.end(), 7);
    EXPECT_EQ(PageOp(h, "programPage", kBankA, a), Ok() + Ok() + Ok());
    EXPECT_EQ(PageOp(h, "verifyPage", kBankA, a), Ok() + Ok() + Ok());
    // Programming over data without an erase still reports OK; only verify reveals the result.
    EXPECT_EQ(PageOp(h, "programPage", kBankA, b), Ok() + Ok() + Ok());
    const std::string verify = PageOp(h, "verifyPage", kBankA, b);
    // The first byte holds a[0] & b[0] = 0 & 7 = 0, while the data byte is 0x07.
    EXPECT_NE(verify.find("LPC_ERROR Verify failed at 0x1a000000 (flash 0x00, data 0x07)"), std::string::npos)
        << verify;
    for (size_t i = 0; i < 512; ++i) ASSERT_EQ(h.target->FlashImage()[i], a[i] & b[i]) << i;

    // The bank's base address erases the whole bank, so b can then be programmed exactly.
    EXPECT_EQ(h.Cmd("eraseFlash 1a000000"), Ok());
    EXPECT_EQ(PageOp(h, "programPage", kBankA, b), Ok() + Ok() + Ok());
    EXPECT_EQ(PageOp(h, "verifyPage", kBankA, b), Ok() + Ok() + Ok());
}

TEST(LpcFlash, EraseSectorOrWholeMemoryAndBlankCheck) {
    SimHost h(SmallFlash());
    // Zeros fill sectors 0 to 2 (0xC00 bytes), leaving the protected sector 3 untouched.
    h.target->PresetFlash(0x1000, std::vector<std::uint8_t>(0xC00, 0));
    EXPECT_EQ(h.Cmd("blankCheck 1400"), "LPC_ERROR Not blank at 0x00001400\r\n");
    EXPECT_EQ(h.Cmd("eraseFlash 1400"), Ok());  // sector 1 only
    EXPECT_EQ(h.Cmd("blankCheck 1400"), Ok());
    // Only sector 1 was erased, so sector 0 is still zero.
    EXPECT_EQ(h.Cmd("blankCheck 1000"), "LPC_ERROR Not blank at 0x00001000\r\n");
    EXPECT_EQ(h.Cmd("eraseFlash 1200"), "LPC_ERROR Address 0x00001200 is not the start of a sector\r\n");
    EXPECT_EQ(h.Cmd("eraseFlash 9000"), "LPC_ERROR No flash memory at 0x00009000\r\n");
    // FlashImage indexes from the memory's base: 0x3FF is the last byte of sector 0, and 0x400 is
    // the first byte of the erased sector 1.
    EXPECT_EQ(h.target->FlashImage()[0x3FF], 0x00);
    EXPECT_EQ(h.target->FlashImage()[0x400], 0xFF);
}

TEST(LpcFlash, WriteProtectedSectorRefusesEraseAndProgram) {
    SimHost h(SmallFlash());
    // A single 0x12 byte is placed at the memory's start, so it shows whether a refused erase
    // changed anything.
    h.target->PresetFlash(0x1000, {0x12});
    // The whole-memory erase touches sector 3: nothing at all is erased.
    EXPECT_EQ(h.Cmd("eraseFlash 1000"), "LPC_ERROR Sector 3 of Tiny is write protected\r\n");
    EXPECT_EQ(h.target->FlashImage()[0], 0x12);
    EXPECT_EQ(h.Cmd("eraseFlash 1c00"), "LPC_ERROR Sector 3 of Tiny is write protected\r\n");
    const std::vector<std::uint8_t> zeros(256, 0);
    EXPECT_NE(PageOp(h, "programPage", 0x1C00, zeros).find("write protected"), std::string::npos);
    // Image offset 0xC00 is address 0x1C00, which keeps its erased value.
    EXPECT_EQ(h.target->FlashImage()[0xC00], 0xFF);
    // Sector 2 is not protected, so the same page is accepted there.
    EXPECT_EQ(PageOp(h, "programPage", 0x1800, zeros), Ok() + Ok() + Ok());
}

TEST(LpcFlash, PageRulesOfProgramAndVerify) {
    SimHost h(SmallFlash());
    struct Case {
        std::string line, reply;
    } cases[] = {
        {"programPage 1080 1", "LPC_ERROR Address 0x00001080 is not page aligned\r\n"},
        {"programPage 1f00 2", "LPC_ERROR Invalid page count 0x2\r\n"},  // past the memory's end
        {"programPage 1000 0", "LPC_ERROR Invalid page count 0x0\r\n"},
        {"programPage 1000 3", "LPC_ERROR 0x300 bytes exceed the buffer\r\n"},
        {"verifyPage 5000 1", "LPC_ERROR No flash memory at 0x00005000\r\n"},
    };
    // 0x80 words are 512 bytes, two 256-byte pages. So a count of 3 needs 0x300 bytes, and 0x1F00
    // plus two pages would reach 0x2100, past the memory's end at 0x2000.
    h.Cmd("dataSet 80 ff");  // 512-byte buffer
    for (const Case& c : cases) EXPECT_EQ(h.Cmd(c.line), c.reply) << c.line;

    sim::LpcTarget::Config noPage = SmallFlash();
    // With a page size of 0, even the memory's start counts as not page aligned.
    noPage.flash[0].pageSize = 0;
    SimHost z(noPage);
    z.Cmd("dataSet 40 ff");
    EXPECT_EQ(z.Cmd("programPage 1000 1"), "LPC_ERROR Address 0x00001000 is not page aligned\r\n");
}

TEST(LpcFlash, PagesWithoutDataProgramTheBufferFill) {
    SimHost h(SmallFlash());
    // programPage needs a buffer from dataSet first.
    EXPECT_EQ(h.Cmd("programPage 1000 1"), "LPC_ERROR No buffer set (dataSet)\r\n");
    // 0x40 words are 256 bytes, one page already filled with 0x5A without any dataPacket.
    EXPECT_EQ(h.Cmd("dataSet 40 5a"), Ok());
    EXPECT_EQ(h.Cmd("programPage 1100 1"), Ok());
    const auto image = h.target->FlashImage();
    // Offsets 0x100 to 0x1FF hold the page at 0x1100, and the next page stays erased.
    EXPECT_EQ(image[0x100], 0x5A);
    EXPECT_EQ(image[0x1FF], 0x5A);
    EXPECT_EQ(image[0x200], 0xFF);
}
