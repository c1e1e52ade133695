#include "jobs/ClockJobs.h"

#include "jobs/JobConstants.h"
#include "jobs/JobDispatcher.h"
#include "jobs/JobEndMessage.h"
#include "jobs/JobGlobals.h"
#include "jobs/JobResult.h"
#include "jobs/ServiceStep.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "platform/MessageBox.h"

namespace {

constexpr unsigned kIdsNoClock = 10688;  // "Der Zugriff auf die Echtzeituhr wird von der Firmware nicht unterstützt."

struct ClockJobState {
    int nPhase = 0;
    bool bCancelled = false;
};

void ClockTick(CJobDispatcher& dispatcher, CParDoc& doc, JobUi* ui, ClockJobState& st, unsigned id) {
    g_bComBusy = 1;
    auto end = [&](int result) {
        if (st.bCancelled) {
            // A cancelled clock conversation read or set nothing for sure.
            result = kJobFailed;
            g_bResetAfterRead = 0;
        }
        st = ClockJobState{};
        FinishJob(dispatcher, ui, id, result);
    };
    if (st.nPhase == 0) {
        const int v = doc.ReadActuatorVersionStep();
        if (v == 1) {
            if (!ActuatorHasClock(ConnectedFirmwareNumber(), g_ConnectedActuator.szOrderTail[0])) {
                JobEndMessageRes(kIdsNoClock, 0, plat::MB_OK | plat::MB_ICONEXCLAMATION);
                return end(kJobFailed);
            }
            st.nPhase = 1;
        } else if (v == 2) {
            // The version read gave up with the link's message: the job ends there.
            return end(kJobFailed);
        }
        return dispatcher.Rearm(id);
    }
    // Cancel: the step sends its closing request next.
    if (TakeAbortRequest()) st.bCancelled = true;
    const int r = id == 26 ? doc.ReadDateTimeStep() : doc.WriteDateTimeStep();
    if (r == 0) return end(kJobDone);
    if (r == 2) return end(kJobFailed);
    dispatcher.Rearm(id);
}

}  // namespace

void RegisterClockJobs(CJobDispatcher& dispatcher, CParDoc& doc, JobUi* ui) {
    InstallAccessCloser(dispatcher, doc);
    static ClockJobState state;
    for (unsigned id : {26u, 27u}) {
        dispatcher.RegisterJob(id,
                               [&dispatcher, &doc, ui](unsigned job) { ClockTick(dispatcher, doc, ui, state, job); });
    }
}
