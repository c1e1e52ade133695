#include "firmware/ScriptUpload.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "firmware/FirmwareContainer.h"
#include "firmware/FirmwareFile.h"
#include "firmware/LpcBootDevice.h"
#include "platform/FileCheck.h"
#include "platform/PrivateTempFile.h"
#include "platform/Strings.h"
#include "platform/TickClock.h"

namespace {

constexpr unsigned IDS_FW_FILE_ERROR = 10621;      // "Fehler beim Einlesen der FW-Datei"
constexpr unsigned IDS_FW_NO_BOOT_DEVICE = 10629;  // "Boot-Schalter umlegen ..."
constexpr unsigned IDS_FW_NO_ANSWER = 10630;       // "Keine Rückmeldung vom Antrieb. ..."
constexpr unsigned IDS_FW_SCRIPT_NOT_RUN = 10631;  // "Bat-Datei kann nicht geöffnet werden."
constexpr unsigned IDS_FW_SCRIPT_DONE = 10632;     // "Boot-Schalter zurückstellen ..."
constexpr unsigned IDS_FW_SCRIPT_EXIT_CODE = 29101;
constexpr unsigned IDS_FW_SCRIPT_SIGNAL = 29102;

const QString kEraseMarker = QStringLiteral("Erasing SPIFI");
// At most this much output is taken per pass, so a flood of output cannot stall the window.
constexpr qsizetype kReadPerPass = 1 << 20;

// A fresh folder (mode 0700) inside the user's private folder; empty on failure.
QString CreateRunFolder() {
    const QString base = PrivateTempFolder();
    if (base.isEmpty()) return {};
    QByteArray templ = QFile::encodeName(base + QStringLiteral("/FW_TORVAV.XXXXXX"));
    if (!::mkdtemp(templ.data())) return {};
    return QFile::decodeName(templ);
}

}  // namespace

CScriptUpload::CScriptUpload(ScriptUploadReport& report)
    : m_report(report), m_bootDeviceCheck([] { return IsLpcBootDevicePresent(); }) {
    if (QCoreApplication::instance()) m_programFolder = QCoreApplication::applicationDirPath();
}

CScriptUpload::~CScriptUpload() {
    KillAllTimers();
    m_child.reset();  // ends a script that still runs, with its group
    if (!m_runFolder.isEmpty()) QDir(m_runFolder).removeRecursively();
}

QString CScriptUpload::ScriptPath(const QString& programFolder, int fileType) {
    const bool qn = fileType == kFwTypeVelorQn || fileType == kFwTypeVelorQnVlr;
    return programFolder + QStringLiteral("/FW_TORVAV/") +
           (qn ? QStringLiteral("TORVA Velor QN FW-Update.sh") : QStringLiteral("TORVA Velor MX FW-Update.sh"));
}

void CScriptUpload::LogText(const QString& text, bool lineEnd) {
    if (text.isEmpty() && !lineEnd) return;
    m_report.AppendLog(text, lineEnd);
    if (lineEnd)
        m_atLineStart = true;
    else
        m_atLineStart = text.endsWith(u'\n');
}

void CScriptUpload::LogLine(unsigned stringId) {
    // Our own lines start on a line of their own, also after dots or unfinished output.
    if (!m_atLineStart) LogText(QString(), true);
    LogText(plat::LoadResString(stringId), true);
}

bool CScriptUpload::Start(const ScriptUploadRequest& request) {
    if (IsRunning()) return false;
    m_atLineStart = true;
    if (!m_bootDeviceCheck()) {
        LogLine(IDS_FW_NO_BOOT_DEVICE);
        m_report.UploadFinished(kStatusNoBootDevice);
        return true;
    }
    // The whole file is checked before anything is written or started.
    QFile file(request.firmwarePath);
    const bool opened =
        plat::OpenRegularFile(file, request.firmwarePath, plat::kMaxFirmwareFileBytes) == plat::FileRefusal::None;
    QByteArray data = opened ? file.readAll() : QByteArray();
    const bool read = opened && file.error() == QFileDevice::NoError;
    if (request.unmaskVlr) MaskVlrContainer(data);
    if (!read || !ValidateFirmwareContainer(data)) {
        LogLine(IDS_FW_FILE_ERROR);
        m_report.UploadFinished(kStatusFileError);
        return true;
    }
    m_runFolder = CreateRunFolder();
    if (m_runFolder.isEmpty()) {
        LogLine(IDS_FW_SCRIPT_NOT_RUN);
        m_report.UploadFinished(kStatusScriptNotStarted);
        return true;
    }
    if (!SplitFirmwareContainer(data, m_runFolder)) {
        LogLine(IDS_FW_FILE_ERROR);
        Finish(kStatusFileError);
        return true;
    }
    m_child = std::make_unique<CChildProcess>();
    const int rc = m_child->Start(ScriptPath(m_programFolder, request.fileType), m_programFolder,
                                  {QStringLiteral("TORVA_FW_DIR=") + m_runFolder});
    if (rc != 0) {
        m_child.reset();
        LogLine(IDS_FW_SCRIPT_NOT_RUN);
        Finish(kStatusScriptNotStarted);
        return true;
    }
    m_state = State::Running;
    m_decoder = QStringDecoder(QStringDecoder::Utf8);
    m_eraseState = 0;
    m_groupCheckPass = 0;
    m_tail.clear();
    m_lastOutputTick = plat::GetTickCount();
    m_lastDotTick = m_lastOutputTick;
    SetTimer(kTimerPoll, kPollPeriodMs);
    return true;
}

void CScriptUpload::OnTimer(unsigned id) {
    if (id == kTimerPoll) Poll();
}

bool CScriptUpload::ReadOutput() {
    QByteArray bytes;
    bool eof = false;
    if (m_child->ReadAvailable(bytes, kReadPerPass, &eof) == 0) return false;
    const QString text = m_decoder.decode(bytes);
    LogText(text, false);
    m_lastOutputTick = plat::GetTickCount();
    if (m_eraseState == 1) {
        // Output after the erase: one last dot, then the dots are over.
        LogText(QStringLiteral("."), false);
        m_eraseState = 2;
    } else if (m_eraseState == 0) {
        const QString seen = m_tail + text;
        if (seen.contains(kEraseMarker)) {
            m_eraseState = 1;
            m_lastDotTick = m_lastOutputTick;
        }
        m_tail = seen.right(kEraseMarker.size() - 1);
    }
    return true;
}

void CScriptUpload::Poll() {
    if (m_state == State::Idle) return;
    const uint32_t now = plat::GetTickCount();
    if (m_state == State::Terminating) {
        QByteArray discarded;
        bool eof = false;
        m_child->ReadAvailable(discarded, kReadPerPass, &eof);
        if (plat::TicksSince(m_terminateTick, now) < kKillGraceMs) return;
        m_child->KillGroupAndReap();
        Finish(kStatusNoAnswer);
        return;
    }
    if (ReadOutput()) return;
    // The run is over once the script and everything it started in its group have ended:
    // what runs on in the background may still read the record files. The group is looked
    // at every few passes only (a look at the process table); the silence limit below holds
    // for the whole group.
    if (m_child->LeaderEnded() && m_groupCheckPass++ % kGroupCheckPasses == 0 && !m_child->GroupHasOthers()) {
        // What the script wrote just before it ended.
        ReadOutput();
        m_child->PollExit();
        FinishByExitStatus();
        return;
    }
    if (m_eraseState == 1 && plat::TicksSince(m_lastDotTick, now) > kDotPeriodMs) {
        LogText(QStringLiteral("."), false);
        m_lastDotTick = now;
    }
    if (plat::TicksSince(m_lastOutputTick, now) > kSilenceLimitMs) {
        LogLine(IDS_FW_NO_ANSWER);
        m_child->SignalGroup(SIGTERM);
        m_terminateTick = now;
        m_state = State::Terminating;
    }
}

void CScriptUpload::FinishByExitStatus() {
    const int status = m_child->WaitStatus();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        LogLine(IDS_FW_SCRIPT_DONE);
        Finish(kStatusSuccess);
        return;
    }
    if (!m_atLineStart) LogText(QString(), true);
    if (WIFSIGNALED(status))
        LogText(plat::LoadResString(IDS_FW_SCRIPT_SIGNAL).arg(WTERMSIG(status)), true);
    else
        LogText(plat::LoadResString(IDS_FW_SCRIPT_EXIT_CODE).arg(WEXITSTATUS(status)), true);
    Finish(kStatusFailed);
}

void CScriptUpload::Finish(int status) {
    KillTimer(kTimerPoll);
    m_child.reset();
    if (!m_runFolder.isEmpty()) QDir(m_runFolder).removeRecursively();
    m_runFolder.clear();
    m_state = State::Idle;
    m_report.UploadFinished(status);
}
