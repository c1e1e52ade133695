/*
 * Runs one tick of a step method's telegram exchange on the shared link. g_bJobStepActive keeps a
 * re-entered tick from starting a second exchange. The first call sends, and later calls collect
 * until g_bAwaitingAnswer drops.
 */
#include "jobs/StepExchange.h"

#include "jobs/JobGlobals.h"
#include "link/ComIO.h"
#include "model/ParDoc.h"

int StepExchange(CParDoc& doc, uint16_t command, uint16_t number, uint32_t value) {
    if (g_bJobStepActive) return kStepRunning;
    g_bJobStepActive = 1;
    const bool collecting = g_bAwaitingAnswer != 0;
    if (!collecting) {
        g_wCommand = command;
        g_nTransferBlock = number;
        g_dwValue = value;
        g_bAwaitingAnswer = 1;
    }
    const int ok = g_ComIO.ExchangeTelegram(&g_CommState, 0);
    g_bJobStepActive = 0;
    if (!ok) return doc.RetryOrGiveUp(0, 0) ? kStepRunning : kStepGivenUp;
    // An answer counts only on a collecting call. The sending call returns running even when the
    // flag is already clear.
    if (collecting && g_bAwaitingAnswer == 0) {
        doc.m_nRetryCount = 0;
        g_nPollPeriod = 0;
        return kStepAnswered;
    }
    return kStepRunning;
}

int StepOpenLink(CParDoc& doc) {
    if (g_bJobStepActive) return kStepRunning;
    g_bJobStepActive = 1;
    const int ok = g_ComIO.InitComPort(g_nComPort);
    g_bJobStepActive = 0;
    g_bAwaitingAnswer = 0;
    if (ok) return kStepAnswered;
    doc.m_nRetryCount = 6;
    doc.RetryOrGiveUp(0, 0);
    return kStepGivenUp;
}
