#include "dialogs/DiaEchtzeituhrEinstellen.h"

#include <QDateEdit>
#include <QTimeEdit>

#include "jobs/ClockJobs.h"
#include "jobs/JobDispatcher.h"
#include "platform/Strings.h"
#include "platform/TickClock.h"

namespace {

constexpr unsigned kJobReadClock = 26;
constexpr unsigned kJobSetClock = 27;
constexpr uint32_t kPcTimePeriodMs = 1000;
constexpr uint32_t kReadPollMs = 1000;
constexpr unsigned IDS_CLOCK_WRONG_FORMAT = 10684;  // "Falsches Format für Datum und Uhrzeit"

// The actuator keeps the year as one byte of years since 2000.
const QDate kFirstSettableDate(2000, 1, 1);
const QDate kLastSettableDate(2255, 12, 31);

bool IsPlausible(const ActuatorClock& c) {
    return c.month >= 1 && c.month <= 12 && c.day >= 1 && c.day <= 31 && c.hour <= 23 && c.minute <= 59 &&
           c.second <= 59;
}

}  // namespace

CDiaEchtzeituhrEinstellen::CDiaEchtzeituhrEinstellen(QWidget* parent) : plat::CDialog(IDD, parent) {
    MapCommand(IDC_BUTTON_READ, [this] { OnButtonRead(); });
    MapCommand(IDC_BUTTON_SET, [this] { OnButtonSet(); });
    MapCommand(IDC_CHECK_PC_TIME, [this] { OnCheckPcTime(); });
}

void CDiaEchtzeituhrEinstellen::DoDataExchange(plat::DataExchange& dx) {
    plat::DDX_Control(dx, IDC_DATE_ACTUATOR, m_pDateActuator);
    plat::DDX_Control(dx, IDC_TIME_ACTUATOR, m_pTimeActuator);
    plat::DDX_Control(dx, IDC_DATE_SET, m_pDateSet);
    plat::DDX_Control(dx, IDC_TIME_SET, m_pTimeSet);
}

bool CDiaEchtzeituhrEinstellen::OnInitDialog() {
    plat::CDialog::OnInitDialog();
    m_pDateSet->setDateRange(kFirstSettableDate, kLastSettableDate);
    const QDateTime now = CurrentLocalTime();
    m_pDateSet->setDate(now.date());
    m_pTimeSet->setTime(now.time());
    CheckDlgButton(IDC_CHECK_PC_TIME, m_bPcTime ? 1 : 0);
    if (m_bPcTime) {
        EnableDlgItem(IDC_DATE_SET, false);
        EnableDlgItem(IDC_TIME_SET, false);
        SetTimer(kTimerPcTime, kPcTimePeriodMs);
    }
    m_strNotRead = GetDlgItemText(IDC_TEXT_NOT_READ);
    ShowActuatorClock(false);
    return true;
}

// Either the actuator's date and time with their labels, or the note in their place.
void CDiaEchtzeituhrEinstellen::ShowActuatorClock(bool show) {
    for (int id : {IDC_DATE_ACTUATOR, IDC_TIME_ACTUATOR, IDC_LABEL_DATE, IDC_LABEL_TIME}) ShowDlgItem(id, show);
    ShowDlgItem(IDC_TEXT_NOT_READ, !show);
}

void CDiaEchtzeituhrEinstellen::OnButtonRead() {
    g_nJobStartTick = plat::GetTickCount();
    // Wait only for a read that really started: a refused start would otherwise show the
    // clock left over from an earlier job as if it had just been read.
    if (g_JobDispatcher.StartJob(kJobReadClock, 0)) SetTimer(kTimerRead, kReadPollMs);
}

void CDiaEchtzeituhrEinstellen::OnButtonSet() {
    g_nJobStartTick = plat::GetTickCount();
    // A running job may be filling g_ActuatorClock; the new time goes in only when the set
    // job can start.
    if (CJobDispatcher::IsBusy()) return;
    const QDate date = m_pDateSet->date();
    const QTime time = m_pTimeSet->time();
    ActuatorClock& c = g_ActuatorClock;
    c.year = static_cast<uint16_t>(date.year() - 2000);
    c.month = static_cast<uint16_t>(date.month());
    c.day = static_cast<uint16_t>(date.day());
    c.dayOfWeek = static_cast<uint16_t>(date.dayOfWeek() % 7);  // Qt: 7 Sunday; here 0 Sunday
    c.hour = static_cast<uint16_t>(time.hour());
    c.minute = static_cast<uint16_t>(time.minute());
    c.second = static_cast<uint16_t>(time.second());
    g_JobDispatcher.StartJob(kJobSetClock, 0);
}

void CDiaEchtzeituhrEinstellen::OnCheckPcTime() {
    m_bPcTime = !m_bPcTime;
    CheckDlgButton(IDC_CHECK_PC_TIME, m_bPcTime ? 1 : 0);
    EnableDlgItem(IDC_DATE_SET, !m_bPcTime);
    EnableDlgItem(IDC_TIME_SET, !m_bPcTime);
    if (m_bPcTime)
        SetTimer(kTimerPcTime, kPcTimePeriodMs);
    else
        KillTimer(kTimerPcTime);
}

void CDiaEchtzeituhrEinstellen::ShowReadClock() {
    const ActuatorClock& c = g_ActuatorClock;
    // A day the month does not have (31 February) is no date either: the picker would keep
    // showing its previous date as the actuator's.
    const QDate date(c.year + 2000, c.month, c.day);
    if (IsPlausible(c) && date.isValid()) {
        ShowActuatorClock(true);
        m_pDateActuator->setDate(date);
        m_pTimeActuator->setTime(QTime(c.hour, c.minute, c.second));
    } else {
        ShowActuatorClock(false);
        SetDlgItemText(IDC_TEXT_NOT_READ, plat::LoadResString(IDS_CLOCK_WRONG_FORMAT));
    }
    CheckDlgButton(IDC_CHECK_CLOCK_VALID, c.bClockValid ? 1 : 0);
}

void CDiaEchtzeituhrEinstellen::OnTimer(unsigned id) {
    if (id == kTimerPcTime) {
        const QDateTime now = CurrentLocalTime();
        m_pDateSet->setDate(now.date());
        m_pTimeSet->setTime(now.time());
    } else if (id == kTimerRead) {
        if (g_JobDispatcher.m_nJobDone == CJobDispatcher::kJobRunning) return;
        KillTimer(kTimerRead);
        if (g_JobDispatcher.m_nJobDone == CJobDispatcher::kJobFinished) {
            ShowReadClock();
            return;
        }
        // A read that failed read nothing for sure: the clock holds parts of it, or the time
        // of an earlier "Setzen", never the actuator's clock.
        ShowActuatorClock(false);
        SetDlgItemText(IDC_TEXT_NOT_READ, m_strNotRead);
        CheckDlgButton(IDC_CHECK_CLOCK_VALID, 0);
    }
}
