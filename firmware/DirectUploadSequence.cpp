// What both direct upload sequences share: the start with the whole file checked, the line and
// access states, the erase, raw writes, the cancel rule and the common end state.
#include "firmware/DirectUploadSequence.h"

#include <QFile>
#include <cerrno>

#include "firmware/BootLoaderUpload.h"
#include "firmware/DirectUploadTexts.h"
#include "firmware/FirmwareContainer.h"
#include "firmware/FirmwareFile.h"
#include "firmware/UploadTextIds.h"
#include "link/ComIoFW.h"
#include "platform/FileCheck.h"
#include "platform/SerialPort.h"
#include "platform/TickClock.h"

namespace {

constexpr unsigned IDS_READ_FILE = 10501;        // "Einlesen der Firmware-Datei"
constexpr unsigned IDS_CONNECT = 10502;          // "Verbindung zum Antrieb herstellen"
constexpr unsigned IDS_CHECK_CONTROL = 162;      // "Ansteuerung prüfen"
constexpr unsigned IDS_UPLOAD_POSSIBLE = 10506;  // "%s -> Hochladen möglich"
constexpr unsigned IDS_ERASE_FLASH = 10504;      // "Flash-Speicher im Antrieb löschen"
constexpr unsigned IDS_NO_DOWNGRADE = 10758;     // "Downgrade nicht möglich"
constexpr unsigned IDS_CANCEL_TRANSFER = 10013;  // "Das Abbrechen der Datenübertragung kann ..."

constexpr uint16_t kRegAccess = 0;
constexpr uint16_t kRegStatus = 10;
constexpr uint16_t kRegVersion = 211;
constexpr uint32_t kControlNotLocal = 0x200;

}  // namespace

CDirectUploadSequence::CDirectUploadSequence(CComIoFW& port, DirectUploadReport& report, std::atomic<int>& cancel)
    : m_port(port), m_report(report), m_cancel(cancel), m_protocol(port) {
    m_port.SetInterrupt([this] { return CancelEndsWaits(); });
}

CDirectUploadSequence::~CDirectUploadSequence() {
    m_port.SetInterrupt({});
}

bool CDirectUploadSequence::CancelEndsWaits() const {
    const int flag = m_cancel.load();
    return flag == kCancelForced || (flag != 0 && !m_pastErase);
}

bool CDirectUploadSequence::CheckClassicFile(const QByteArray& file) {
    return CBootLoaderUpload::CheckRecords(file);
}

bool CDirectUploadSequence::CheckVelorFile(const QByteArray& plain) {
    const std::vector<qsizetype> offsets = FirmwareRecordOffsets(plain);
    if (offsets.empty()) return false;
    for (const qsizetype at : offsets)
        if (plain[at] != ':' && plain[at + 1] != ':') return false;
    return true;
}

bool CDirectUploadSequence::Start(const QString& firmwarePath, bool velor) {
    m_status = kStatusFailed;
    m_resetAccess = true;
    m_pastErase = false;
    m_protocol.ResetConnection();
    m_fileType = ClassifyFirmwareFilePath(firmwarePath);
    m_report.ClearSteps();
    m_report.SetProgress(0, 100);
    m_report.AddStep(IDS_READ_FILE);
    m_report.ShowStatus(kStatusRunning);

    // The whole file is read and checked here, before the port opens: the erase comes later
    // and cannot be taken back.
    QFile file(firmwarePath);
    m_file = plat::OpenRegularFile(file, firmwarePath, plat::kMaxFirmwareFileBytes) == plat::FileRefusal::None
                 ? file.readAll()
                 : QByteArray();
    bool good = file.isOpen() && file.error() == QFileDevice::NoError;
    if (good && velor) {
        m_plain = m_file;
        if (m_masked) MaskVlrContainer(m_plain);
        good = CheckVelorFile(m_plain);
    } else if (good) {
        good = CheckClassicFile(m_file);
    }
    if (!good) {
        m_status = kStatusFileError;
        m_report.SetStepState(kImageFailed);
        return false;
    }
    m_report.SetStepState(kImageDone);
    m_report.EnableCancel(true);
    return true;
}

CDirectUploadSequence::Pass CDirectUploadSequence::OpenLine(int comPort) {
    m_report.AddStep(IDS_CONNECT);
    if (comPort < 1 || comPort > 99 || !m_port.OpenComPort(uint8_t(comPort), kTelegramBaud, plat::EVENPARITY)) {
        m_port.ClosePort();
        m_report.SetStepState(kImageFailed);
        return Pass::End;
    }
    m_port.DrainInput();
    m_report.SetStepState(kImageDone);
    return Pass::Next;
}

CDirectUploadSequence::Pass CDirectUploadSequence::WriteAccess(uint32_t value) {
    return m_protocol.ProtocolTransaction(kRegAccess, value, CFwProtocol::kWrite, kTelegramTimeoutMs) ? Pass::Next
                                                                                                      : Pass::End;
}

int CDirectUploadSequence::RunStates(bool velor, const std::function<Pass(int)>& pass) {
    int state = 0;
    while (!CancelRequested()) {
        const Pass next = pass(state);
        if (next == Pass::End) {
            // A wait that the cancel cut short is the cancel's end, not the actuator's failure.
            if (m_port.Interrupted()) CancelRequested();
            break;
        }
        if (next == Pass::Next) ++state;
    }
    return End(velor);
}

CDirectUploadSequence::Pass CDirectUploadSequence::Connect(int k) {
    switch (k) {
        case 0:
            m_report.AddStep(IDS_CHECK_CONTROL);
            return WriteAccess(0);
        case 1:
            return WriteAccess(120);
        default:
            return CheckControl();
    }
}

void CDirectUploadSequence::VersionAccepted() {
    m_report.AddStepText(IDS_UPLOAD_POSSIBLE, m_versionText, kImageDone);
}

CDirectUploadSequence::Pass CDirectUploadSequence::CheckControl() {
    uint32_t status = 0;
    if (!m_protocol.ProtocolTransaction(kRegStatus, status, CFwProtocol::kRead, kTelegramTimeoutMs)) return Pass::End;
    if (status & kControlNotLocal) {
        m_report.SetStepState(kImageFailed);
        m_status = kStatusControlNotLocal;
        return Pass::End;
    }
    m_report.SetStepState(kImageDone);
    return Pass::Next;
}

bool CDirectUploadSequence::ReadVersion(uint64_t& version) {
    QString text;
    for (uint16_t r = 0; r < 3; ++r) {
        uint32_t value = 0;
        if (!m_protocol.ProtocolTransaction(uint16_t(kRegVersion + r), value, CFwProtocol::kRead, kTelegramTimeoutMs))
            return false;
        // Four characters a register, least significant byte first; only one from 213.
        for (int i = 0; i < (r < 2 ? 4 : 1); ++i) text += QChar(char16_t((value >> (8 * i)) & 0xFF));
    }
    bool ok = text.size() == 9;
    for (const QChar c : text) ok = ok && c >= u'0' && c <= u'9';
    if (!ok) return false;
    version = text.toULongLong();
    m_versionText = FormatFirmwareVersionText(text, m_fileType);
    return true;
}

CDirectUploadSequence::Pass CDirectUploadSequence::StartErase(int mode, bool withStep) {
    if (withStep) m_report.AddStep(IDS_ERASE_FLASH);
    // From the request on the actuator may be erasing, whether or not its echo comes back.
    m_pastErase = true;
    uint32_t value = mode == 2 ? 2 : 1;
    return m_protocol.ProtocolTransaction(kRegErase, value, CFwProtocol::kWrite, kTelegramTimeoutMs) ? Pass::Next
                                                                                                     : Pass::End;
}

bool CDirectUploadSequence::RawWrite(const uint8_t* data, uint32_t size) {
    // A write returns once the driver holds the bytes; waiting until they have left keeps the
    // progress and the cancel in step with the line.
    if (m_port.Write(data, size) && m_port.LastCount() == size && m_port.WaitSent(size)) return true;
    const int code = m_port.LastPortError().code;
    // A short write with no error code is a failure too, never a success.
    m_status = code == ENODEV || code == EIO || code == ENXIO ? kStatusLineGone : kStatusWriteFailed;
    return false;
}

bool CDirectUploadSequence::LineLost() const {
    return m_port.LastPortError().code != 0;
}

bool CDirectUploadSequence::CancelRequested() {
    int flag = m_cancel.load();
    if (flag == 0) return false;
    // Stopping now leaves the actuator without firmware: ask the user, and go on unless told
    // Yes. The flag is taken back only while it still holds the user's cancel, so a forced
    // one that comes in between is never lost; one that comes while the question waits
    // answers it (No) and ends the upload all the same.
    if (m_pastErase && flag != kCancelForced && m_cancel.compare_exchange_strong(flag, 0) &&
        !m_report.AskYesNo(IDS_CANCEL_TRANSFER) && m_cancel.load() != kCancelForced)
        return false;
    m_status = kStatusCancelled;
    return true;
}

int CDirectUploadSequence::End(bool velor) {
    if (m_port.HasPort() && m_resetAccess) {
        // After a complete classic transfer the actuator restarts: this may go unanswered.
        uint32_t value = 0;
        m_protocol.ProtocolTransaction(kRegAccess, value, CFwProtocol::kWrite, kTelegramTimeoutMs);
    }
    if (m_status == kStatusSuccess) {
        m_report.SetStepState(kImageDone);
    } else {
        m_report.SetStepState(kImageFailed);
        if (velor && m_status == kStatusSecurityLock) m_report.AddStepText(IDS_NO_DOWNGRADE, QString(), kImageFailed);
        // The firmware may be gone: the boot-switch road is the way back.
        if (m_pastErase) m_report.AddStepText(IDS_SET_BOOT_SWITCH, QString(), kImageFailed);
    }
    m_report.ShowStatus(m_status);
    m_cancel = 0;
    m_report.EnableCancel(false);
    m_port.ClosePort();
    m_file.clear();
    m_plain.clear();
    m_wire.clear();
    return m_status;
}
