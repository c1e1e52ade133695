// Requests that stand alone: one exchange on a link opened for it, and the version read
// that identifies the connected actuator before a service job.

#include "jobs/JobGlobals.h"
#include "jobs/StepExchange.h"
#include "jobs/TransferProgress.h"
#include "link/ComIO.h"
#include "model/ActuatorIdentity.h"
#include "model/Globals.h"
#include "model/ParDoc.h"

int CParDoc::GuardedExchange(int shortTelegram) {
    m_bGuardedDone = 0;
    if (g_bJobStepActive) return 0;
    g_bJobStepActive = 1;
    int ok = 0;
    if (g_bAwaitingAnswer) {
        ok = shortTelegram ? g_ComIO.ExchangeTelegram(&g_CommState, 0) : g_ComIO.DownloadRecording(&g_CommState);
        if (ok && g_bAwaitingAnswer == 0) {
            g_ComIO.CloseComPort();
            g_nPollPeriod = 0;
            m_nRetryCount = 0;
            m_bGuardedDone = 1;
            g_bJobStepActive = 0;
            return 0;
        }
        if (ok) {  // nothing complete yet
            g_bJobStepActive = 0;
            return 1;
        }
    } else {
        const uint16_t command = g_wCommand;
        const uint16_t number = g_nTransferBlock;
        const uint32_t value = g_dwValue;
        g_bAwaitingAnswer = 1;
        // The handshake of an open overwrites the request.
        const bool opened = m_nRetryCount != 0 || g_ComIO.InitComPort(g_nComPort);
        g_wCommand = command;
        g_nTransferBlock = number;
        g_dwValue = value;
        g_bAwaitingAnswer = 1;
        if (!opened) {
            // A port that cannot be opened is not retried: the rule gives up at once.
            m_nRetryCount = 6;
        } else {
            ok = shortTelegram ? g_ComIO.ExchangeTelegram(&g_CommState, 0) : g_ComIO.DownloadRecording(&g_CommState);
            if (ok) {
                g_bJobStepActive = 0;
                return 1;
            }
        }
    }
    // The document's retry rule; the link stays held until it has decided.
    const int retry = RetryOrGiveUp(0, 0);
    g_bJobStepActive = 0;
    return retry ? 1 : 2;
}

int CParDoc::ReadActuatorVersionStep() {
    if (g_bJobStepActive) return 0;
    if (g_bAwaitingAnswer) {
        g_bJobStepActive = 1;
        const int ok = g_ComIO.ExchangeTelegram(&g_CommState, 0);
        g_bJobStepActive = 0;
        if (ok && g_bAwaitingAnswer) return 0;
        if (!ok) {
            if (RetryOrGiveUp(0, 0)) return 0;
            m_nVersionState = 0;
            return 2;
        }
        m_nRetryCount = 0;
        g_nPollPeriod = 0;
        ConnectedActuator& c = g_ConnectedActuator;
        switch (m_nVersionState) {
            case 2:
                PutChars(c.szFirmwareVersion, 8, g_dwValue, 1);
                break;
            case 3:
                PutChars(c.szFirmwareVersion, 4, g_dwValue, 4);
                break;
            case 4:
                PutChars(c.szFirmwareVersion, 0, g_dwValue, 4);
                break;
            case 5:
                PutChars(c.szOrderTail, 0, g_dwValue, 4);
                break;
            case 6:
                g_ComIO.CloseComPort();
                TransferWindow().Destroy();
                m_nVersionState = 0;
                return 1;
            default:
                break;
        }
        ++m_nVersionState;
        return 0;
    }
    g_bJobStepActive = 1;
    int ok = 1;
    switch (m_nVersionState) {
        case 0:
            if (!g_ComIO.InitComPort(g_nComPort)) {
                g_bJobStepActive = 0;
                RetryOrGiveUp(0, 1);
                m_nVersionState = 0;
                return 2;
            }
            m_nVersionState = 1;
            g_bJobStepActive = 0;
            return 0;
        case 1:
            g_wCommand = 0x2000, g_nTransferBlock = 0, g_dwValue = 93;
            break;
        case 2:
            g_wCommand = 0x1000, g_nTransferBlock = 0xD5, g_dwValue = 0;
            break;
        case 3:
            g_wCommand = 0x1000, g_nTransferBlock = 0xD4, g_dwValue = 0;
            break;
        case 4:
            g_wCommand = 0x1000, g_nTransferBlock = 0xD3, g_dwValue = 0;
            break;
        case 5:
            g_wCommand = 0x1000, g_nTransferBlock = 0xD0, g_dwValue = 0;
            break;
        default:
            g_wCommand = 0x2000, g_nTransferBlock = 0, g_dwValue = 0;
            break;
    }
    g_bAwaitingAnswer = 1;
    ok = g_ComIO.ExchangeTelegram(&g_CommState, 0);
    g_bJobStepActive = 0;
    if (!ok && !RetryOrGiveUp(0, 0)) {
        m_nVersionState = 0;
        return 2;
    }
    return 0;
}

int CloseAccessStep(CParDoc& doc, bool begin) {
    if (begin) {
        // Another step holds the link (a nested message loop): it is not ours to close.
        if (g_bJobStepActive || g_ComIO.AccessInForce() == 0) return 0;
        // Whatever the job left on the link (a request in flight, a half-read walk) is dropped:
        // the closing write goes out on a fresh open.
        g_ComIO.CloseComPort();
        g_bAwaitingAnswer = 0;
        doc.m_nRetryCount = 0;
        return 1;
    }
    if (!g_bAwaitingAnswer) {
        g_wCommand = 0x2000;
        g_nTransferBlock = 0;
        g_dwValue = 0;
    }
    const int r = doc.GuardedExchange(1);
    if (r == 0 && !doc.m_bGuardedDone) return 1;  // another step holds the link
    return r;
}
