// The write steps after the comparison: the parameter write sequence (register walk and
// catalogue), the factory data, the basic variant's EEPROM values and the two closing steps
// that mark the parametrisation as complete. Each step method keeps its own counter and sends
// one request per tick (StepExchange); a give-up reports 2 and restarts the counter.

#include <iterator>
#include <vector>

#include "jobs/FactoryRegisters.h"
#include "jobs/JobConstants.h"
#include "jobs/JobEndMessage.h"
#include "jobs/JobGlobals.h"
#include "jobs/ServiceJobs.h"
#include "jobs/StepExchange.h"
#include "jobs/TransferProgress.h"
#include "jobs/WriteJobs.h"
#include "jobs/WriteWalkTables.h"
#include "link/ComIO.h"
#include "model/FirmwareNumber.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "model/VariantFlags.h"
#include "platform/MessageBox.h"
#include "platform/Strings.h"
#include "platform/TickClock.h"

namespace {

constexpr unsigned kIdsWriteParameters = 10160;  // "Parametrierdaten in den Antrieb schreiben"
constexpr unsigned kIdsWriteFactory = 10166;     // "Werksdaten in den Antrieb schreiben"
constexpr unsigned kIdsWriteMiradex = 10162;     // " Parameter Miradex ins EEPROM schreiben"
constexpr unsigned kIdsWriteSetupDone = 10039;   // "Parametrierung OK schreiben"
constexpr unsigned kIdsProfibusIdentCaption = 32811;
constexpr unsigned kIdsKeepProfibusIdent = 32812;
constexpr uint16_t kEepromRead = 0x4000;
constexpr uint16_t kEepromWrite = 0x8000;
constexpr uint32_t kFactoryWaitMs = 4000;
// The write sequence's access write, after the link was opened and its actuator confirmed.
constexpr int kSequenceAccessStep = 6;

struct Request {
    uint16_t command;
    uint16_t number;
    uint32_t value;
};

// The factory-data requests of one run, built when it starts (GUI thread only).
std::vector<Request> g_factoryRequests;
uint32_t g_dwEepromValue = 0;

uint8_t SourceFactoryAccess(int64_t fw) {
    if (fw > 229000000) return 67;
    if (fw > 199999999) return 38;
    if (fw > 154000000) return 67;
    return 38;
}

char16_t& OrderChar(int position) {
    return g_ParameterSet.szOrderNumber[position - 1];
}

// Position 13 (variant) follows the firmware generation of the target; position 14
// (fieldbus) keeps or changes the PROFIBUS ident number as the user decides.
void AdjustOrderNumberForTarget(int generationSwitch, bool basicForAdvanced) {
    char16_t& variant = OrderChar(13);
    if (generationSwitch == 1) {
        if (variant == u'0' || variant == u'1')
            variant = u'3';
        else if (variant == u'2')
            variant = u'4';
    } else if (generationSwitch == 2) {
        if (variant == u'3')
            variant = u'1';
        else if (variant == u'4')
            variant = u'2';
    }
    if (basicForAdvanced) {
        if (variant == u'0' || variant == u'1')
            variant = u'2';
        else if (variant == u'3')
            variant = u'4';
    }
    char16_t& bus = OrderChar(14);
    if (generationSwitch == 1 && bus != u'A' && bus != u'B') {
        const int answer = plat::MessageBoxRes(kIdsKeepProfibusIdent, kIdsProfibusIdentCaption, plat::MB_YESNO);
        if (answer == plat::IDYES) {
            if (bus == u'C')
                bus = u'G';
            else if (bus == u'D')
                bus = u'H';
        } else {
            if (bus == u'E')
                bus = u'C';
            else if (bus == u'F')
                bus = u'D';
        }
    }
}

// The factory parameters go out only from a set that took them from an actuator or a file,
// never as the reset left them: a made-up value would destroy the actuator's factory data.
// Numbers without a field in the set (0x6A-0x6D, 0xB4-0xBB, 0x6E, 0x81) are left as the
// actuator holds them. The transmitter end positions (0xA6, 0xA7) have no field in the file:
// they go out only when a read of this actuator filled them (the service page may have edited
// them since).
// `newerIntoOlder`: the comparison found the set going from newer into older firmware (the
// set may carry the target's firmware text by now, when the user accepted older firmware).
std::vector<Request> BuildFactoryRequests(bool newerIntoOlder) {
    const ParameterSet& ps = g_ParameterSet;
    std::vector<Request> list;
    for (int i = 0; i < 8; ++i) {
        const uint32_t odd = ps.szOrderNumber[2 * i] & 0xFF;
        const uint32_t even = ps.szOrderNumber[2 * i + 1] & 0xFF;
        list.push_back({kWrite, uint16_t(0x50 + i), (odd << 8) | even});
    }
    const auto factory = [&](uint16_t first, uint16_t last) {
        if (!ps.bFactoryValuesKnown) return;
        for (const FactoryRegister& r : FactoryRegisters())
            if (r.reg >= first && r.reg <= last) list.push_back({kWrite, r.reg, FactoryRegisterValue(r)});
    };
    // The corrections of the electronics only from the service page's own write.
    if (g_nFactoryWriteMode == 1) factory(0x5B, 0x61);
    if (!(g_nFactoryWriteMode == 0 && newerIntoOlder)) {
        if (ps.bCorrection98Known) list.push_back({kWrite, 0x62, GetGenerationCorrection()});
        factory(0x63, 0x65);
    }
    list.push_back({kWrite, 0x6F, ps.wConverterClass});
    factory(0x74, 0x79);
    if (ps.bFirstWorksNumberKnown) {
        list.push_back({kWrite, 0x7F, uint32_t(ps.nFirstWorksNumber / 1000000000ULL)});
        list.push_back({kWrite, 0x80, uint32_t(ps.nFirstWorksNumber % 1000000000ULL)});
    }
    if (ps.bEndPositionsKnown) {
        list.push_back({kWrite, 0xA6, uint32_t(g_ServiceData.nEndPosition1)});
        list.push_back({kWrite, 0xA7, uint32_t(g_ServiceData.nEndPosition2)});
    }
    return list;
}

}  // namespace

int g_nFactoryWriteMode = 0;

bool CParDoc::CancelledBetweenRequests() {
    // A cancel stops the sequence's opening between two of its requests, as it stops the walk:
    // nothing more than the closing write of register 0 follows.
    if (!g_bResetAfterRead || g_bAwaitingAnswer) return false;
    m_nConfirmStep = 0;
    m_WriteWalk.bCancelled = 1;
    m_nSequenceStep = 5;
    return true;
}

int CParDoc::WriteParametersSequence() {
    switch (m_nSequenceStep) {
        case 0: {
            if (m_nConfirmStep != 0 && CancelledBetweenRequests()) break;
            if (m_nConfirmStep == 0) {
                m_nProgressCount = 0;
                TransferWindow().Start(plat::LoadResString(kIdsWriteParameters), 310);
            }
            const int r = OpenIdentifiedLink();
            if (r == kStepGivenUp) m_nStepState = 3;
            if (r == kStepAnswered) m_nSequenceStep = kSequenceAccessStep;
            break;
        }
        case kSequenceAccessStep:
            if (m_nStepState == 1 && CancelledBetweenRequests()) break;
            // The link is open already: the access write of the job's start, without a new open.
            if (m_nStepState == 1) {
                g_wCommand = kWrite;
                g_nTransferBlock = 0;
                g_dwValue = kAccessFull;
            }
            ExchangeStep();
            if (m_nStepState == 5) {
                m_nStepState = 1;
                m_TransferList.nFirmware = StoredFirmwareNumber();
                m_nSequenceStep = 1;
                // Every walk starts at register 0 with its flags clear, whatever the last one left.
                m_WriteWalk = WriteWalkState{};
                g_nTransferBlock = 0;
                g_bAwaitingAnswer = 0;
            }
            break;
        case 1:
            if (WriteRegisterWalk() == 0 && m_nStepState != 3) {
                m_TransferList.nFirmware = StoredFirmwareNumber();
                m_TransferList.bAdvanced = g_VariantFlags.bAdvancedVariant;
                // A cancelled walk writes nothing more: straight to the end of the job.
                m_nSequenceStep = m_WriteWalk.bCancelled ? 5 : 2;
            }
            break;
        case 2:
            // A cancel stops the catalogue between two of its requests, as it stops the walk.
            if (g_bResetAfterRead && m_nStepState == 1) {
                m_WriteWalk.bCancelled = 1;
                m_bCatalogueWalking = 0;
                m_nSequenceStep = 5;
                break;
            }
            if (TransferCatalogueStep(kTransferWriteAll, kAccessFull, 1) == 0 && m_nStepState != 3) m_nSequenceStep = 4;
            break;
        default:
            if (EndJobStep()) {
                UpdateOptionFlags();
                // EndJobStep cleared the step; a cancelled write counts as not written.
                return m_WriteWalk.bCancelled ? 2 : 0;
            }
            m_nSequenceStep = m_nSequenceStep < 4 ? 4 : m_nSequenceStep;
            break;
    }
    if (m_nStepState == 3) {
        m_nSequenceStep = 0;
        m_nStepState = 1;
        m_bCatalogueWalking = 0;
        m_WriteWalk = WriteWalkState{};
        TransferWindow().Destroy();
        return 2;
    }
    return 1;
}

int CParDoc::WriteFactoryDataStep() {
    const int64_t fw = StoredFirmwareNumber();
    const int n = int(g_factoryRequests.size());
    // Counter: 0 start, 1 access, 2..n+1 the requests, n+2 register 0 := 142/0,
    // n+3 wait and 211, n+4 parameter 0x290, n+5 register 0 := 0.
    if (m_nFactoryStep == 0) {
        if (g_bJobStepActive) {
            JobEndMessageRes(kIdsPortBusy, kIdsSerialFailure, plat::MB_ICONHAND);
            return 2;
        }
        if (m_nConfirmStep == 0) {
            m_nProgressCount = 0;
            TransferWindow().Start(plat::LoadResString(kIdsWriteFactory), 55);
        }
        const int r = OpenIdentifiedLink();
        if (r == kStepGivenUp) {
            TransferWindow().Destroy();
            return 2;
        }
        if (r != kStepAnswered) return 1;
        // The set is fitted to the actuator only once it is known to be the identified one.
        AdjustOrderNumberForTarget(m_nGenerationSwitch, m_bBasicForAdvanced != 0);
        g_factoryRequests = BuildFactoryRequests(m_nGenerationSwitch == 2);
        m_nFactoryStep = 1;
        return 1;
    }
    const int step = m_nFactoryStep;
    Request req{kWrite, 0, 0};
    if (step == 1) {
        req.value = SourceFactoryAccess(fw);
    } else if (step <= n + 1) {
        req = g_factoryRequests[size_t(step - 2)];
    } else if (step == n + 2) {
        req.value = fw > 215000000 ? 142 : 0;
    } else if (step == n + 3) {
        if (!(fw > 310000000 && g_VariantFlags.bAdvancedVariant)) {
            m_nFactoryStep = n + 5;
            return 1;
        }
        // The actuator needs time to take over the factory data before the next access.
        if (!g_bAwaitingAnswer && plat::GetTickCount() - m_dwFactoryTick <= kFactoryWaitMs) return 1;
        req.value = kAccessFull;
    } else if (step == n + 4) {
        // Parameter 656: the low-temperature option of the service page.
        req = {kWrite, 0x290, g_ParameterSet.byLowTemperature};
    }
    const int r = StepExchange(*this, req.command, req.number, req.value);
    if (r == kStepGivenUp) {
        m_nFactoryStep = 0;
        TransferWindow().Destroy();
        return 2;
    }
    if (r != kStepAnswered) return 1;
    SetTransferProgress(++m_nProgressCount);
    if (step == n + 2) m_dwFactoryTick = plat::GetTickCount();
    if (step < n + 5) {
        ++m_nFactoryStep;
        return 1;
    }
    g_ComIO.CloseComPort();
    g_bResetAfterRead = 0;
    TransferWindow().Destroy();
    m_nFactoryStep = 0;
    m_bConverterCheck = 0;
    return 0;
}

namespace {

enum ServiceRequest : int { kNone = 0, kMore = 1, kLast = 2 };

// The shared frame of the three short EEPROM steps: counter 0 opens the link and shows the
// progress window, 1 writes the target's access code, then `body` runs with counters 2...
// and returns kMore with the request to send, kLast for a request after which the link is
// closed, or kNone when the requests are through: then register 0 := 0 closes.
template <class Body>
int RunServiceSteps(CParDoc& doc, int& counter, unsigned textId, uint16_t range, Body body) {
    if (counter == 0) {
        if (doc.m_nConfirmStep == 0) {
            doc.m_nProgressCount = 0;
            TransferWindow().Start(plat::LoadResString(textId), range);
        }
        const int r = doc.OpenIdentifiedLink();
        if (r == kStepGivenUp) {
            TransferWindow().Destroy();
            return 2;
        }
        if (r == kStepAnswered) counter = 1;
        return 1;
    }
    Request req{kWrite, 0, doc.TargetAccessCode()};
    bool closing = false;
    if (counter >= 2) {
        const int kind = body(counter, req);
        if (kind == kNone) req = {kWrite, 0, 0};
        closing = kind != kMore;
    }
    const int r = StepExchange(doc, req.command, req.number, req.value);
    if (r == kStepGivenUp) {
        counter = 0;
        TransferWindow().Destroy();
        return 2;
    }
    if (r != kStepAnswered) return 1;
    doc.SetTransferProgress(++doc.m_nProgressCount);
    if (!closing) {
        ++counter;
        return 1;
    }
    g_ComIO.CloseComPort();
    TransferWindow().Destroy();
    counter = 0;
    return 0;
}

// The basic variant keeps the values its pages edit directly in EEPROM: tight closing in bit 2
// of parameter 50 (the set has it in bit 3 of structure code 1), the end positions in 63/64
// and the intermediate contacts in 67/68, in the form the register walk sends them.
constexpr uint16_t kMiradexEepromValues[][2] = {{63, 106}, {64, 107}, {67, 113}, {68, 114}};

uint32_t WithTightClosing(uint32_t eeprom50) {
    return (g_ParameterSet.wStructureCode1 & 0x08) ? (eeprom50 | 0x04u) : (eeprom50 & ~0x04u);
}

}  // namespace

int CParDoc::WriteMiradexEepromStep() {
    return RunServiceSteps(*this, m_nMiradexStep, kIdsWriteMiradex, 8, [](int counter, Request& req) {
        if (counter == 2) {
            req = {kEepromRead, 50, 0};
            return kMore;
        }
        if (counter == 3) {
            // The answer of the read is in the request now: the other bits stay as they are.
            g_dwEepromValue = WithTightClosing(g_dwValue);
            req = {kEepromWrite, 50, g_dwEepromValue};
            return kMore;
        }
        const int k = counter - 4;
        if (k < int(std::size(kMiradexEepromValues))) {
            req = {kEepromWrite, kMiradexEepromValues[k][0], WriteWalkValue(kMiradexEepromValues[k][1])};
            return kMore;
        }
        return kNone;
    });
}

// The "parametrisation OK" mark (0x77) goes back as the short walk of a read found it; a set
// that no read filled (a file) leaves the actuator's mark alone.
static ServiceRequest SetupDoneRequest(Request& req) {
    const ParameterSet& ps = g_ParameterSet;
    if (!ps.bSetupDoneKnown) return kNone;
    req = {kWrite, 0x77, ps.wSetupDone};
    return kMore;
}

int CParDoc::WriteSetupDoneStep() {
    return RunServiceSteps(*this, m_nSetupDoneStep, kIdsWriteSetupDone, 6, [](int counter, Request& req) {
        switch (counter) {
            case 2:
                req = {kEepromRead, 59, 0};
                return kMore;
            case 3:
                req = {kEepromWrite, 59, g_dwValue};
                // Parameter 74 exists only where the status word says so.
                g_dwEepromValue = (g_wAuxIn & 0x40) ? 1 : 0;
                return kMore;
            case 4:
                if (!g_dwEepromValue) return SetupDoneRequest(req);
                req = {kEepromRead, 74, 0};
                return kMore;
            case 5:
                if (!g_dwEepromValue) return kNone;
                req = {kEepromWrite, 74, g_dwValue};
                return kMore;
            case 6:
                if (!g_dwEepromValue) return kNone;
                return SetupDoneRequest(req);
            default:
                return kNone;
        }
    });
}

int CParDoc::WriteCommitStep() {
    return RunServiceSteps(*this, m_nCommitStep, kIdsWriteSetupDone, 2, [](int counter, Request& req) {
        if (counter == 2) {
            req = {kWrite, 0, 142};
            return kLast;
        }
        return kNone;
    });
}
