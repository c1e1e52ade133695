/*
 * Sends a single command bit with the live read and watches for its answer, through the globals
 * the live jobs share. Start sets the bits in g_wPcCommandWord and can start the live-read job.
 * Poll is then called repeatedly until it reports Answered or Lost. Cancel takes the bits back.
 */
#include "pages/PcCommandPulse.h"

#include "jobs/LiveJobs.h"
#include "model/Globals.h"
#include "pages/PageHost.h"

bool JobsIdle() {
    return !g_bCyclicUpdate && !g_bComBusy && !g_bJobActive;
}

void ToggleCyclicUpdate() {
    if (!JobsIdle()) {
        g_bCyclicUpdate = 0;
        return;
    }
    const bool started = PageStartJob(kJobLiveRead, 0);
    // Marked cyclic only when the start succeeded and something actually runs. A job that has
    // already ended leaves the flag at 0.
    g_bCyclicUpdate = started && (g_bComBusy || g_bJobActive) ? 1 : 0;
}

bool PcCommandPulse::Start(uint16_t mask, bool startJob) {
    // An answer to an earlier request of the same bit is no answer to this one.
    g_wPcCommandAnswered &= uint16_t(~mask);
    g_wPcCommandWord |= mask;
    // On a refused start the bits are taken back, so no later job sends them.
    if (startJob && !PageStartJob(kJobLiveRead, 0)) {
        g_wPcCommandWord &= uint16_t(~mask);
        m_mask = 0;
        return false;
    }
    m_mask = mask;
    return true;
}

PcCommandPulse::State PcCommandPulse::Poll() {
    if (!m_mask) return State::Idle;
    // Every bit of the mask must be answered. With mask 0x0006 and answered 0x0002, the command is
    // still pending.
    if ((g_wPcCommandAnswered & m_mask) == m_mask) {
        g_wPcCommandAnswered &= uint16_t(~m_mask);
        m_mask = 0;
        return State::Answered;
    }
    if ((g_wPcCommandWord & m_mask) == 0) {
        // Taken back without an answer.
        g_wPcCommandAnswered &= uint16_t(~m_mask);
        m_mask = 0;
        return State::Lost;
    }
    // Nothing runs any more, so no answer can come: the bits are cleared through Cancel.
    if (!g_bCyclicUpdate && !g_bComBusy && !g_bJobActive) {
        Cancel();
        return State::Lost;
    }
    return State::Pending;
}

void PcCommandPulse::Cancel() {
    g_wPcCommandWord &= uint16_t(~m_mask);
    g_wPcCommandAnswered &= uint16_t(~m_mask);
    m_mask = 0;
}
