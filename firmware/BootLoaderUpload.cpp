/*
 * Runs the bootstrap-loader upload as one blocking sequence. Run checks the loader and firmware
 * files, opens the port, then calls Synchronise, SendAll with the padded loader, WaitForReady and
 * SendRecords in that order, each only when the step before returned kStatusSuccess. Every step
 * reports through m_report and stops at the shared cancel flag, which the constructor also hands
 * to the port as its interrupt and the destructor takes back. m_recordsSent tells a failed run
 * whether the actuator already got part of a firmware.
 */
#include "firmware/BootLoaderUpload.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "firmware/UploadTextIds.h"
#include "link/ComIoFW.h"
#include "platform/FileCheck.h"
#include "platform/SerialPort.h"
#include "platform/Strings.h"
#include "platform/TickClock.h"

namespace {

constexpr uint8_t kSync = 0x00;
constexpr uint8_t kSyncAnswer = 0xD5;
constexpr uint8_t kReady = 0x11;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kCarriageReturn = 0x0D;

constexpr unsigned IDS_BSL_MISSING = 10053;       // "BSL.B86 nicht vorhanden"
constexpr unsigned IDS_BSL_SIZE = 10054;          // "BSL.B86 ungültige Dateigröße"
constexpr unsigned IDS_BSL_READ = 10055;          // "BSL.B86 kein Lesen"
constexpr unsigned IDS_FIRMWARE_MISSING = 10056;  // "Qn.bin nicht vorhanden"
constexpr unsigned IDS_NO_ANSWER = 10057;         // "Keine Rückmeldung"
constexpr unsigned IDS_NOT_THERE = 10059;         // " nicht vorhanden"
constexpr unsigned IDS_WAIT_RESET = 10060;        // "Warte auf Rückmeldung (RESET)!"
constexpr unsigned IDS_SYNC_TIMEOUT = 10061;      // "Timeout, keine Rückmeldung"
constexpr unsigned IDS_GOT_ANSWER = 10062;        // "Erhalte Rückmeldung: 0x"
constexpr unsigned IDS_SENDING = 10064;           // "Sende Datei "
constexpr unsigned IDS_RX_TIMEOUT = 10065;        // "Timeout serieller Empfang"
constexpr unsigned IDS_BAD_FILE = 10066;          // "Falsch "

const QString kLoaderName = QStringLiteral("BSL.B86");

}  // namespace

CBootLoaderUpload::CBootLoaderUpload(CComIoFW& port, BootLoaderReport& report, const std::atomic<int>& cancel)
    : m_port(port), m_report(report), m_cancel(cancel) {
    // The interrupt captures this, so the destructor must clear it before the object goes away.
    m_port.SetInterrupt([this] { return Cancelled(); });
}

CBootLoaderUpload::~CBootLoaderUpload() {
    m_port.SetInterrupt({});
}

QString CBootLoaderUpload::DefaultLoaderPath() {
    return QCoreApplication::applicationDirPath() + u'/' + kLoaderName;
}

// Walks record by record: a length byte L starts a record of L + 5 bytes in all. Example: a 7-byte
// file starting with 0x02 is one record (0 + 7 = 7); a 6-byte file fails because 0 + 7 > 6. An
// empty file skips the loop and fails on the return.
bool CBootLoaderUpload::CheckRecords(const QByteArray& file) {
    qsizetype at = 0;
    while (at < file.size()) {
        const qsizetype length = qsizetype(uint8_t(file[at])) + 5;
        if (at + length > file.size()) return false;
        at += length;
    }
    return !file.isEmpty();
}

void CBootLoaderUpload::LogLine(unsigned textId) {
    LogLine(plat::LoadResString(textId));
}

void CBootLoaderUpload::LogLine(const QString& text) {
    m_report.AppendLog(text, true);
}

void CBootLoaderUpload::Error(unsigned textId) {
    m_report.ShowError(textId);
    LogLine(textId);
}

int CBootLoaderUpload::Run(int comPort, const QString& firmwarePath, const QString& loaderPath) {
    m_recordsSent = false;
    // The loader image, read whole and padded with zeros.
    const QFileInfo loaderInfo(loaderPath);
    // A relative path or a folder counts as missing, and the log line names the loader rather than
    // the given path.
    if (!loaderInfo.isAbsolute() || !loaderInfo.isFile()) {
        m_report.ShowError(IDS_BSL_MISSING);
        LogLine(kLoaderName + plat::LoadResString(IDS_NOT_THERE));
        return kStatusFileError;
    }
    if (loaderInfo.size() < 1 || loaderInfo.size() > kLoaderSize) {
        Error(IDS_BSL_SIZE);
        return kStatusFileError;
    }
    QFile loaderFile(loaderPath);
    // Reading one byte past kLoaderSize makes a file longer than its checked size fail the
    // comparison below instead of being cut off.
    QByteArray loader = plat::OpenRegularFile(loaderFile, loaderPath, kLoaderSize) == plat::FileRefusal::None
                            ? loaderFile.read(kLoaderSize + 1)
                            : QByteArray();
    if (loader.size() != loaderInfo.size()) {
        Error(IDS_BSL_READ);
        return kStatusFileError;
    }
    // Pads to exactly kLoaderSize; a 900-byte loader gets 60 zero bytes.
    loader.append(QByteArray(kLoaderSize - loader.size(), '\0'));

    // The whole firmware file, its records checked before a byte goes out.
    QFile firmwareFile(firmwarePath);
    if (plat::OpenRegularFile(firmwareFile, firmwarePath, plat::kMaxFirmwareFileBytes) != plat::FileRefusal::None) {
        Error(IDS_FIRMWARE_MISSING);
        return kStatusFileError;
    }
    const QByteArray firmware = firmwareFile.readAll();
    // A read error or records that do not fill the file exactly stop the run here, before the port
    // opens and before any byte is sent.
    if (firmwareFile.error() != QFileDevice::NoError || !CheckRecords(firmware)) {
        LogLine(plat::LoadResString(IDS_BAD_FILE) + firmwarePath);
        return kStatusFileError;
    }

    // An open failure still calls ClosePort and reports kStatusNoAnswer.
    if (!m_port.OpenComPort(static_cast<uint8_t>(comPort), kBaud, plat::NOPARITY)) {
        LogLine(m_port.LastOpenError().text);
        m_port.ClosePort();
        return kStatusNoAnswer;
    }
    // Shared by WaitForReady and SendRecords; text left without a line feed is logged once below.
    QString line;
    int status = Synchronise();
    if (status == kStatusSuccess) {
        LogLine(plat::LoadResString(IDS_SENDING) + kLoaderName);
        status = SendAll(reinterpret_cast<const uint8_t*>(loader.constData()), size_t(loader.size()));
    }
    if (status == kStatusSuccess) {
        LogLine(plat::LoadResString(IDS_SENDING) + firmwarePath);
        status = WaitForReady(line);
    }
    if (status == kStatusSuccess) status = SendRecords(firmware, line);
    if (!line.isEmpty()) LogLine(line);
    m_port.ClosePort();
    // Resets the progress display to zero whatever the outcome.
    m_report.SetProgress(0, uint64_t(firmware.size()));
    if (status == kStatusSuccess) {
        m_report.UploadComplete();
    } else if (m_recordsSent) {
        // The actuator holds part of a firmware now: the boot-switch road is the way back.
        LogLine(IDS_SET_BOOT_SWITCH);
    }
    return status;
}

// Sends 0x00 and waits up to kReadTimeoutMs for 0xD5, draining stale input between passes. The
// count is checked after incrementing, so with kSyncAttempts 10 the eleventh failed pass gives up.
int CBootLoaderUpload::Synchronise() {
    LogLine(IDS_WAIT_RESET);
    m_port.DrainInput();
    int failedPasses = 0;
    uint8_t answer = 0;
    for (;;) {
        if (Cancelled()) return kStatusFailed;
        // The synchronisation byte is always 0x00, whatever came back before.
        if (SendAll(&kSync, 1) != kStatusSuccess) return kStatusNoAnswer;
        answer = 0;
        // A wrong byte counts as a failed pass, just like silence.
        if (m_port.Read(&answer, 1, kReadTimeoutMs) == 1 && answer == kSyncAnswer) break;
        // A port error ends the sync at once instead of using up the remaining passes.
        if (LineLost()) return kStatusNoAnswer;
        if (++failedPasses > kSyncAttempts) {
            Error(IDS_NO_ANSWER);
            LogLine(IDS_SYNC_TIMEOUT);
            return kStatusNoAnswer;
        }
        m_port.DrainInput();
    }
    LogLine(plat::LoadResString(IDS_GOT_ANSWER) + QString::number(answer, 16).toUpper());
    return kStatusSuccess;
}

int CBootLoaderUpload::SendAll(const uint8_t* data, size_t size) {
    // A write that fails or comes short cannot be acknowledged: the line is gone.
    return m_port.Write(data, uint32_t(size)) && m_port.LastCount() == size ? kStatusSuccess : kStatusNoAnswer;
}

bool CBootLoaderUpload::LineLost() const {
    return m_port.LastPortError().code != 0;
}

// Collects the loader's text into `line`, logging it at each line feed and dropping carriage
// returns, until 0x11 arrives. It ends with kStatusAckTimeout after kReadySilenceMs without a
// byte, after kReadyWaitMs in all, or when the pass budget runs out: 120000 ms × 3840 bytes/s /
// 1000 = 460800 passes.
int CBootLoaderUpload::WaitForReady(QString& line) {
    const uint32_t start = plat::GetTickCount();
    uint32_t lastByte = start;
    // No more than the line can carry in the whole wait (38400 baud, 10 bits a byte), also
    // when the bytes come faster than the clock moves.
    uint64_t budget = uint64_t(kReadyWaitMs) * (kBaud / 10) / 1000;
    for (;;) {
        if (Cancelled()) return kStatusFailed;
        uint8_t b = 0;
        const bool got = m_port.Read(&b, 1, kReadTimeoutMs) == 1;
        const uint32_t now = plat::GetTickCount();
        if (!got) {
            if (LineLost()) return kStatusNoAnswer;
            if (plat::TicksSince(lastByte, now) >= kReadySilenceMs) break;
        } else {
            lastByte = now;
            if (b == kReady) return kStatusSuccess;
            if (b == kLineFeed) {
                LogLine(line);
                line.clear();
            } else if (b != kCarriageReturn) {
                // Each byte becomes the character with the same code.
                line += QChar(char16_t(b));
            }
        }
        // budget-- is compared before it is decremented, so at most budget + 1 passes run.
        if (plat::TicksSince(start, now) >= kReadyWaitMs || budget-- == 0) break;
    }
    LogLine(IDS_RX_TIMEOUT);
    return kStatusAckTimeout;
}

// Sends each record whole, then reads until 0x11; other bytes go into `line` without being logged.
// Progress counts a record once it is written, before its acknowledgement arrives.
int CBootLoaderUpload::SendRecords(const QByteArray& file, QString& line) {
    const uint64_t total = uint64_t(file.size());
    uint64_t sent = 0;
    m_report.SetProgress(0, total);
    qsizetype at = 0;
    while (at < file.size()) {
        // Relies on Run having passed the file through CheckRecords; the length is not bounded
        // again here.
        const qsizetype length = qsizetype(uint8_t(file[at])) + 5;
        // Set before the write, so even a short write counts as the actuator holding part of a
        // firmware.
        m_recordsSent = true;
        if (SendAll(reinterpret_cast<const uint8_t*>(file.constData() + at), size_t(length)) != kStatusSuccess)
            return kStatusNoAnswer;
        sent += uint64_t(length);
        int silent = 0;
        for (;;) {
            m_report.SetProgress(sent, total);
            uint8_t b = 0;
            if (m_port.Read(&b, 1, kReadTimeoutMs) == 1) {
                if (b == kReady) break;
                line += QChar(char16_t(b));
                silent = 0;
            } else if (LineLost()) {
                return kStatusNoAnswer;
            } else if (++silent > kSilentReadsAllowed) {
                LogLine(IDS_RX_TIMEOUT);
                return kStatusAckTimeout;
            }
            if (Cancelled()) return kStatusFailed;
        }
        // A cancel is also honoured between records.
        if (Cancelled()) return kStatusFailed;
        at += length;
    }
    return kStatusSuccess;
}
