#include "jobs/JobDispatcher.h"

#include "jobs/JobGlobals.h"
#include "jobs/TransferProgress.h"
#include "link/ComIO.h"
#include "model/Globals.h"
#include "platform/TickClock.h"

uint16_t g_nPollPeriod = 0;
uint32_t g_nJobStartTick = 0;
int g_bReadFromActuator = 0;

CJobDispatcher g_JobDispatcher;

namespace {
unsigned s_nRun = 0;
bool s_bRunGoesOn = false;
}  // namespace

unsigned CJobDispatcher::CurrentRun() {
    return s_bRunGoesOn ? s_nRun : 0;
}

CJobDispatcher::CJobDispatcher() {
    ResetState();
}

void CJobDispatcher::ResetState() {
    m_nJobArgument = 0;
    m_nJobDone = kJobFinished;
    m_bStepWait = 0;
    m_dwJobStartTick = plat::GetTickCount();
    m_byReadAndSave = 0;
    m_nLastStepped = 0;
    m_nClosingJob = 0;
    m_bJobWroteAccess = false;
    s_bRunGoesOn = false;
}

bool CJobDispatcher::IsBusy() {
    return g_bCyclicUpdate || g_bComBusy || g_bJobActive;
}

bool CJobDispatcher::StartJob(unsigned job, int value) {
    // A second job beside a running one would interleave two telegram sequences on one link.
    if (IsBusy()) return false;
    // A cancel or reset request left over from an earlier job must not stop this one.
    g_bAbortRequested = 0;
    g_bResetAfterRead = 0;
    m_nJobDone = kJobRunning;
    m_bStepWait = 0;
    m_nJobArgument = value;
    m_dwJobStartTick = plat::GetTickCount();
    ++s_nRun;
    s_bRunGoesOn = true;
    OnTimer(job);
    return true;
}

void CJobDispatcher::OnTimer(unsigned id) {
    // Each tick stops its own timer first, so a slow step never overlaps the next tick.
    Kill(id);
    if (m_nClosingJob != 0 && id == m_nClosingJob) return CloseAccessTick(id);
    auto it = m_jobs.find(id);
    if (it == m_jobs.end()) return;
    // The step that asked the run's Cancel question has ended under it: no further step begins
    // before the answer, which may still stop the run.
    if (s_bRunGoesOn && TransferWindow().QuestionBetweenSteps() == s_nRun) return Rearm(id);
    // Copy: a handler may re-register jobs while it runs.
    const JobHandler handler = it->second;
    m_nLastStepped = id;
    m_bArmedInTick = false;
    const uint32_t accessWrites = g_ComIO.AccessWritesSent();
    handler(id);
    if (g_ComIO.AccessWritesSent() != accessWrites) m_bJobWroteAccess = true;
    if (!m_bArmedInTick) {
        // A tick that arms no timer ended its job. Whatever ended it (its end, a stop, a Cancel,
        // a refusal), an access code it left in force is taken back before anything else starts.
        const bool owed = m_bJobWroteAccess && g_ComIO.AccessInForce() != 0;
        m_bJobWroteAccess = false;
        if (owed && m_nClosingJob == 0 && m_closer && m_closer(true) == 1) {
            m_nClosingJob = id;
            m_nClosedResult = m_nJobDone;
            m_nJobDone = kJobRunning;
            g_bComBusy = 1;
            Rearm(id);
            return;
        }
    }
    if (m_nJobDone != kJobRunning) EndRun();
}

void CJobDispatcher::EndRun() {
    if (!s_bRunGoesOn) return;
    s_bRunGoesOn = false;
    // A Cancel question the run's progress window still has open asks about nothing any more.
    TransferWindow().DropQuestion();
}

bool CJobDispatcher::EndForClose(unsigned id) {
    if (m_nClosingJob != 0) return true;
    Kill(id);
    const bool owed = m_bJobWroteAccess && g_ComIO.AccessInForce() != 0;
    m_bJobWroteAccess = false;
    // The step the job stood in ends here: nothing of it is sent any more.
    g_bJobStepActive = 0;
    g_bAwaitingAnswer = 0;
    if (owed && m_closer && m_closer(true) == 1) {
        m_nClosingJob = id;
        m_nClosedResult = kJobFinished;
        m_nJobDone = kJobRunning;
        g_bComBusy = 1;
        Rearm(id);
        return true;
    }
    g_bComBusy = 0;
    return false;
}

void CJobDispatcher::CloseAccessTick(unsigned id) {
    const int r = m_closer ? m_closer(false) : 0;
    if (r == 1) return Rearm(id);
    m_nClosingJob = 0;
    g_bComBusy = 0;
    // A Cancel raised now belonged to the job that has ended.
    g_bAbortRequested = 0;
    m_nJobDone = m_nClosedResult;
    if (m_nJobDone != kJobRunning) EndRun();
}

void CJobDispatcher::RegisterJob(unsigned job, JobHandler handler) {
    if (handler) {
        m_jobs[job] = std::move(handler);
    } else {
        m_jobs.erase(job);
        // The closing write works on the jobs' document: it goes with the last of them.
        if (m_jobs.empty()) m_closer = nullptr;
    }
}

void CJobDispatcher::Arm(unsigned id, uint32_t elapseMs) {
    m_bArmedInTick = true;
    if (m_pTimers) m_pTimers->SetTimer(id, elapseMs);
}

void CJobDispatcher::Kill(unsigned id) {
    if (m_pTimers) m_pTimers->KillTimer(id);
}
