#pragma once
// Simulated LPC target: the resident programming firmware's side of quillo's serial line,
// as a byte-stream state machine. Feed it what the host writes (Receive) and collect what
// it answers (Take); PtyLpcServer puts it on a pseudo-terminal.
//
// Line protocol
// - A command line starts with '=' and ends with CR or LF (CR LF counts once: the empty
//   line between them is dropped). Lines longer than 4095 characters are answered with
//   "LPC_ERROR Line too long" and discarded.
// - Any other printable byte outside a line is a single-character command; it is logged as
//   "@" + the character and acknowledged with "LPC_OK". Blanks, CR, LF and NUL outside a
//   line are ignored.
// - Until "batchmode 1" every command line is echoed first, as received ("=" included).
//   "batchmode 1" itself is still echoed; "batchmode 0" turns the echo back on. The echo is
//   sent once the line is complete, just before the reply.
// - A reply is zero or more data lines followed by one status line: "LPC_OK",
//   "LPC_ERROR <text>" or "LPC_FATAL <text>". Lines end with Config::eol (CR LF).
// - Numbers in arguments are hexadecimal, with or without "0x"; at most 8 digits.
// - Command words are compared ignoring case. Unknown words: "LPC_ERROR Unknown command '<word>'".
//
// Commands
// - print <text>          one data line with the text as received (used for synchronisation).
// - batchmode [0|1]       echo switch; without argument a data line "Batchmode = <n>".
// - DebugOptions <n>      stored, no effect.
// - queryFlash            "Number of Flash Devices = <n>", then per memory "Name = ", "Base = ",
//                         "Size = ", "Page = ", "Buffer = " (only when reported), "Blank = ";
//                         "No Flash" when there is none.
// - queryPart             "Partid = 0x<id>", "Decode = <text>", "Core clock = <Hz>".
// - queryID               one data line: the unique-id text.
// - querySPIFI            "Device family = <text>"; an error when no memory is named SPIFI.
// - eraseFlash <addr>     the whole memory when addr is its base, else the one sector starting
//                         at addr; any write-protected sector in the region fails the erase and
//                         nothing is erased. With Config::eraseMs nothing is sent during the erase.
// - blankCheck <addr>     same region rule; "LPC_ERROR Not blank at 0x<addr>" names the first
//                         byte that differs from the memory's blank value.
// - dataSet <words> <b>   declares the RAM transfer buffer: <words>*4 bytes preset to byte <b>.
//                         The preset happens at the first data written into it (or at the next
//                         programPage/verifyPage), so a trailing dataSet costs nothing.
//                         When the previous buffer received data that no programPage/verifyPage
//                         consumed, the new buffer follows it in RAM: consecutive buffers of a
//                         download land one after the other from the start of RAM. A consumed
//                         buffer is reused from the start of RAM.
// - dataPacket <off> <w>...  32-bit words, stored little-endian at byte offset <off> of the buffer.
// - databurst <len> <off> <sum>  answers LPC_OK, then takes exactly <len> raw bytes for byte
//                         offset <off> of the buffer; <sum> is the 32-bit sum of the bytes as
//                         little-endian words, an incomplete last word completed with 0xFF in its
//                         missing upper bytes. Second reply: LPC_OK, or "LPC_ERROR Checksum
//                         mismatch ..." (the data are then dropped).
// - programPage <addr> <n>  programs n pages from the buffer start; flash bits only go from 1
//                         to 0 (the cell becomes old AND new); address page aligned; n pages must
//                         fit the declared buffer and the memory; protected sectors fail.
// - verifyPage <addr> <n>   compares n pages with the buffer: "LPC_ERROR Verify failed at 0x<addr>".
// - readWord <addr> [n]   n (default 1, at most 256) words from flash or RAM, 4-byte aligned,
//                         printed as "%08x", up to 8 per line separated by blanks.
// - bootBank [0|1]        selects the boot bank; without argument "Boot bank = <n>".
// - otp_ProgUSBID <pid> <vid>  one-time programmable: a second, different value fails with
//                         "LPC_ERROR USB ID already programmed"; the same value again succeeds.
// - aes_ProgramKey <k1> <k2> <k3> <k4>  four groups of 8 hex digits; one-time programmable and
//                         write-only (no command reads it back; the command log masks the groups).
// - version               "Firmware version = <text>".
//
// Memories: several flash memories (sectors, pages, write protection; erased at start) and one
// RAM region whose start holds the transfer buffer.
//
// Switches: silence (nothing is answered, lines are still logged), silence for the first N
// "print" commands (so synchronisation succeeds on attempt N+1), an error or fatal reply for
// a named command (the command then has no effect), replies delivered in chunks with a gap,
// a slow erase, and pacing of both directions at a line rate (10 bits per byte). Time comes
// from Config::clockNs, so tests can drive it without sleeping.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim/lpc/FlashMemory.h"

namespace sim {

class LpcTarget {
public:
    struct Config {
        std::vector<FlashLayout> flash = DefaultFlash();
        std::uint32_t ramBase = 0x10000000;
        std::uint32_t ramSize = 0x10000;

        // Identity
        std::uint32_t partId = 0x4A5C0B3F;
        std::string partDecode = "LPC-SIM";
        std::uint32_t coreClockHz = 204000000;
        std::string uid = "A5C3F10E 0B1D4F22 37E9AA10 5C2B7D44";
        std::string spifiFamily = "Generic SPI NOR";
        std::string firmwareVersion = "1.4.0 (simulated)";

        // Flash description: -1 reports the true count; -2 leaves the count line out;
        // any other value is reported instead of the true count.
        int reportedFlashCount = -1;

        std::string eol = "\r\n";

        // Switches
        bool silent = false;         // answer nothing at all
        int silentSyncAttempts = 0;  // the first N "print" commands get no answer
        std::string failCommand;     // command word that fails (ignoring case); empty = none
        std::string failText = "Simulated failure";
        bool failFatal = false;           // LPC_FATAL instead of LPC_ERROR
        int failTimes = 0;                // 0 = always, else only the first N times
        std::size_t splitChunkBytes = 0;  // > 0: each reply goes out in chunks of this size
        std::uint32_t splitGapMs = 20;    // pause between chunks
        std::uint32_t eraseMs = 0;        // eraseFlash answers only after this time
        std::uint32_t lineRateBaud = 0;   // > 0: both directions paced at baud/10 bytes per second

        // Monotonic time in nanoseconds; empty = std::chrono::steady_clock.
        std::function<std::uint64_t()> clockNs;

        static std::vector<FlashLayout> DefaultFlash();
    };

    LpcTarget();
    explicit LpcTarget(Config config);

    // Host to target.
    void Receive(const std::uint8_t* data, std::size_t n);
    void Receive(const std::string& text) { Receive(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()); }
    // Target to host: the bytes due by now, at most max.
    std::size_t Take(std::uint8_t* out, std::size_t max);
    std::string TakeAll();
    std::size_t Available() const;
    // Nanoseconds until the next byte is due: 0 when bytes are ready, nullopt when nothing is queued.
    std::optional<std::uint64_t> NextOutputInNs() const;

    // Changes switches while running (under the lock); the memory layout is fixed at construction.
    void UpdateConfig(const std::function<void(Config&)>& change);

    // Test accessors (copies, taken under the lock).
    std::vector<std::uint8_t> FlashImage() const;  // first memory
    std::vector<std::uint8_t> FlashImage(const std::string& memory) const;
    std::vector<std::uint8_t> Ram() const;
    std::vector<std::string> CommandLog() const;  // lines without '=' and terminator
    void ClearLog();
    void PresetFlash(std::uint32_t address, const std::vector<std::uint8_t>& bytes);
    bool EchoOn() const;
    int BootBank() const;
    bool UsbIdProgrammed() const;
    std::uint16_t UsbVid() const;
    std::uint16_t UsbPid() const;
    bool AesKeyProgrammed() const;
    bool AesKeyMatches(const std::string& hex32) const;

private:
    struct Reply {
        std::vector<std::string> lines;
        std::string status = "LPC_OK";  // full status line
        std::uint64_t delayNs = 0;      // extra time before the reply (slow erase)
        void Error(const std::string& text) { status = "LPC_ERROR " + text; }
    };
    struct Segment {
        std::string data;
        std::size_t taken = 0;
        std::uint64_t startNs = 0;
    };
    using Args = std::vector<std::string>;

    std::uint64_t NowNs() const;
    std::uint64_t BytesNs(std::size_t n) const;
    std::size_t DueBytes(const Segment& s, std::uint64_t now) const;
    void Send(const std::string& bytes, std::uint64_t atNs, bool splittable);
    void SendReply(const Reply& reply, std::uint64_t atNs);

    void OnLine(const std::string& line, std::uint64_t atNs);
    void OnBurstComplete(std::uint64_t atNs);
    void Execute(const std::string& word, const Args& args, const std::string& rest, Reply& r);
    bool ShouldFail(const std::string& word);

    FlashMemory* MemoryAt(std::uint32_t address);
    FlashMemory* MemoryNamed(const std::string& name);
    bool BufferWrite(std::uint32_t offset, const std::uint8_t* data, std::size_t n, Reply& r);
    bool BufferForPages(std::uint32_t bytes, Reply& r);
    void PresetBufferIfPending();

    // Commands (LpcCommands.cpp)
    void CmdQueryFlash(Reply& r);
    void CmdQueryPart(Reply& r);
    void CmdQuerySpifi(Reply& r);
    void CmdEraseOrBlank(const Args& a, bool erase, Reply& r);
    void CmdDataSet(const Args& a, Reply& r);
    void CmdDataPacket(const Args& a, Reply& r);
    void CmdDataBurst(const Args& a, Reply& r);
    void CmdProgramOrVerify(const Args& a, bool program, Reply& r);
    void CmdReadWord(const Args& a, Reply& r);
    void CmdBootBank(const Args& a, Reply& r);
    void CmdUsbId(const Args& a, Reply& r);
    void CmdAesKey(const Args& a, Reply& r);

    mutable std::mutex m_mutex;
    Config m_cfg;
    std::vector<FlashMemory> m_flash;
    std::vector<std::uint8_t> m_ram;

    // Input state
    std::string m_line;
    bool m_inLine = false;
    bool m_lineTooLong = false;
    std::size_t m_burstLeft = 0;
    std::uint32_t m_burstOffset = 0, m_burstSum = 0;
    std::string m_burst;
    std::uint64_t m_inputDoneNs = 0;  // when the last received byte has fully arrived (paced)
    std::uint64_t m_busyUntilNs = 0;  // target busy (slow erase)

    // Output queue
    std::deque<Segment> m_out;
    std::uint64_t m_outFreeNs = 0;  // when the wire is free after the queued output (paced)

    // Firmware state
    bool m_echo = true;
    int m_printsSeen = 0;
    int m_failsDone = 0;
    int m_debugOptions = 0;
    int m_bootBank = 0;
    bool m_usbIdSet = false;
    std::uint16_t m_vid = 0, m_pid = 0;
    std::optional<std::vector<std::uint8_t>> m_aesKey;
    std::vector<std::string> m_log;

    // Transfer buffer in RAM
    bool m_bufDeclared = false;
    std::uint32_t m_bufWindow = 0;  // RAM offset of the current buffer
    std::uint32_t m_bufLen = 0;
    std::uint8_t m_bufBlank = 0xFF;
    bool m_bufPresetPending = false;
    bool m_bufHoldsData = false;  // data written and not yet consumed by programPage/verifyPage
};

}  // namespace sim
