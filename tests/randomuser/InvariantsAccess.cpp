// Register 0 closed after every job: once an access code went out, the last write to
// register 0 the program sends before no job runs any more is 0, which leaves the actuator
// without the access; unless the link went away under it (the cable pulled, another actuator
// plugged in, the line dead or garbling, another port chosen), when no program can close it.
// Opens of the link in between do not end it: every guarded write, the closing one too, opens
// the link anew with its handshake, and a port the program closed leaves the actuator holding
// the code all the same. Judged from the line's own log of every request, each time no job runs.

#include "jobs/JobDispatcher.h"
#include "jobs/JobGlobals.h"
#include "link/CommState.h"
#include "randomuser/Session.h"

namespace randomuser {

namespace invariants_access {

bool IsRegisterZeroWrite(const sim::RequestRecord& r) {
    return r.command == 0x2000 && r.number == 0;
}

}  // namespace invariants_access

// Every request as it reaches the line: the open under way, what went to register 0 in it.
void Session::NoteAccessRequest(const LineRequest& r) {
    using namespace invariants_access;
    ObserveLinkForAccess();
    if (!IsRegisterZeroWrite(r.request) || r.request.handshake) return;
    m_open.lastW0 = r.request.value;
    if (r.request.value != 0 && !m_open.access) {
        m_open = AccessOpen{};
        m_open.lastW0 = r.request.value;
        m_open.access = true;
        m_open.unit = m_line->Current();
        m_open.code = "W0=" + std::to_string(r.request.value);
        m_open.logIndex = m_line->Log().empty() ? 0 : m_line->Log().size() - 1;
        if (m_options.mutation == inv::kAccessClosed && JobRuns()) {
            // The job is held right after its access write: no timer of it fires again, so
            // nothing closes register 0. The next step lets it go as ended (failed).
            g_JobDispatcher.SetTimers(nullptr);
            m_accessStopped = true;
        }
    }
}

// The world under the open: a link that went away leaves the access to the actuator's own
// time-out.
void Session::ObserveLinkForAccess() {
    if (!m_open.access) return;
    if (m_line->Current() != m_open.unit || m_line->Mode() != LineMode::Normal || g_nComPort != kRandomUserCom)
        m_open.gone = true;
}

// Each time no job runs, and at the next handshake: the open under way, if an access code
// went out in it, was closed with register 0 := 0.
void Session::CheckAccessClosed() {
    ObserveLinkForAccess();
    if (!m_open.access || m_open.gone) return;
    // The access write got no proper answer (garbled, cut, an error reply) and nothing after it
    // did: the program cannot know the actuator took it, and it gave up on the link.
    const std::vector<LineRequest>& log = m_line->Log();
    bool answeredSince = false;
    for (size_t i = m_open.logIndex; i < log.size() && !answeredSince; ++i) answeredSince = log[i].answered;
    if (!answeredSince) {
        m_open.access = false;
        return;
    }
    Checked(inv::kAccessClosed);
    if (m_open.lastW0 != 0 && m_failedOnce.insert(inv::kAccessClosed).second)
        Fail(inv::kAccessClosed, "after " + m_open.code + " the last write to register 0 of the open was W0=" +
                                     std::to_string(m_open.lastW0) + ", not 0 (job " + std::to_string(m_lastJob) +
                                     ", the line has " + UnitLetter(m_line->Current()) + ")");
    // Judged once: a later job opens anew.
    m_open.access = false;
}

// The mutation's held job ends: its flags go as a stopped job leaves them, the timers come back.
void Session::ApplyAccessMutationAtStep() {
    if (!m_accessStopped) return;
    m_accessStopped = false;
    g_JobDispatcher.SetTimers(m_timersNoted.get());
    g_bComBusy = g_bJobActive = 0;
    g_bJobStepActive = 0;
    g_JobDispatcher.m_nJobDone = CJobDispatcher::kJobFailed;
    g_dlgTransfer.DestroyWindow();
}

}  // namespace randomuser
