#include "app/CloseAfterJob.h"

#include "jobs/JobDispatcher.h"
#include "jobs/JobGlobals.h"
#include "jobs/LiveJobs.h"
#include "jobs/TransferProgress.h"
#include "model/Globals.h"

bool TransferRunning() {
    // The live read (job 3) marks the line busy on each of its rounds, cyclic or a single one
    // that carries a command such as a fault reset, but it moves no set: closing ends it as
    // leaving its page does, without the transfer question.
    const bool liveRead = g_bCyclicUpdate || g_JobDispatcher.LastSteppedJob() == kJobLiveRead;
    if (liveRead && !g_bJobActive && !TransferWindow().Exists()) return false;
    return g_bComBusy || g_bJobActive || TransferWindow().Exists();
}

void CloseAfterJob::CancelJobThenClose(std::function<void()> close) {
    m_close = std::move(close);
    TransferWindow().CancelByUser();
    // The job sees the request at its next step, closes the link and ends. Never at once: the
    // caller is still inside the close it refused.
    SetTimer(kTimerId, kPollMs);
}

void CloseAfterJob::CloseWhenLinkLetGo(std::function<void()> close) {
    m_close = std::move(close);
    SetTimer(kTimerId, kPollMs);
}

bool CloseAfterJob::JobLetGo() {
    return !TransferRunning() && g_JobDispatcher.ClosingJob() == 0;
}

void CloseAfterJob::Drop() {
    KillTimer(kTimerId);
    m_close = nullptr;
}

void CloseAfterJob::OnTimer(unsigned id) {
    if (id != kTimerId) return;
    // The timer keeps running while a job runs or an ended job's access is being taken back.
    if (!JobLetGo()) return;
    KillTimer(kTimerId);
    const std::function<void()> close = std::move(m_close);
    m_close = nullptr;
    if (close) close();
}
