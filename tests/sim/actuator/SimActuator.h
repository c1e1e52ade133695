#pragma once
// The actuator side of the link as a byte-stream state machine, for tests and the
// stand-alone simulator. Transport-agnostic: feed it the program's bytes with Receive(),
// take its answers with Take(). Thread-safe (one mutex).
//
// How this device behaves where the program alone does not pin it down:
// - Framing: a request starts with 0x02 and is 14 bytes long; a request whose check byte
//   (XOR of bytes 0..12 as sent) does not match is dropped without an answer (counted in
//   BadFrames()) and the search for a start byte goes on one byte later. Bytes before a
//   start byte are dropped.
// - Handshake: any request that writes 255 to register 0 starts a new session. With the
//   mask on, it is answered with a 0x03 frame, sent unmasked, whose bytes 1..12 carry the
//   mask material so that the program's permutation yields Config::maskBytes; the device
//   masks from then on. With the mask off it is answered like any write (echo).
// - Masked or plain: the device tells them apart by the fixed header bytes 1 and 2 (0x0C,
//   0x01, masked or not). A plain request while a mask is in force (the program reopens
//   without a handshake before block reads) is answered plain, unless strictMask is set,
//   in which case it gets no answer. A mask whose first two bytes are both zero cannot be
//   told from plain: such frames are all taken as masked. Replies are masked exactly when
//   the request was.
// - Access register 0: a write sets the access value in force (the echo carries it); a read
//   answers with the access value in force unless the bank of that access value (or the
//   common bank) holds an explicit register 0 (tests use that to make register 0 read 0).
// - Register banks: keyed by access value (93, 211, 67, 38, ...). A read (0x1000) or write
//   (0x2000) under access A uses bank A when it holds the register, else the common bank
//   kBankCommon (= 211, the full-access bank). Registers that no bank holds read 0; writes
//   of them land in the common bank. The clock (203..205) and the DIP/potentiometer
//   registers live in banks 67 and 38; identity and parameters in the common bank.
//   Commands 0x4000 (read) and 0x8000 (write) address the EEPROM bank kBankEeprom, 0x9000
//   the information bank kBankInfo (register 111: converter power in 10 W, 0 = none known);
//   no fallback there.
// - Factory data (DefaultBanks): the service banks 67 and 38 hold registers 91-101 and
//   116-121, with 200 in register 98 (the factory correction; none of the feature bits that
//   the write check reads from it). Registers 166-171 stay in the common bank. The EEPROM
//   bank holds the basic variant's parameters 50, 59, 63, 64, 67, 68 and 74.
// - Write log: Requests() lists every request in arrival order with the access value in force,
//   so a test sees exactly which registers a job wrote, under which access, with which value.
// - Echoes: every write (0x2000, 0x8000) is answered with the value as written. Reads get
//   the register's value. Any other command (0, 0x5000..0x7000, 0xA000..) is answered with
//   value 0 and changes nothing. Reply byte 3 is 0x10 | high nibble of the register number,
//   byte 4 its low byte; bytes 9-10 carry Config::statusWord and 11-12 Config::actualValue
//   on every short reply.
// - Registers listed in unansweredRegisters get no answer at all (optional registers).
// - Blocks: a read (0x1000) of a number held in Config::blocks while the plain access 93 is
//   in force is answered with a 226-byte block (never masked): 0x02, 0xE0, address,
//   0x10 | high nibble of the number, the number's low byte, 110 words high byte first, XOR
//   of bytes 0..224. Under any other access the same number is an ordinary register.
// - Recording: command 0x3000 with number 1 is answered with the raw bytes of
//   Config::recording (no framing, no mask); other numbers with 0x3000 get a short reply
//   with value 0.
// - The clock does not tick: it reads what was last written.
// - A write of the factory order number (0x50..0x57 under access 67 or 38, two characters
//   each, the first in the high byte) changes the identity order number (205..208) as well.
// - Faults hit the requests numbered faultAfter .. faultAfter + faultCount - 1 (0-based,
//   every well-formed request counted, handshakes included, since the last SetConfig):
//     Silence: no answer, and the request is not carried out;
//     StrayByte: Config::strayByte goes out before the answer;
//     WrongReplyKind: reply byte 3 has the high nibble 2 (short replies and blocks);
//     BadCheckByte: the answer's check byte is inverted (short replies, mask hand-out, blocks);
//     WrongWriteEcho: a write is not carried out and its echo is the value XOR 1 (the mask
//       hand-out is no echo and stays as it is);
//     ShortStream: the answer is cut to min(shortLength, its length - 1) bytes;
//     Disconnect: the first hit request is not answered and the device hangs up for good
//       (Disconnected() until the next SetConfig).
//   AnswerOnlyFourthHandshake ignores the window: the first three handshakes after SetConfig
//   get no answer, later ones are answered.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "sim/actuator/SimDevice.h"

namespace sim {

enum class FaultMode {
    None,
    Silence,
    StrayByte,
    WrongReplyKind,
    BadCheckByte,
    WrongWriteEcho,
    AnswerOnlyFourthHandshake,
    ShortStream,
    Disconnect,
};

// Name used on the simulator's command line ("none", "silence", "stray-byte", ...).
const char* FaultModeName(FaultMode mode);
// False when the name is unknown.
bool ParseFaultMode(const std::string& name, FaultMode& mode);

// Bank keys: access values 0..255, and two command banks.
constexpr int kBankCommon = 211;
constexpr int kBankEeprom = 0x4000;
constexpr int kBankInfo = 0x9000;

constexpr size_t kTelegramSize = 14;
constexpr size_t kBlockSize = 226;
constexpr size_t kBlockWords = 110;

// The program's order of taking mask bytes from the hand-out frame: mask[i] = frame[kMaskOrder[i]].
constexpr std::array<uint8_t, 12> kMaskOrder = {5, 1, 8, 12, 10, 2, 4, 7, 9, 3, 6, 11};

using RegisterBank = std::map<uint16_t, uint32_t>;
using CurveBlock = std::array<uint16_t, kBlockWords>;

// One request as the device understood it.
struct RequestRecord {
    uint16_t command = 0;  // high four bits of the control word (0x1000, 0x2000, ...)
    uint16_t number = 0;   // low twelve bits
    uint32_t value = 0;
    uint16_t aux = 0;     // bytes 9-10
    uint16_t aux2 = 0;    // bytes 11-12
    uint32_t access = 0;  // access value in force when it arrived
    bool masked = false;  // came masked
    bool handshake = false;
    bool answered = false;
};

// The converter class an actuator of `orderNumber` with `firmware` reports, by the rule the
// program decodes a set's class with when no product row names one: 25 for a small converter
// (position 12 '0'-'2'), else 75; supply letter 'E' (position 9) above firmware 2.00 gives 150.
uint16_t ConverterPowerFor(const std::string& orderNumber, const std::string& firmware);

// Defaults of a fresh device: registers beyond the identity, the twelve curve blocks 88..99,
// and a curve recording (';'-separated text with decimal commas, about 9 kB).
std::map<int, RegisterBank> DefaultBanks();
std::map<uint16_t, CurveBlock> DefaultCurveBlocks();
std::vector<uint8_t> DefaultRecording();

class SimActuator : public SimDevice {
public:
    struct Config {
        bool mask = true;  // hand out a mask in the handshake
        // Chosen so that masked telegrams carry 0x03, 0x0A, 0x0D, 0x11, 0x13 and 0xFF.
        std::array<uint8_t, 12> maskBytes = {0x5A, 0xC3, 0x11, 0x13, 0x0A, 0x0D, 0xFF, 0x03, 0x96, 0x21, 0xE7, 0x4C};
        bool strictMask = false;

        // Identity (VELOR QUANTELOR, rotary, modulating, speed range 'E', supply 'E'); written
        // into the common bank. The converter is the one an actuator of this order number has:
        // supply letter 'E' on firmware above 2.00 means the 1.5 kW class, which is also the
        // class the program decodes from the order number, so a set read from this device may
        // be written back to it. ConverterPowerFor gives the class for another order number.
        std::string orderNumber = "8QA75305EE204AA1";
        uint64_t worksNumber = 1234567890123ULL;
        uint64_t secondWorksNumber = 1234567890123ULL;
        std::string firmware = "318000123";
        std::string tag = "SIM VELOR 01";
        uint16_t converterPower = 150;  // information bank, register 111

        // Bytes 9-10 of every short reply: a commissioned actuator, ready (bit 0), with its
        // factory programming (bit 4) and its end positions set (bit 5).
        uint16_t statusWord = 0x0031;
        uint16_t actualValue = 0;  // bytes 11-12 (percent x 100)

        // Further registers by bank; entries here win over the identity above.
        std::map<int, RegisterBank> banks = DefaultBanks();
        std::set<uint16_t> unansweredRegisters;
        std::map<uint16_t, CurveBlock> blocks = DefaultCurveBlocks();
        std::vector<uint8_t> recording = DefaultRecording();

        FaultMode fault = FaultMode::None;
        int faultAfter = 0;
        int faultCount = 1;
        uint8_t strayByte = 0x00;
        size_t shortLength = 4999;
    };

    SimActuator();
    explicit SimActuator(Config config);

    // Replaces the configuration: registers, session, fault counters and the hang-up are
    // reset; the request log is kept.
    void SetConfig(Config config);
    Config GetConfig() const;

    void SetRegister(int bank, uint16_t number, uint32_t value);
    // The value a read under `bank` would give (with the common-bank fallback for access banks).
    uint32_t GetRegister(int bank, uint16_t number) const;
    bool HasRegister(int bank, uint16_t number) const;

    void Receive(const uint8_t* data, size_t n) override;
    size_t Take(uint8_t* out, size_t max) override;
    size_t Available() const;
    bool Disconnected() const override;

    std::vector<RequestRecord> Requests() const;
    size_t RequestCount() const;
    void ClearLog();
    size_t BadFrames() const;
    uint32_t Access() const;
    bool MaskInForce() const;

private:
    void ProcessFrame(const uint8_t* frame);
    bool FaultHits(int index) const;
    void Emit(std::vector<uint8_t> bytes, bool hit);
    std::vector<uint8_t> ShortReply(uint16_t number, uint32_t value, bool masked, bool hit) const;
    std::vector<uint8_t> BlockReply(uint16_t number, const CurveBlock& words, bool hit) const;
    std::vector<uint8_t> HandOut(bool hit) const;
    uint32_t ReadRegister(int bank, uint16_t number) const;
    void WriteRegister(int bank, uint16_t number, uint32_t value);
    void LoadRegisters();
    // Access values above 255 have no bank of their own.
    int AccessBank() const { return m_access <= 255 ? static_cast<int>(m_access) : kBankCommon; }

    mutable std::mutex m_mutex;
    Config m_config;
    std::map<int, RegisterBank> m_banks;
    std::vector<uint8_t> m_in;
    std::deque<uint8_t> m_out;
    std::vector<RequestRecord> m_log;
    std::array<uint8_t, 12> m_mask{};
    bool m_masked = false;
    uint32_t m_access = 0;
    int m_requestIndex = 0;
    int m_handshakes = 0;
    size_t m_badFrames = 0;
    bool m_disconnected = false;
};

}  // namespace sim
