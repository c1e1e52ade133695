#pragma once
// Pieces the short service conversations share (flange zero, service steps, clock steps).

#include <cstdint>

class CParDoc;

// After an answer to a request with a non-zero parameter number: the progress bar moves to
// `step` and the window's text is hidden (when the window is open).
void ServiceProgress(uint16_t number, int step);
// The closing step was answered: link closed, progress window down, stop request cleared.
void CloseServiceLink();
// The closing request of a service conversation: register 0 back to 0. `r` receives the
// exchange's result; true once it was answered and the link is closed (`step` back to 0).
bool StepCloseServiceLink(CParDoc& doc, int& step, int& r);
// The stop request of a step counter that ends with its closing request at `last`: between
// two exchanges (none awaited) a running conversation goes to `last` next.
void StopServiceAt(int& step, int last);
// The end of a service step after its request `r`: the progress bar follows an answer (the
// caller has moved `step` on); when the link gave up the window goes down, `step` starts
// afresh and the result is 2; else `running`.
int AfterServiceRequest(int r, int& step, int running);
// The access value of the service registers for the connected actuator.
uint8_t ServiceAccessValue();
// The Cancel of the progress window becomes the stop request the steps honour: they send
// their closing request next. True when there was a Cancel.
bool TakeAbortRequest();

class CJobDispatcher;
class JobUi;

// A job ends: busy flag off, the dispatcher's job-done value and the recorded outcome set
// to `result` (1 finished, 2 failed), the UI told.
void FinishJob(CJobDispatcher& dispatcher, JobUi* ui, unsigned job, int result);

// Gives `dispatcher` the closing write of register 0 on `doc`, for jobs that end with an
// access code still in force. Every registration of jobs on a document calls it.
void InstallAccessCloser(CJobDispatcher& dispatcher, CParDoc& doc);
