/*
 * Simulates the actuator's side of the serial protocol. Receive collects request bytes and finds
 * frames that begin with the start byte and whose byte 13 is the XOR of bytes 0 to 12.
 * ProcessFrame decodes each frame, applies the configured fault, updates the registers and the
 * access state, and queues the reply through Emit, and Take hands the queued bytes to the serving
 * side. Registers live in numbered banks filled from the configuration by LoadRegisters, and reads
 * in banks 0 to 255 fall back to the common bank. Every public method takes the one mutex, so a
 * serving thread and a test may call them concurrently.
 */
#include "sim/actuator/SimActuator.h"

#include <algorithm>

namespace sim {
namespace {

constexpr uint8_t kStart = 0x02;
constexpr uint8_t kHandOutStart = 0x03;
constexpr uint8_t kLength = 0x0C;
constexpr uint8_t kAddress = 0x01;
constexpr uint32_t kAccessHandshake = 255;
constexpr uint32_t kAccessPlain = 93;

uint8_t XorOf(const uint8_t* p, size_t n) {
    uint8_t x = 0;
    for (size_t i = 0; i < n; ++i) x ^= p[i];
    return x;
}

// Four characters per register, least significant byte first; missing characters are 0.
uint32_t Pack4(const std::string& s, size_t offset) {
    // For example, "ABCDE" at offset 4 gives 'E' in the low byte and zeros above it; at offset 0
    // it gives 'A' in the low byte and 'D' in the high byte.
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) {
        const size_t k = offset + i;
        const uint8_t c = k < s.size() ? static_cast<uint8_t>(s[k]) : 0;
        v |= static_cast<uint32_t>(c) << (8 * i);
    }
    return v;
}

bool IsAccessBank(int bank) {
    // Missing registers in banks 0 to 255 fall back to the common bank, on reads and on writes.
    return bank >= 0 && bank <= 255;
}

}  // namespace

SimActuator::SimActuator() {
    // Loads the default configuration through SetConfig, so registers and protocol state are set
    // up the same way by both constructors.
    SetConfig(Config{});
}

SimActuator::SimActuator(Config config) {
    SetConfig(std::move(config));
}

void SimActuator::SetConfig(Config config) {
    // Resets the protocol state: no mask, access 0, the request and handshake counts back to zero,
    // and connected again. The request log and the bad-frame count are kept.
    std::lock_guard lock(m_mutex);
    m_config = std::move(config);
    LoadRegisters();
    m_in.clear();
    m_out.clear();
    m_mask = {};
    m_masked = false;
    m_access = 0;
    m_requestIndex = 0;
    m_handshakes = 0;
    m_disconnected = false;
}

SimActuator::Config SimActuator::GetConfig() const {
    std::lock_guard lock(m_mutex);
    return m_config;
}

void SimActuator::LoadRegisters() {
    m_banks.clear();
    RegisterBank& common = m_banks[kBankCommon];
    const Config& c = m_config;
    // Five registers of four characters each hold the first 20 characters of the tag; longer text
    // is cut, and shorter text is padded with zeros.
    for (uint16_t r = 0; r < 5; ++r) common[static_cast<uint16_t>(160 + r)] = Pack4(c.tag, 4u * r);
    // Four registers hold the first 16 characters of the order number.
    for (uint16_t r = 0; r < 4; ++r) common[static_cast<uint16_t>(205 + r)] = Pack4(c.orderNumber, 4u * r);
    common[211] = Pack4(c.firmware, 0);
    common[212] = Pack4(c.firmware, 4);
    // Register 213 keeps only the ninth character of the firmware text.
    common[213] = Pack4(c.firmware, 8) & 0xFFu;
    // The works number is split in decimal at nine digits: 12345678901 puts 12 in register 204 and
    // 345678901 in register 203.
    common[204] = static_cast<uint32_t>(c.worksNumber / 1000000000ULL);
    common[203] = static_cast<uint32_t>(c.worksNumber % 1000000000ULL);
    common[216] = static_cast<uint32_t>(c.secondWorksNumber / 1000000000ULL);
    common[215] = static_cast<uint32_t>(c.secondWorksNumber % 1000000000ULL);
    m_banks[kBankInfo][111] = c.converterPower;
    // Registers given per bank in the configuration are set last, so they override the values set
    // above.
    for (const auto& [bank, regs] : c.banks)
        for (const auto& [number, value] : regs) m_banks[bank][number] = value;
}

void SimActuator::SetRegister(int bank, uint16_t number, uint32_t value) {
    std::lock_guard lock(m_mutex);
    m_banks[bank][number] = value;
}

uint32_t SimActuator::GetRegister(int bank, uint16_t number) const {
    std::lock_guard lock(m_mutex);
    return ReadRegister(bank, number);
}

bool SimActuator::HasRegister(int bank, uint16_t number) const {
    std::lock_guard lock(m_mutex);
    const auto b = m_banks.find(bank);
    return b != m_banks.end() && b->second.count(number) != 0;
}

uint32_t SimActuator::ReadRegister(int bank, uint16_t number) const {
    // Looks a register up in one bank without creating the bank or the register, as operator[]
    // would.
    const auto find = [this](int key, uint16_t n, uint32_t& out) {
        const auto b = m_banks.find(key);
        if (b == m_banks.end()) return false;
        const auto r = b->second.find(n);
        if (r == b->second.end()) return false;
        out = r->second;
        return true;
    };
    uint32_t v = 0;
    if (find(bank, number, v)) return v;
    // Banks outside 0 to 255 answer only the registers they hold; anything else reads 0.
    if (!IsAccessBank(bank)) return 0;
    if (find(kBankCommon, number, v)) return v;
    // Register 0, when it is held nowhere, reads back as the current access value.
    return number == 0 ? m_access : 0;
}

void SimActuator::WriteRegister(int bank, uint16_t number, uint32_t value) {
    // In banks 67 and 38, registers 0x50 to 0x57 carry two characters each, high byte first, and
    // are also copied into the identity registers 205 to 208. Register 0x52 gives characters 4 and
    // 5, which land in register 206 at shifts 0 and 8.
    if ((bank == 67 || bank == 38) && number >= 0x50 && number <= 0x57) {
        // The factory order number is the actuator's own: the identity registers follow it.
        const size_t first = 2u * (number - 0x50u);
        const uint8_t chars[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
        for (size_t i = 0; i < 2; ++i) {
            uint32_t& identity = m_banks[kBankCommon][static_cast<uint16_t>(205 + (first + i) / 4)];
            const unsigned shift = 8u * ((first + i) % 4);
            identity = (identity & ~(0xFFu << shift)) | (static_cast<uint32_t>(chars[i]) << shift);
        }
    }
    auto b = m_banks.find(bank);
    // A register the bank already holds is overwritten in place. Otherwise a write to a bank from
    // 0 to 255 lands in the common bank, where reads from other such banks that lack the register
    // find it.
    if (b != m_banks.end() && b->second.count(number)) {
        b->second[number] = value;
        return;
    }
    m_banks[IsAccessBank(bank) ? kBankCommon : bank][number] = value;
}

void SimActuator::Receive(const uint8_t* data, size_t n) {
    std::lock_guard lock(m_mutex);
    // A hung-up device drops all input until SetConfig connects it again.
    if (m_disconnected) return;
    m_in.insert(m_in.end(), data, data + n);
    size_t pos = 0;
    // Each pass first skips bytes up to the next start byte, which resynchronises the stream after
    // noise.
    for (;;) {
        while (pos < m_in.size() && m_in[pos] != kStart) ++pos;
        // An incomplete frame stays in m_in from its start byte until more bytes arrive.
        if (m_in.size() - pos < kTelegramSize) break;
        const uint8_t* frame = m_in.data() + pos;
        if (XorOf(frame, 13) != frame[13]) {
            ++m_badFrames;
            // A check-byte mismatch is counted and the scan moves on by one byte only, since a
            // real frame may begin inside this one.
            ++pos;
            continue;
        }
        ProcessFrame(frame);
        pos += kTelegramSize;
        // A frame that disconnected the device discards everything else received.
        if (m_disconnected) {
            m_in.clear();
            return;
        }
    }
    // Only the consumed and skipped bytes are dropped.
    m_in.erase(m_in.begin(), m_in.begin() + static_cast<std::ptrdiff_t>(pos));
}

bool SimActuator::FaultHits(int index) const {
    const FaultMode f = m_config.fault;
    // AnswerOnlyFourthHandshake never counts as a hit; ProcessFrame handles it through the
    // handshake count instead.
    if (f == FaultMode::None || f == FaultMode::AnswerOnlyFourthHandshake) return false;
    // Hits the requests with indices from faultAfter to faultAfter + faultCount - 1. With
    // faultAfter 2 and faultCount 1, only the third request is hit.
    return index >= m_config.faultAfter && index - m_config.faultAfter < m_config.faultCount;
}

void SimActuator::ProcessFrame(const uint8_t* raw) {
    uint8_t p[kTelegramSize];
    // Works on a copy because unmasking rewrites bytes 1 to 12.
    std::copy(raw, raw + kTelegramSize, p);
    // While a mask is in force, a frame counts as masked when its length and address bytes match
    // once the mask is applied; a plain header is still accepted.
    const bool maskedHeader = m_masked && p[1] == (kLength ^ m_mask[0]) && p[2] == (kAddress ^ m_mask[1]);
    const bool plainHeader = p[1] == kLength && p[2] == kAddress;
    if (!maskedHeader && !plainHeader) {  // another address, or a mask we never handed out
        ++m_badFrames;
        return;
    }
    if (maskedHeader)
        for (size_t k = 1; k <= 12; ++k) p[k] ^= m_mask[k - 1];

    RequestRecord rec;
    // The top four bits of the control word are the command and the lower twelve bits the register
    // number: 0x1234 gives command 0x1000 and number 0x234.
    const uint16_t control = static_cast<uint16_t>(p[3] << 8 | p[4]);
    rec.command = control & 0xF000;
    rec.number = control & 0x0FFF;
    rec.value =
        static_cast<uint32_t>(p[5]) << 24 | static_cast<uint32_t>(p[6]) << 16 | static_cast<uint32_t>(p[7]) << 8 | p[8];
    rec.aux = static_cast<uint16_t>(p[9] << 8 | p[10]);
    rec.aux2 = static_cast<uint16_t>(p[11] << 8 | p[12]);
    rec.access = m_access;
    rec.masked = maskedHeader;
    // A handshake is command 0x2000 to register 0 with the value kAccessHandshake.
    rec.handshake = rec.command == 0x2000 && rec.number == 0 && rec.value == kAccessHandshake;

    // The request index counts every frame with a valid header, answered or not, and the fault
    // window counts over all of them.
    const bool hit = FaultHits(m_requestIndex++);
    const FaultMode fault = hit ? m_config.fault : FaultMode::None;
    const auto log = [&](bool answered) {
        rec.answered = answered;
        m_log.push_back(rec);
    };

    // Disconnect also discards any reply not yet taken.
    if (fault == FaultMode::Disconnect) {
        m_disconnected = true;
        m_out.clear();
        return log(false);
    }
    // Under AnswerOnlyFourthHandshake, the first three handshakes since SetConfig get no answer.
    // The count grows with every handshake, whatever the fault mode.
    if (rec.handshake && ++m_handshakes <= 3 && m_config.fault == FaultMode::AnswerOnlyFourthHandshake)
        return log(false);
    if (fault == FaultMode::Silence) return log(false);
    // With strictMask, once the mask has been handed out, plain requests other than a handshake go
    // unanswered.
    if (m_config.strictMask && m_masked && !rec.masked && !rec.handshake) return log(false);
    if (!rec.handshake && m_config.unansweredRegisters.count(rec.number)) return log(false);

    const bool wrongEcho = fault == FaultMode::WrongWriteEcho;
    if (rec.handshake) {
        if (m_config.mask) {
            // The hand-out is emitted before the mask takes effect. From then on requests may come
            // masked, and access is set as after a plain handshake.
            Emit(HandOut(hit), hit);
            m_mask = m_config.maskBytes;
            m_masked = true;
            m_access = kAccessHandshake;
        } else {
            m_mask = {};
            m_masked = false;
            // A wrong echo leaves the access value unchanged.
            if (!wrongEcho) m_access = kAccessHandshake;
            Emit(ShortReply(0, wrongEcho ? rec.value ^ 1u : rec.value, false, hit), hit);
        }
        return log(true);
    }

    uint32_t value = 0;
    switch (rec.command) {
        case 0x1000: {
            const auto block = m_config.blocks.find(rec.number);
            // A block read answers with the configured curve block only while access equals
            // kAccessPlain; otherwise it reads a register as usual.
            if (m_access == kAccessPlain && block != m_config.blocks.end()) {
                Emit(BlockReply(rec.number, block->second, hit), hit);
                return log(true);
            }
            value = ReadRegister(AccessBank(), rec.number);
            break;
        }
        case 0x2000:
        case 0x8000:
            value = rec.value;
            // A wrong echo flips the lowest bit of the returned value and stores nothing.
            if (wrongEcho) {
                value ^= 1u;
            } else if (rec.command == 0x8000) {
                // Command 0x8000 stores into kBankEeprom; command 0x2000 to register 0 sets the
                // access value, and to any other register it writes through WriteRegister.
                m_banks[kBankEeprom][rec.number] = rec.value;
            } else if (rec.number == 0) {
                m_access = rec.value;
            } else {
                WriteRegister(AccessBank(), rec.number, rec.value);
            }
            break;
        case 0x3000:
            if (rec.number == 1) {
                // Register 1 of command 0x3000 answers with the configured recording bytes as they
                // stand, with no telegram framing added here.
                Emit(m_config.recording, hit);
                return log(true);
            }
            break;
        case 0x4000:
            value = ReadRegister(kBankEeprom, rec.number);
            break;
        case 0x9000:
            value = ReadRegister(kBankInfo, rec.number);
            break;
        default:
            break;
    }
    // Unknown commands, and 0x3000 to any register but 1, answer with the value 0. The reply is
    // masked exactly when the request was.
    Emit(ShortReply(rec.number, value, rec.masked, hit), hit);
    log(true);
}

void SimActuator::Emit(std::vector<uint8_t> bytes, bool hit) {
    // ShortStream keeps at most shortLength bytes and drops at least the last one: a reply of n
    // bytes with shortLength above n is cut to n - 1.
    if (hit && m_config.fault == FaultMode::ShortStream && !bytes.empty())
        bytes.resize(std::min(m_config.shortLength, bytes.size() - 1));
    // StrayByte puts the configured byte in front of the reply.
    if (hit && m_config.fault == FaultMode::StrayByte) m_out.push_back(m_config.strayByte);
    m_out.insert(m_out.end(), bytes.begin(), bytes.end());
}

std::vector<uint8_t> SimActuator::ShortReply(uint16_t number, uint32_t value, bool masked, bool hit) const {
    std::vector<uint8_t> b(kTelegramSize);
    const bool wrongKind = hit && m_config.fault == FaultMode::WrongReplyKind;
    b[0] = kStart;
    b[1] = kLength;
    b[2] = kAddress;
    // The high nibble marks the reply kind, 0x1 normally and 0x2 under WrongReplyKind; the low
    // nibble and the next byte carry the register number.
    b[3] = static_cast<uint8_t>((wrongKind ? 0x20 : 0x10) | ((number >> 8) & 0x0F));
    b[4] = static_cast<uint8_t>(number & 0xFF);
    // The value goes big-endian into bytes 5 to 8, followed by the status word and the actual
    // value, each big-endian.
    for (int i = 0; i < 4; ++i) b[5 + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    b[9] = static_cast<uint8_t>(m_config.statusWord >> 8);
    b[10] = static_cast<uint8_t>(m_config.statusWord);
    b[11] = static_cast<uint8_t>(m_config.actualValue >> 8);
    b[12] = static_cast<uint8_t>(m_config.actualValue);
    // The mask is applied before the check byte is computed, so the check byte covers the bytes as
    // sent.
    if (masked)
        for (size_t k = 1; k <= 12; ++k) b[k] ^= m_mask[k - 1];
    b[13] = XorOf(b.data(), 13);
    // BadCheckByte inverts every bit of the check byte, so it never matches.
    if (hit && m_config.fault == FaultMode::BadCheckByte) b[13] ^= 0xFF;
    return b;
}

std::vector<uint8_t> SimActuator::HandOut(bool hit) const {
    std::vector<uint8_t> b(kTelegramSize);
    b[0] = kHandOutStart;
    // Only the start byte and the mask bytes at the positions listed in kMaskOrder are set; every
    // other byte stays zero.
    for (size_t i = 0; i < kMaskOrder.size(); ++i) b[kMaskOrder[i]] = m_config.maskBytes[i];
    b[13] = XorOf(b.data(), 13);
    if (hit && m_config.fault == FaultMode::BadCheckByte) b[13] ^= 0xFF;
    return b;
}

std::vector<uint8_t> SimActuator::BlockReply(uint16_t number, const CurveBlock& words, bool hit) const {
    // The block reply has its own length byte and carries kBlockWords 16-bit words, big-endian,
    // from byte 5 on, with the check byte at 225 covering all bytes before it.
    std::vector<uint8_t> b(kBlockSize);
    const bool wrongKind = hit && m_config.fault == FaultMode::WrongReplyKind;
    b[0] = kStart;
    b[1] = 0xE0;
    b[2] = kAddress;
    b[3] = static_cast<uint8_t>((wrongKind ? 0x20 : 0x10) | ((number >> 8) & 0x0F));
    b[4] = static_cast<uint8_t>(number & 0xFF);
    for (size_t i = 0; i < kBlockWords; ++i) {
        b[5 + 2 * i] = static_cast<uint8_t>(words[i] >> 8);
        b[6 + 2 * i] = static_cast<uint8_t>(words[i]);
    }
    b[225] = XorOf(b.data(), 225);
    if (hit && m_config.fault == FaultMode::BadCheckByte) b[225] ^= 0xFF;
    return b;
}

size_t SimActuator::Take(uint8_t* out, size_t max) {
    std::lock_guard lock(m_mutex);
    // Removes up to max bytes from the front of the queue; a return of 0 means no answer is
    // pending.
    const size_t n = std::min(max, m_out.size());
    std::copy_n(m_out.begin(), n, out);
    m_out.erase(m_out.begin(), m_out.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
}

size_t SimActuator::Available() const {
    std::lock_guard lock(m_mutex);
    return m_out.size();
}

bool SimActuator::Disconnected() const {
    std::lock_guard lock(m_mutex);
    return m_disconnected;
}

std::vector<RequestRecord> SimActuator::Requests() const {
    std::lock_guard lock(m_mutex);
    // Returns a copy, so the caller can read it while the device keeps logging.
    return m_log;
}

size_t SimActuator::RequestCount() const {
    std::lock_guard lock(m_mutex);
    return m_log.size();
}

void SimActuator::ClearLog() {
    std::lock_guard lock(m_mutex);
    // Only the log is cleared; the bad-frame count and the request index keep counting.
    m_log.clear();
}

size_t SimActuator::BadFrames() const {
    std::lock_guard lock(m_mutex);
    return m_badFrames;
}

uint32_t SimActuator::Access() const {
    std::lock_guard lock(m_mutex);
    return m_access;
}

bool SimActuator::MaskInForce() const {
    std::lock_guard lock(m_mutex);
    return m_masked;
}

}  // namespace sim
