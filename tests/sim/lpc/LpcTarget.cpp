// Byte stream, timing and state accessors of the simulated target; the commands themselves
// are in LpcCommands.cpp.
#include "sim/lpc/LpcTarget.h"

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace sim {

namespace {
// Longest line body kept. Longer lines are read to their end and then answered with "Line too
// long".
constexpr std::size_t kMaxLine = 4095;
constexpr std::uint64_t kNsPerMs = 1000000;

// Only space and tab separate words.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
}  // namespace

std::vector<FlashLayout> LpcTarget::Config::DefaultFlash() {
    // Two internal banks of 8 x 8 KiB + 7 x 64 KiB and a 1 MiB external SPI flash.
    std::vector<std::uint32_t> bank(8, 0x2000);
    bank.insert(bank.end(), 7, 0x10000);
    FlashLayout a{"BankA", 0x1A000000, bank, 512, 0x2000, 0xFF, {}};
    FlashLayout b{"BankB", 0x1B000000, bank, 512, 0x2000, 0xFF, {}};
    FlashLayout spifi{"SPIFI", 0x14000000, std::vector<std::uint32_t>(16, 0x10000), 256, 0x8000, 0xFF, {}};
    return {a, b, spifi};
}

LpcTarget::LpcTarget() : LpcTarget(Config{}) {}

LpcTarget::LpcTarget(Config config) : m_cfg(std::move(config)) {
    // One `FlashMemory` per layout. A bad layout makes its constructor throw. RAM starts as zeros.
    for (const FlashLayout& layout : m_cfg.flash) m_flash.emplace_back(layout);
    m_ram.assign(m_cfg.ramSize, 0);
}

std::uint64_t LpcTarget::NowNs() const {
    // An injected clock lets tests drive time; otherwise the steady clock is used.
    if (m_cfg.clockNs) return m_cfg.clockNs();
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

std::uint64_t LpcTarget::BytesNs(std::size_t n) const {
    if (m_cfg.lineRateBaud == 0) return 0;
    // Counts 10 bits per byte on the line. Example: 1 byte at 115200 baud takes 10000000000 /
    // 115200 = 86805 ns. A rate of 0 means output is instant.
    return static_cast<std::uint64_t>(n) * 10000000000ull / m_cfg.lineRateBaud;
}

std::size_t LpcTarget::DueBytes(const Segment& s, std::uint64_t now) const {
    if (now < s.startNs) return 0;
    if (m_cfg.lineRateBaud == 0) return s.data.size();
    const std::uint64_t elapsed = now - s.startNs;
    if (elapsed >= BytesNs(s.data.size())) return s.data.size();
    // Example: at 115200 baud, 1 ms after the start 1000000 × 115200 / 10000000000 = 11 bytes are
    // due.
    return static_cast<std::size_t>(elapsed * m_cfg.lineRateBaud / 10000000000ull);
}

void LpcTarget::Send(const std::string& bytes, std::uint64_t atNs, bool splittable) {
    if (bytes.empty()) return;
    // Output never overlaps: a segment starts no earlier than the end of the previous one
    // (`m_outFreeNs`).
    std::uint64_t start = std::max(atNs, m_outFreeNs);
    const std::size_t chunk = (splittable && m_cfg.splitChunkBytes > 0) ? m_cfg.splitChunkBytes : bytes.size();
    for (std::size_t pos = 0; pos < bytes.size(); pos += chunk) {
        Segment s{bytes.substr(pos, chunk), 0, start};
        m_outFreeNs = start + BytesNs(s.data.size());
        m_out.push_back(std::move(s));
        // The next chunk starts a gap after this chunk's start, but never before this chunk
        // finishes.
        start = std::max(start + m_cfg.splitGapMs * kNsPerMs, m_outFreeNs);
    }
}

void LpcTarget::SendReply(const Reply& reply, std::uint64_t atNs) {
    std::string text;
    // Each reply line and then the status line end with the configured line end.
    for (const std::string& line : reply.lines) text += line + m_cfg.eol;
    text += reply.status + m_cfg.eol;
    const std::uint64_t start = atNs + reply.delayNs;
    // A delayed reply, such as an erase, makes later replies wait until it starts.
    if (reply.delayNs > 0) m_busyUntilNs = std::max(m_busyUntilNs, start);
    Send(text, start, true);
}

void LpcTarget::Receive(const std::uint8_t* data, std::size_t n) {
    std::lock_guard lock(m_mutex);
    // Input is timed as if it follows the previous call's bytes, so back-to-back calls do not
    // overlap.
    const std::uint64_t base = std::max(NowNs(), m_inputDoneNs);
    for (std::size_t i = 0; i < n; ++i) {
        const char c = static_cast<char>(data[i]);
        // Byte i counts as arrived once i + 1 bytes have crossed the line.
        const std::uint64_t at = base + BytesNs(i + 1);
        // Burst bytes are taken raw, including '=' and line ends.
        if (m_burstLeft > 0) {
            m_burst.push_back(c);
            if (--m_burstLeft == 0) OnBurstComplete(at);
        } else if (m_inLine) {
            if (c == '\r' || c == '\n') {
                m_inLine = false;
                if (m_lineTooLong) {
                    // The log entry drops the leading '='.
                    m_log.push_back(m_line.substr(1));
                    if (!m_cfg.silent) {
                        Reply r;
                        r.Error("Line too long");
                        SendReply(r, std::max(at, m_busyUntilNs));
                    }
                } else {
                    OnLine(m_line, at);
                }
            } else if (m_line.size() >= kMaxLine) {
                m_lineTooLong = true;
            } else {
                m_line.push_back(c);
            }
        } else if (c == '=') {
            m_inLine = true;
            m_lineTooLong = false;
            m_line.assign(1, '=');
        } else if (c > ' ' && c < 0x7F) {
            // A printable stray byte outside a line is logged with "@" and answered with an empty
            // reply.
            m_log.push_back(std::string("@") + c);
            if (!m_cfg.silent) SendReply(Reply{}, std::max(at, m_busyUntilNs));
        }
        // Blanks, line ends and control bytes between lines are noise.
    }
    m_inputDoneNs = base + BytesNs(n);
}

// Splits the line into words, logs it and sends the echo and the reply. Both are scheduled no
// earlier than `m_busyUntilNs`.
void LpcTarget::OnLine(const std::string& line, std::uint64_t atNs) {
    const std::uint64_t at = std::max(atNs, m_busyUntilNs);
    const std::string text = line.substr(1);

    Args words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsBlank(text[i])) ++i;
        std::size_t j = i;
        while (j < text.size() && !IsBlank(text[j])) ++j;
        if (j > i) words.push_back(text.substr(i, j - i));
        i = j;
    }
    const std::string word = words.empty() ? std::string() : words.front();
    const Args args(words.size() > 1 ? words.begin() + 1 : words.end(), words.end());
    std::string rest;
    if (!words.empty()) {
        // The first occurrence of the word is the first word itself, because only blanks come
        // before it. Example: "print  a b " gives rest "a b".
        const std::size_t from = text.find(word) + word.size();
        const std::size_t b = text.find_first_not_of(" \t", from);
        const std::size_t e = text.find_last_not_of(" \t");
        if (b != std::string::npos) rest = text.substr(b, e - b + 1);
    }

    // The key never goes into the log: it is meant to be write-only.
    if (strcasecmp(word.c_str(), "aes_ProgramKey") == 0) {
        std::string masked = word;
        for (std::size_t k = 0; k < args.size(); ++k) masked += " ********";
        m_log.push_back(masked);
    } else {
        m_log.push_back(text);
    }

    if (m_cfg.silent) return;
    // The first `silentSyncAttempts` print commands are logged but get neither echo nor reply. The
    // counter counts every print.
    if (strcasecmp(word.c_str(), "print") == 0 && m_printsSeen++ < m_cfg.silentSyncAttempts) return;

    // The echoed line, still with its '=', goes out before the reply.
    if (m_echo) Send(line + m_cfg.eol, at, true);
    Reply r;
    if (word.empty()) {
        r.Error("Empty command");
    } else if (ShouldFail(word)) {
        // An injected failure replaces the status, and the command does not run.
        r.status = (m_cfg.failFatal ? "LPC_FATAL " : "LPC_ERROR ") + m_cfg.failText;
    } else {
        Execute(word, args, rest, r);
    }
    SendReply(r, at);
}

bool LpcTarget::ShouldFail(const std::string& word) {
    if (m_cfg.failCommand.empty() || strcasecmp(word.c_str(), m_cfg.failCommand.c_str()) != 0) return false;
    // A `failTimes` of 0 makes every matching command fail; otherwise only the first `failTimes`
    // do.
    if (m_cfg.failTimes > 0 && m_failsDone >= m_cfg.failTimes) return false;
    ++m_failsDone;
    return true;
}

void LpcTarget::OnBurstComplete(std::uint64_t atNs) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < m_burst.size(); i += 4) {
        // The checksum adds little-endian 32-bit words with wraparound, and a trailing partial
        // word is padded with 0xFF. Example: 01 02 03 04 05 adds 0x04030201 and 0xFFFFFF05.
        std::uint32_t word = 0xFFFFFFFFu;
        for (std::size_t k = 0; k < 4 && i + k < m_burst.size(); ++k) {
            word &= ~(0xFFu << (8 * k));
            word |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(m_burst[i + k])) << (8 * k);
        }
        sum += word;
    }
    Reply r;
    if (sum != m_burstSum) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "Checksum mismatch (received 0x%08x, calculated 0x%08x)", m_burstSum, sum);
        r.Error(buf);
    } else {
        BufferWrite(m_burstOffset, reinterpret_cast<const std::uint8_t*>(m_burst.data()), m_burst.size(), r);
    }
    m_burst.clear();
    SendReply(r, std::max(atNs, m_busyUntilNs));
}

std::size_t LpcTarget::Take(std::uint8_t* out, std::size_t max) {
    std::lock_guard lock(m_mutex);
    const std::uint64_t now = NowNs();
    std::size_t copied = 0;
    while (!m_out.empty() && copied < max) {
        Segment& s = m_out.front();
        const std::size_t n = std::min(DueBytes(s, now) - s.taken, max - copied);
        std::memcpy(out + copied, s.data.data() + s.taken, n);
        s.taken += n;
        copied += n;
        // Stops at a segment not yet fully due, so later segments, which start later, are never
        // read early.
        if (s.taken < s.data.size()) break;
        m_out.pop_front();
    }
    return copied;
}

std::string LpcTarget::TakeAll() {
    std::string all;
    std::uint8_t buf[4096];
    while (std::size_t n = Take(buf, sizeof buf)) all.append(reinterpret_cast<const char*>(buf), n);
    return all;
}

std::size_t LpcTarget::Available() const {
    std::lock_guard lock(m_mutex);
    const std::uint64_t now = NowNs();
    std::size_t total = 0;
    for (const Segment& s : m_out) {
        total += DueBytes(s, now) - s.taken;
        // Stops where `Take` would stop, so the count matches what `Take` would return now.
        if (DueBytes(s, now) < s.data.size()) break;
    }
    return total;
}

std::optional<std::uint64_t> LpcTarget::NextOutputInNs() const {
    std::lock_guard lock(m_mutex);
    if (m_out.empty()) return std::nullopt;
    const Segment& s = m_out.front();
    const std::uint64_t now = NowNs();
    if (DueBytes(s, now) > s.taken) return 0;
    const std::uint64_t due = s.startNs + BytesNs(s.taken + 1);
    // Never 0 in this branch, so a result of 0 always means bytes are ready.
    return due > now ? due - now : 1;
}

void LpcTarget::UpdateConfig(const std::function<void(Config&)>& change) {
    std::lock_guard lock(m_mutex);
    // The change runs under the lock, so it never interleaves with `Receive` or `Take`.
    change(m_cfg);
}

std::vector<std::uint8_t> LpcTarget::FlashImage() const {
    std::lock_guard lock(m_mutex);
    // Returns the first memory's image, or an empty vector when there is no flash.
    return m_flash.empty() ? std::vector<std::uint8_t>{} : m_flash.front().Image();
}

std::vector<std::uint8_t> LpcTarget::FlashImage(const std::string& memory) const {
    std::lock_guard lock(m_mutex);
    for (const FlashMemory& m : m_flash)
        if (strcasecmp(m.Name().c_str(), memory.c_str()) == 0) return m.Image();
    return {};
}

std::vector<std::uint8_t> LpcTarget::Ram() const {
    std::lock_guard lock(m_mutex);
    return m_ram;
}

std::vector<std::string> LpcTarget::CommandLog() const {
    std::lock_guard lock(m_mutex);
    return m_log;
}

void LpcTarget::ClearLog() {
    std::lock_guard lock(m_mutex);
    m_log.clear();
}

void LpcTarget::PresetFlash(std::uint32_t address, const std::vector<std::uint8_t>& bytes) {
    std::lock_guard lock(m_mutex);
    // Throws when no memory holds the address; `Preset` throws when the bytes run past its end.
    FlashMemory* m = MemoryAt(address);
    if (m == nullptr) throw std::out_of_range("no flash memory at the preset address");
    m->Preset(address, bytes.data(), bytes.size());
}

bool LpcTarget::EchoOn() const {
    std::lock_guard lock(m_mutex);
    return m_echo;
}

int LpcTarget::BootBank() const {
    std::lock_guard lock(m_mutex);
    return m_bootBank;
}

bool LpcTarget::UsbIdProgrammed() const {
    std::lock_guard lock(m_mutex);
    return m_usbIdSet;
}

std::uint16_t LpcTarget::UsbVid() const {
    std::lock_guard lock(m_mutex);
    return m_vid;
}

std::uint16_t LpcTarget::UsbPid() const {
    std::lock_guard lock(m_mutex);
    return m_pid;
}

bool LpcTarget::AesKeyProgrammed() const {
    std::lock_guard lock(m_mutex);
    return m_aesKey.has_value();
}

}  // namespace sim
