#pragma once
// Job 1: reading the whole parameter set from the actuator. Phase 0 reads the compatibility
// word, phase 1 runs the read sequence, phase 2 reads the MIRADEX switches of older basic
// actuators. In read-and-save mode (test bench) the read set is saved as delivery copies.
//
// In read-and-save mode the read starts from the reset set at its first tick, whatever
// happened to the set since the read was requested, so that every copy of one actuator is the
// same file.
//
// A read that gives up or is cancelled is a failure: the set, the variant flags, the date and
// every value the read changed beside the set (ReadSnapshot) go back to what they were when
// the job started, g_bReadFromActuator stays clear, no copy is written, and the outcome
// (LastJobOutcome) says so.

#include <QDateTime>
#include <functional>
#include <optional>

#include "jobs/JobResult.h"
#include "model/DocumentState.h"

class CParDoc;
class JobUi;

// What a read may change and a broken read gives back: the document's state and the
// transmitter end positions, which the short walk stores beside the set (the factory write
// sends them while the set says this read filled them).
struct ReadSnapshot {
    DocumentState doc;
    int32_t nEndPosition1 = 0;
    int32_t nEndPosition2 = 0;

    static ReadSnapshot Take();
    void Restore() const;
};

class CReadAllJob {
public:
    static constexpr unsigned kJobId = 1;

    CReadAllJob() = default;
    CReadAllJob(const CReadAllJob&) = delete;
    CReadAllJob& operator=(const CReadAllJob&) = delete;

    void SetDocument(CParDoc* doc) { m_pDoc = doc; }
    void SetUi(JobUi* ui) { m_pUi = ui; }
    // The test bench's read-and-save start sets it; the job clears it when it saves.
    void SetReadAndSave(bool on) { m_bReadAndSave = on; }
    bool IsReadAndSave() const { return m_bReadAndSave; }
    // The clock that stamps the set's date (tests replace it).
    void SetClock(std::function<QDateTime()> now) { m_now = std::move(now); }
    // Called once when the job next ends (after the set is restored, before the UI hears of
    // it), then forgotten: the command that started the read learns how it went.
    void SetEndHook(std::function<void(const JobOutcome&)> hook) { m_endHook = std::move(hook); }

    // One timer tick. Returns the period to re-arm the job's timer with, or -1 when the
    // job has ended (LastJobOutcome then tells how).
    int Tick();
    bool IsRunning() const { return m_bStarted; }
    // The user's set as the command that leads to this read took it at its start (the read
    // command, the test bench's read-and-save, a write with its read-back), before anything
    // reset it: what the close judges and saves meanwhile and what a read that does not complete
    // gives back. Forgotten when the read ends, or when the write ends without a read-back.
    void SetStateBeforeCommand(std::optional<ReadSnapshot> state) { m_stateBeforeCommand = std::move(state); }
    // While a read is pending or runs, or a write whose read-back follows: the user's set (what
    // the pages showed when the command began), else null.
    const ReadSnapshot* StateBeforeRead() const;
    int Phase() const { return m_nPhase; }
    // 0 while running or not begun, 1 done, 2 failed.
    int Result() const { return m_nResult; }

private:
    int Rearm() const;
    void Begin();
    int CompleteRead();
    int Finish(int result, int exitCode, bool restore);

    CParDoc* m_pDoc = nullptr;
    JobUi* m_pUi = nullptr;
    bool m_bReadAndSave = false;
    bool m_bStarted = false;
    int m_nPhase = 0;
    int m_nTries = 0;
    int m_nResult = kJobRunning;
    std::function<QDateTime()> m_now;
    std::function<void(const JobOutcome&)> m_endHook;
    bool m_bCancelled = false;       // Cancel of the progress window during this read
    bool m_bResetRequested = false;  // g_bResetAfterRead was seen: the read is thrown away

    // What the job restores when the read gives up.
    ReadSnapshot m_saved{};
    std::optional<ReadSnapshot> m_stateBeforeCommand;
};

// The one instance behind the parameter view's timer 1.
CReadAllJob& ReadAllJob();

// While a read (or a write's read-back) fills the globals with a set of its own, puts the user's
// set there for one look that reads the globals (a print, a text export) and the job's own back
// when it goes. Nothing may run the event loop meanwhile: the job's timers would go on writing,
// into the user's set. Without such a job it leaves the globals as they are.
class UsersSetInGlobals {
public:
    UsersSetInGlobals();
    ~UsersSetInGlobals();
    UsersSetInGlobals(const UsersSetInGlobals&) = delete;
    UsersSetInGlobals& operator=(const UsersSetInGlobals&) = delete;

private:
    std::optional<ReadSnapshot> m_jobs;
};
