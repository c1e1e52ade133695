#pragma once
// The job dispatcher. Every conversation with the actuator is a numbered job that runs one
// step per tick of a window timer whose id is the job number; the window that owns the
// timers (the parameter view) only forwards its timer ticks here. The jobs themselves are
// handlers registered by job number; the dispatcher holds the state they share: the job
// argument, the job-done flag that waiting dialogs poll, the start tick and the step-wait flag.
//
// Only one job runs at a time: StartJob refuses while a step runs (g_bComBusy), a job is
// active (g_bJobActive) or the cyclic live update is on (g_bCyclicUpdate).

#include <cstdint>
#include <functional>
#include <map>

// Poll period of the job timers in ms; every re-arm waits g_nPollPeriod + 5 ms.
extern uint16_t g_nPollPeriod;
// Tick count noted when a job was started (pages and dialogs set it before some starts).
extern uint32_t g_nJobStartTick;
// Set once the whole parameter set was read from the actuator.
extern int g_bReadFromActuator;

// The timers of the window that runs the jobs. The parameter view implements it; tests
// replace it with a recorder.
class JobTimers {
public:
    virtual ~JobTimers() = default;
    // Starts (or restarts) timer `id` with the period `elapseMs`.
    virtual unsigned SetTimer(unsigned id, uint32_t elapseMs) = 0;
    // False when the timer was not running.
    virtual bool KillTimer(unsigned id) = 0;
};

class CJobDispatcher {
public:
    // One tick of a job; `id` is the job number (= timer id). The timer has been stopped
    // already: the handler re-arms it (Rearm), hands over to another job (Arm) or ends.
    using JobHandler = std::function<void(unsigned id)>;

    // Job-done values as the waiting dialogs read them.
    static constexpr int kJobRunning = 0;
    static constexpr int kJobFinished = 1;
    static constexpr int kJobFailed = 2;

    CJobDispatcher();
    CJobDispatcher(const CJobDispatcher&) = delete;
    CJobDispatcher& operator=(const CJobDispatcher&) = delete;

    // The window whose timers run the jobs; null detaches (then no timer is armed).
    void SetTimers(JobTimers* timers) { m_pTimers = timers; }
    JobTimers* GetTimers() const { return m_pTimers; }

    // Back to the state after construction: job done, no argument, start tick now, no job stepped.
    void ResetState();

    // True while a second job must not start.
    static bool IsBusy();

    // Starts `job` with the request value `value`: refused (false, nothing changed) while
    // IsBusy(); otherwise clears the job-done and step-wait flags, notes the argument and the
    // start tick and runs the job's first step at once. Later steps run on the job's timer.
    bool StartJob(unsigned job, int value);

    // A timer tick: stops timer `id` and runs one step of that job. A job number without a
    // handler only stops its timer (ids 5 and 14 do exactly that, id 11 nothing at all).
    void OnTimer(unsigned id);

    // Registers (or replaces) the handler of a job number; an empty handler removes it.
    void RegisterJob(unsigned job, JobHandler handler);
    bool HasJob(unsigned job) const { return m_jobs.count(job) != 0; }
    // The job whose step ran last (0 before any): while a job runs, that job.
    unsigned LastSteppedJob() const { return m_nLastStepped; }
    // Every StartJob begins a new run, which goes on across the hand-overs to follow-up jobs (a
    // write's read-back) until a tick leaves the job done or failed; 0 while no run goes on.
    // The user's answer to a Cancel question belongs to the run it was asked in.
    static unsigned CurrentRun();

    // The step that writes register 0 back to 0 (1 running, 0 answered, 2 given up). A job that
    // ends (its tick re-arms no timer) while an access code it sent is still in force gets this
    // closing write before it counts as ended: the link stays busy and the job-done value
    // running until it is answered or the link gives up. Empty: no closing write.
    using AccessCloser = std::function<int(bool begin)>;
    void SetAccessCloser(AccessCloser closer) { m_closer = std::move(closer); }
    // The job whose closing write runs, 0 when none.
    unsigned ClosingJob() const { return m_nClosingJob; }
    // The program closes under a job that moves no set (the live read): its timer stops where
    // it stands and the access code it left in force is taken back. True while that closing
    // write runs (ClosingJob() tells when it has ended).
    bool EndForClose(unsigned id);

    // Helpers for the job handlers.
    void Rearm(unsigned id) { Arm(id, uint32_t(g_nPollPeriod) + 5); }
    void Arm(unsigned id, uint32_t elapseMs);
    void Kill(unsigned id);

    // Shared job state, read and written by the job steps and the dialogs that wait.
    int m_nJobArgument = 0;         // the value given to StartJob
    int m_nJobDone = kJobFinished;  // 0 running, 1 finished, 2 failed
    int m_bStepWait = 0;            // a job waits between two of its steps
    uint32_t m_dwJobStartTick = 0;  // tick count at the last start
    uint8_t m_byReadAndSave = 0;    // the read-all job saves the set when it completes

private:
    // One tick of the closing write that follows the end of job `id`.
    void CloseAccessTick(unsigned id);
    // The run that went on has ended (done or failed).
    static void EndRun();

    JobTimers* m_pTimers = nullptr;
    AccessCloser m_closer;
    unsigned m_nClosingJob = 0;
    int m_nClosedResult = kJobFinished;  // the ended job's job-done value, given out after the close
    bool m_bArmedInTick = false;
    bool m_bJobWroteAccess = false;  // a tick of the running job (or its hand-overs) wrote register 0
    std::map<unsigned, JobHandler> m_jobs;
    unsigned m_nLastStepped = 0;
};

// The program's one dispatcher. The parameter view attaches its timers to it; pages and
// dialogs start their jobs through it.
extern CJobDispatcher g_JobDispatcher;
