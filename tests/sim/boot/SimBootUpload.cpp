// The running firmware's side of the direct upload: the erase started through register 130,
// the classic records with their answers, and the VELOR stream.
#include <array>

#include "firmware/FirmwareContainer.h"
#include "platform/TickClock.h"
#include "sim/boot/SimBootTarget.h"

namespace sim {
namespace {

// Status register; the direct-upload presets clear it in the common bank.
constexpr uint16_t kRegStatus = 10;
constexpr uint16_t kRegErase = 130;
constexpr uint16_t kRegVariant = 208;
// Answer sent instead of 0x11 under NakAtRecord.
constexpr uint8_t kRepeat = 0x12;
// Value register 130 takes when a record header has a bad marker.
constexpr uint8_t kBadCrc = 0xCC;
// Flag excluded: 9 header bytes and 4 total bytes come before the first record in m_image.
constexpr size_t kHeaderAndTotal = 13;

// Reads little-endian. Bytes 0x10 0x27 0x00 0x00 give 10000.
uint32_t U32At(const std::vector<uint8_t>& v, size_t at) {
    return uint32_t(v[at]) | uint32_t(v[at + 1]) << 8 | uint32_t(v[at + 2]) << 16 | uint32_t(v[at + 3]) << 24;
}

}  // namespace

SimBootTarget::Config SimBootTarget::VelorDirect(const std::string& version) {
    Config c;
    c.startInFirmware = true;
    c.upload = UploadKind::Velor;
    // Replaces the older-generation preset with a default actuator configuration, so only the
    // version, status and variant set here differ from defaults.
    c.firmware = SimActuator::Config{};
    c.firmware.firmware = version;
    c.firmware.banks[kBankCommon][kRegStatus] = 0;
    c.firmware.banks[kBankCommon][kRegVariant] = 0x34;
    c.newFirmware = version;
    return c;
}

SimBootTarget::Config SimBootTarget::ClassicDirect(size_t imageSize, const std::string& version) {
    Config c;
    c.startInFirmware = true;
    c.upload = UploadKind::Classic;
    c.imageSize = imageSize;
    c.newFirmware = version;
    c.firmware.banks[kBankCommon][kRegStatus] = 0;
    return c;
}

void SimBootTarget::ReceiveUploadByte(uint8_t b) {
    // During an erase or an upload, bytes are only buffered and counted; PumpUpload consumes them.
    if (m_upload != Upload::None) {
        ++m_streamBytes;
        m_pending.push_back(b);
        return;
    }
    if (m_silentRestart) {
        // Bytes arriving in the silent window after a restart are dropped, not buffered.
        if (plat::TicksSince(m_silentFrom, plat::GetTickCount()) < m_config.restartSilentMs) return;
        m_silentRestart = false;
    }
    m_firmware->Receive(&b, 1);
    WatchForErase();
}

// An answered write of 1 or 2 to register 130 starts the erase.
void SimBootTarget::WatchForErase() {
    const size_t count = m_firmware->RequestCount();
    // Nothing new was answered since the last look, so the erase cannot have been requested.
    if (count == m_firmwareRequests) return;
    m_firmwareRequests = count;
    const RequestRecord last = m_firmware->Requests().back();
    if (last.command != 0x2000 || last.number != kRegErase || (last.value != 1 && last.value != 2) || !last.answered)
        return;
    m_upload = Upload::Erasing;
    m_eraseStart = plat::GetTickCount();
    m_pending.clear();
    m_streamBytes = 0;
    m_faultHits = 0;
    m_flash.clear();
    m_record.clear();
    m_recordBytes = 0;
    m_records = 0;
    m_uploadFlag = -1;
    m_image.clear();
    m_nextRecord = kHeaderAndTotal;
    m_recordEnd = 0;
    m_sum = 0;
    m_badRecord = false;
    // Register 130 reads 0 until the stream completes and PumpUpload writes the result.
    m_firmware->SetRegister(kBankCommon, kRegErase, 0);
}

void SimBootTarget::PumpUpload() {
    if (m_state != State::Firmware) return;
    if (m_upload == Upload::Erasing) {
        // Buffered bytes stay pending until eraseMs has passed since the request.
        if (plat::TicksSince(m_eraseStart, plat::GetTickCount()) < m_config.eraseMs) return;
        if (m_config.upload == UploadKind::Classic) {
            Send(kBootReady);
            m_upload = Upload::ClassicRecords;
        } else {
            m_upload = Upload::VelorStream;
        }
    }
    // The loop also ends when a completed stream or a restart sets m_upload to None.
    while (!m_pending.empty() && m_upload != Upload::None && m_state == State::Firmware) {
        const uint8_t b = m_pending.front();
        m_pending.pop_front();
        if (m_upload == Upload::ClassicRecords) {
            ClassicUploadByte(b);
        } else if (VelorUploadByte(b)) {
            m_upload = Upload::None;
            m_firmware->SetRegister(kBankCommon, kRegErase, m_badRecord ? kBadCrc : m_config.uploadResult);
        }
    }
    // What came after the stream is telegrams again.
    if (m_upload == Upload::None && !m_pending.empty()) {
        // Copied first because re-feeding can start a new erase, which clears and refills
        // m_pending.
        const std::vector<uint8_t> rest(m_pending.begin(), m_pending.end());
        m_pending.clear();
        for (const uint8_t b : rest) ReceiveUploadByte(b);
    }
}

void SimBootTarget::ClassicUploadByte(uint8_t b) {
    m_record.push_back(b);
    // Same framing as the boot ROM records: L from the first byte, L + 5 bytes in total.
    if (m_record.size() < size_t(m_record[0]) + 5) return;
    const BootFault fault = ActiveFault();
    const bool faulty =
        fault == BootFault::NakAtRecord || fault == BootFault::StrayByteAtRecord || fault == BootFault::SilenceAtRecord;
    // m_records + 1 is the number of the record just completed, counted from 1. Each of the first
    // faultCount copies is dropped, and the next copy is stored.
    if (faulty && m_records + 1 == m_config.faultRecord && m_faultHits < m_config.faultCount) {
        ++m_faultHits;
        m_record.clear();
        if (fault == BootFault::NakAtRecord) Send(kRepeat);
        if (fault == BootFault::StrayByteAtRecord) Send(m_config.strayByte);
        return;
    }
    m_flash.insert(m_flash.end(), m_record.begin(), m_record.end());
    m_recordBytes += m_record.size();
    m_record.clear();
    ++m_records;
    Send(kBootReady);
    // With imageSize 0 the upload never ends and every further record is stored.
    if (m_config.imageSize == 0 || m_recordBytes < m_config.imageSize) return;
    // The new firmware restarts, silent for a while.
    m_upload = Upload::None;
    StartFirmware();
    // The silent window is measured from this tick by ReceiveUploadByte.
    m_silentRestart = m_config.restartSilentMs > 0;
    m_silentFrom = plat::GetTickCount();
}

// Takes one stream byte; true once the stream is complete.
bool SimBootTarget::VelorUploadByte(uint8_t b) {
    if (m_uploadFlag < 0) {
        // The flag is kept apart from m_image, so m_image holds the file bytes at their file
        // offsets.
        m_uploadFlag = b;
        return false;
    }
    const size_t at = m_image.size();
    // Bytes from offset 13 on are unmasked by a 10-byte key built from the four raw total bytes,
    // their complements and the container constant. Offset 13 uses key index 0, 22 uses index 9,
    // and 23 wraps back to index 0.
    if (m_uploadFlag == 1 && at >= kHeaderAndTotal) {
        const std::array<uint8_t, 10> mask = {m_image[9],
                                              m_image[10],
                                              m_image[11],
                                              m_image[12],
                                              kVlrMaskConstant,
                                              uint8_t(~m_image[9]),
                                              uint8_t(~m_image[10]),
                                              uint8_t(~m_image[11]),
                                              uint8_t(~m_image[12]),
                                              kVlrMaskConstant};
        b ^= mask[(at - kHeaderAndTotal) % 10];
    }
    m_image.push_back(b);
    // When byte 12 arrives the key exists, so the already stored header bytes 0 to 8 are unmasked
    // in place with the first nine key bytes.
    if (m_uploadFlag == 1 && m_image.size() == kHeaderAndTotal) {
        // The header came before the total it is masked with.
        const std::array<uint8_t, 9> head = {
            m_image[9],           m_image[10],           m_image[11],           m_image[12],          kVlrMaskConstant,
            uint8_t(~m_image[9]), uint8_t(~m_image[10]), uint8_t(~m_image[11]), uint8_t(~m_image[12])};
        for (size_t i = 0; i < head.size(); ++i) m_image[i] ^= head[i];
    }
    const size_t size = m_image.size();
    if (size < kHeaderAndTotal) return false;
    // A record header is complete once the image reaches m_nextRecord + kRecordHeader. For a first
    // record of length 100, the header ends at 23 and the record at 13 + 10 + 100 + 2 = 125.
    if (m_recordEnd == 0 && size == m_nextRecord + kRecordHeader) {
        if (m_image[m_nextRecord] != ':' && m_image[m_nextRecord + 1] != ':') m_badRecord = true;
        const uint32_t length = U32At(m_image, m_nextRecord + 6);
        m_recordEnd = m_nextRecord + kRecordHeader + length + kRecordTrailer;
        m_sum += length;
    }
    // Completion is tested only at record boundaries, so a stream stops at the end of the record
    // whose lengths reach T.
    if (m_recordEnd == 0 || size < m_recordEnd) return false;
    m_nextRecord = m_recordEnd;
    m_recordEnd = 0;
    ++m_records;
    // Compares the summed data lengths, not the byte count, with the total stored at offsets 9 to
    // 12.
    return m_sum >= U32At(m_image, 9);
}

int SimBootTarget::UploadFlag() const {
    std::lock_guard lock(m_mutex);
    return m_uploadFlag;
}

std::vector<uint8_t> SimBootTarget::UploadImage() const {
    std::lock_guard lock(m_mutex);
    return m_image;
}

bool SimBootTarget::Uploading() const {
    std::lock_guard lock(m_mutex);
    return m_upload != Upload::None;
}

}  // namespace sim
