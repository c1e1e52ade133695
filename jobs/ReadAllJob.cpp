#include "jobs/ReadAllJob.h"

#include <utility>

#include "jobs/JobEndMessage.h"
#include "jobs/JobGlobals.h"
#include "jobs/JobUi.h"
#include "jobs/ServiceJobs.h"
#include "jobs/TransferProgress.h"
#include "link/CommState.h"
#include "model/ActuatorIdentity.h"
#include "model/DeliveryCopies.h"
#include "model/DocumentObserver.h"
#include "model/FirmwareNumber.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "model/ValueFormat.h"
#include "platform/MessageBox.h"

namespace {

constexpr unsigned kIdsOverwriteHeldOutputs = 10557;
constexpr int kMaxPhase2Tries = 45;

}  // namespace

ReadSnapshot ReadSnapshot::Take() {
    ReadSnapshot s;
    s.doc = DocumentState::Take();
    s.nEndPosition1 = g_ServiceData.nEndPosition1;
    s.nEndPosition2 = g_ServiceData.nEndPosition2;
    return s;
}

void ReadSnapshot::Restore() const {
    doc.Restore();
    g_ServiceData.nEndPosition1 = nEndPosition1;
    g_ServiceData.nEndPosition2 = nEndPosition2;
}

CReadAllJob& ReadAllJob() {
    static CReadAllJob job;
    return job;
}

UsersSetInGlobals::UsersSetInGlobals() {
    const ReadSnapshot* users = ReadAllJob().StateBeforeRead();
    if (!users) return;
    m_jobs = ReadSnapshot::Take();
    users->Restore();
}

UsersSetInGlobals::~UsersSetInGlobals() {
    if (m_jobs) m_jobs->Restore();
}

const ReadSnapshot* CReadAllJob::StateBeforeRead() const {
    if (m_stateBeforeCommand) return &*m_stateBeforeCommand;
    return m_bStarted ? &m_saved : nullptr;
}

int CReadAllJob::Rearm() const {
    return int(g_nPollPeriod) + 5;
}

void CReadAllJob::Begin() {
    m_bStarted = true;
    m_nPhase = 0;
    m_nTries = 0;
    m_nResult = kJobRunning;
    m_bCancelled = false;
    m_bResetRequested = false;
    // What a broken read gives back is the user's set as the job that led here took it at its
    // start (a write's read-back follows a reset), else the set as it stands now.
    m_saved = m_stateBeforeCommand ? *m_stateBeforeCommand : ReadSnapshot::Take();
    if (m_bReadAndSave) {
        // The test bench's copy must not depend on what ran between the start of the read
        // and this first tick (a page that stored its controls, a file that was loaded):
        // its members that the actuator does not send always come from the reset set.
        g_bReadFromActuator = 0;
        m_pDoc->InitParameterGlobals();
    }
    // A stop request left by another job must not throw this read away.
    g_bResetAfterRead = 0;
    g_bAwaitingAnswer = 0;
    RecordJobOutcome({kJobId, kJobRunning, 0});
}

int CReadAllJob::Tick() {
    if (!m_pDoc) return -1;
    CParDoc& doc = *m_pDoc;
    if (!m_bStarted) Begin();
    g_bComBusy = 1;
    if (g_bAbortRequested) {
        // Cancel: the walk ends at once and the read is thrown away.
        g_bAbortRequested = 0;
        g_bResetAfterRead = 1;
        m_bCancelled = true;
        TransferWindow().Destroy();
        // Stopped before its first request (a write's read-back, held while the write's Cancel
        // question stood): nothing to close, and no stop request left for another job.
        if (m_nPhase == 0 && doc.m_nCompatState == 0 && !g_bAwaitingAnswer) {
            g_bResetAfterRead = 0;
            return Finish(kJobFailed, 1, true);
        }
    }
    // The end step of the sequence clears the flag before the read is complete: note it here.
    if (g_bResetAfterRead) m_bResetRequested = true;
    switch (m_nPhase) {
        case 0: {
            const int r = doc.ReadCompatibilityWordStep();
            if (r == 2) return Finish(kJobFailed, 1, true);
            if (r == 1) {
                m_nPhase = 1;
                if (!m_bCancelled && g_ParameterSet.bKeepOutputSetting &&
                    plat::MessageBoxRes(kIdsOverwriteHeldOutputs, 0, plat::MB_YESNO) == plat::IDYES)
                    g_ParameterSet.bKeepOutputSetting = 0;
            }
            return Rearm();
        }
        case 1: {
            const int r = doc.ReadParameterSetSequence();
            if (r == 1) return Rearm();
            if (r == 2) return Finish(kJobFailed, 1, true);
            return CompleteRead();
        }
        default: {
            const int r = doc.ReadDipSwitchSettingsStep();
            // A cancel cuts the switch read short: what it read is no reading.
            if (r == 1 && m_bCancelled) return Finish(kJobFailed, 1, false);
            if (r == 1) {
                if (m_pUi) m_pUi->OnMiradexSettingsRead();
                return Finish(kJobDone, 0, false);
            }
            // The set itself was read completely; only the switches are missing.
            if (r == 2 || ++m_nTries >= kMaxPhase2Tries) return Finish(kJobFailed, 1, false);
            return Rearm();
        }
    }
}

int CReadAllJob::CompleteRead() {
    CParDoc& doc = *m_pDoc;
    // A cancelled read is a half-filled set: it fails like a read that gives up.
    if (m_bCancelled) return Finish(kJobFailed, 1, true);
    const QDateTime now = m_now ? m_now() : QDateTime::currentDateTime();
    g_DataSetDate.year = uint16_t(now.date().year());
    g_DataSetDate.month = uint16_t(now.date().month());
    g_DataSetDate.day = uint16_t(now.date().day());
    g_DataSetDate.hour = uint16_t(now.time().hour());
    g_DataSetDate.minute = uint16_t(now.time().minute());
    DeriveMessageSet();

    // The user refused to go on (the actuator has to be reset): the set read so far is no
    // actuator's set.
    const bool thrownAway = m_bResetRequested;
    if (thrownAway) {
        g_bResetAfterRead = 0;
        ResetToDefaultOrderNumber(doc);
    } else {
        g_bReadFromActuator = 1;
        g_bLoadedFromFile = 0;
        // Every reply carries the actuator's status word; the device-state lamps of factory
        // programming and end positions go by it, so the read keeps the last one as the
        // cyclic read does.
        g_ParameterSet.wStatusBitsA = g_wAuxIn;
    }
    const bool phase2 =
        !thrownAway && !g_VariantFlags.bAdvancedVariant && !m_bReadAndSave && StoredFirmwareNumber() <= 299999999;
    doc.UpdateAllViews(1);
    if (m_pUi) m_pUi->RefreshInfoView();

    if (thrownAway) return Finish(kJobFailed, 1, false);
    if (m_bReadAndSave) {
        m_bReadAndSave = false;
        // A copy that cannot be made ends the read with its message.
        const DeliveryResult copies = WriteDeliveryCopies(doc, DropJobQuestions);
        return Finish(kJobDone, copies.ok ? 0 : -1, false);
    }
    if (phase2) {
        m_nPhase = 2;
        m_nTries = 0;
        return Rearm();
    }
    return Finish(kJobDone, 0, false);
}

int CReadAllJob::Finish(int result, int exitCode, bool restore) {
    if (restore) {
        // A broken read leaves the set, and what it keeps beside it, as it was before the job.
        m_saved.Restore();
        m_pDoc->UpdateAllViews(DocumentObserver::kHintKeepTyped);
    }
    TransferWindow().Destroy();
    g_bComBusy = 0;
    m_bStarted = false;
    m_stateBeforeCommand.reset();
    m_nPhase = 0;
    m_nTries = 0;
    m_nResult = result;
    m_bCancelled = false;
    m_bResetRequested = false;
    // Read-and-save belongs to the one read the test bench started, however it ended: the next
    // read (a write's read-back, the read command) is an ordinary one.
    m_bReadAndSave = false;
    const JobOutcome outcome{kJobId, result, exitCode};
    RecordJobOutcome(outcome);
    // One-shot: whoever started this read hears how it ended before the UI does.
    if (auto hook = std::exchange(m_endHook, {})) hook(outcome);
    if (m_pUi) m_pUi->OnJobFinished(outcome);
    return -1;
}
