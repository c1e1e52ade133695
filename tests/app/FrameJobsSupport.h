#pragma once
// A main window whose read and write jobs run against the simulated actuator: the jobs it
// registers, and the clean-up that leaves no job, print hook or busy flag to the next test.

#include <memory>

#include "app/AppJobUi.h"
#include "app/MainFrame.h"
#include "app/PrintCommands.h"
#include "jobs/JobDispatcher.h"
#include "jobs/ReadJobs.h"
#include "jobs/WriteJobs.h"
#include "model/Globals.h"
#include "model/ParDoc.h"

namespace frame_jobs {

inline void RegisterFrameJobs(CParDoc& doc) {
    RegisterReadJobs(g_JobDispatcher, doc, nullptr);
    RegisterWriteJobs(g_JobDispatcher, doc, nullptr);
}

inline void ReleaseFrameJobs(std::unique_ptr<CMainFrame>& frame) {
    for (unsigned id : {1u, 2u, 4u, 6u, 7u, 9u, 28u}) g_JobDispatcher.RegisterJob(id, {});
    frame.reset();
    SetPrintPreparation({});
    SetPrintCharsetSource({});
}

inline void EndJobState() {
    g_JobDispatcher.ResetState();
    g_bComBusy = g_bJobActive = 0;
}

// A main window that ran every program job: its jobs, print hooks and busy flags go with it.
inline void EndProgramFrame(std::unique_ptr<CMainFrame>& frame) {
    UnregisterProgramJobs(g_JobDispatcher);
    frame.reset();
    SetPrintPreparation({});
    SetPrintCharsetSource({});
    EndJobState();
}

}  // namespace frame_jobs
