// CParView: the output simulations. While a simulation dialog is open, job 18 runs on the
// view's timer and sends the document's simulation block; closing the dialog clears the flag
// and the job ends the transfer by itself.

#include "app/AppConstants.h"
#include "app/ParView.h"
#include "dialogs/SimuLTAusgaengeDlg.h"
#include "dialogs/SimuProfibusTeleDlg.h"
#include "jobs/JobDispatcher.h"
#include "jobs/ServiceJobs.h"
#include "model/FirmwareNumber.h"
#include "model/ParameterSet.h"
#include "platform/MessageBox.h"

namespace {

constexpr unsigned kIdsStartSimulation = 10351;  // "Den Simulationsmodus starten?"
constexpr unsigned kIdsOnlyWhenOff = 10755;      // "Simulation nur in Antriebsstellung "AUS""
// Newer firmware simulates only with the local control switch at "AUS".
constexpr int64_t kLastFirmwareWithoutGate = 316000000;
constexpr uint8_t kLocalSwitchOff = 2;

}  // namespace

bool CParView::MayStartSimulation() {
    if (CJobDispatcher::IsBusy()) return false;
    if (plat::MessageBoxRes(kIdsStartSimulation, 0, plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES)
        return false;
    if (StoredFirmwareNumber() > kLastFirmwareWithoutGate && g_ParameterSet.byLocalRemote != kLocalSwitchOff) {
        plat::MessageBoxRes(kIdsOnlyWhenOff, 0, plat::MB_OK);
        return false;
    }
    return true;
}

void CParView::RunSimulation(plat::CDialog& dlg, int& flag) {
    flag = 1;
    // The dialog watches the job-done value: only a failure of this run may close it.
    m_dispatcher.m_nJobDone = CJobDispatcher::kJobRunning;
    m_dispatcher.Arm(kJobSimulation, uint32_t(g_nPollPeriod) + 5);
    dlg.DoModal();
    flag = 0;
}

void CParView::OnSimuLeittechnik() {
    if (!MayStartSimulation()) return;
    CSimuLTAusgaengeDlg dlg(m_pDocument, nullptr, m_dispatcher);
    RunSimulation(dlg, g_bSimuLTActive);
}

void CParView::OnSimuProfibus() {
    if (!MayStartSimulation()) return;
    CSimuProfibusTeleDlg dlg(m_pDocument, nullptr, m_dispatcher);
    RunSimulation(dlg, g_bSimuPBActive);
}
