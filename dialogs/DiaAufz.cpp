#include "dialogs/DiaAufz.h"

#include "jobs/DataRecordingJob.h"
#include "jobs/JobDispatcher.h"
#include "jobs/JobGlobals.h"
#include "model/Globals.h"
#include "platform/TickClock.h"

CDiaAufz::CDiaAufz(QWidget* parent) : plat::CDialog(IDD, parent) {
    g_nRecordingMinutes = 1;
    MapCommand(IDC_BUTTON_START, [this] { OnButtonStart(); });
    MapNotify(IDC_EDIT_DURATION, plat::EN_CHANGE, [this] { OnChangeDuration(); });
}

void CDiaAufz::DoDataExchange(plat::DataExchange& dx) {
    plat::DDX_Text(dx, IDC_EDIT_DURATION, m_nDuration);
}

bool CDiaAufz::OnInitDialog() {
    plat::CDialog::OnInitDialog();
    // The folder the recording will write to, absolute even when the setting is empty.
    SetDlgItemText(IDC_EDIT_FOLDER, DataLogFolder());
    SetDlgItemText(IDC_EDIT_FILE, QStringLiteral("DataLog_YYYY_MM_DD_HH_MM"));
    return true;
}

void CDiaAufz::OnChangeDuration() {
    bool ok = false;
    const qlonglong typed = GetDlgItemText(IDC_EDIT_DURATION).trimmed().toLongLong(&ok);
    // Half-typed text (empty, a lone sign) is left alone; the last valid duration stays.
    if (!ok) return;
    // Negative numbers count as too large, as an unsigned comparison has them.
    int minutes = (typed < 0 || typed > kMaxMinutes) ? kMaxMinutes : int(typed);
    if (minutes == 0) minutes = 1;
    m_nDuration = minutes;
    if (minutes != typed) SetDlgItemInt(IDC_EDIT_DURATION, minutes);
    g_nRecordingMinutes = static_cast<uint16_t>(minutes);
}

void CDiaAufz::EnableControls(bool enable) {
    EnableDlgItem(IDC_BUTTON_START, enable);
    EnableDlgItem(plat::IDOK, enable);
    EnableDlgItem(IDC_EDIT_DURATION, enable);
}

void CDiaAufz::OnButtonStart() {
    if (g_bComBusy || g_bJobActive) return;
    // What is recorded is what the field shows, even if its text was left unfinished.
    SetDlgItemInt(IDC_EDIT_DURATION, m_nDuration);
    g_nRecordingMinutes = static_cast<uint16_t>(m_nDuration);
    // Set before the start: the job may end within its first step and clear it at once.
    g_bRecordingActive = 1;
    g_nJobStartTick = plat::GetTickCount();
    if (!g_JobDispatcher.StartJob(kJobRecording, int(g_nPollPeriod) + 5)) {
        // Refused (the cyclic update runs): nothing to wait for.
        g_bRecordingActive = 0;
        return;
    }
    EnableControls(false);
    SetTimer(kTimerWait, kWaitPeriodMs);
}

void CDiaAufz::OnTimer(unsigned id) {
    if (id != kTimerWait) return;
    if (g_bRecordingActive && g_JobDispatcher.m_nJobDone == CJobDispatcher::kJobRunning) return;
    EnableControls(true);
    KillTimer(kTimerWait);
}
