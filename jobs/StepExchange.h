#pragma once
// One request of a step method that keeps its own step counter: while an answer is awaited
// the call collects it, otherwise it sends `command`, `number`, `value`. A failure goes to
// the retry rule of the document.

#include <cstdint>

class CParDoc;

enum StepExchangeResult : int { kStepRunning = 0, kStepAnswered = 1, kStepGivenUp = 2 };

int StepExchange(CParDoc& doc, uint16_t command, uint16_t number, uint32_t value);
// Opens the link for a step method; on failure the connection message is shown and the
// link closed (kStepGivenUp).
int StepOpenLink(CParDoc& doc);

// The closing write of register 0 := 0 for a job that ended with an access code in force, on a
// link of its own. `begin` sets it up (the link as the job left it is closed) and tells
// whether one is due: 1 yes, 0 no. Then each call is one tick: 1 running, 0 answered (link
// closed), 2 given up (the connection message has been shown).
int CloseAccessStep(CParDoc& doc, bool begin);
