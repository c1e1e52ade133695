// Torque curves stored in older actuators, read as twelve 110-word blocks, and the zero
// adjustment of the torque-measuring flange.

#include "jobs/JobConstants.h"
#include "jobs/JobGlobals.h"
#include "jobs/LiveJobs.h"
#include "jobs/LiveRegisters.h"
#include "jobs/ServiceStep.h"
#include "jobs/StepExchange.h"
#include "jobs/TransferProgress.h"
#include "link/ComIO.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "model/TorqueCurveFile.h"
#include "platform/Strings.h"

namespace {

// Curve index of blocks 88..99.
constexpr int kBlockCurve[12] = {6, 7, 0, 1, 8, 9, 2, 3, 10, 11, 4, 5};

constexpr unsigned kIdsFlangeZero = 10680;  // "Nullabgleich DMF"

}  // namespace

// The block number picks its curve through kBlockCurve, so kFirstCurveBlock + 2 fills curve 0.
// Each word is a signed value in tenths: 0xFFF6 gives -1.0. Blocks outside the twelve return 0 and
// leave the curves as they are.
int CParDoc::FillTorqueCurve(uint16_t blockNumber, const uint16_t* words) {
    if (blockNumber < kFirstCurveBlock || blockNumber >= kFirstCurveBlock + 12) return 0;
    auto& curve = g_TorqueCurves.adCurve[size_t(kBlockCurve[blockNumber - kFirstCurveBlock])];
    for (int i = 0; i < kTorqueCurveSamples; ++i) curve[size_t(i)] = double(int16_t(words[i])) / 10.0;
    return 1;
}

// Returns 0 while nothing is finished, 1 when a block is stored, and 2 after a reset or when the
// link gives up.
int CParDoc::ReadTorqueCurveBlock() {
    ServiceStepState& s = m_Service;
    // Another step holds the link: nothing happens on this tick.
    if (g_bJobStepActive || s.bCurveBlockActive) return 0;
    s.bCurveBlockActive = 1;
    BlockReply& block = g_BlockReply;
    int result = 0;
    // A pending reset clears the exchange state and the reply count and closes the port, without
    // exchanging anything.
    if (g_bResetAfterRead) {
        g_bResetAfterRead = 0;
        m_nRetryCount = 0;
        g_nTransferBlock = 0;
        g_dwValue = 0;
        g_bAwaitingAnswer = 0;
        block.bPending = 0;
        s.nCurveReplies = 0;
        g_ComIO.CloseComPort();
        s.bCurveBlockActive = 0;
        return 2;
    }
    g_bJobStepActive = 1;
    int ok = 0;
    // The first call sends the request. Later calls poll ExchangeBlock until g_bAwaitingAnswer is
    // cleared.
    if (!g_bAwaitingAnswer) {
        g_bAwaitingAnswer = 1;
        block.bActive = 1;
        block.bPending = 1;
        g_wCommand = 0x1000;
        // Block replies come on a plain reopen, without a handshake.
        if (m_nRetryCount == 0) g_ComIO.ReopenComPort(g_nComPort);
        ok = g_ComIO.ExchangeBlock(&g_CommState, &block);
        // A failed send reopens the port, so the retry starts on a fresh open.
        if (!ok) {
            g_ComIO.CloseComPort();
            g_ComIO.ReopenComPort(g_nComPort);
        }
    } else {
        ok = g_ComIO.ExchangeBlock(&g_CommState, &block);
        if (ok && !g_bAwaitingAnswer) {
            g_ComIO.CloseComPort();
            g_nPollPeriod = 0;
            m_nRetryCount = 0;
            block.bPending = 0;
            // The first reply after a reopen is only counted; the second one is taken.
            if (++s.nCurveReplies >= 2) {
                s.nCurveReplies = 0;
                FillTorqueCurve(block.wNumber, block.wValues);
                result = 1;
            }
        }
    }
    // The link is released before the retry rule decides.
    g_bJobStepActive = 0;
    if (!ok) {
        block.bPending = 0;
        // When RetryOrGiveUp is nonzero, the block is asked again on a reopened port and the
        // result stays 0. Otherwise the reply count is reset and the result is 2.
        if (RetryOrGiveUp(0, 0)) {
            g_ComIO.CloseComPort();
            g_ComIO.ReopenComPort(g_nComPort);
        } else {
            s.nCurveReplies = 0;
            result = 2;
        }
    }
    s.bCurveBlockActive = 0;
    return result;
}

// Step 0 opens the link and step 1 writes 211 to register 0. Job 29 then writes 1 to register 659,
// and any other job writes 1 to 560. Steps 4 and 5 read 558 and 559 before closing. Returns 1
// while running, 0 when done and 2 when given up, with the step back at 0.
int CParDoc::ZeroTorqueFlangeStep(unsigned job) {
    int& step = m_Service.nFlange;
    StopServiceAt(step, 6);
    int r = kStepRunning;
    switch (step) {
        case 0:
            TransferWindow().Start(plat::LoadResString(kIdsFlangeZero), 6);
            r = StepOpenLink(*this);
            if (r == kStepAnswered) step = 1;
            return r == kStepGivenUp ? (step = 0, 2) : 1;
        case 1:
            r = StepExchange(*this, 0x2000, 0, 211);
            if (r == kStepAnswered) step = job == 29 ? 3 : 2;
            break;
        case 2:
            r = StepExchange(*this, 0x2000, 560, 1);
            if (r == kStepAnswered) step = 4;
            break;
        case 3:
            r = StepExchange(*this, 0x2000, 659, 1);
            if (r == kStepAnswered) step = 4;
            break;
        case 4:
        case 5: {
            // Step 4 reads register 558 and step 5 reads 559.
            const uint16_t reg = uint16_t(558 + (step - 4));
            r = StepExchange(*this, 0x1000, reg, 0);
            if (r == kStepAnswered) {
                // The flange's value and offset, shown by the observe page.
                StoreStatusRegister(reg, g_dwValue);
                ++step;
            }
            break;
        }
        default:
            if (StepCloseServiceLink(*this, step, r)) return 0;
            break;
    }
    // Progress moves only on an answered exchange.
    if (r == kStepAnswered) ServiceProgress(g_nTransferBlock, step);
    if (r == kStepGivenUp) {
        step = 0;
        return 2;
    }
    return 1;
}
