// The register walk of the parameter read: register 0 decides between the main walk
// (downwards from 214 along the jump table) and the short walk (upwards from 91); the
// identity texts and numbers are assembled here, the other values stored by the table.

#include <QString>

#include "jobs/FactoryRegisters.h"
#include "jobs/JobConstants.h"
#include "jobs/JobGlobals.h"
#include "jobs/LiveRegisters.h"
#include "jobs/ReadWalkTables.h"
#include "jobs/TransferProgress.h"
#include "link/ComIO.h"
#include "model/ActuatorIdentity.h"
#include "model/FirmwareNumber.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "model/VariantFlags.h"
#include "platform/MessageBox.h"
#include "platform/Strings.h"

namespace {

constexpr uint16_t kMainStart = 214;
constexpr uint16_t kShortStart = 91;
constexpr uint16_t kShortEnd = 123;
constexpr unsigned kIdsResetAfterCommunication = 10032;
constexpr unsigned kIdsProfibusRead = 10168;  // "Daten über PROFIBUS lesen"

WalkContext ContextOf(const CParDoc::RegisterWalkState& w) {
    WalkContext c;
    c.fw = StoredFirmwareNumber();
    c.advanced = g_VariantFlags.bAdvancedVariant != 0;
    c.splitRange = g_VariantFlags.bSplitRange != 0;
    c.travelDependentTimes = g_VariantFlags.bTravelDependentTimes != 0;
    c.sign11 = w.bSign11 != 0;
    c.firstPass11 = w.bFirstPass11 != 0;
    return c;
}

// Register 10 of an old advanced actuator set to 0-20 mA asks whether to go on; the actuator
// has to be reset afterwards.
void AskResetAfterCommunication() {
    const ParameterSet& ps = g_ParameterSet;
    const QString fw = QString::fromUtf16(ps.szFirmwareVersion);
    if (!(fw < QStringLiteral("126270798"))) return;
    if (!g_VariantFlags.bAdvancedVariant || !(ps.wStructureCode1 & 0x200)) return;
    const bool mode35 =
        ps.byControlMode == 3 || ps.byControlMode == 5 || ps.byAltControlMode == 3 || ps.byAltControlMode == 5;
    if (!mode35) return;
    if (plat::MessageBoxRes(kIdsResetAfterCommunication, 0, plat::MB_YESNO) == plat::IDNO) g_bResetAfterRead = 1;
}

}  // namespace

// Takes the value of register `reg` of the main walk and returns the next register.
static uint16_t AcceptMainRegister(CParDoc& doc, uint16_t reg, uint32_t value) {
    CParDoc::RegisterWalkState& w = doc.m_Walk;
    ParameterSet& ps = g_ParameterSet;
    int a = -1;
    bool computed = false;
    if (reg >= 160 && reg <= 164) {
        PutChars(ps.szActuatorTag, 4 * (reg - 160), value, 4);
    } else if (reg >= 205 && reg <= 208) {
        PutChars(ps.szOrderNumber, 4 * (reg - 205), value, 4);
        if (reg == 205) doc.DecodeOrderNumber();
    } else if (reg == 211 || reg == 212) {
        PutChars(ps.szFirmwareVersion, 4 * (reg - 211), value, 4);
    } else if (reg == 213) {
        PutChars(ps.szFirmwareVersion, 8, value, 1);
        ps.szFirmwareVersion[9] = 0;
    } else if (reg == 204) {
        ps.nWorksNumber = uint64_t(value) * 1000000000ULL;
    } else if (reg == 203) {
        ps.nWorksNumber += value;
    } else if (reg == 216) {
        ps.nFirstWorksNumber = uint64_t(value) * 1000000000ULL;
    } else if (reg == 215) {
        ps.nFirstWorksNumber += value;
        ps.bFirstWorksNumberKnown = 1;
    } else if (reg == 182) {
        w.dwLimit182 = value;
    } else if (reg == 181) {
        // Both limits or none: a limit below 50 means the actuator has none set.
        if (value >= 50 && w.dwLimit182 >= 50) {
            ps.wOfs611[2] = uint16_t(value);
            ps.wOfs611[3] = uint16_t(w.dwLimit182);
            ps.bOfs611Unset = 0;
        } else {
            ps.bOfs611Unset = 1;
        }
    } else if (reg == 11) {
        // The second status word; its bit 15 also decides the walk's turn.
        ps.wStatusBitsB = uint16_t(value);
        if (!w.bFirstPass11) {
            w.bFirstPass11 = 1;
            w.bSign11 = (value & 0x8000) ? 1 : 0;
            a = w.bSign11 ? 15 : 14;
        }
        computed = true;
    } else if (reg == 137) {
        const char16_t type = ps.szOrderNumber[12];
        if (ps.bKeepOutputSetting && !IsBasicTypeChar(type)) {
            a = 129;  // the held outputs stay as they are
        } else {
            StoreWalkRegister(reg, value);
            if (IsBasicTypeChar(type)) ps.bKeepOutputSetting = 0;
        }
        computed = true;
    } else if (!StoreStatusRegister(reg, value)) {
        StoreWalkRegister(reg, value);
    }
    const WalkContext c = ContextOf(w);
    if (!computed) a = MainWalkJump(reg, c);
    if (reg == 10) AskResetAfterCommunication();
    return MainWalkNext(reg, a, c);
}

int CParDoc::ReadRegisterWalk() {
    RegisterWalkState& w = m_Walk;
    if (m_nStepState == 1) {
        // A read that is to be thrown away ends at once with register 0 back at 0.
        if (g_bResetAfterRead && !(w.nMode == 2 && w.bShortAccessSent)) {
            w.nMode = 2;
            w.bShortAccessSent = 1;
        }
        g_wAuxOut = 0;
        g_bAwaitingAnswer = 1;
        switch (w.nMode) {
            case 0:
                g_wCommand = 0x1000, g_nTransferBlock = 0, g_dwValue = 0;
                break;
            case 1:
                if (w.nRegister == 1)
                    g_wCommand = 0x2000, g_nTransferBlock = 0, g_dwValue = 0;
                else
                    g_wCommand = 0x1000, g_nTransferBlock = w.nRegister, g_dwValue = 0;
                break;
            default:
                if (!w.bShortAccessSent) {
                    g_wCommand = 0x2000, g_nTransferBlock = 0;
                    g_dwValue = TargetAccessValue(StoredFirmwareNumber(), StoredFirmwareNumber());
                } else if (w.nRegister == kShortEnd || g_bResetAfterRead) {
                    w.bEnd = 1;
                    g_wCommand = 0x2000, g_nTransferBlock = 0, g_dwValue = 0;
                } else {
                    g_wCommand = 0x1000, g_nTransferBlock = w.nRegister, g_dwValue = 0;
                }
                break;
        }
    }
    ExchangeStep();

    // The optional register 77 may stay silent: taken as read, without retries.
    if (m_nStepState == 4 && w.nMode == 1 && w.nRegister == 77) {
        m_nStepState = 1;
        g_bAwaitingAnswer = 0;
        w.nRegister = 76;
        ++m_nProgressCount;
        SetTransferProgress(m_nProgressCount);
        return 1;
    }
    if (m_nStepState == 3) {
        w = RegisterWalkState{};
        SetDefaultOrderNumber(*this);
        return 0;
    }
    if (m_nStepState != 5) return 1;

    m_nStepState = 1;
    const uint32_t value = g_dwValue;
    ++m_nProgressCount;
    SetTransferProgress(m_nProgressCount);
    switch (w.nMode) {
        case 0:
            if (value != 0) {
                w.nMode = 1;
                w.nRegister = kMainStart;
            } else {
                w.nMode = 2;
            }
            return 1;
        case 1:
            if (w.nRegister == 1) {
                w.nMode = 2;
                w.bShortAccessSent = 0;
                return 1;
            }
            w.nRegister = AcceptMainRegister(*this, w.nRegister, value);
            return 1;
        default:
            if (w.bEnd) {
                w = RegisterWalkState{};
                return 0;
            }
            if (!w.bShortAccessSent) {
                w.bShortAccessSent = 1;
                w.nRegister = kShortStart;
                return 1;
            }
            // The factory data, the valid marker and the service page's extremes.
            StoreShortWalkRegister(w.nRegister, value);
            w.nRegister = ShortWalkNext(w.nRegister, ContextOf(w));
            return 1;
    }
}

int CParDoc::ReadProfibusWalk() {
    RegisterWalkState& w = m_Walk;
    // The stop request (Cancel, or "No" to the reset question) ends the walk at once with 2;
    // the job throws the read away and clears the request.
    if (g_bResetAfterRead) {
        w = RegisterWalkState{};
        g_ProfibusMailbox.bRequest = 0;
        TransferWindow().Destroy();
        return 2;
    }
    if (w.nMode == 0) {
        if (m_nRetryCount == 0) {
            m_nProgressCount = 0;
            TransferWindow().Start(plat::LoadResString(kIdsProfibusRead), kProfibusRange);
        }
        w.nMode = 1;
        w.nRegister = kMainStart;
        w.nProfibusHalf = 0;
    }
    if (w.nRegister == 1) {
        w = RegisterWalkState{};
        TransferWindow().Destroy();
        return 0;
    }
    if (w.nProfibusHalf == 0) {
        g_ProfibusMailbox.nRegister = w.nRegister;
        g_ProfibusMailbox.bRequest = 1;
        w.nProfibusHalf = 1;
        return 1;
    }
    w.nProfibusHalf = 0;
    if (MailboxUnanswered()) {
        // No answer is no read: stopped like a cancelled walk, and thrown away by the job.
        w = RegisterWalkState{};
        g_bResetAfterRead = 1;
        return 2;
    }
    const uint32_t value = g_ProfibusMailbox.dwValue;
    ++m_nProgressCount;
    SetTransferProgress(m_nProgressCount);
    w.nRegister = AcceptMainRegister(*this, w.nRegister, value);
    return 1;
}
