/*
 * Shows the actuator's operating counters, maintenance limits and maintenance state from the
 * global parameter set, and sends the maintenance acknowledgement as a command pulse watched by a
 * timer. A load copies the set's values into members and pushes them to the fields through the
 * exchange; a store writes nothing. The acknowledge button starts the pulse only while no job runs
 * and no pulse is pending. A 50 ms timer then polls the pulse until it leaves the pending state,
 * and only an answered pulse shows a message. PageDiagnose() makes the single page on first use.
 */
#include "pages/PageDiagnose.h"

#include <QPointer>

#include "controls/OwnStatic.h"
#include "link/CommState.h"
#include "model/ParameterSet.h"
#include "platform/MessageBox.h"
#include "platform/Strings.h"

CPageDiagnose::CPageDiagnose() : CParDialog(kTemplateId) {}

CPageDiagnose::~CPageDiagnose() = default;

bool CPageDiagnose::Create(QWidget* parent, CParDoc* doc) {
    // The document is kept before the window is made; a failed creation returns false with it
    // already set.
    m_pDoc = doc;
    if (!CreateChild(parent)) return false;
    hide();
    return true;
}

bool CPageDiagnose::OnInitDialog() {
    MapCommand(IDC_ACKNOWLEDGE, [this] { OnAcknowledge(); });
    // A window made anew (the pages are rebuilt after a language change) has lost the timer
    // that watches a pending acknowledgement: the watch goes on.
    if (m_pulse.IsPending()) SetTimer(kPulseTimer, kPulsePollMs);
    return CParDialog::OnInitDialog();
}

void CPageDiagnose::DoDataExchange(plat::DataExchange& dx) {
    plat::DDX_Control(dx, IDC_GROUP_OPERATION, m_ctlGroupOperation);
    plat::DDX_Control(dx, IDC_GROUP_LIMITS, m_ctlGroupLimits);
    plat::DDX_Control(dx, IDC_GROUP_MAINTENANCE, m_ctlGroupMaintenance);
    plat::DDX_Text(dx, IDC_SWITCHING_CYCLES, m_nSwitchingCycles);
    plat::DDX_Text(dx, IDC_CYCLES_PER_HOUR, m_nCyclesPerHour);
    plat::DDX_Text(dx, IDC_TORQUE_TRIPS, m_nTorqueTrips);
    plat::DDX_Text(dx, IDC_TRAVEL_TRIPS, m_nTravelTrips);
    plat::DDX_Text(dx, IDC_MOTOR_HOURS, m_nMotorHours);
    plat::DDX_Text(dx, IDC_ELECTRONICS_HOURS, m_nElectronicsHours);
    plat::DDX_Text(dx, IDC_DUTY_CYCLE, m_nDutyCycle);
    plat::DDX_Text(dx, IDC_LIMIT_CYCLES, m_nLimitCycles);
    plat::DDX_Text(dx, IDC_LIMIT_TORQUE_TRIPS, m_nLimitTorqueTrips);
    plat::DDX_Text(dx, IDC_LIMIT_MOTOR_HOURS, m_nLimitMotorHours);
    plat::DDX_Text(dx, IDC_MAINTENANCE, m_strMaintenance);
}

void CPageDiagnose::DoUpdatePage(int bLoad) {
    if (!IsWindow()) return;
    // This runs on every load and every store. The bus acknowledge button is always hidden, and
    // the acknowledge button is usable only while g_nInterfaceType is non-zero.
    if (QWidget* bus = GetDlgItemTracked(IDC_ACKNOWLEDGE_BUS, kItemHidden)) bus->hide();
    if (QWidget* ack = GetDlgItemTracked(IDC_ACKNOWLEDGE)) ack->setEnabled(g_nInterfaceType != 0);
    // Every field is read-only: a store has nothing to write.
    if (!bLoad) return;
    const ParameterSet& ps = g_ParameterSet;
    m_nSwitchingCycles = ps.nSwitchingCycles;
    m_nCyclesPerHour = ps.wSwitchingCyclesPerHour;
    m_nTorqueTrips = ps.nTorqueTrips;
    m_nTravelTrips = ps.nTravelTrips;
    m_nMotorHours = ps.wMotorHours;
    m_nElectronicsHours = ps.nElectronicsHours;
    m_nDutyCycle = ps.byDutyCycle;
    m_nLimitCycles = ps.nMaintLimitCycles;
    m_nLimitTorqueTrips = ps.nMaintLimitTorqueTrips;
    m_nLimitMotorHours = ps.wMaintLimitMotorHours;
    // Bit 8 of wStatusBitsB (mask 0x100) picks the text: set shows the due string, clear the
    // not-due one.
    m_strMaintenance =
        plat::LoadResString((ps.wStatusBitsB & (1u << 8)) ? IDS_MAINTENANCE_DUE : IDS_MAINTENANCE_NOT_DUE);
    UpdateData(false);
}

void CPageDiagnose::OnAcknowledge() {
    // A press while a job runs or a pulse is pending is ignored, so at most one pulse is in
    // flight. The timer starts only when Start accepts the pulse.
    if (!JobsIdle() || m_pulse.IsPending()) return;
    if (m_pulse.Start(kAcknowledgeBit, true)) SetTimer(kPulseTimer, kPulsePollMs);
}

void CPageDiagnose::OnTimer(unsigned id) {
    if (id != kPulseTimer) return CParDialog::OnTimer(id);
    // Pending keeps the timer running. Any other state ends the watch, and only Answered shows the
    // message, so a pulse that ends unanswered shows nothing here.
    const PcCommandPulse::State state = m_pulse.Poll();
    if (state == PcCommandPulse::State::Pending) return;
    KillTimer(kPulseTimer);
    if (state == PcCommandPulse::State::Answered) plat::MessageBoxRes(IDS_ACKNOWLEDGED, 0, plat::MB_OK);
}

CPageDiagnose& PageDiagnose() {
    // The QPointer turns null if the page is deleted, so the next call makes a new one.
    static QPointer<CPageDiagnose> page;
    if (!page) {
        page = new CPageDiagnose;
        // A program-wide object: it must not belong to whichever window was the main one.
        page->setParent(nullptr);
    }
    return *page;
}
