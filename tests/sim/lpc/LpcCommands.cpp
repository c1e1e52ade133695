// The programming firmware's commands of the simulated target.
#include <strings.h>

#include <algorithm>
#include <cstdio>

#include "sim/lpc/LpcTarget.h"

namespace sim {

namespace {

// Command and memory names are compared without regard to case.
bool Is(const std::string& word, const char* name) {
    return strcasecmp(word.c_str(), name) == 0;
}

// Hexadecimal with optional "0x", at most 8 digits.
bool ParseHex(const std::string& text, std::uint32_t& value) {
    // A lone "0x" is not treated as a prefix; its 'x' then fails as a digit. Without a prefix the
    // text is still hex, so "10" is 16. The 8-digit limit keeps the value inside 32 bits, and
    // empty text fails.
    std::size_t i = (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) ? 2 : 0;
    if (i == text.size() || text.size() - i > 8) return false;
    value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        std::uint32_t d;
        if (c >= '0' && c <= '9')
            d = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            d = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            d = static_cast<std::uint32_t>(c - 'A' + 10);
        else
            return false;
        value = value << 4 | d;
    }
    return true;
}

// Formats one 32-bit value into a 64-byte buffer.
std::string Hex(const char* fmt, std::uint32_t v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

// Parses the first n arguments as numbers; reports the first bad or missing one.
bool Numbers(const std::vector<std::string>& args, std::size_t n, std::uint32_t* out, std::string& error) {
    // Only the first n arguments are parsed; any extra ones are ignored here.
    if (args.size() < n) {
        error = "Missing argument";
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (!ParseHex(args[i], out[i])) {
            error = "Invalid number '" + args[i] + "'";
            return false;
        }
    }
    return true;
}

// Needs exactly four groups of eight characters. Each group is stored big-endian, so "00112233"
// adds the bytes 00 11 22 33, and the key comes to 16 bytes.
bool ParseKey(const std::vector<std::string>& groups, std::vector<std::uint8_t>& key) {
    if (groups.size() != 4) return false;
    key.clear();
    for (const std::string& g : groups) {
        std::uint32_t v;
        if (g.size() != 8 || !ParseHex(g, v)) return false;
        for (int shift = 24; shift >= 0; shift -= 8) key.push_back(static_cast<std::uint8_t>(v >> shift));
    }
    return true;
}

}  // namespace

// Dispatches on the first word, ignoring case. Handlers add lines to `r` or set an error, and
// `OnLine` sends the reply whatever happens. `v` and `err` are used only by DebugOptions.
void LpcTarget::Execute(const std::string& word, const Args& args, const std::string& rest, Reply& r) {
    std::uint32_t v[2];
    std::string err;
    if (Is(word, "print")) {
        // `rest` keeps the blanks inside the text. An empty print adds no line, but it still gets
        // a status line.
        if (!rest.empty()) r.lines.push_back(rest);
    } else if (Is(word, "batchmode")) {
        // The reported value is the inverse of `m_echo`: batchmode 1 means no echo. Only the exact
        // texts "0" and "1" are accepted, so "01" fails.
        if (args.empty())
            r.lines.push_back("Batchmode = " + std::to_string(m_echo ? 0 : 1));
        else if (args[0] == "0" || args[0] == "1")
            m_echo = args[0] == "0";
        else
            r.Error("Invalid batchmode '" + args[0] + "'");
    } else if (Is(word, "DebugOptions")) {
        if (Numbers(args, 1, v, err))
            m_debugOptions = static_cast<int>(v[0]);
        else
            r.Error(err);
    } else if (Is(word, "queryFlash")) {
        CmdQueryFlash(r);
    } else if (Is(word, "queryPart")) {
        CmdQueryPart(r);
    } else if (Is(word, "queryID")) {
        r.lines.push_back(m_cfg.uid);
    } else if (Is(word, "querySPIFI")) {
        CmdQuerySpifi(r);
    } else if (Is(word, "eraseFlash")) {
        CmdEraseOrBlank(args, true, r);
    } else if (Is(word, "blankCheck")) {
        CmdEraseOrBlank(args, false, r);
    } else if (Is(word, "dataSet")) {
        CmdDataSet(args, r);
    } else if (Is(word, "dataPacket")) {
        CmdDataPacket(args, r);
    } else if (Is(word, "databurst")) {
        CmdDataBurst(args, r);
    } else if (Is(word, "programPage")) {
        CmdProgramOrVerify(args, true, r);
    } else if (Is(word, "verifyPage")) {
        CmdProgramOrVerify(args, false, r);
    } else if (Is(word, "readWord")) {
        CmdReadWord(args, r);
    } else if (Is(word, "bootBank")) {
        CmdBootBank(args, r);
    } else if (Is(word, "otp_ProgUSBID")) {
        CmdUsbId(args, r);
    } else if (Is(word, "aes_ProgramKey")) {
        CmdAesKey(args, r);
    } else if (Is(word, "version")) {
        r.lines.push_back("Firmware version = " + m_cfg.firmwareVersion);
    } else {
        r.Error("Unknown command '" + word + "'");
    }
}

// Searches memories in configuration order and returns the first that contains the address. The
// pointer points into `m_flash`.
FlashMemory* LpcTarget::MemoryAt(std::uint32_t address) {
    for (FlashMemory& m : m_flash)
        if (m.Contains(address)) return &m;
    return nullptr;
}

FlashMemory* LpcTarget::MemoryNamed(const std::string& name) {
    for (FlashMemory& m : m_flash)
        if (Is(m.Name(), name.c_str())) return &m;
    return nullptr;
}

void LpcTarget::CmdQueryFlash(Reply& r) {
    if (m_flash.empty()) {
        r.lines.push_back("No Flash");
        return;
    }
    // -2 leaves out the count line. Any other negative value reports the real count, and a value
    // of 0 or more is reported as given. Example: three memories with -1 reports 3.
    if (m_cfg.reportedFlashCount != -2) {
        const int count = m_cfg.reportedFlashCount >= 0 ? m_cfg.reportedFlashCount : static_cast<int>(m_flash.size());
        r.lines.push_back("Number of Flash Devices = " + std::to_string(count));
    }
    for (const FlashMemory& m : m_flash) {
        r.lines.push_back("Name = " + m.Name());
        r.lines.push_back(Hex("Base = 0x%08x", m.Base()));
        r.lines.push_back(Hex("Size = 0x%x", m.Size()));
        r.lines.push_back(Hex("Page = 0x%x", m.Layout().pageSize));
        if (m.Layout().bufferSize != 0) r.lines.push_back(Hex("Buffer = 0x%x", m.Layout().bufferSize));
        r.lines.push_back(Hex("Blank = 0x%02x", m.Layout().blank));
    }
}

void LpcTarget::CmdQueryPart(Reply& r) {
    r.lines.push_back(Hex("Partid = 0x%08x", m_cfg.partId));
    r.lines.push_back("Decode = " + m_cfg.partDecode);
    r.lines.push_back("Core clock = " + std::to_string(m_cfg.coreClockHz));
}

void LpcTarget::CmdQuerySpifi(Reply& r) {
    // SPIFI support depends only on a memory named "SPIFI", matched without regard to case.
    if (MemoryNamed("SPIFI") == nullptr) {
        r.Error("No SPIFI device");
        return;
    }
    r.lines.push_back("Device family = " + m_cfg.spifiFamily);
}

// Erase and blank check share the argument parse, the memory lookup and `Region`. Only the final
// step differs.
void LpcTarget::CmdEraseOrBlank(const Args& a, bool erase, Reply& r) {
    std::uint32_t addr;
    std::string err;
    if (!Numbers(a, 1, &addr, err)) return r.Error(err);
    FlashMemory* m = MemoryAt(addr);
    if (m == nullptr) return r.Error(Hex("No flash memory at 0x%08x", addr));
    std::uint32_t start = 0, length = 0;
    // An address inside a memory that is neither its base nor a sector start is rejected here.
    if (err = m->Region(addr, start, length); !err.empty()) return r.Error(err);
    if (erase) {
        if (err = m->Erase(start, length); !err.empty()) return r.Error(err);
        // Holds the reply back by the erase time. Example: eraseMs 100 gives 100000000 ns, and
        // `SendReply` also keeps the target busy until then.
        r.delayNs = static_cast<std::uint64_t>(m_cfg.eraseMs) * 1000000;
    } else if (auto at = m->FirstNonBlank(start, length)) {
        r.Error(Hex("Not blank at 0x%08x", *at));
    }
}

// Arguments are a count of 32-bit words (1 up to ramSize/4) and a fill byte (at most 0xFF).
// Example: 0x80 words makes a 0x200-byte buffer.
void LpcTarget::CmdDataSet(const Args& a, Reply& r) {
    std::uint32_t v[2];
    std::string err;
    if (!Numbers(a, 2, v, err)) return r.Error(err);
    if (v[0] == 0 || v[0] > m_cfg.ramSize / 4 || v[1] > 0xFF)
        return r.Error(Hex("Invalid buffer of 0x%x words", v[0]) + " or fill value");
    // A buffer that holds unconsumed data (a download) is kept; the next one follows it.
    if (m_bufHoldsData) m_bufWindow += m_bufLen;
    m_bufHoldsData = false;
    m_bufDeclared = true;
    m_bufLen = v[0] * 4;
    m_bufBlank = static_cast<std::uint8_t>(v[1]);
    // The fill is deferred until the buffer is first written or used for pages, so `dataSet` alone
    // leaves RAM untouched.
    m_bufPresetPending = true;
}

void LpcTarget::PresetBufferIfPending() {
    if (!m_bufPresetPending) return;
    // No bounds check here. Both callers first check that the window plus its length fits in RAM.
    std::fill_n(m_ram.begin() + m_bufWindow, m_bufLen, m_bufBlank);
    m_bufPresetPending = false;
}

bool LpcTarget::BufferWrite(std::uint32_t offset, const std::uint8_t* data, std::size_t n, Reply& r) {
    if (!m_bufDeclared) {
        r.Error("No buffer set (dataSet)");
        return false;
    }
    // Chaining several `dataSet` buffers can push the window past the end of RAM. That is caught
    // here, before anything is written.
    if (static_cast<std::uint64_t>(m_bufWindow) + m_bufLen > m_ram.size()) {
        r.Error("Buffer exceeds RAM");
        return false;
    }
    if (static_cast<std::uint64_t>(offset) + n > m_bufLen) {
        r.Error(Hex("Data at offset 0x%x", offset) + Hex(" exceed the buffer of 0x%x bytes", m_bufLen));
        return false;
    }
    // The fill runs before the copy, so buffer bytes not covered by this write keep the fill
    // value.
    PresetBufferIfPending();
    std::copy_n(data, n, m_ram.begin() + m_bufWindow + offset);
    m_bufHoldsData = true;
    return true;
}

// Arguments are an offset followed by data words. Each word is stored little-endian, so 0x11223344
// becomes 44 33 22 11.
void LpcTarget::CmdDataPacket(const Args& a, Reply& r) {
    std::uint32_t offset;
    std::string err;
    if (!Numbers(a, 1, &offset, err)) return r.Error(err);
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 1; i < a.size(); ++i) {
        std::uint32_t w;
        if (!ParseHex(a[i], w)) return r.Error("Invalid number '" + a[i] + "'");
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(w >> (8 * k)));
    }
    if (bytes.empty()) return r.Error("No data words");
    BufferWrite(offset, bytes.data(), bytes.size(), r);
}

// Arguments are a byte count, an offset and a checksum. Setting `m_burstLeft` makes `Receive` take
// the next count raw bytes as data. This command gets its own reply from `OnLine`;
// `OnBurstComplete` sends a second reply for the data.
void LpcTarget::CmdDataBurst(const Args& a, Reply& r) {
    std::uint32_t v[3];
    std::string err;
    if (!Numbers(a, 3, v, err)) return r.Error(err);
    if (!m_bufDeclared) return r.Error("No buffer set (dataSet)");
    // The offset plus the count is summed in 64 bits, so it cannot wrap past the buffer length
    // check.
    if (v[0] == 0 || static_cast<std::uint64_t>(v[1]) + v[0] > m_bufLen)
        return r.Error(Hex("Burst of 0x%x bytes", v[0]) + Hex(" does not fit the buffer of 0x%x bytes", m_bufLen));
    m_burstLeft = v[0];
    m_burstOffset = v[1];
    m_burstSum = v[2];
    m_burst.clear();
}

// Checks that a declared buffer holds the requested bytes and fits in RAM. It then applies any
// pending fill, so pages taken from a partly written buffer contain the fill value.
bool LpcTarget::BufferForPages(std::uint32_t bytes, Reply& r) {
    if (!m_bufDeclared) {
        r.Error("No buffer set (dataSet)");
        return false;
    }
    if (bytes > m_bufLen || static_cast<std::uint64_t>(m_bufWindow) + m_bufLen > m_ram.size()) {
        r.Error(Hex("0x%x bytes exceed the buffer", bytes));
        return false;
    }
    PresetBufferIfPending();
    return true;
}

void LpcTarget::CmdProgramOrVerify(const Args& a, bool program, Reply& r) {
    std::uint32_t v[2];
    std::string err;
    if (!Numbers(a, 2, v, err)) return r.Error(err);
    const std::uint32_t addr = v[0];
    FlashMemory* m = MemoryAt(addr);
    if (m == nullptr) return r.Error(Hex("No flash memory at 0x%08x", addr));
    const std::uint32_t page = m->Layout().pageSize;
    // A page size of 0 rejects every address and avoids a modulo by zero.
    if (page == 0 || addr % page != 0) return r.Error(Hex("Address 0x%08x is not page aligned", addr));
    // Example: two 512-byte pages at 0x1A000000 make 1024 bytes, which must fit both the memory
    // and the buffer.
    const std::uint64_t bytes = static_cast<std::uint64_t>(v[1]) * page;
    if (v[1] == 0 || !m->ContainsRange(addr, bytes)) return r.Error(Hex("Invalid page count 0x%x", v[1]));
    if (!BufferForPages(static_cast<std::uint32_t>(bytes), r)) return;
    const std::uint8_t* data = m_ram.data() + m_bufWindow;
    // The buffer is used up whatever the outcome: the next one starts again at the beginning of RAM.
    m_bufWindow = 0;
    m_bufHoldsData = false;
    if (program) {
        if (err = m->Program(addr, data, bytes); !err.empty()) return r.Error(err);
    } else if (auto at = m->FirstMismatch(addr, data, bytes)) {
        // The mismatch offset indexes both the buffer data and the flash image, so the error shows
        // both byte values.
        const std::uint8_t want = data[*at - addr];
        const std::uint8_t have = m->Image()[*at - m->Base()];
        r.Error(Hex("Verify failed at 0x%08x", *at) + Hex(" (flash 0x%02x", have) + Hex(", data 0x%02x)", want));
    }
}

// Takes an address and an optional hex count from 1 to 256. The words go out eight per line, so a
// count of 10 gives lines of 8 and 2 words.
void LpcTarget::CmdReadWord(const Args& a, Reply& r) {
    std::uint32_t addr, count = 1;
    std::string err;
    if (!Numbers(a, 1, &addr, err)) return r.Error(err);
    if (a.size() > 1 && !ParseHex(a[1], count)) return r.Error("Invalid number '" + a[1] + "'");
    if (addr % 4 != 0) return r.Error(Hex("Address 0x%08x is not word aligned", addr));
    if (count == 0 || count > 256) return r.Error(Hex("Invalid word count 0x%x", count));
    std::string line;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t at = addr + 4 * i;
        const std::uint8_t* p = nullptr;
        // A word is read from flash if all four bytes lie in one memory, otherwise from RAM at
        // `ramBase`. A word that straddles the end of either is an invalid address.
        if (FlashMemory* m = MemoryAt(at); m != nullptr && m->ContainsRange(at, 4))
            p = m->Image().data() + (at - m->Base());
        else if (at >= m_cfg.ramBase && static_cast<std::uint64_t>(at - m_cfg.ramBase) + 4 <= m_ram.size())
            p = m_ram.data() + (at - m_cfg.ramBase);
        if (p == nullptr) return r.Error(Hex("Invalid address 0x%08x", at));
        // `p[3]` is cast first because promoted to int, a byte of 0x80 or more shifted by 24 would
        // overflow the signed type.
        const std::uint32_t w = p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
        line += (line.empty() ? "" : " ") + Hex("%08x", w);
        if (i % 8 == 7 || i + 1 == count) {
            r.lines.push_back(line);
            line.clear();
        }
    }
}

// With no argument it reports the bank; otherwise only "0" or "1" are accepted.
void LpcTarget::CmdBootBank(const Args& a, Reply& r) {
    if (a.empty()) {
        r.lines.push_back("Boot bank = " + std::to_string(m_bootBank));
    } else if (a[0] == "0" || a[0] == "1") {
        m_bootBank = a[0] == "1" ? 1 : 0;
    } else {
        r.Error("Invalid boot bank '" + a[0] + "'");
    }
}

void LpcTarget::CmdUsbId(const Args& a, Reply& r) {
    std::uint32_t v[2];
    std::string err;
    if (!Numbers(a, 2, v, err)) return r.Error(err);
    if (v[0] > 0xFFFF || v[1] > 0xFFFF) return r.Error("USB ID out of range");
    const auto pid = static_cast<std::uint16_t>(v[0]);
    const auto vid = static_cast<std::uint16_t>(v[1]);
    // Programming is one-time: the same pair again succeeds, while a different pair fails.
    if (m_usbIdSet && (pid != m_pid || vid != m_vid)) return r.Error("USB ID already programmed");
    m_usbIdSet = true;
    m_pid = pid;
    m_vid = vid;
}

void LpcTarget::CmdAesKey(const Args& a, Reply& r) {
    std::vector<std::uint8_t> key;
    if (!ParseKey(a, key)) return r.Error("Invalid key");
    // Unlike the USB ID, even an identical second key is refused.
    if (m_aesKey) return r.Error("Key already programmed");
    m_aesKey = std::move(key);
}

// Splits the 32 hex characters into the four groups that `ParseKey` expects and compares the
// bytes. It is false when no key is stored. It takes the lock itself because it is a public
// accessor.
bool LpcTarget::AesKeyMatches(const std::string& hex32) const {
    std::lock_guard lock(m_mutex);
    if (!m_aesKey || hex32.size() != 32) return false;
    std::vector<std::string> groups;
    for (std::size_t i = 0; i < 32; i += 8) groups.push_back(hex32.substr(i, 8));
    std::vector<std::uint8_t> key;
    return ParseKey(groups, key) && key == *m_aesKey;
}

}  // namespace sim
