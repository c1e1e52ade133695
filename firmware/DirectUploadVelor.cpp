// The VELOR direct upload: connection request with the mask hand-out, access, control check,
// version and variant gates, the file-type check, erase, then the container streamed raw
// (flag byte, header, total, records in 512-byte writes) and the actuator's result.
#include <algorithm>

#include "firmware/DirectUploadSequence.h"
#include "firmware/FirmwareContainer.h"
#include "firmware/FirmwareFile.h"
#include "link/ComIoFW.h"
#include "platform/TickClock.h"

namespace {

constexpr unsigned IDS_READ_VERSION = 10503;           // "Version der FW im Antrieb einlesen"
constexpr unsigned IDS_BLOCK = 10618;                  // "FW-Block %d in Flash-Speicher übertragen"
constexpr unsigned IDS_VELOR_NOT_IN_NIMBUS = 10620;    // "Firmware für TORVA VELOR in TORVA 5 nicht zulässig"
constexpr unsigned IDS_RESULT = 10625;                 // "Status FW-Hochladen im Antrieb"
constexpr unsigned IDS_DOWNGRADE_NOT_ALLOWED = 10668;  // "Downgrade der Firmware nicht zulässig"
constexpr unsigned IDS_NOT_BOOT_MODE = 10669;          // "Antrieb nicht im Boot-Modus."
constexpr unsigned IDS_WRONG_FILE_TYPE = 151;          // "Gewählter Dateityp (QN/MX) falsch!"

constexpr uint16_t kRegVariant = 208;
constexpr uint32_t kConnect = 255;
constexpr uint32_t kVariantMx = 0x33;
constexpr uint32_t kVariantQn = 0x34;
// From this version on the actuator unmasks a masked file itself.
constexpr uint64_t kActuatorUnmasks = 304000000;

constexpr qsizetype kHeaderSize = 9;
constexpr qsizetype kTotalSize = 4;

// The VELOR states, in order of the run, named in a namespace of their own: the other upload's states
// share their names. The run brings them in with a using-directive.
namespace velor_steps {
enum State {
    kOpenLine,
    kConnect255,
    kAccessZero,
    kAccess120,
    kControl,
    kVersion,      // read and judge
    kVariant,      // register 208
    kVersionZero,  // access 0 again
    kAccess51,
    kFileType,
    kErase,
    kProgress,
    kFlag,
    kHeader,
    kTotal,
    kRecords,
    kResult,
};
}  // namespace velor_steps

}  // namespace

int CDirectUploadSequence::RunVelor(int comPort, int mode, bool masked, const QString& firmwarePath) {
    using namespace velor_steps;
    m_masked = masked;
    m_comPort = comPort;
    m_mode = mode;
    if (!Start(firmwarePath, true)) return End(true);
    m_offsets = FirmwareRecordOffsets(m_plain);
    return RunStates(true, [&](int state) {
        switch (state) {
            case kOpenLine:
                return OpenLine(comPort);
            case kConnect255:
                return WriteAccess(kConnect);
            case kAccessZero:
            case kAccess120:
            case kControl:
                return Connect(state - kAccessZero);
            case kVersion:
                return VelorVersion();
            case kVariant:
                return VelorVariant();
            case kVersionZero:
                return WriteAccess(0);
            case kAccess51:
                return WriteAccess(51);
            case kFileType:
                return VelorFileType();
            case kErase:
                return StartErase(mode, false);
            case kProgress:
                m_report.SetProgress(0, 100);
                return Pass::Next;
            case kResult:
                return VelorResult();
            default:
                return VelorStream(state);
        }
    });
}

CDirectUploadSequence::Pass CDirectUploadSequence::VelorVariant() {
    uint32_t code = 0;
    if (!m_protocol.ProtocolTransaction(kRegVariant, code, CFwProtocol::kRead, kTelegramTimeoutMs)) return Pass::End;
    m_code208 = code & 0xFF;
    if (m_version >= 305000001 && m_version <= 305999999 && m_code208 == kVariantMx) {
        m_report.AddStepText(IDS_NOT_BOOT_MODE, QString(), kImageFailed);
        return Pass::End;
    }
    return Pass::Next;
}

CDirectUploadSequence::Pass CDirectUploadSequence::VelorVersion() {
    m_report.AddStep(IDS_READ_VERSION);
    if (!ReadVersion(m_version)) return Pass::End;
    m_report.SetStepState(kImageDone);
    if (m_version < 300000001) {
        m_report.AddStepText(IDS_VELOR_NOT_IN_NIMBUS, QString(), kImageFailed);
        return Pass::End;
    }
    if (m_version >= 304000001 && !m_masked) {
        m_report.AddStepText(IDS_DOWNGRADE_NOT_ALLOWED, QString(), kImageFailed);
        return Pass::End;
    }
    VersionAccepted();
    return Pass::Next;
}

CDirectUploadSequence::Pass CDirectUploadSequence::VelorFileType() {
    const bool qnFile =
        m_fileType == kFwTypeVelorQn || m_fileType == kFwTypeNimbusQn || m_fileType == kFwTypeVelorQnVlr;
    const bool mxFile =
        m_fileType == kFwTypeVelorMx || m_fileType == kFwTypeNimbusMx || m_fileType == kFwTypeVelorMxVlr;
    if ((qnFile && m_code208 == kVariantMx) || (mxFile && m_code208 == kVariantQn)) {
        m_report.AddStepText(IDS_WRONG_FILE_TYPE, QString(), kImageFailed);
        m_status = kStatusWrongFileType;
        return Pass::End;
    }
    // Before that version a masked file goes out unmasked; from it on as stored, and the
    // actuator unmasks it (told by the flag byte).
    m_wire = m_masked && m_version >= kActuatorUnmasks ? m_file : m_plain;
    return Pass::Next;
}

CDirectUploadSequence::Pass CDirectUploadSequence::VelorStream(int state) {
    using namespace velor_steps;
    const auto* wire = reinterpret_cast<const uint8_t*>(m_wire.constData());
    const auto send = [&](qsizetype at, qsizetype size) {
        // The file was checked whole before the port opened; this only guards the buffer.
        if (at + size > m_wire.size()) {
            m_status = kStatusFileError;
            return Pass::End;
        }
        return RawWrite(wire + at, uint32_t(size)) ? Pass::Next : Pass::End;
    };
    switch (state) {
        case kFlag: {
            const uint8_t flag = m_masked && m_version >= kActuatorUnmasks ? 1 : 0;
            m_block = 0;
            m_inRecord = false;
            return RawWrite(&flag, 1) ? Pass::Next : Pass::End;
        }
        case kHeader:
            return send(0, kHeaderSize);
        case kTotal:
            return send(kHeaderSize, kTotalSize);
        default:
            break;
    }
    // Records: the header, the data in chunks of 512 bytes, then the trailer, a pass each.
    const qsizetype record = m_offsets[m_block];
    if (!m_inRecord) {
        m_report.AddStepText(IDS_BLOCK, QString::number(m_block + 1), kImageOpen);
        if (m_plain[record] != ':' && m_plain[record + 1] != ':') {
            m_status = kStatusFileError;
            return Pass::End;
        }
        m_length = FirmwareRecordLength(m_plain, record);
        m_sent = 0;
        if (send(record, kRecordHeader) == Pass::End) return Pass::End;
        m_inRecord = true;
        return Pass::Stay;
    }
    if (m_sent < m_length) {
        const uint32_t chunk = std::min(kChunkSize, m_length - m_sent);
        if (send(record + kRecordHeader + m_sent, chunk) == Pass::End) return Pass::End;
        m_sent += chunk;
        m_report.SetProgress(m_sent, m_length);
        return Pass::Stay;
    }
    if (send(record + kRecordHeader + m_length, kRecordTrailer) == Pass::End) return Pass::End;
    m_report.SetStepState(kImageDone);
    m_inRecord = false;
    return ++m_block < m_offsets.size() ? Pass::Stay : Pass::Next;
}

CDirectUploadSequence::Pass CDirectUploadSequence::VelorResult() {
    m_report.AddStep(IDS_RESULT);
    plat::Sleep(kResultWaitMs);
    // The actuator keeps its access after reporting the result.
    m_resetAccess = false;
    uint32_t result = 0;
    if (!m_protocol.ProtocolTransaction(kRegErase, result, CFwProtocol::kRead, kTelegramTimeoutMs)) return Pass::End;
    switch (result) {
        case 0x55:
            m_status = kStatusSuccess;
            break;
        case 0xAA:
            m_status = kStatusActuatorTimeout;
            break;
        case 0xCC:
            m_status = kStatusCrcError;
            break;
        case 0xBB:
            m_status = kStatusSecurityLock;
            break;
        default:
            m_status = kStatusWriteFailed;
            break;
    }
    return Pass::End;
}
