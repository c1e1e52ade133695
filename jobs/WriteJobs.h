#pragma once
// The jobs that write into an actuator: 2 (write the parameter set), 4 (write with checks:
// factory data and parameters), 9 (factory data only), 7 (write over PROFIBUS) and 6 (read
// over PROFIBUS, the read-back of job 7). Each writes only after the connected actuator has
// been identified and compared with the set; every refusal ends the job with nothing written.

#include <cstdint>

class CJobDispatcher;
class CParDoc;
class JobUi;

// 1: job 9 writes the service page's factory parameters as well (set before job 9).
extern int g_nFactoryWriteMode;

class CWriteJobs {
public:
    static constexpr unsigned kJobWrite = 2;
    static constexpr unsigned kJobWriteChecked = 4;
    static constexpr unsigned kJobProfibusRead = 6;
    static constexpr unsigned kJobProfibusWrite = 7;
    static constexpr unsigned kJobFactoryData = 9;
    static constexpr unsigned kJobReadAll = 1;

    CWriteJobs(CJobDispatcher& dispatcher, CParDoc& doc, JobUi* ui) : m_dispatcher(dispatcher), m_doc(doc), m_pUi(ui) {}

    void TickWrite(unsigned id);
    void TickWriteChecked(unsigned id);
    void TickFactoryData(unsigned id);
    void TickProfibusWrite(unsigned id);
    void TickProfibusRead(unsigned id);

    int WritePhase() const { return m_nWritePhase; }
    int CheckedPhase() const { return m_nCheckedPhase; }

private:
    // What the last step call left running (for the cancel between steps).
    enum RunningStep { kNoStep, kShortStep, kIdentifyStep, kWalkStep };

    void Rearm(unsigned id);
    // Ends a job: check word cleared, busy flags off, cancel and stop requests cleared, progress
    // window closed, outcome recorded.
    void End(unsigned job, int result);
    // Hands over to `next` with the busy flag kept, so no other job starts in between. A
    // cancelled job ends as failed instead.
    void HandOver(unsigned job, unsigned next);
    // Takes the Cancel of the progress window; true when the job is to end now (no step is
    // half done). A running walk gets the stop request instead and ends through its close.
    bool CancelBetweenSteps();
    // Notes whether the step that returned `result` (1: running) is still running.
    int Running(int result, RunningStep kind);
    // Shows one message per refusal bit of `mask` that is set; true when any was.
    bool ShowRefusals(uint16_t mask);
    // Question 10038; "Yes" takes the target's firmware text into the set. False on "No".
    bool AcceptOlderFirmware();
    // Job 4's converter and supply-voltage checks: the next phase (5 write, 8 end).
    int CheckConverter();
    int AskConverter(unsigned reasonId, bool withFollowUp);

    CJobDispatcher& m_dispatcher;
    CParDoc& m_doc;
    JobUi* m_pUi;
    int m_nWritePhase = 0;
    int m_bQuestionAnswered = 0;
    int m_nCheckedPhase = 0;
    uint32_t m_dwCheckedTick = 0;
    int m_nFactoryPhase = 0;
    int m_bCancelled = 0;
    RunningStep m_nRunningStep = kNoStep;
};

// Registers jobs 2, 4, 6, 7 and 9 with `dispatcher`, working on `doc`; `ui` may be null.
CWriteJobs& RegisterWriteJobs(CJobDispatcher& dispatcher, CParDoc& doc, JobUi* ui);

// Refusal bits of a parameter write (jobs 2 and 7): every difference that makes the set
// unfit for the actuator. Job 4 writes the factory data as well and asks about the converter
// instead of refusing it.
constexpr uint16_t kWriteRefusalBits = 0x32FE;
constexpr uint16_t kCheckedRefusalBits = 0x30E4;
constexpr uint16_t kFactoryRefusalBits = 0x3274;
