// The exchange engine every job step of the document shares: one telegram per tick, the
// retry rule with its growing poll period, the common start and end of a job, and the walk
// over the transfer catalogue.

#include "jobs/JobConstants.h"
#include "jobs/JobEndMessage.h"
#include "jobs/JobGlobals.h"
#include "jobs/TransferProgress.h"
#include "link/ComIO.h"
#include "model/DocumentObserver.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "platform/MessageBox.h"
#include "platform/Strings.h"

namespace {

constexpr unsigned kIdsNoConnection = 32808;  // "Keine Verbindung zum Stellantrieb!"

void SetRequest(uint16_t command, uint16_t number, uint32_t value) {
    g_wCommand = command;
    g_nTransferBlock = number;
    g_dwValue = value;
}

bool IsReadMode(int mode) {
    return mode == 1 || mode == 3 || mode == 4 || mode == 5 || mode == 7;
}

}  // namespace

int CParDoc::ExchangeStep() {
    if (g_bJobStepActive) return 0;
    g_bJobStepActive = 1;
    int result = 0;
    switch (m_nStepState) {
        case 1:
            g_bAwaitingAnswer = 1;
            result = g_ComIO.ExchangeTelegram(&g_CommState, 0);
            // A send that fails (the device gone, the port closed under us) is a failed
            // exchange like a missing answer: repeated without counting, it would never end.
            m_nStepState = result ? 2 : 4;
            break;
        case 2: {
            const int r = g_ComIO.ExchangeTelegram(&g_CommState, 0);
            if (r == 0) {
                m_nStepState = 4;
            } else if (g_bAwaitingAnswer == 0) {
                m_nStepState = 5;
                m_nRetryCount = 0;
            }
            break;
        }
        case 4:
            m_nStepState = RetryOrGiveUp(0, 0) ? 1 : 3;
            break;
        default:
            break;
    }
    g_bJobStepActive = 0;
    return result;
}

int CParDoc::RetryOrGiveUp(int beep, int mode) {
    (void)beep;  // no sound device behind the link: the message box is the signal
    if (mode == 0) {
        if (m_nRetryCount <= 5) {
            ++m_nRetryCount;
            g_nPollPeriod = uint16_t(g_nPollPeriod + (m_nRetryCount <= 3 ? 1 : 5));
            g_bAwaitingAnswer = 0;
            return 1;
        }
        m_nRetryCount = 0;
        TransferWindow().Destroy();
        JobEndMessageRes(kIdsNoConnection, kIdsSerialFailure, plat::MB_ICONHAND);
        g_nComErrorCount = g_nTransferBlock;
        g_nComErrorCount2 = 2;
        UpdateAllViews(DocumentObserver::kHintKeepTyped);
        g_nTransferBlock = 0;
        g_ComIO.CloseComPort();
        // The actuator is gone: the access it may hold cannot be closed any more.
        g_ComIO.ForgetAccess();
        g_bAwaitingAnswer = 0;
        return 0;
    }
    if (mode == 1) JobEndMessageRes(kIdsNoConnection, kIdsSerialFailure, plat::MB_ICONHAND);
    g_ComIO.ForgetAccess();
    g_bAwaitingAnswer = 0;
    return 0;
}

int CParDoc::BeginJobStep(unsigned textId, int progressRange, uint8_t accessCode, int showProgress) {
    g_bAwaitingAnswer = 1;
    if (m_nStepState == 1) {
        if (m_nRetryCount == 0) {
            m_nProgressCount = 0;
            if (showProgress) TransferWindow().Start(plat::LoadResString(textId), uint16_t(progressRange));
            if (!g_bJobStepActive) {
                g_bJobStepActive = 1;
                if (!g_ComIO.InitComPort(g_nComPort)) {
                    m_nStepState = 3;
                    m_nRetryCount = 6;
                    RetryOrGiveUp(0, 0);
                }
                g_bJobStepActive = 0;
            }
        }
        if (m_nStepState == 1) SetRequest(0x2000, 0, accessCode);
    }
    ExchangeStep();
    if (m_nStepState == 5) {
        m_nStepState = 1;
        return 1;
    }
    return 0;
}

int CParDoc::TransferCatalogueStep(int mode, uint8_t accessCode, int writeAccessFirst) {
    CTransferParameterList& list = m_TransferList;
    if (!m_bCatalogueWalking) {
        list.nKind = mode;
        list.FindFirst();
        if (writeAccessFirst) {
            if (m_nStepState == 1) SetRequest(0x2000, 0, accessCode);
            ExchangeStep();
            if (m_nStepState == 3) return 1;  // the sequence sees the failure
            if (m_nStepState != 5) return 1;
            m_nStepState = 1;
            g_bAwaitingAnswer = 1;
        }
        m_bCatalogueWalking = 1;
        return 1;
    }
    CTransferParameter* entry = list.pCurrent;
    if (!entry) {
        m_bCatalogueWalking = 0;
        return 0;
    }
    if (m_nStepState == 1) {
        if (IsReadMode(mode)) {
            SetRequest(0x1000, entry->number, 0);
        } else {
            // Type 4 goes out sign-extended; GetValue does that.
            SetRequest(0x2000, entry->number, uint32_t(entry->GetValue()));
        }
    }
    ExchangeStep();
    if (m_nStepState == 5) {
        if (IsReadMode(mode)) entry->SetValue(g_dwValue);
        list.FindNext();
        m_nStepState = 1;
        SetTransferProgress(m_nProgressCount);
        ++m_nProgressCount;
        HideTransferText();
    } else if (m_nStepState == 3) {
        m_bCatalogueWalking = 0;
    }
    return 1;
}

int CParDoc::EndJobStep() {
    if (m_nStepState == 1) SetRequest(0x2000, 0, 0);
    g_bAwaitingAnswer = 1;
    ExchangeStep();
    if (m_nStepState != 5) return 0;
    g_ComIO.CloseComPort();
    g_bResetAfterRead = 0;
    TransferWindow().Destroy();
    m_nSequenceStep = 0;
    m_nRetryCount = 0;
    m_nStepState = 1;
    g_bCyclicFullWalk = 1;
    return 1;
}

void CParDoc::SetTransferProgress(int pos) {
    TransferProgress& window = TransferWindow();
    if (window.Exists()) window.SetPos(pos);
}

void CParDoc::HideTransferText() {
    TransferProgress& window = TransferWindow();
    if (window.Exists()) window.HideText();
}
