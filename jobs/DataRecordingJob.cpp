#include "jobs/DataRecordingJob.h"

#include <QDir>

#include "jobs/JobConstants.h"
#include "jobs/JobEndMessage.h"
#include "jobs/JobGlobals.h"
#include "jobs/JobResult.h"
#include "jobs/JobUi.h"
#include "jobs/TransferProgress.h"
#include "link/ComIO.h"
#include "link/CommState.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/RegistryAcc.h"
#include "platform/Strings.h"
#include "platform/TickClock.h"

namespace {

constexpr unsigned kIdsRecordingRuns = 161;  // "Aufzeichnung von Daten läuft"
constexpr uint32_t kSampleGapMs = 940;
// A stop in the start-up after an access code went out: register 0 := 0, then the quick end.
constexpr int kPhaseCloseStartUp = 10;
// "Die Datenaufzeichnung wurde abgebrochen: Die Datei %1 kann nicht geschrieben werden. ..."
constexpr unsigned kIdsRecordingWriteFailed = 60304;
// "Die Datenaufzeichnung ist beendet. Die aufgezeichneten Daten stehen in der Datei:\n\n%1"
constexpr unsigned kIdsRecordingSaved = 60306;

// printf's number with the decimal comma of the log.
QString Comma(const char* format, double v) {
    return QString::asprintf(format, v).replace(QLatin1Char('.'), QLatin1Char(','));
}

}  // namespace

CDataRecordingJob& DataRecordingJob() {
    static CDataRecordingJob job;
    return job;
}

int CDataRecordingJob::Guarded(uint16_t command, uint16_t number, uint32_t value) {
    if (!g_bAwaitingAnswer) {
        g_wCommand = command;
        g_nTransferBlock = number;
        g_dwValue = value;
    }
    const int r = m_pDoc->GuardedExchange(1);
    if (r == 0 && !m_pDoc->m_bGuardedDone) return 1;  // another step holds the link
    return r;
}

QString DataLogFolder() {
    const QString folder = plat::LocalPath(CRegistryAcc::GetTextfilePath());
    if (folder.isEmpty()) return QDir::currentPath();
    // A drive-letter folder cannot be made absolute here; it stays as stored and fails to open.
    if (QDir::isAbsolutePath(folder) || plat::HasDriveLetter(folder)) return folder;
    return QDir::cleanPath(QDir::current().absoluteFilePath(folder));
}

bool CDataRecordingJob::OpenFile() {
    const QString folder = DataLogFolder();
    const QDateTime now = Now();
    const QString name =
        QString::asprintf("DataLog_%04d_%02d_%02d_%02d_%02d.csv", now.date().year(), now.date().month(),
                          now.date().day(), now.time().hour(), now.time().minute());
    m_strPath = plat::JoinPath(folder, name);
    m_file.setFileName(m_strPath);
    m_nGoodSize = 0;
    // Unbuffered: every line reaches the file (or fails) at once, so a full disk is seen on
    // the line it hits and the file keeps every line before it.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        JobEndMessageText(m_file.errorString(), 0, plat::MB_OK | plat::MB_ICONEXCLAMATION);
        return false;
    }
    return Append("Date & Time[DD:MM:YYYY HH:MM:SS];Position[%open];DC link current[A];Torque[Nm]\r\n");
}

bool CDataRecordingJob::Append(const QByteArray& bytes) {
    // A short write is tried on with the rest: the try that writes nothing tells why.
    qint64 written = 0;
    while (written < bytes.size()) {
        const QByteArray rest = written ? bytes.mid(written) : bytes;
        const qint64 n = m_writer ? m_writer(m_file, rest) : m_file.write(rest);
        if (n <= 0) break;
        written += n;
    }
    if (written == bytes.size()) {
        m_nGoodSize += written;
        return true;
    }
    // A part of the line may have gone out (a size limit): the file ends with the last whole
    // line. A device that cannot be cut (a full device file) stays as it is.
    QString text = plat::LoadResString(kIdsRecordingWriteFailed).arg(m_strPath);
    if (m_file.error() != QFileDevice::NoError) text += QStringLiteral("\n\n") + m_file.errorString();
    m_file.resize(m_nGoodSize);
    m_file.close();
    JobEndMessageText(text, 0, plat::MB_OK | plat::MB_ICONEXCLAMATION, kIdsRecordingWriteFailed);
    return false;
}

bool CDataRecordingJob::WriteLine() {
    const QDateTime now = Now();
    QString line = QString::asprintf("%02d.%02d.%04d  %02d:%02d:%02d;", now.date().day(), now.date().month(),
                                     now.date().year(), now.time().hour(), now.time().minute(), now.time().second());
    line += Comma("%.2f;", m_fPosition);
    line += Comma("%.1f;", m_fCurrent);
    line += m_bTorque ? Comma("%.1f\n", m_fTorque) : QStringLiteral("\n");
    return Append(line.toLatin1());
}

int CDataRecordingJob::End(int result) {
    if (m_file.isOpen()) m_file.close();
    TransferWindow().Destroy();
    // The recording is over, with or without the message below: no question about it stays.
    DropJobQuestions();
    m_nPhase = 0;
    m_bRunning = false;
    // Whatever ended the recording, the user learns where its lines are; a refused write has
    // named the file already. The job still counts as running while the message stands: a
    // close that waits for the job must not take the message away unread.
    if (m_bFileOpened && !m_bWriteFailed)
        JobEndMessageText(plat::LoadResString(kIdsRecordingSaved).arg(m_strPath), 0,
                          plat::MB_OK | plat::MB_ICONINFORMATION, kIdsRecordingSaved);
    g_bComBusy = 0;
    g_bRecordingActive = 0;
    m_bFileOpened = false;
    m_nResult = result;
    const JobOutcome outcome{kJobId, result, 0};
    RecordJobOutcome(outcome);
    if (m_pUi) m_pUi->OnJobFinished(outcome);
    return -1;
}

int CDataRecordingJob::EndStartUp() {
    // The version read keeps the link open between its requests.
    g_ComIO.CloseComPort();
    m_pDoc->m_nVersionState = 0;
    m_pDoc->m_nRetryCount = 0;
    g_bAwaitingAnswer = 0;
    // A file without a line records nothing: it goes again.
    if (m_bFileOpened) {
        m_file.close();
        m_file.remove();
        m_bFileOpened = false;
    }
    return End(kJobFailed);
}

int CDataRecordingJob::Tick() {
    if (!m_pDoc) return -1;
    g_bComBusy = 1;
    if (!m_bRunning) {
        // A stop left from an earlier recording does not end this one.
        m_bRunning = true;
        m_bStop = false;
        m_nPhase = 0;
        m_nLines = 0;
        m_nResult = kJobRunning;
        m_fPosition = m_fCurrent = m_fTorque = 0;
        m_dwStartTick = plat::GetTickCount();
    }
    // Cancel of the progress window is the dialog's stop: the line being read is written,
    // then register 0 goes back to 0 and the file is closed.
    if (g_bAbortRequested) {
        g_bAbortRequested = 0;
        m_bStop = true;
    }
    // Before its first line the recording has nothing to finish: once the request in flight is
    // answered it ends, without its file and without a sample read. Only an access code that
    // went out (the version read's or its own) is taken back first.
    if (m_bStop && m_nLines == 0 && m_nPhase != 9 && m_nPhase != kPhaseCloseStartUp && !g_bAwaitingAnswer) {
        if (g_ComIO.AccessInForce() == 0) return EndStartUp();
        // The version read may hold the link between its requests: the closing write gets its own.
        g_ComIO.CloseComPort();
        m_pDoc->m_nVersionState = 0;
        m_pDoc->m_nRetryCount = 0;
        m_nPhase = kPhaseCloseStartUp;
    }
    const int rearm = int(g_nPollPeriod) + 5;
    if (m_nPhase >= 4 && m_nPhase <= 9) m_pDoc->SetTransferProgress(m_nPhase - 5);
    int r = 0;
    switch (m_nPhase) {
        case 0:
            if (r = Guarded(0x2000, 0, 0); r != 0) break;
            m_nPhase = 1;
            return rearm;
        case 1:
            m_bWriteFailed = false;
            m_bFileOpened = false;
            if (!OpenFile()) return End(kJobFailed);
            m_bFileOpened = true;
            m_nPhase = 2;
            return rearm;
        case 2: {
            const int v = m_pDoc->ReadActuatorVersionStep();
            if (v == 1) m_nPhase = 3;
            // The version read gave up with the link's message: the recording ends there.
            if (v == 2) return End(kJobFailed);
            return rearm;
        }
        case 3:
            if (r = Guarded(0x2000, 0, 93); r != 0) break;
            m_bTorque = ConnectedFirmwareNumber() >= 304000001;
            m_nPhase = m_bTorque ? 4 : 5;
            TransferWindow().Start(plat::LoadResString(kIdsRecordingRuns), 4);
            return rearm;
        case 4:
            if (r = Guarded(0x1000, 557, 0); r != 0) break;
            m_bTorque = (g_dwValue & 0xFF) != 0;
            m_nPhase = 5;
            return rearm;
        case 5:
            if (r = Guarded(0x1000, 13, 0); r != 0) break;
            m_fPosition = float(g_dwValue) / 100.0f;
            m_nPhase = 6;
            return rearm;
        case 6:
            if (r = Guarded(0x1000, 6, 0); r != 0) break;
            m_fCurrent = float(g_dwValue) / 10.0f;
            m_nPhase = m_bTorque ? 7 : 8;
            return rearm;
        case 7:
            if (r = Guarded(0x1000, 558, 0); r != 0) break;
            // Signed, as the observe page shows the flange torque.
            m_fTorque = float(int16_t(uint16_t(g_dwValue))) / 10.0f;
            m_nPhase = 8;
            return rearm;
        case 8: {
            if (!WriteLine()) {
                // The recording ends here, as failed; the lines before stay in the file.
                m_bWriteFailed = true;
                m_nPhase = 9;
                return rearm;
            }
            ++m_nLines;
            const uint32_t elapsed = plat::TicksSince(m_dwStartTick, plat::GetTickCount());
            if (!m_bStop && elapsed < uint32_t(g_nRecordingMinutes) * 60000u) {
                m_nPhase = 5;
                return int(g_nPollPeriod) + int(kSampleGapMs);
            }
            m_nPhase = 9;
            return rearm;
        }
        case kPhaseCloseStartUp:
            if (r = Guarded(0x2000, 0, 0); r != 0) break;
            return EndStartUp();
        default:
            if (r = Guarded(0x2000, 0, 0); r != 0) break;
            return End(m_bWriteFailed ? kJobFailed : kJobDone);
    }
    if (r == 2) return m_nPhase == kPhaseCloseStartUp ? EndStartUp() : End(kJobFailed);
    return rearm;
}
