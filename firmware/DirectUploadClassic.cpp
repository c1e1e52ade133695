// The classic direct upload (older-generation files): access, control check, version gates,
// erase, the wait for the ready byte, then one record at a time, each acknowledged.
#include <algorithm>

#include "firmware/DirectUploadSequence.h"
#include "link/ComIoFW.h"
#include "platform/SerialPort.h"
#include "platform/TickClock.h"

namespace {

constexpr unsigned IDS_TRANSFER = 10505;             // "Firmware in den Antrieb übertragen"
constexpr unsigned IDS_UPLOAD_IMPOSSIBLE = 10507;    // "%s -> Hochladen nicht möglich"
constexpr unsigned IDS_NIMBUS_NOT_IN_VELOR = 10617;  // "Firmware für TORVA 5 in TORVA VELOR nicht zulässig"

constexpr uint8_t kAccept = 0x11;
constexpr uint8_t kRepeat = 0x12;

// The classic states, in order, named in a namespace of their own: the other upload's states
// share their names. The run brings them in with a using-directive.
namespace classic_steps {
enum State {
    kOpenLine,
    kAccessZero,
    kAccess120,
    kControl,
    kVersion,      // read and judge
    kVersionZero,  // access 0 again
    kAccess51,
    kErase,
    kReopen,
    kWaitReady,
    kRecords,  // one record a pass
};
}  // namespace classic_steps

}  // namespace

int CDirectUploadSequence::RunClassic(int comPort, int mode, const QString& firmwarePath) {
    using namespace classic_steps;
    m_masked = false;
    m_comPort = comPort;
    m_mode = mode;
    if (!Start(firmwarePath, false)) return End(false);
    return RunStates(false, [&](int state) {
        switch (state) {
            case kOpenLine:
                return OpenLine(comPort);
            case kAccessZero:
            case kAccess120:
            case kControl:
                return Connect(state - kAccessZero);
            case kVersion:
                return ClassicVersion(mode);
            case kVersionZero: {
                const Pass pass = WriteAccess(0);
                if (pass == Pass::Next) m_report.SetStepState(kImageDone);
                return pass;
            }
            case kAccess51:
                return WriteAccess(51);
            case kErase:
                return StartErase(mode, true);
            case kReopen:
                return ClassicReopen();
            case kWaitReady:
                return ClassicWaitReady();
            default:
                return ClassicRecord();
        }
    });
}

CDirectUploadSequence::Pass CDirectUploadSequence::ClassicVersion(int mode) {
    if (!ReadVersion(m_version)) return Pass::End;
    m_report.SetStepState(kImageDone);
    const uint64_t v = m_version;
    if (v < 240000001 || (v > 250000000 && v < 253000000) || (mode == 2 && v < 261000000)) {
        m_report.AddStepText(IDS_UPLOAD_IMPOSSIBLE, m_versionText, kImageFailed);
        return Pass::End;
    }
    if (v >= 300000001) {
        m_report.AddStepText(IDS_NIMBUS_NOT_IN_VELOR, QString(), kImageFailed);
        return Pass::End;
    }
    VersionAccepted();
    return Pass::Next;
}

CDirectUploadSequence::Pass CDirectUploadSequence::ClassicReopen() {
    if (m_mode != 2) {
        m_port.ClosePort();
        if (!m_port.OpenComPort(uint8_t(m_comPort), kDialogBaud, plat::EVENPARITY)) return Pass::End;
    }
    m_eraseStart = plat::GetTickCount();
    m_report.SetProgress(0, 100);
    return Pass::Next;
}

CDirectUploadSequence::Pass CDirectUploadSequence::ClassicWaitReady() {
    uint8_t b = 0;
    const bool got = m_port.Read(&b, 1, kTelegramTimeoutMs) == 1;
    if (got && b == kAccept) {
        m_report.SetStepState(kImageDone);
        m_report.AddStep(IDS_TRANSFER);
        m_report.SetProgress(100, 100);
        m_at = 0;
        m_naks = m_silences = 0;
        m_windowOpen = false;
        return Pass::Next;
    }
    if (!got && LineLost()) {
        m_status = kStatusLineGone;
        return Pass::End;
    }
    // Other bytes are ignored, but they do not stretch the wait.
    if (plat::TicksSince(m_eraseStart, plat::GetTickCount()) >= kEraseWaitMs) return Pass::End;
    if (!got) plat::Sleep(10);
    const uint32_t elapsed = std::min(plat::TicksSince(m_eraseStart, plat::GetTickCount()), kEraseWaitMs);
    m_report.SetProgress(elapsed, kEraseWaitMs);
    return Pass::Stay;
}

CDirectUploadSequence::Pass CDirectUploadSequence::ClassicRecord() {
    const qsizetype length = qsizetype(uint8_t(m_file[m_at])) + 5;
    if (m_at + length > m_file.size()) return Pass::End;
    m_report.SetProgress(uint64_t(m_at + length), uint64_t(m_file.size()));
    if (!RawWrite(reinterpret_cast<const uint8_t*>(m_file.constData() + m_at), uint32_t(length))) return Pass::End;

    // Repeats, silences and the stray-byte window belong to this record.
    uint8_t b = 0;
    if (m_port.Read(&b, 1, kTelegramTimeoutMs) != 1) {
        if (LineLost()) {
            m_status = kStatusLineGone;
            return Pass::End;
        }
        return ++m_silences > kSilencesAllowed ? Pass::End : Pass::Stay;
    }
    m_silences = 0;
    if (b == kAccept) {
        m_at += length;
        m_naks = 0;
        m_windowOpen = false;
        if (m_at < m_file.size()) return Pass::Stay;
        m_status = kStatusSuccess;
        return Pass::End;
    }
    if (b == kRepeat) return ++m_naks > kNakRepeatsAllowed ? Pass::End : Pass::Stay;
    const uint32_t now = plat::GetTickCount();
    if (!m_windowOpen) {
        m_windowOpen = true;
        m_windowStart = now;
        return Pass::Stay;
    }
    if (plat::TicksSince(m_windowStart, now) >= kStrayWindowMs) return Pass::End;
    // A second stray answer soon after the first: start the line afresh.
    m_port.ClosePort();
    const uint32_t baud = m_mode == 2 ? kTelegramBaud : kDialogBaud;
    return m_port.OpenComPort(uint8_t(m_comPort), baud, plat::EVENPARITY) ? Pass::Stay : Pass::End;
}
