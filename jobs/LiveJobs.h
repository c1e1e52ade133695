#pragma once
// The jobs that show the actuator live or read its torque curves: job 3 (cyclic live read),
// job 8 (cyclic read through the fieldbus mailbox), job 13 (torque-curve recording), job 15
// (reading the twelve stored curves) and jobs 25/29 (torque-flange zero adjustment and its
// reset). Each ends with the dispatcher's job-done value 1 (finished) or 2 (failed).

#include <cstdint>

class CJobDispatcher;
class CParDoc;
class JobUi;

// Job 3: the live read.
constexpr unsigned kJobLiveRead = 3;

// The command word the PC sends with every cyclic poll and with jobs 10 and 12: bit 0 AUF,
// 1 ZU, 2 NOT, 3 reset faults, 4 maintenance acknowledge, 7 local/remote switch request.
// The pages write it; bits 3 and 4 are single commands: the live read sends them until a
// telegram carrying them is answered, then takes them back and notes them in
// g_wPcCommandAnswered; the end of the live read takes back what is left unanswered.
extern uint16_t g_wPcCommandWord;
constexpr uint16_t kPcSingleCommandBits = 0x18;
// Bit 7 of g_wPcCommandWord: the local/remote switch request of jobs 10 and 24.
constexpr uint16_t kPcSwitchRequestBit = 0x80;
// Single-command bits the actuator has answered a telegram with; the page that asked takes
// its bit back out.
extern uint16_t g_wPcCommandAnswered;

// Torque-curve recording (job 13), shared with the recording dialog and the curve page.
extern uint16_t g_nCurveSlot;   // curve recorded into: 0, 1, 2
extern int g_bCurveRunning;     // the actuator reported a recording in progress
extern uint16_t g_nCurveState;  // 0 not possible, 1 possible, 2/4/8 curve 1/2/3 running
extern int g_bCurveOk;          // the last recording produced a new curve
extern uint8_t g_bCurveCancel;  // 1 asks the running recording to stop

// Registers jobs 3, 8, 13, 15, 25 and 29 with `dispatcher`, working on `doc`; `ui` may be null.
void RegisterLiveJobs(CJobDispatcher& dispatcher, CParDoc& doc, JobUi* ui);
