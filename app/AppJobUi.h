#pragma once
// The program's side of the jobs' user-interface hooks (JobUi), and the start-up wiring of
// the jobs into the running program: the job handlers on the program's dispatcher and the
// progress window the job steps show.
//
// When a read ends in the unattended test bench, nobody is there to close the program: the
// outcome becomes the exit code (see UnattendedExitCode).

#include <QObject>
#include <functional>
#include <memory>

#include "jobs/JobUi.h"

class CJobDispatcher;
class CMainFrame;
class CParDoc;

// Exit codes of the unattended test bench beyond those of the start-up (ParApp.h).
constexpr int kExitReadFailed = 1;  // the actuator could not be read
constexpr int kExitCopyFailed = 3;  // read, but a delivery copy could not be written
constexpr int kExitTimedOut = 4;    // the run did not end in time (watchdog)

// The exit code for the outcome of the read-all job: 0 read and saved, otherwise never 0.
int UnattendedExitCode(const JobOutcome& outcome);

class AppJobUi : public JobUi {
public:
    using FrameGetter = std::function<CMainFrame*()>;
    using ExitFunction = std::function<void(int code)>;

    // `frame` finds the main window (null while there is none); `exitProgram` ends the program.
    AppJobUi(FrameGetter frame, ExitFunction exitProgram);

    void RefreshInfoView() override;
    void OnMiradexSettingsRead() override;
    void ShowMiradexDialog() override;
    void OnTorqueCurvesRead() override;
    void OnJobFinished(const JobOutcome& outcome) override;
    int AskWriteQuery() override;
    // The live reloads go to the pages of the page table.
    void RefreshObservePage() override;
    void RefreshDeviceStatePage() override;
    void RefreshFieldbusPages() override;
    void RefreshCurvePage() override;

private:
    // The MIRADEX settings dialog runs from the event loop once the job that read the switches
    // has ended, never inside its timer tick; at most one waits at a time.
    void QueueMiradexDialog();

    FrameGetter m_frame;
    ExitFunction m_exit;
    // Context of the queued dialog: a request still waiting when this object goes is dropped.
    std::unique_ptr<QObject> m_pQueueContext = std::make_unique<QObject>();
    bool m_bMiradexQueued = false;
};

// Registers the program's jobs with `dispatcher` on `doc`, reporting to `ui`.
void RegisterProgramJobs(CJobDispatcher& dispatcher, CParDoc& doc, JobUi* ui);
// Removes them again (before the document goes).
void UnregisterProgramJobs(CJobDispatcher& dispatcher);
