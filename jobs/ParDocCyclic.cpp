// The cyclic live read: job 3 walks the status registers over and over (one telegram per
// tick) and follows each cycle with the live part of the catalogue; job 8 walks the same
// registers through the fieldbus request mailbox.

#include "jobs/JobConstants.h"
#include "jobs/JobGlobals.h"
#include "jobs/LiveJobs.h"
#include "jobs/LiveRegisters.h"
#include "jobs/ReadWalkTables.h"
#include "link/ComIO.h"
#include "model/ActuatorIdentity.h"
#include "model/FirmwareNumber.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "model/SpeedSteps.h"
#include "model/VariantFlags.h"

namespace {

constexpr uint16_t kEndOfCycle = 560;

int64_t LiveFirmware() {
    return FirmwareNumberOf(g_LiveValues.szFirmwareVersion);
}

// Which walk a jump belongs to: the telegram walk of job 3 or the mailbox walk of job 8.
enum class Walk { Telegram, Mailbox };

// The register after `reg` (the jump table's a + 1, else reg + 1).
uint16_t NextLiveRegister(const CParDoc::LiveWalkState& w, uint16_t reg, Walk walk) {
    const int64_t fw = LiveFirmware();
    const bool newType = w.bNewType != 0;
    int a = -1;
    if (walk == Walk::Mailbox) {
        switch (reg) {
            case 23:
                return (w.wStatusFlags & 0x100) ? 29 : 70;
            case 73:
            case 213:
                return 550;
            case 553:
                return kEndOfCycle;
            default:
                break;
        }
    }
    switch (reg) {
        case 2:
            a = fw > 234000000 ? 5 : 8;
            break;
        case 6:
            a = fw > 236000000 ? 6 : 8;
            break;
        case 13:
            if (fw > 308000000)
                a = 15;
            else if (!w.bSign11)
                a = 14;
            break;
        case 14:
            if (fw >= 308000001) a = 15;
            break;
        case 17:
            if (fw < 230000000) a = 19;
            break;
        case 23:
            if (w.wStatusFlags & 0x100)
                a = 28;
            else
                a = (fw > 255999999 && newType) ? 45 : 69;
            break;
        case 28:
            a = 107;
            break;
        case 29:
            a = (fw > 256000000 && newType) ? 45 : 69;
            break;
        case 47:
            a = 69;
            break;
        case 71:
            if (fw <= 302999999) a = (newType && fw > 255000000) ? 399 : 559;
            break;
        case 73:
            a = (!newType && fw < 304000000) ? 559 : 399;
            break;
        case 109:
            a = 204;
            break;
        case 206:
            a = 207;
            break;
        case 208:
            a = 210;
            break;
        case 213:
            a = 8;
            break;
        case 405:
            a = fw < 303000001 ? 559 : 549;
            break;
        case 550:
            a = newType ? 552 : 559;
            break;
        case 553:
            a = fw < 304000001 ? 559 : w.bFirstCycle ? 556 : 557;
            break;
        default:
            break;
    }
    return uint16_t(a < 0 ? reg + 1 : a + 1);
}

uint16_t StartRegister(const CParDoc::LiveWalkState& w) {
    if (w.bFirstCycle) return 27;
    if (w.bNewType) return 2;
    return LiveFirmware() < 236000001 ? 9 : 7;
}

// Stores a register of the cyclic walk: texts and measured values into the live copies,
// status registers into the fields the parameter read uses.
void StoreLiveRegister(CParDoc::LiveWalkState& w, uint16_t reg, uint32_t value) {
    LiveValues& live = g_LiveValues;
    if (reg >= 205 && reg <= 208) {
        PutChars(w.szOrderNumber, 4 * (reg - 205), value, 4);
        w.szOrderNumber[16] = 0;
        if (reg == 205) {
            live.byTypeLetter = uint8_t(w.szOrderNumber[2]);
            live.bTypeFlag = w.szOrderNumber[2] == u'G' ? 1 : 0;
        } else if (reg == 206) {
            live.bPermanentModulation = w.szOrderNumber[4] == u'8' ? 1 : 0;
        } else if (reg == 208) {
            w.bNewType = IsBasicTypeChar(w.szOrderNumber[12]) ? 0 : 1;
            live.bOptionFlag = w.bNewType;
        }
        return;
    }
    switch (reg) {
        case 211:
        case 212:
            PutChars(live.szFirmwareVersion, 4 * (reg - 211), value, 4);
            return;
        case 213:
            PutChars(live.szFirmwareVersion, 8, value, 1);
            live.szFirmwareVersion[9] = 0;
            return;
        case 9:
            // Besides the option word: bit 8 leads the walk to the electronics temperature.
            w.wStatusFlags = uint16_t(value);
            g_VariantFlags.bNonIntrusiveFitted = (value >> 9) & 1;
            break;
        case 11:
            // The second status word, as the register walk keeps it.
            g_ParameterSet.wStatusBitsB = uint16_t(value);
            w.bSign11 = (value & 0x8000) ? 1 : 0;
            return;
        case 15:
            live.wSpeedStep = StepToSpeed(uint8_t(value));
            break;
        case 108:
            live.wStatusWord1 = uint16_t(value);
            break;
        case 109:
            live.wStatusWord2 = uint16_t(value);
            break;
        default:
            break;
    }
    if (StoreStatusRegister(reg, value)) return;
    StoreWalkRegister(reg, value);
}

}  // namespace

// End of a cycle (register 560): the first cycle settles the generation and the order
// number's flags; the next cycle starts from its own start register.
static void EndLiveCycle(CParDoc& doc, int bContinue) {
    CParDoc::LiveWalkState& w = doc.m_Live;
    if (w.bFirstCycle) {
        g_ParameterSet.bNewGeneration = LiveFirmware() > 300000000 ? 1 : 0;
        doc.DecodeOrderNumber();
        w.bFirstCycle = 0;
    }
    if (!bContinue) w.bFirstCycle = 1;
    w.bRestart = 1;
}

int CParDoc::ReadLiveValuesStep(int bContinue) {
    LiveWalkState& w = m_Live;
    if (w.bRestart) {
        w.nRegister = StartRegister(w);
        w.bRestart = 0;
    }
    if (m_nStepState == 1) {
        if (w.nRegister == kEndOfCycle) {
            EndLiveCycle(*this, bContinue);
            return 0;
        }
        if (w.nRegister == 0) {
            // Register 0 is not asked: its last value decides whether the walk goes on.
            if (g_dwValue == 0) {
                EndLiveCycle(*this, bContinue);
                return 0;
            }
            w.nRegister = StartRegister(w);
            if (w.nRegister == 27) w.nRegister = 28;
            return 1;
        }
        g_wCommand = 0x1000;
        g_nTransferBlock = w.nRegister;
        g_dwValue = 0;
        g_wAuxOut = g_wPcCommandWord;
    }
    ExchangeStep();
    if (m_nStepState == 3) {
        w.bFirstCycle = 1;
        w.bRestart = 1;
        return 1;
    }
    if (m_nStepState != 5) return 1;
    m_nStepState = 1;
    // Reset and acknowledge are single commands: taken back once a telegram that carried
    // them has been answered. A telegram without an answer is built again with them.
    const uint16_t answered = uint16_t(g_wAuxOut & kPcSingleCommandBits);
    g_wPcCommandWord &= uint16_t(~answered);
    g_wAuxOut &= uint16_t(~answered);
    g_wPcCommandAnswered |= answered;
    m_wStatusPrevious = m_wStatusCurrent;
    m_wStatusCurrent = g_wAuxIn;
    // Every reply carries the actuator's status word: the pages read it from the set.
    g_ParameterSet.wStatusBitsA = g_wAuxIn;
    g_ParameterSet.fActualPosition = float(double(g_wAuxIn2) / 100.0);
    StoreLiveRegister(w, w.nRegister, g_dwValue);
    w.nRegister = NextLiveRegister(w, w.nRegister, Walk::Telegram);
    return 1;
}

int CParDoc::RunLiveValueJob(int bContinue) {
    LiveWalkState& w = m_Live;
    switch (w.nPhase) {
        case 0:
            if (m_nRetryCount == 0 && m_nStepState == 1 && !m_bCatalogueWalking) {
                w.bFirstCatalogue = 1;
                w.bFirstCycle = 1;
                w.bRestart = 1;
            }
            if (BeginJobStep(kIdsReadParameters, 100, kAccessPlain, 0)) w.nPhase = 1;
            break;
        case 1:
            if (ReadLiveValuesStep(bContinue) == 0) {
                const int64_t fw = LiveFirmware();
                if (fw < 300000000) ResetAddGearbox();
                m_TransferList.nFirmware = fw;
                m_TransferList.bAdvanced = w.bNewType;
                w.nPhase = w.bFirstCatalogue ? 2 : (bContinue ? 3 : 4);
            }
            break;
        case 2:
            if (TransferCatalogueStep(kTransferCyclicFirst, kAccessFull, 1) == 0 && m_nStepState != 3)
                w.nPhase = bContinue ? 3 : 4;
            break;
        case 3:
            if (TransferCatalogueStep(kTransferCyclic, kAccessFull, 0) == 0 && m_nStepState != 3) {
                w.bFirstCatalogue = 0;
                w.nPhase = bContinue ? 1 : 4;
            }
            break;
        default:
            if (EndJobStep()) {
                if (LiveFirmware() < 300000000) ResetAddGearbox();
                w = LiveWalkState{};
                return 0;
            }
            break;
    }
    if (m_nStepState == 3) {
        // Given up: the message has been shown and the link closed.
        m_nStepState = 1;
        m_bCatalogueWalking = 0;
        w.nPhase = 0;
        w.bFirstCycle = 1;
        w.bRestart = 1;
        return 2;
    }
    return 1;
}

int CParDoc::ReadProfibusLiveStep() {
    LiveWalkState& w = m_Live;
    if (w.bRestart) {
        w.nRegister = w.bFirstCycle ? 211 : (w.bNewType ? 2 : 9);
        w.bRestart = 0;
        w.nMailboxHalf = 0;
    }
    if (w.nRegister == kEndOfCycle) {
        const int cont = g_bCyclicUpdate;
        EndLiveCycle(*this, cont);
        return 0;
    }
    if (w.nMailboxHalf == 0) {
        g_ProfibusMailbox.nRegister = w.nRegister;
        g_ProfibusMailbox.bRequest = 1;
        w.nMailboxHalf = 1;
        return 1;
    }
    w.nMailboxHalf = 0;
    if (MailboxUnanswered()) {
        // No answer is no value: the cycle starts afresh and the job ends.
        w = LiveWalkState{};
        return 2;
    }
    StoreLiveRegister(w, w.nRegister, g_ProfibusMailbox.dwValue);
    w.nRegister = NextLiveRegister(w, w.nRegister, Walk::Mailbox);
    return 1;
}
