// The short service conversations: each call sends one request or takes one answer, keeps
// its own step counter, and ends with register 0 back at 0 and the link closed. A step that
// gives up (connection message shown) reports 2, never its "done" value.

#include "jobs/JobConstants.h"
#include "jobs/JobEndMessage.h"
#include "jobs/JobGlobals.h"
#include "jobs/ReadWalkTables.h"
#include "jobs/ServiceJobs.h"
#include "jobs/ServiceStep.h"
#include "jobs/StepExchange.h"
#include "jobs/TransferProgress.h"
#include "link/ComIO.h"
#include "model/FactoryValues.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "model/VariantFlags.h"
#include "platform/MessageBox.h"
#include "platform/Strings.h"

namespace {

// Resource ids of the progress-window titles the open steps below pass to OpenStep; a text id of 0
// there means no window at all.
constexpr unsigned kIdsReadTransmitter = 10584;    // "Einlesen der Positionsgeber-Daten"
constexpr unsigned kIdsWriteTransmitter = 10586;   // "Schreiben der Positionsgeber-Daten"
constexpr unsigned kIdsClearFaultHistory = 10321;  // "Stoerhistorie löschen"
constexpr unsigned kIdsResetMinMax = 10583;        // "Reset von Min/Max-Werten "

// Step 0 of a service step: opens the progress window (textId 0: none) and the link.
int OpenStep(CParDoc& doc, int& step, unsigned textId, uint16_t range) {
    // Skipped while g_bJobStepActive is set, so a step re-entered from a nested loop does not
    // start a second window over the first.
    if (textId && !g_bJobStepActive) TransferWindow().Start(plat::LoadResString(textId), range);
    const int r = StepOpenLink(doc);
    if (r == kStepAnswered) step = 1;
    if (r == kStepGivenUp) {
        step = 0;
        return 2;
    }
    // The open is either answered (counter now 1) or still running (counter still 0). Either way
    // the caller returns its own running value, which differs per step: 0 for PotDeviationStep, 1
    // for ReadTransmitterDataStep.
    return -1;  // go on
}

}  // namespace

// Two phases keyed on g_bAwaitingAnswer. The first tick builds the register-0 request and sends
// it; later ticks collect the answer, keep the status word and close. Returns 0 while running, 1
// when answered and 2 after the give-up.
int CParDoc::CheckConnectionStep() {
    // Another step is mid-exchange in a nested loop, so this reports still running and leaves the
    // link alone.
    if (g_bJobStepActive) return 0;
    g_bJobStepActive = 1;
    int ok = 0;
    if (!g_bAwaitingAnswer) {
        // The handshake of an open overwrites the request, word 1 included.
        const uint16_t word1 = g_wAuxOut;
        // On a retry the port is still open from the earlier tick, because RetryOrGiveUp closes it
        // only when it gives up, so it is not opened again.
        const bool opened = m_nRetryCount != 0 || g_ComIO.InitComPort(g_nComPort);
        g_wCommand = 0x2000;
        g_nTransferBlock = 0;
        g_dwValue = kAccessPlain;
        g_wAuxOut = word1;
        g_bAwaitingAnswer = 1;
        if (!opened) {
            // A port that cannot be opened is not retried: the rule gives up at once.
            g_bJobStepActive = 0;
            // With the count at 6, RetryOrGiveUp skips its retry branch (it retries only up to 5).
            // It shows the no-connection message, closes the port and returns 0, so this returns
            // 2.
            m_nRetryCount = 6;
            return RetryOrGiveUp(0, 0) ? 0 : 2;
        }
        ok = g_ComIO.ExchangeTelegram(&g_CommState, 0);
        g_bJobStepActive = 0;
        // Sent; the answer is collected in the other branch on a later tick.
        if (ok) return 0;
    } else {
        ok = g_ComIO.ExchangeTelegram(&g_CommState, 0);
        g_bJobStepActive = 0;
        // A nonzero exchange with the awaiting flag cleared is the answer; nonzero with the flag
        // still set means wait another tick.
        if (ok && !g_bAwaitingAnswer) {
            m_wStatusPrevious = m_wStatusCurrent;
            m_wStatusCurrent = g_wAuxIn;
            g_ComIO.CloseComPort();
            // A good answer drops the poll period that the retries lengthened.
            g_nPollPeriod = 0;
            m_nRetryCount = 0;
            return 1;
        }
        if (ok) return 0;
    }
    // A failed exchange retries up to six times. The poll period grows by 1 on each of the first
    // three retries and by 5 on each of the next three, 18 in all. The next failure gives up with
    // result 2.
    return RetryOrGiveUp(0, 0) ? 0 : 2;
}

// Opens the link, writes register 0, then reads 0x1F5 on every tick. Returns 1 once the close
// finishes, and 2 on a give-up.
int CParDoc::PotDeviationStep() {
    int& step = m_Service.nPot;
    StopServiceAt(step, 3);
    int r = kStepRunning;
    switch (step) {
        case 0:
            // Running value 0, the same value passed to AfterServiceRequest below.
            if (const int e = OpenStep(*this, step, 0, 0); e >= 0) return e;
            return 0;
        case 1:
            r = StepExchange(*this, 0x2000, 0, kAccessPlain);
            if (r == kStepAnswered) step = 2;
            break;
        case 2:
            // Read again and again until the stop request.
            r = StepExchange(*this, 0x1000, 0x1F5, 0);
            if (r == kStepAnswered) {
                ServiceData& d = g_ServiceData;
                // The 32-bit answer is kept whole and split into halves. For example, 0x00010005
                // gives nPotDeviation 65541, wPotiDeviation 5 and wPotiDirection 1.
                d.nPotDeviation = int32_t(g_dwValue);
                d.wPotiDeviation = uint16_t(g_dwValue & 0xFFFF);
                d.wPotiDirection = uint16_t(g_dwValue >> 16);
            }
            break;
        default:
            // Case 2 never advances the counter itself, so this close branch runs only once the
            // counter has been moved to 3.
            if (StepCloseServiceLink(*this, step, r)) return 1;
            break;
    }
    return AfterServiceRequest(r, step, 0);
}

// Steps 1 to 7 run in order, one answer each: write register 0, read the flags at 9, write 0 and
// then the service access to register 0, read 0xA6, 0xA7 and 0x15. Step 8 closes and returns 0.
int CParDoc::ReadTransmitterDataStep() {
    int& step = m_Service.nReadTx;
    StopServiceAt(step, 8);
    ServiceData& d = g_ServiceData;
    int r = kStepRunning;
    switch (step) {
        case 0:
            if (const int e = OpenStep(*this, step, kIdsReadTransmitter, 9); e >= 0) return e;
            return 1;
        case 1:
            r = StepExchange(*this, 0x2000, 0, kAccessPlain);
            break;
        case 2:
            r = StepExchange(*this, 0x1000, 9, 0);
            if (r == kStepAnswered) {
                d.wTransmitterFlags = uint16_t(g_dwValue);
                // Only bit 9 of the flags word counts here. For example, 0x0200 sets
                // bNonIntrusiveFitted and 0x01FF clears it.
                g_VariantFlags.bNonIntrusiveFitted = (g_dwValue >> 9) & 1;
            }
            break;
        case 3:
            // Register 0 is written 0 and then given the service access value, as two separate
            // requests on two counter steps.
            r = StepExchange(*this, 0x2000, 0, 0);
            break;
        case 4:
            r = StepExchange(*this, 0x2000, 0, ServiceAccessValue());
            break;
        case 5:
            r = StepExchange(*this, 0x1000, 0xA6, 0);
            if (r == kStepAnswered) d.nEndPosition1 = int32_t(g_dwValue);
            break;
        case 6:
            r = StepExchange(*this, 0x1000, 0xA7, 0);
            if (r == kStepAnswered) d.nEndPosition2 = int32_t(g_dwValue);
            break;
        case 7:
            r = StepExchange(*this, 0x1000, 0x15, 0);
            // One reading fills both reference and current reading; PrepareTransmitterWriteStep
            // later refreshes only nTransmitterReading, so the two can then differ.
            if (r == kStepAnswered) d.nTransmitterRef = d.nTransmitterReading = int32_t(g_dwValue);
            break;
        default:
            if (StepCloseServiceLink(*this, step, r)) return 0;
            break;
    }
    // No case advances its own counter, so this single increment moves every answered step on to
    // the next.
    if (r == kStepAnswered) ++step;
    return AfterServiceRequest(r, step, 1);
}

// Writes the service access, writes 0 and then 1 to 0x9D, reads 0x15 into the current reading, and
// finally writes register 0 := 0 and closes the port itself. Returns 1 when done, 2 on a give-up.
int CParDoc::PrepareTransmitterWriteStep() {
    int& step = m_Service.nPrepareTx;
    StopServiceAt(step, 5);
    int r = kStepRunning;
    switch (step) {
        case 0:
            if (const int e = OpenStep(*this, step, kIdsWriteTransmitter, 6); e >= 0) return e;
            return 0;
        case 1:
            r = StepExchange(*this, 0x2000, 0, ServiceAccessValue());
            break;
        case 2:
        case 3:
            // The actuator takes the new transmitter's reading as its reference.
            r = StepExchange(*this, 0x2000, 0x9D, uint32_t(step - 2));
            break;
        case 4:
            r = StepExchange(*this, 0x1000, 0x15, 0);
            if (r == kStepAnswered) g_ServiceData.nTransmitterReading = int32_t(g_dwValue);
            break;
        default:
            r = StepExchange(*this, 0x2000, 0, 0);
            if (r == kStepAnswered) {
                // The progress window stays for the second half: a Cancel asked in between
                // still reaches this job. The job takes it down when it ends here.
                g_ComIO.CloseComPort();
                g_bResetAfterRead = 0;
                // Back to 0 so the next run opens the link again.
                step = 0;
                return 1;
            }
            break;
    }
    if (r == kStepAnswered) ++step;
    return AfterServiceRequest(r, step, 0);
}

// Writes the service access and then the two end positions from g_ServiceData. Returns 0 once
// closed.
int CParDoc::WriteTransmitterDataStep() {
    int& step = m_Service.nWriteTx;
    StopServiceAt(step, 4);
    const ServiceData& d = g_ServiceData;
    int r = kStepRunning;
    switch (step) {
        case 0:
            if (const int e = OpenStep(*this, step, kIdsWriteTransmitter, 5); e >= 0) return e;
            // The shift runs only on the tick the open is answered; while the open is pending the
            // counter stays 0. So the end positions are shifted once per run, before step 2 sends
            // them.
            if (step == 1) ShiftEndPositions();
            return 1;
        case 1:
            r = StepExchange(*this, 0x2000, 0, ServiceAccessValue());
            break;
        case 2:
            // The signed end position goes out as its 32-bit pattern, for example -1 as
            // 0xFFFFFFFF.
            r = StepExchange(*this, 0x2000, 0xA6, uint32_t(d.nEndPosition1));
            break;
        case 3:
            r = StepExchange(*this, 0x2000, 0xA7, uint32_t(d.nEndPosition2));
            break;
        default:
            if (StepCloseServiceLink(*this, step, r)) return 0;
            break;
    }
    if (r == kStepAnswered) ++step;
    return AfterServiceRequest(r, step, 1);
}

int CParDoc::ClearFaultHistoryStep() {
    ServiceStepState& s = m_Service;
    int& step = s.nClear;
    // Cancel: the history is not cleared once the user said so; the link closes at once.
    StopServiceAt(step, 8);
    int r = kStepRunning;
    switch (step) {
        case 0:
            // Another step holds the link (a nested message loop): nothing is sent.
            if (g_bJobStepActive) {
                JobEndMessageRes(kIdsPortBusy, kIdsSerialFailure, plat::MB_ICONHAND);
                return 2;
            }
            // The guard is set before the open and lasts the whole run. It is cleared on each way
            // out: a give-up at the open, the close, or a later result of 2.
            s.bClearHoldsGuard = 1;
            if (const int e = OpenStep(*this, step, kIdsClearFaultHistory, 5); e >= 0) {
                s.bClearHoldsGuard = 0;
                return e;
            }
            return 1;
        case 1:
            // This job writes kAccessFull rather than ServiceAccessValue before it writes 1 to
            // 0xC5.
            r = StepExchange(*this, 0x2000, 0, kAccessFull);
            if (r == kStepAnswered) step = 2;
            break;
        case 2:
            r = StepExchange(*this, 0x2000, 0xC5, 1);
            if (r == kStepAnswered) step = 3;
            break;
        case 3:
        case 4:
        case 5:
        case 6:
        case 7: {
            // The five history values (registers 80..84) are read back in turn.
            const uint16_t number = uint16_t(80 + (step - 3));
            r = StepExchange(*this, 0x1000, number, 0);
            if (r == kStepAnswered) {
                StoreWalkRegister(number, g_dwValue);
                ++step;
            }
            break;
        }
        default:
            if (StepCloseServiceLink(*this, step, r)) {
                s.bClearHoldsGuard = 0;
                return 0;
            }
            break;
    }
    const int result = AfterServiceRequest(r, step, 1);
    // Result 2 is a give-up, as for every step here, so the guard goes with it; running ticks keep
    // it.
    if (result == 2) s.bClearHoldsGuard = 0;
    return result;
}

// Writes the service access, then chooses which registers to write from the mode and the connected
// firmware number, and closes at step 6.
int CParDoc::ResetMinMaxStep(int mode) {
    int& step = m_Service.nMinMax;
    StopServiceAt(step, 6);
    // Read on every tick but used only when step 1 is answered.
    const int64_t target = ConnectedFirmwareNumber();
    int r = kStepRunning;
    switch (step) {
        case 0:
            if (const int e = OpenStep(*this, step, kIdsResetMinMax, 7); e >= 0) return e;
            return 1;
        case 1:
            r = StepExchange(*this, 0x2000, 0, ServiceAccessValue());
            if (r == kStepAnswered) {
                // Mode 0 always writes 0x74. Mode 1 writes 0xA8 and 0xA9 only above 256000000.
                // Other modes write 0xAB := 0 only above 256220210. For example, mode 2 on
                // 256100000 goes straight to the close and resets nothing.
                if (mode == 0)
                    step = 2;
                else if (mode == 1)
                    step = target > 256000000 ? 3 : 6;
                else
                    step = target > 256220210 ? 5 : 6;
            }
            break;
        case 2:
            r = StepExchange(*this, 0x2000, 0x74, g_ParameterSet.byMaxMotorTemp);
            if (r == kStepAnswered) step = 6;
            break;
        case 3:
            // The signed factory value goes out as its byte, for example -20 as 236.
            r = StepExchange(*this, 0x2000, 0xA8, uint8_t(g_FactoryValues.cMinElectronicsTemp));
            if (r == kStepAnswered) step = 4;
            break;
        case 4:
            r = StepExchange(*this, 0x2000, 0xA9, uint8_t(g_FactoryValues.cMaxElectronicsTemp));
            if (r == kStepAnswered) step = 6;
            break;
        case 5:
            r = StepExchange(*this, 0x2000, 0xAB, 0);
            if (r == kStepAnswered) step = 6;
            break;
        default:
            if (StepCloseServiceLink(*this, step, r)) return 0;
            break;
    }
    return AfterServiceRequest(r, step, 1);
}

// Reads 0xD1, writes back its inverse, reads it again and closes. Returns 1 when done and 2 on a
// give-up.
int CParDoc::ToggleServiceFlagStep() {
    ServiceStepState& s = m_Service;
    int& step = s.nToggle;
    StopServiceAt(step, 6);
    int r = kStepRunning;
    int result = 0;
    switch (step) {
        case 0:
            if (const int e = OpenStep(*this, step, 0, 0); e >= 0) return e;
            return 0;
        case 1:
            r = StepExchange(*this, 0x2000, 0, 0);
            break;
        case 2:
            r = StepExchange(*this, 0x2000, 0, ServiceAccessValue());
            break;
        case 3:
            r = StepExchange(*this, 0x1000, 0xD1, 0);
            if (r == kStepAnswered) s.dwToggleRead = g_dwValue;
            break;
        case 4:
            // Only 0 becomes 1; any other reading, for example 2, becomes 0.
            r = StepExchange(*this, 0x2000, 0xD1, s.dwToggleRead == 0 ? 1u : 0u);
            // Only the tick whose write was answered passes 3 to AfterServiceRequest; every other
            // tick passes 0.
            if (r == kStepAnswered) result = 3;
            break;
        case 5:
            r = StepExchange(*this, 0x1000, 0xD1, 0);
            if (r == kStepAnswered) {
                g_ServiceData.dwServiceFlag = g_dwValue;
                m_wStatusPrevious = m_wStatusCurrent;
                m_wStatusCurrent = g_wAuxIn;
            }
            break;
        default:
            if (StepCloseServiceLink(*this, step, r)) {
                // The close's answer updates the status word too, since this branch returns before
                // the common update below.
                g_ParameterSet.wStatusBitsA = g_wAuxIn;
                return 1;
            }
            break;
    }
    // Every answer carries the actuator's status word: the observe page shows the switch.
    if (r == kStepAnswered) g_ParameterSet.wStatusBitsA = g_wAuxIn;
    if (r == kStepAnswered) ++step;
    return AfterServiceRequest(r, step, result);
}

namespace {

// One request of a simulation loop: retried six times without a message and without a
// longer poll period; then the link is closed. kStepGivenUp after the sixth retry.
int SimulationExchange(int& retries, uint16_t number, uint32_t value) {
    // Set for the whole exchange, so the simulation loops and the other steps skip their ticks
    // meanwhile.
    g_bJobStepActive = 1;
    const bool collecting = g_bAwaitingAnswer != 0;
    if (!collecting) {
        g_wCommand = 0x2000;
        g_nTransferBlock = number;
        g_dwValue = value;
        g_bAwaitingAnswer = 1;
    }
    const int ok = g_ComIO.ExchangeTelegram(&g_CommState, 0);
    g_bJobStepActive = 0;
    if (ok) {
        // An answer counts only on a collecting tick; on the sending tick a good result only means
        // the request went out.
        if (collecting && !g_bAwaitingAnswer) {
            retries = 0;
            return kStepAnswered;
        }
        return kStepRunning;
    }
    // Cleared so the next tick builds and sends the request anew instead of waiting. Each failure
    // counts once: the seventh failure in a row gives up, and an answer resets the count.
    g_bAwaitingAnswer = 0;
    if (++retries <= 6) return kStepRunning;
    retries = 0;
    g_ComIO.CloseComPort();
    return kStepGivenUp;
}

// The loop shared by both simulations: step 0 opens, steps 1..n send `requests` in turn.
struct SimRequest {
    uint16_t number;
    uint32_t value;
};

template <size_t N>
int SimulationLoop(int& step, int& retries, int stop, const SimRequest (&requests)[N]) {
    // Link busy: reported as a normal tick (1) and nothing is touched.
    if (g_bJobStepActive) return 1;
    // A stop closes and resets both counters and also returns 1. Only a failed open or a give-up
    // returns 0.
    if (stop) {
        g_ComIO.CloseComPort();
        g_bAwaitingAnswer = 0;
        step = 0;
        retries = 0;
        return 1;
    }
    if (step == 0) {
        g_bJobStepActive = 1;
        const int ok = g_ComIO.InitComPort(g_nComPort);
        g_bJobStepActive = 0;
        g_bAwaitingAnswer = 0;
        // A port that will not open leaves the counter at 0 and reports 0, with no retry count.
        if (!ok) return 0;
        step = 1;
        return 1;
    }
    // The counter runs from 1 to N, so it indexes requests 0 to N-1.
    const SimRequest& req = requests[size_t(step - 1)];
    const int r = SimulationExchange(retries, req.number, req.value);
    if (r == kStepGivenUp) {
        step = 0;
        return 0;
    }
    // Wraps after the last request. With N = 2 the counter goes 1, 2, 1, 2 and so on, so the
    // requests repeat until stop.
    if (r == kStepAnswered) step = step >= int(N) ? 1 : step + 1;
    return 1;
}

}  // namespace

int CParDoc::SimulateSetpointsStep(int stop) {
    const SimulationBlock& b = m_SimulationBlock;
    // The array is rebuilt from m_SimulationBlock on every call, so an edited value goes out with
    // the next request built.
    const SimRequest requests[] = {{130, b.wBinaryOutputs}, {131, b.wAnalogLt}};
    return SimulationLoop(m_Service.nSimSet, m_Service.nSimRetries, stop, requests);
}

int CParDoc::SimulateInputsStep(int stop) {
    const SimulationBlock& b = m_SimulationBlock;
    // Cycles registers 10, 70, 71 and 13. The retry counter nSimRetries is the same one
    // SimulateSetpointsStep uses.
    const SimRequest requests[] = {{10, b.dwStatusWord}, {70, b.dwFaultWord1}, {71, b.wFaultWord2}, {13, b.wAnalogPb}};
    return SimulationLoop(m_Service.nSimIn, m_Service.nSimRetries, stop, requests);
}
