// The register walk of the parameter write: pass 1 writes the main parameters under access
// 211 from register 100 (basic: 100, 108 or 109) to the end mark 561, pass 2 the two
// PROFIBUS addresses 60 and 61 under the service access code, and register 0 := 0 closes.
// One telegram per tick; the position is kept in the request's register number.

#include "jobs/JobConstants.h"
#include "jobs/JobGlobals.h"
#include "jobs/LiveJobs.h"
#include "jobs/TransferProgress.h"
#include "jobs/WriteWalkTables.h"
#include "link/ComIO.h"
#include "model/FirmwareNumber.h"
#include "model/Globals.h"
#include "model/ParDoc.h"

namespace {

// An actuator that refuses register 280 is given that many second chances after 281; then
// 280 is retried like any other register, so the walk cannot alternate for ever.
constexpr int kMaxDeadBandRounds = 2;
// Bits 3 and 4 of the pages' command word: one-shot requests (fault reset, maintenance).
constexpr uint16_t kCommandWordOneShotBits = 0x18;

}  // namespace

int64_t CParDoc::TargetFirmwareNumber() const {
    return FirmwareNumberOf(m_Target.szFirmwareVersion);
}

uint8_t CParDoc::TargetAccessCode() const {
    return TargetAccessValue(TargetFirmwareNumber(), StoredFirmwareNumber());
}

int CParDoc::WriteRegisterWalk() {
    g_wAuxOut = 0;
    if (g_bJobStepActive) return 1;
    g_bJobStepActive = 1;
    WriteWalkState& w = m_WriteWalk;
    bool ok = false;
    int result = 1;

    if (!g_bAwaitingAnswer) {
        uint16_t reg = g_nTransferBlock;
        uint32_t value = 0;
        if (reg == 0)
            value = w.bSecondPass ? TargetAccessCode() : (w.bClosing ? 0 : kAccessFull);
        else
            value = WriteWalkValue(reg);
        const bool endOfPass1 = reg == kWriteWalkEndMark;
        if (endOfPass1) {
            w.bSecondPass = 1;
            reg = 0;
            value = 0;
        }
        // Register 62 ends pass 2 even when pass 2 was reached without the end of pass 1
        // (register 0 echoed neither 211 nor 0), so the walk always comes to its close.
        const bool closing =
            (!endOfPass1 && reg == kWriteWalkPass2End) || g_bResetAfterRead || (w.bClosing && reg == 0);
        if (closing) {
            if (g_bResetAfterRead) w.bCancelled = 1;
            g_bResetAfterRead = 0;
            TransferWindow().Destroy();
            w.bSecondPass = 0;
            w.bClosing = 1;
            reg = 0;
            value = 0;
        }
        g_wCommand = 0x2000;
        g_nTransferBlock = reg;
        g_dwValue = value;
        g_bAwaitingAnswer = 1;
        ok = g_ComIO.ExchangeTelegram(&g_CommState, 0) != 0;
        // A fault reset or maintenance request of the pages is used up by the write, sent or
        // not: it must not go out again with the next cyclic read.
        g_wPcCommandWord &= uint16_t(~kCommandWordOneShotBits);
        if (ok) {
            g_bJobStepActive = 0;
            return 1;
        }
    } else {
        const uint16_t reg = g_nTransferBlock;
        if (reg != 0 && !w.bSecondPass) {
            SetTransferProgress(int(reg) - 100);
            HideTransferText();
        }
        ok = g_ComIO.ExchangeTelegram(&g_CommState, 0) != 0;
        if (ok && g_bAwaitingAnswer) {  // nothing complete yet
            g_bJobStepActive = 0;
            return 1;
        }
        if (ok) {
            m_nRetryCount = 0;
            g_nPollPeriod = 0;
            const uint32_t echo = g_dwValue;
            if (reg == 0 && echo == 0) {
                if (!w.bSecondPass) {
                    // Complete: the flags go back to their start for the next walk.
                    const int cancelled = w.bCancelled;
                    w = WriteWalkState{};
                    w.bCancelled = cancelled;
                    result = 0;
                }
            } else if (reg == 0) {
                g_nTransferBlock = WriteWalkStart(echo, CurrentWriteWalkContext(m_bBasicForAdvanced != 0));
            } else {
                if (reg == 280 && w.bDeadBand) w.nDeadBandRounds = 0;
                g_nTransferBlock = WriteWalkNext(reg, CurrentWriteWalkContext(m_bBasicForAdvanced != 0), w.bDeadBand);
            }
            g_bJobStepActive = 0;
            return result;
        }
    }

    // A failed exchange in either tick.
    const uint16_t failedReg = g_nTransferBlock;
    g_bJobStepActive = 0;
    if (!RetryOrGiveUp(1, 0)) {
        m_nStepState = 3;
        w = WriteWalkState{};
        return 0;
    }
    if (failedReg == 280 && w.nDeadBandRounds < kMaxDeadBandRounds &&
        CurrentWriteWalkContext(m_bBasicForAdvanced != 0).advanced) {
        ++w.nDeadBandRounds;
        w.bDeadBand = 1;
        g_nTransferBlock = 281;
    }
    return 1;
}
