/*
 * Simulates a device that boots through a serial bootstrap loader. Receive() passes each incoming
 * byte through the fault checks and then into a state machine that runs boot ROM, loader image,
 * records, then firmware. Take() hands back the answers queued in m_out. Answers due later wait in
 * m_late with a due tick and move to m_out once ReleaseLate finds their time has come. In the
 * firmware state, bytes go to the embedded SimActuator and the direct-upload code, and Take()
 * serves the actuator's answers before the target's own. Public methods that touch state lock the
 * one mutex, and the private helpers expect it already held.
 */
#include "sim/boot/SimBootTarget.h"

#include <algorithm>
#include <array>

#include "platform/TickClock.h"

namespace sim {
namespace {

// The boot switch register; SetBootSwitch and StartFirmware write it in both banks with the same
// value.
constexpr uint16_t kBootSwitchRegister = 3;
constexpr int kBankPlain = 93;

struct FaultName {
    BootFault fault;
    const char* name;
};
// Both BootFaultName and ParseBootFault search this one table, so each fault needs exactly one
// entry here to get a name and to be parseable.
constexpr std::array<FaultName, 13> kFaultNames = {{
    {BootFault::None, "none"},
    {BootFault::WrongSyncAnswer, "wrong-sync-answer"},
    {BootFault::SilentSync, "silent-sync"},
    {BootFault::NoReadyByte, "no-ready-byte"},
    {BootFault::EndlessLoaderText, "endless-loader-text"},
    {BootFault::SilenceAtRecord, "silence-at-record"},
    {BootFault::StrayByteAtRecord, "stray-byte-at-record"},
    {BootFault::HangUp, "hang-up"},
    {BootFault::PowerLoss, "power-loss"},
    {BootFault::NakAtRecord, "nak-at-record"},
    {BootFault::HangUpInStream, "hang-up-in-stream"},
    {BootFault::PowerLossInStream, "power-loss-in-stream"},
    {BootFault::LateAckAtRecord, "late-ack-at-record"},
}};

}  // namespace

const char* BootFaultName(BootFault fault) {
    for (const FaultName& f : kFaultNames)
        if (f.fault == fault) return f.name;
    // Reached only for a fault value with no table entry.
    return "?";
}

// On failure `fault` is left untouched, so a caller can preset a default before calling.
bool ParseBootFault(const std::string& name, BootFault& fault) {
    for (const FaultName& f : kFaultNames)
        if (name == f.name) {
            fault = f.fault;
            return true;
        }
    return false;
}

BootFault SimBootTarget::ActiveFault() const {
    // Reset() sets m_faultCleared only when it finds the target Off, and SetConfig clears it
    // again, so a power-loss fault strikes once per configuration.
    return m_faultCleared ? BootFault::None : m_config.fault;
}

SimActuator::Config SimBootTarget::OlderGenerationFirmware() {
    SimActuator::Config c;
    c.orderNumber = "8QA55305EC204AA1";
    c.firmware = "252000001";
    c.tag = "SIM NIMBUS 01";
    return c;
}

SimBootTarget::SimBootTarget() : SimBootTarget(Config{}) {}

// The actuator is created once and kept across SetConfig calls, so shared pointers handed out by
// Firmware() stay valid.
SimBootTarget::SimBootTarget(Config config) : m_firmware(std::make_shared<SimActuator>()) {
    SetConfig(std::move(config));
}

// Clears the run state but leaves the logs m_received, m_sent and m_lines. m_flash is kept too,
// and is emptied only when a loader image or an erase completes.
void SimBootTarget::SetConfig(Config config) {
    std::lock_guard lock(m_mutex);
    m_config = std::move(config);
    m_out.clear();
    m_late.clear();
    m_loader.clear();
    m_record.clear();
    m_receivedSinceConfig = 0;
    m_recordBytes = 0;
    m_records = 0;
    m_syncAnswers = 0;
    m_hungUp = false;
    m_faultCleared = false;
    m_endlessText = false;
    m_endlessPause = false;
    m_upload = Upload::None;
    m_silentRestart = false;
    m_pending.clear();
    m_streamBytes = 0;
    m_faultHits = 0;
    m_uploadFlag = -1;
    m_image.clear();
    m_state = State::Rom;
    // StartFirmware runs under the lock already held here and does not lock again.
    if (m_config.startInFirmware) StartFirmware();
}

void SimBootTarget::Reset() {
    std::lock_guard lock(m_mutex);
    // Coming back from Off clears the configured fault, so the next run completes.
    if (m_state == State::Off) m_faultCleared = true;
    m_out.clear();
    m_late.clear();
    m_loader.clear();
    m_record.clear();
    m_endlessText = false;
    m_upload = Upload::None;
    m_pending.clear();
    m_state = State::Rom;
}

void SimBootTarget::SetBootSwitch(bool on) {
    std::lock_guard lock(m_mutex);
    m_config.bootSwitchOn = on;
    // Written in both banks because the actuator's handshake resets the access value. With the
    // switch on the register reads 0, and once it is off it reads 1.
    m_firmware->SetRegister(kBankPlain, kBootSwitchRegister, on ? 0 : 1);
    m_firmware->SetRegister(kBankCommon, kBootSwitchRegister, on ? 0 : 1);
}

void SimBootTarget::StartFirmware() {
    SimActuator::Config fw = m_config.firmware;
    fw.firmware = m_config.newFirmware;
    fw.banks[kBankPlain][kBootSwitchRegister] = m_config.bootSwitchOn ? 0 : 1;
    fw.banks[kBankCommon][kBootSwitchRegister] = m_config.bootSwitchOn ? 0 : 1;
    m_firmware->SetConfig(std::move(fw));
    // Recording the request count here means WatchForErase only inspects telegrams that arrive
    // after this restart.
    m_firmwareRequests = m_firmware->RequestCount();
    m_state = State::Firmware;
}

void SimBootTarget::Send(uint8_t b) {
    // With late bytes waiting, an ordinary byte takes the due tick of the last one, so it cannot
    // overtake it. For example, with 0x11 due at tick 500, a following stray byte also waits until
    // 500.
    if (m_late.empty())
        m_out.push_back(b);
    else
        m_late.emplace_back(m_late.back().first, b);
    m_sent.push_back(b);
}

void SimBootTarget::SendLate(uint8_t b, uint32_t delayMs) {
    // Tick arithmetic is unsigned and may wrap; the comparisons below cast the difference to
    // int32_t, so the ordering still holds across the wrap.
    const uint32_t due = plat::GetTickCount() + delayMs;
    // Never ahead of a byte already waiting.
    const bool later = m_late.empty() || int32_t(due - m_late.back().first) > 0;
    // A shorter delay than the last queued byte is raised to that byte's due tick, which keeps
    // m_late sorted by due tick.
    m_late.emplace_back(later ? due : m_late.back().first, b);
    m_sent.push_back(b);
}

void SimBootTarget::ReleaseLate() {
    const uint32_t now = plat::GetTickCount();
    // Stops at the first byte not yet due; since m_late stays sorted, nothing behind it can be due
    // either.
    while (!m_late.empty() && int32_t(now - m_late.front().first) >= 0) {
        m_out.push_back(m_late.front().second);
        m_late.pop_front();
    }
}

void SimBootTarget::SendText(const std::string& text) {
    for (char c : text) Send(static_cast<uint8_t>(c));
}

void SimBootTarget::Receive(const uint8_t* data, size_t n) {
    std::lock_guard lock(m_mutex);
    for (size_t i = 0; i < n; ++i) {
        // Once hung up, the rest of this chunk and every later byte is dropped without being
        // logged.
        if (m_hungUp) return;
        const BootFault fault = ActiveFault();
        const bool inStream = m_state == State::Firmware && m_upload != Upload::None;
        const bool lineFault = fault == BootFault::HangUp || fault == BootFault::PowerLoss;
        const bool streamFault = fault == BootFault::HangUpInStream || fault == BootFault::PowerLossInStream;
        // With faultByte 5, bytes 0 to 4 pass and the sixth byte triggers. Stream faults count
        // only from the erase request, through m_streamBytes.
        if ((lineFault && m_receivedSinceConfig >= m_config.faultByte) ||
            (streamFault && inStream && m_streamBytes >= m_config.faultByte)) {
            if (fault == BootFault::HangUp || fault == BootFault::HangUpInStream) {
                m_hungUp = true;
                return;
            }
            // Power loss still logs the byte and counts it, but ReceiveByte ignores it in Off.
            // Clearing m_out drops any unread answers.
            m_state = State::Off;
            m_out.clear();
        }
        m_received.push_back(data[i]);
        ++m_receivedSinceConfig;
        if (m_state == State::Firmware) {
            ReceiveUploadByte(data[i]);
            continue;
        }
        ReceiveByte(data[i]);
    }
    // Pumping after the whole chunk lets an erase that has finished start consuming the buffered
    // bytes at once.
    PumpUpload();
}

void SimBootTarget::ReceiveByte(uint8_t b) {
    const BootFault fault = ActiveFault();
    switch (m_state) {
        case State::Off:
        case State::Firmware:
            return;
        case State::Rom:
            // Any byte other than the sync byte is ignored while the ROM waits.
            if (b != kBootSync || fault == BootFault::SilentSync) return;
            // Only the first faultCount sync bytes get the wrong answer; the next one is answered
            // correctly and moves on to the loader image.
            if (fault == BootFault::WrongSyncAnswer && m_syncAnswers < m_config.faultCount) {
                ++m_syncAnswers;
                Send(m_config.wrongSyncByte);
                return;
            }
            Send(kBootSyncAnswer);
            m_loader.clear();
            m_state = State::LoaderImage;
            return;
        case State::LoaderImage:
            m_loader.push_back(b);
            // Exactly kBootLoaderSize bytes make the image; the byte that completes it switches to
            // Records, so later bytes become record data.
            if (m_loader.size() < kBootLoaderSize) return;
            m_flash.clear();
            m_record.clear();
            m_recordBytes = 0;
            m_records = 0;
            SendText(m_config.loaderText);
            if (fault == BootFault::EndlessLoaderText) {
                m_endlessText = true;
            } else if (fault != BootFault::NoReadyByte) {
                // The ready byte is held back by readyDelayMs, and record acknowledgements sent
                // before it expires queue behind it.
                SendLate(kBootReady, m_config.readyDelayMs);
            }
            m_state = State::Records;
            return;
        case State::Records:
            m_record.push_back(b);
            // The first byte L gives the record's length, and the record is L + 5 bytes in total.
            // For example, L = 3 completes on the eighth byte.
            if (m_record.size() < size_t(m_record[0]) + 5) return;
            m_flash.insert(m_flash.end(), m_record.begin(), m_record.end());
            m_recordBytes += m_record.size();
            m_record.clear();
            ++m_records;
            // The stray byte goes out before the acknowledgement that follows it, or before no
            // acknowledgement under other faults.
            if (fault == BootFault::StrayByteAtRecord && m_records == m_config.faultRecord) Send(m_config.strayByte);
            if (fault == BootFault::LateAckAtRecord && m_records == m_config.faultRecord)
                SendLate(kBootReady, m_config.lateMs);
            else if (!(fault == BootFault::SilenceAtRecord && m_records == m_config.faultRecord))
                Send(kBootReady);
            // With imageSize 300, the record that brings m_recordBytes to 300 or more restarts
            // into the firmware. The acknowledgement was queued first, so it still reaches the
            // reader.
            if (m_config.imageSize != 0 && m_recordBytes >= m_config.imageSize) StartFirmware();
            return;
    }
}

size_t SimBootTarget::Take(uint8_t* out, size_t max) {
    std::lock_guard lock(m_mutex);
    if (m_hungUp) return 0;
    if (m_state == State::Firmware) {
        PumpUpload();
        // The firmware's answers first: the echo of the erase request precedes the ready byte.
        const size_t n = m_firmware->Take(out, max);
        // Target bytes such as the classic ready byte wait until the actuator has nothing left.
        if (n > 0) return n;
    }
    ReleaseLate();
    // The endless loader text comes once more each time it was taken and the reader came
    // back empty-handed once, so a reader that takes until nothing is left gets to stop.
    if (m_endlessText && m_state == State::Records && m_out.empty()) {
        // A pause set by the previous drain makes this call return 0 once. The call after that
        // writes the text again.
        if (m_endlessPause) {
            m_endlessPause = false;
            return 0;
        }
        SendText(m_config.loaderText);
    }
    size_t n = 0;
    while (n < max && !m_out.empty()) {
        out[n++] = m_out.front();
        m_out.pop_front();
    }
    // Marks that the reader has drained the text, so the next empty-handed call yields the pause.
    if (m_endlessText && m_out.empty()) m_endlessPause = true;
    return n;
}

bool SimBootTarget::Disconnected() const {
    std::lock_guard lock(m_mutex);
    return m_hungUp;
}

void SimBootTarget::PortOpened() {
    std::lock_guard lock(m_mutex);
    m_lines.push_back(plat::SerialLine{});
}

void SimBootTarget::LineConfigured(const plat::SerialLine& line) {
    std::lock_guard lock(m_mutex);
    // Handles a line configured without an earlier PortOpened by creating an entry for it.
    if (m_lines.empty()) m_lines.emplace_back();
    m_lines.back() = line;
}

SimBootTarget::State SimBootTarget::CurrentState() const {
    std::lock_guard lock(m_mutex);
    return m_state;
}

std::vector<uint8_t> SimBootTarget::Flash() const {
    std::lock_guard lock(m_mutex);
    return m_flash;
}

std::vector<uint8_t> SimBootTarget::LoaderImage() const {
    std::lock_guard lock(m_mutex);
    return m_loader;
}

std::vector<uint8_t> SimBootTarget::ReceivedBytes() const {
    std::lock_guard lock(m_mutex);
    return m_received;
}

std::vector<uint8_t> SimBootTarget::SentBytes() const {
    std::lock_guard lock(m_mutex);
    return m_sent;
}

std::vector<plat::SerialLine> SimBootTarget::Lines() const {
    std::lock_guard lock(m_mutex);
    return m_lines;
}

int SimBootTarget::RecordsStored() const {
    std::lock_guard lock(m_mutex);
    return m_records;
}

}  // namespace sim
