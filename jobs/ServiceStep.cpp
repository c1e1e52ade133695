/*
 * Shared helpers for the short service conversations. A step method sends its request through
 * StepExchange, passes the result to AfterServiceRequest for progress and give-up handling, and
 * ends with StepCloseServiceLink. The stop request that TakeAbortRequest sets in g_bResetAfterRead
 * is honoured by StopServiceAt and cleared again by CloseServiceLink.
 */
#include "jobs/ServiceStep.h"

#include "jobs/JobDispatcher.h"
#include "jobs/JobGlobals.h"
#include "jobs/JobResult.h"
#include "jobs/JobUi.h"
#include "jobs/StepExchange.h"
#include "jobs/TransferProgress.h"
#include "link/ComIO.h"
#include "model/FirmwareNumber.h"
#include "model/Globals.h"

void ServiceProgress(uint16_t number, int step) {
    TransferProgress& window = TransferWindow();
    // The closing request uses number 0, so it never moves the bar.
    if (number == 0 || !window.Exists()) return;
    window.SetPos(step);
    window.HideText();
}

void CloseServiceLink() {
    g_ComIO.CloseComPort();
    TransferWindow().Destroy();
    g_bResetAfterRead = 0;
}

bool StepCloseServiceLink(CParDoc& doc, int& step, int& r) {
    r = StepExchange(doc, 0x2000, 0, 0);
    if (r != kStepAnswered) return false;
    CloseServiceLink();
    step = 0;
    return true;
}

void StopServiceAt(int& step, int last) {
    // The jump happens only between exchanges. While an answer is awaited, StepExchange would
    // collect that pending answer and take it for the closing request's. Step 0 (not started) and
    // `last` itself stay as they are.
    if (g_bResetAfterRead && step > 0 && step < last && !g_bAwaitingAnswer) step = last;
}

int AfterServiceRequest(int r, int& step, int running) {
    if (r == kStepAnswered) ServiceProgress(g_nTransferBlock, step);
    if (r == kStepGivenUp) {
        step = 0;
        TransferWindow().Destroy();
        return 2;
    }
    return running;
}

uint8_t ServiceAccessValue() {
    return TargetAccessValue(ConnectedFirmwareNumber(), StoredFirmwareNumber());
}

bool TakeAbortRequest() {
    if (!g_bAbortRequested) return false;
    g_bAbortRequested = 0;
    // The stop request lets StopServiceAt send the closing request next.
    g_bResetAfterRead = 1;
    return true;
}

void FinishJob(CJobDispatcher& dispatcher, JobUi* ui, unsigned job, int result) {
    g_bComBusy = 0;
    dispatcher.m_nJobDone = result;
    const JobOutcome outcome{job, result, 0};
    RecordJobOutcome(outcome);
    if (ui) ui->OnJobFinished(outcome);
}

void InstallAccessCloser(CJobDispatcher& dispatcher, CParDoc& doc) {
    CParDoc* d = &doc;
    dispatcher.SetAccessCloser([d](bool begin) { return CloseAccessStep(*d, begin); });
}
