// program, verify, erase, blankCheck and download against the simulated target's flash.
#ifdef QUILLO_HAVE_SIM_LPC

#include <cstring>
#include <random>
#include <regex>

#include "QuilloTestSupport.h"
#include "quillo/Encoders.h"
#include "sim/lpc/LpcTarget.h"
#include "sim/lpc/PtyLpcServer.h"

namespace quillo::test {
namespace {

// Deterministic pseudo-random content: the same n and seed always give the same bytes, so a
// failing comparison repeats exactly. Each byte is the low 8 bits of one mt19937 draw.
std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = char(rng() & 0xff);
    return s;
}

// Builds the image a checksummed transfer should leave. The first seven 32-bit words (bytes 0..27)
// are summed in host byte order, and word 7 (bytes 28..31) is overwritten with the negated sum, so
// all eight words add to zero mod 2^32. For example, words summing to 0x10 give a stored word of
// 0xfffffff0. The data must hold at least 32 bytes.
std::vector<uint8_t> withChecksum(const std::string& data) {
    std::vector<uint8_t> v(data.begin(), data.end());
    uint32_t sum = 0;
    for (int w = 0; w < 7; ++w) {
        uint32_t x;
        std::memcpy(&x, &v[size_t(w) * 4], 4);
        sum += x;
    }
    const uint32_t check = 0u - sum;
    std::memcpy(&v[28], &check, 4);
    return v;
}

class FlashTransfer : public QuilloTest {
protected:
    // Creates a fresh simulator and pseudo-terminal server. The simulator reads time through the
    // same ScaledClock that setClock hands to the tool, so its delays and the tool's time-outs
    // shrink by the same factor. A test that starts twice stops the previous server first.
    void start(sim::LpcTarget::Config cfg = {}) {
        cfg.clockNs = [this] { return scaled.nowNs(); };
        sim = std::make_unique<sim::LpcTarget>(cfg);
        server = std::make_unique<sim::PtyLpcServer>(*sim);
        // The string returned by Start is the device name passed with -d in script and runOnPort.
        port = server->Start();
        setClock(&scaled);
    }
    // Stops the server before the base TearDown resets the clock and removes the temp directory.
    void TearDown() override {
        if (server) server->Stop();
        QuilloTest::TearDown();
    }
    // Writes the text as run.qs in the temp directory, overwriting any earlier script. It appends
    // -d port -s path after the caller's options and runs through the real serial layer.
    RunResult script(const std::string& text, std::vector<std::string> options = {}) {
        const std::string path = writeFile(tempDir, "run.qs", text);
        options.insert(options.end(), {"-d", port, "-s", path});
        return runOnPort(options);
    }
    // Returns the simulator's command log from the first line starting with `first` to the end.
    // rfind at position 0 is a prefix test. With no match, find_if yields end and the result is
    // empty. This skips the handshake and layout queries that come before a transfer.
    std::vector<std::string> logFrom(const std::string& first) const {
        auto log = sim->CommandLog();
        auto it = std::find_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(first, 0) == 0; });
        return std::vector<std::string>(it, log.end());
    }
    // Time runs ten times faster than real time for both the tool and the simulator.
    ScaledClock scaled{10};
    std::unique_ptr<sim::LpcTarget> sim;
    std::unique_ptr<sim::PtyLpcServer> server;
    std::string port;
};

// The missing three bytes of the second word count as 0xff, so the words are 0x04030201 and
// 0xffffff05. Their sum, 0x104030106, wraps to 0x04030106.
TEST(QuilloEncoders, BurstChecksumCompletesLastWordWithFF) {
    const uint8_t five[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(burstChecksum(five, 5), 0x04030106u);
}

// Each option set gets its own simulator: start() builds a new one, and the server of the previous
// pass is stopped at the end of the loop body. A 20001-byte file ends in a partial word, which
// exercises padding with every encoding.
TEST_F(FlashTransfer, EraseProgramVerifyWithChecksumForEveryEncoding) {
    const std::string data = randomBytes(20001, 7);  // not a multiple of 4
    const std::string file = writeFile(tempDir, "fw.bin", data);
    const std::vector<std::vector<std::string>> settings = {
        {"-a", "1"}, {"-a", "1", "-m", "0x300"}, {"-a", "0"}, {"-a", "0", "-w", "7"}, {"-a", "0", "-w", "64"}};
    for (const auto& opts : settings) {
        start();
        // With +c, program stores withChecksum(data) rather than the raw file. verify +c must then
        // accept flash whose word 7 differs from the file.
        RunResult r = script("erase BankA\nprogram +c " + file + " BankA\nverify +c " + file + " BankA\n", opts);
        ASSERT_EQ(r.code, 0) << opts[1] << r.err;
        const auto image = sim->FlashImage("BankA");
        const auto expected = withChecksum(data);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), image.begin())) << opts[1];
        // Every byte past the 20001 data bytes must still read 0xff, so the partial last word was
        // padded with the erased value.
        EXPECT_TRUE(std::all_of(image.begin() + long(data.size()), image.end(), [](uint8_t b) { return b == 0xff; }));
        EXPECT_TRUE(contains(r.out, "\nProgrammed 20001 bytes to 0x1a000000 in ")) << r.out;
        EXPECT_TRUE(contains(r.out, "\nVerified 20001 bytes to 0x1a000000 in ")) << r.out;
        server->Stop();
    }
}

TEST_F(FlashTransfer, AddressListReadsTheFileOnAcrossItsAddresses) {
    // The file goes to the first address; the second finds nothing left: 0 bytes, no error.
    start();
    const std::string data = randomBytes(3000, 11);
    const std::string file = writeFile(tempDir, "fw.bin", data);
    RunResult r = script("erase BankA,BankB\nprogram " + file + " BankA,BankB\nverify " + file + " BankA,BankB\n");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto image = sim->FlashImage("BankA");
    // Only BankA is compared. The 0-byte share at 0x1b000000 is checked through its report line
    // alone.
    EXPECT_TRUE(std::equal(data.begin(), data.end(), image.begin(), [](char a, uint8_t b) { return uint8_t(a) == b; }));
    for (const char* done : {"\nProgrammed 3000 bytes to 0x1a000000 in ", "\nProgrammed 0 bytes to 0x1b000000 in ",
                             "\nVerified 3000 bytes to 0x1a000000 in ", "\nVerified 0 bytes to 0x1b000000 in "})
        EXPECT_TRUE(contains(r.out, done)) << done << "\n" << r.out;
}

TEST_F(FlashTransfer, PageAndBufferTranscript) {
    // The fourth layout field is the page size (512) and the fifth the buffer size, here 0.
    // ReportedLayoutErrors shows the fifth field's role through its 768-versus-512 warning.
    sim::LpcTarget::Config cfg;
    cfg.flash = {sim::FlashLayout{"IFLASH", 0x1a000000, std::vector<uint32_t>(8, 0x2000), 512, 0, 0xFF, {}}};
    start(cfg);
    const std::string data = randomBytes(1000, 3);
    const std::string file = writeFile(tempDir, "k.bin", data);
    RunResult r = script("program " + file + " IFLASH\n");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto sum1 = burstChecksum(reinterpret_cast<const uint8_t*>(data.data()), 512);
    const auto sum2 = burstChecksum(reinterpret_cast<const uint8_t*>(data.data()) + 512, 488);
    // 1000 bytes split into 512-byte pages: a burst of 0x200 bytes for 0x1a000000, then 0x1e8 =
    // 488 bytes for 0x1a000200, with 512 + 488 = 1000. Each burst is preceded by the same dataSet
    // line, and one more follows the last page.
    EXPECT_EQ(logFrom("dataSet"),
              (std::vector<std::string>{
                  "dataSet 80 ff", formatText("databurst 200 0 %x", sum1), "programPage 1a000000 1", "dataSet 80 ff",
                  formatText("databurst 1e8 0 %x", sum2), "programPage 1a000200 1", "dataSet 80 ff"}));
    EXPECT_EQ(r.err, "..");  // one progress dot per programmed buffer
}

TEST_F(FlashTransfer, FillValues) {
    start();
    // +w2 repeats 0x1234 as 16-bit values, low byte first, over 0x100 bytes. Offsets 0 and 0xfe
    // both hold 0x34, and offset 0x100, just past the fill, still reads 0xff.
    RunResult r = script(
        "program +w2 0x1234 BankB 0x100\n"
        "program +w1 cafe BankB+0x200 4\n"    // hex digits are a fill value: 0xfe
        "program 0x11223344 BankB+0x7fe00\n"  // no length: up to the memory's end only
        "verify +w1 FF BankB+0x400 0x100\n");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto img = sim->FlashImage("BankB");
    EXPECT_EQ(img[0], 0x34);
    EXPECT_EQ(img[1], 0x12);
    EXPECT_EQ(img[0xfe], 0x34);
    EXPECT_EQ(img[0xff], 0x12);
    EXPECT_EQ(img[0x100], 0xff);
    EXPECT_EQ(img[0x200], 0xfe);
    EXPECT_EQ(img[0x203], 0xfe);
    // Without a length, the fill runs from 0x7fe00 to BankB's end at 0x80000, which is 512 bytes.
    // Offset 0x7ffff is byte 3 of the last word, hence 0x11.
    EXPECT_EQ(img[0x7fe00], 0x44);
    EXPECT_EQ(img[0x7ffff], 0x11);
    EXPECT_TRUE(contains(r.out, "Programmed 512 bytes to 0x1b07fe00")) << r.out;
}

TEST_F(FlashTransfer, EraseAllAndSilentEraseDots) {
    sim::LpcTarget::Config cfg;
    // Each erase is simulated to take 2.6 s, long enough for the tool to print a silence dot.
    cfg.eraseMs = 2600;
    start(cfg);
    RunResult r = script("erase all\n");
    ASSERT_EQ(r.code, 0) << r.err;
    // erase all issues one eraseFlash per region, in the order the target lists them.
    EXPECT_EQ(logFrom("eraseFlash"),
              (std::vector<std::string>{"eraseFlash 1a000000", "eraseFlash 1b000000", "eraseFlash 14000000"}));
    // The groups capture the memory name, the progress dots before "...", and the elapsed seconds
    // to three decimals. The seconds are tool time from the shared scaled clock, so they cannot
    // fall below the simulated 2.6 s.
    const std::regex line(R"(Erasing (\w+) (\.*)\.\.\. completed in (\d+\.\d{3})s\n)");
    std::vector<std::string> names;
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), line), end; it != end; ++it) {
        names.push_back((*it)[1]);
        // A dot per second of silence: the target takes 2.6 s, but a busy machine may start the
        // wait late, so only the first dot is certain.
        EXPECT_GE((*it)[2].length(), 1u) << r.out;
        EXPECT_GE(std::stod((*it)[3]), 2.6);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"BankA", "BankB", "SPIFI"})) << r.out;
}

TEST_F(FlashTransfer, VerifyIgnoringTheChecksumWordAndFlashSemantics) {
    start();
    const std::string data = randomBytes(4096, 11);
    const std::string file = writeFile(tempDir, "a.bin", data);
    std::vector<uint8_t> stored(data.begin(), data.end());
    // Bytes 28 and 29 lie in the checksum word at 0x1a00001c. verify +i skips that word and
    // passes, while a plain verify fails exactly there.
    stored[28] = 0xef;
    stored[29] = 0xbe;
    sim->PresetFlash(0x1a000000, stored);
    RunResult r = script("readWord 0x1a000000 1\nverify +i " + file + " BankA\n");
    EXPECT_EQ(r.code, 0) << r.err;
    r = script("verify " + file + " BankA\n");
    EXPECT_EQ(r.code, -1);
    EXPECT_TRUE(contains(r.err, "Verify failed at 0x1a00001c")) << r.err;

    // Programming over data without an erase only clears bits: verify must fail.
    const std::string other = writeFile(tempDir, "b.bin", randomBytes(4096, 12));
    // The failing verify is the fourth script line, which is why the error carries ":4:".
    r = script("erase BankB\nprogram " + file + " BankB\nprogram " + other + " BankB\nverify " + other + " BankB\n");
    EXPECT_EQ(r.code, -1);
    EXPECT_TRUE(contains(r.err, "Error: ")) << r.err;
    EXPECT_TRUE(contains(r.err, ":4: Verify failed at")) << r.err;
}

TEST_F(FlashTransfer, ErrorMessages) {
    start();
    const std::string file = writeFile(tempDir, "e.bin", randomBytes(64, 5));
    const std::string big = writeFile(tempDir, "big.bin", randomBytes(0x400, 6));
    const std::pair<std::string, std::string> cases[] = {
        {"program", "program: Missing filename or fill_value \nUsage: program [+c|+wN] (<file>|<fill_value>)"},
        {"program +x " + file + " BankA", "Unknown option '+x' for command program"},
        {"program /nonexistent/x.bin BankA", "Cannot open program file '/nonexistent/x.bin'"},
        {"program +c 0xff BankA", "Checksum option not valid for fill operations"},
        {"erase +c BankA", "Checksum option not valid for fill operations"},
        {"program 0xff", "program: Missing address \nUsage: program"},
        {"erase", "erase: Missing address \nUsage: erase <baseAddress>"},
        {"program " + big + " BankA+0x7fe00",
         "Binary image " + big + " (size 1024) is too large for memory BankA+0x7fe00 (0x1a07fe00, size 524288)"},
        {"program 0xff 0x30000000", "No matching memory found 0x30000000 (0x30000000)"},
        {"program 0xff BankA+4", "Memory base address BankA+4 (0x1a000004) is not page aligned (PageSize=0x200)"},
        {"program +i " + file + " BankA", "Cannot use checksum ignore option with program command"},
        {"verify +c " + file + " BankA+0x200",
         "Checksum options may only be used when address is at the start of a flash region"},
        {"program 0xff Bank9", "Unknown memory 'Bank9'"},
        {"download", "Filename cannot be empty"},
        {"download +x " + file, "Unknown option '+x' for command download"},
        {"download /nonexistent/d.bin", "Cannot open download file '/nonexistent/d.bin'"},
        {"blankCheck BankA;program 0 BankA 4;blankCheck BankA", "Not blank at 0x1a000000"},
    };
    // Each case runs as one command-line command on the same simulator. It must exit with -1 and
    // report its text after a ": " prefix. In the last case, ';' joins several commands: four zero
    // bytes at the base make the second blankCheck fail. In the size case, 0x400 bytes at
    // BankA+0x7fe00 exceed the 0x200 bytes left in the 524288-byte memory.
    for (const auto& [cmd, text] : cases) {
        RunResult r = runOnPort({"-d", port, cmd});
        EXPECT_EQ(r.code, -1) << cmd;
        EXPECT_TRUE(contains(r.err, ": " + text)) << cmd << "\n" << r.err;
    }
}

TEST_F(FlashTransfer, ReportedLayoutErrors) {
    sim::LpcTarget::Config cfg;
    // ZERO reports page size 0. ODD has a 0x300 = 768-byte buffer that is not a multiple of its
    // 512-byte page. TOP starts at 0xffff0000, so 0x20000 bytes would pass 2^32.
    cfg.flash = {sim::FlashLayout{"ZERO", 0x20000000, {0x1000}, 0, 0, 0xFF, {}},
                 sim::FlashLayout{"ODD", 0x30000000, {0x1000}, 0x200, 0x300, 0xFF, {}},
                 sim::FlashLayout{"TOP", 0xffff0000, {0x10000}, 0x100, 0, 0xFF, {}}};
    start(cfg);
    RunResult r = runOnPort({"-d", port, "program 0xff ZERO 4"});
    EXPECT_TRUE(contains(r.err, "Memory ZERO reports a page size of 0")) << r.err;
    r = runOnPort({"-d", port, "program 0xff TOP 0x20000"});
    EXPECT_TRUE(contains(r.err, "Fill of 0x20000 bytes at 0xffff0000 wraps past 4 GiB")) << r.err;
    r = runOnPort({"-d", port, "program 0xab ODD 0x200"});
    // The buffer-size problem is only a warning: the buffer is ignored and the fill still
    // succeeds.
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.err,
                         "Warning: Internal issue. Buffersize not a multiple of page size (768 and 512). "
                         "Ignoring Buffersize\n"));
    server->Stop();

    // Same three layouts, but the target now claims five. The first command that needs the flash
    // list fails on the count mismatch.
    cfg.reportedFlashCount = 5;
    start(cfg);
    r = runOnPort({"-d", port, "erase ZERO"});
    EXPECT_TRUE(contains(r.err, "Mismatch between number of device and count of devices returned")) << r.err;
}

TEST_F(FlashTransfer, DownloadToRam) {
    start();
    const std::string data = randomBytes(40000, 9);
    const std::string file = writeFile(tempDir, "ram.bin", data);
    // The -m option sets 0x4000 = 16384-byte buffers, so 40000 bytes go out as 16384, 16384 and
    // 7232.
    RunResult r = script("download +c " + file + "\n", {"-m", "0x4000"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto ram = sim->Ram();
    const auto expected = withChecksum(data);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), ram.begin()));
    // RAM downloads report address 0x0, and +c applies the same checksum word as flash
    // programming.
    EXPECT_TRUE(contains(r.out, "\nDownloaded 40000 bytes to 0x0 in ")) << r.out;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '.'), 4);  // three buffer boundaries and the end
}

}  // namespace
}  // namespace quillo::test

#endif
