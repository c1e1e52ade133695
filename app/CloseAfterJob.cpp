#include "app/CloseAfterJob.h"

#include "jobs/JobGlobals.h"
#include "jobs/TransferProgress.h"
#include "model/Globals.h"

bool TransferRunning() {
    // The cyclic live update marks the line busy on each of its rounds, but it moves no set:
    // closing ends it as leaving its page does, without the transfer question.
    if (g_bCyclicUpdate && !g_bJobActive && !TransferWindow().Exists()) return false;
    return g_bComBusy || g_bJobActive || TransferWindow().Exists();
}

void CloseAfterJob::CancelJobThenClose(std::function<void()> close) {
    m_close = std::move(close);
    TransferWindow().CancelByUser();
    // The job sees the request at its next step, closes the link and ends. Never at once: the
    // caller is still inside the close it refused.
    SetTimer(kTimerId, kPollMs);
}

void CloseAfterJob::OnTimer(unsigned id) {
    if (id != kTimerId) return;
    if (TransferRunning()) return;  // the timer keeps running
    KillTimer(kTimerId);
    const std::function<void()> close = std::move(m_close);
    m_close = nullptr;
    if (close) close();
}
