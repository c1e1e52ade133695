#include "jobs/WriteJobs.h"

#include <QString>

#include "jobs/JobConstants.h"
#include "jobs/JobDispatcher.h"
#include "jobs/JobEndMessage.h"
#include "jobs/JobGlobals.h"
#include "jobs/JobResult.h"
#include "jobs/JobUi.h"
#include "jobs/OrderNumberChange.h"
#include "jobs/ReadAllJob.h"
#include "jobs/TransferProgress.h"
#include "model/ActuatorIdentity.h"
#include "model/DocumentObserver.h"
#include "model/FirmwareNumber.h"
#include "model/Globals.h"
#include "model/OrderNumber.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "model/ValueFormat.h"
#include "model/ValueText.h"
#include "model/VariantFlags.h"
#include "platform/MessageBox.h"
#include "platform/Strings.h"
#include "platform/TickClock.h"

namespace {

constexpr unsigned kIdsOlderFirmware = 10038;
constexpr unsigned kIdsFactoryOldFirmware = 10040;
constexpr unsigned kIdsModulatingIntoNewer = 10587;
constexpr unsigned kIdsReplacement = 141;
constexpr unsigned kIdsOperationImpossible = 157;
constexpr unsigned kIdsTargetLine = 158;
constexpr unsigned kIdsSourceLine = 159;
constexpr unsigned kIdsNoSupplyVoltage = 160;
constexpr unsigned kIdsSupplyMismatch = 154;
constexpr unsigned kIdsConverterTooSmall = 153;
constexpr uint32_t kSettleMs = 2000;
constexpr uint32_t kCommitSettleMs = 4000;
constexpr uint16_t kIdentified = 0x8000;
constexpr uint16_t kWrittenMarks = 0xCC00;

struct Refusal {
    uint16_t bit;
    unsigned textId;  // 0: the ZeDyn report of the user interface
};

constexpr Refusal kRefusals[] = {
    {0x0002, 10022}, {0x0004, 10023}, {0x0008, 10024}, {0x0010, 10025}, {0x0020, 10026},
    {0x0040, 10027}, {0x0080, 10028}, {0x0200, 10029}, {0x1000, 0},     {0x2000, 10612},
};

// "Quell-Antrieb:" or "Ziel-Antrieb:", TAB, order number in groups, supply voltage, power.
QString ConverterLine(unsigned captionId, const char16_t* orderNumber, unsigned power) {
    const QString on = QString::fromUtf16(orderNumber).left(16);
    const QString grouped = on.left(7) + QLatin1Char('-') + on.mid(7, 5) + QLatin1Char('-') + on.mid(12, 4);
    return plat::LoadResString(captionId) + QLatin1Char('\t') + grouped + QStringLiteral("   ") +
           SupplyVoltageText(orderNumber) + QStringLiteral("  ") + QString::asprintf("%4d", int(power) * 10) +
           QLatin1Char('W');
}

}  // namespace

void CWriteJobs::Rearm(unsigned id) {
    m_dispatcher.Rearm(id);
}

void CWriteJobs::End(unsigned job, int result) {
    m_doc.m_wWriteCheck = 0;
    m_bQuestionAnswered = 0;
    m_nWritePhase = 0;
    m_nCheckedPhase = 0;
    m_nFactoryPhase = 0;
    // Neither a cancel nor a stop request outlives its job: the next read would end early.
    m_bCancelled = 0;
    m_nRunningStep = kNoStep;
    m_doc.m_nConfirmStep = 0;
    g_bAbortRequested = 0;
    g_bResetAfterRead = 0;
    TransferWindow().Destroy();
    g_bComBusy = 0;
    // No read-back follows: the user's set the write was started with is nobody's to keep.
    ReadAllJob().SetEndHook({});
    ReadAllJob().SetStateBeforeCommand(std::nullopt);
    if (job == kJobProfibusWrite || job == kJobFactoryData) g_bJobActive = 0;
    // An order number the actuator did not take leaves the set before anyone sees the end,
    // and the views show the set as it is again; what the user typed meanwhile (the store
    // was refused while the write held the set) stays in its input for the next store.
    if (job == kJobFactoryData && EndOrderNumberChange(result != kJobDone)) {
        m_doc.UpdateAllViews(DocumentObserver::kHintKeepTyped);
        if (m_pUi) m_pUi->RefreshInfoView();
    }
    m_dispatcher.m_nJobDone = result;
    const JobOutcome outcome{job, result, result == kJobDone ? 0 : 1};
    RecordJobOutcome(outcome);
    if (m_pUi) m_pUi->OnJobFinished(outcome);
}

void CWriteJobs::HandOver(unsigned job, unsigned next) {
    // A cancelled write gets no read-back and no second write.
    if (m_bCancelled || g_bAbortRequested) return End(job, kJobFailed);
    RecordJobOutcome({job, kJobDone, 0});
    if (job == kJobFactoryData) EndOrderNumberChange(false);
    // The next job's first tick takes over the busy flag; nothing may start in between.
    g_bComBusy = 1;
    m_dispatcher.Rearm(next);
}

bool CWriteJobs::CancelBetweenSteps() {
    if (g_bAbortRequested) {
        g_bAbortRequested = 0;
        m_bCancelled = 1;
    }
    if (!m_bCancelled) return false;
    // The walks and the identification (reads only) stop at their next request, through their
    // closing write. The other steps are short and end as begun, so an actuator never keeps
    // half of its factory data.
    if (m_nRunningStep == kWalkStep) g_bResetAfterRead = 1;
    if (m_nRunningStep == kIdentifyStep) m_doc.m_bIdentifyCancelled = 1;
    return m_nRunningStep == kNoStep;
}

int CWriteJobs::Running(int result, RunningStep kind) {
    m_nRunningStep = result == 1 ? kind : kNoStep;
    return result;
}

bool CWriteJobs::ShowRefusals(uint16_t mask) {
    const uint16_t bits = m_doc.m_wWriteCheck & mask;
    if (!bits) return false;
    // One message per difference, and the write ends.
    DropJobQuestions();
    for (const Refusal& r : kRefusals) {
        if (!(bits & r.bit)) continue;
        if (r.textId) {
            plat::MessageBoxRes(r.textId, 0, plat::MB_OK);
        } else {
            const int newGeneration = m_doc.TargetFirmwareNumber() > 299999999 ? 1 : 0;
            if (m_pUi)
                m_pUi->ReportZeDynMismatch(newGeneration);
            else
                JobUi().ReportZeDynMismatch(newGeneration);
        }
    }
    return true;
}

bool CWriteJobs::AcceptOlderFirmware() {
    const QString text = plat::LoadResString(kIdsOlderFirmware) + QStringLiteral("\n\nFW-actuator=") +
                         QString::fromUtf16(m_doc.m_Target.szFirmwareVersion) + QStringLiteral("\nFW-Source=") +
                         QString::fromUtf16(g_ParameterSet.szFirmwareVersion);
    if (plat::MessageBoxText(text, kIdsCaution, plat::MB_YESNO, kIdsOlderFirmware) != plat::IDYES) return false;
    // The factory correction lives in one of two places by firmware generation: it moves along.
    const uint8_t correction = GetGenerationCorrection();
    for (int i = 0; i < 10; ++i) g_ParameterSet.szFirmwareVersion[i] = m_doc.m_Target.szFirmwareVersion[i];
    SetGenerationCorrection(correction);
    m_doc.m_wWriteCheck &= uint16_t(~0x0100);
    m_doc.AdjustForTargetFirmware();
    return true;
}

// ---- job 2: write the parameter set ----

void CWriteJobs::TickWrite(unsigned id) {
    g_bComBusy = 1;
    if (CancelBetweenSteps()) return End(id, kJobFailed);
    CParDoc& doc = m_doc;
    if (!(doc.m_wWriteCheck & kIdentified)) {
        const int r = Running(doc.IdentifyTargetStep(), kIdentifyStep);
        if (r == 2) return End(id, kJobFailed);
        // 0: identified; the checks follow on the next tick.
        return Rearm(id);
    }
    if ((doc.m_wWriteCheck & 0x0401) == 0x0401 && !m_bQuestionAnswered) {
        const int a = m_pUi ? m_pUi->AskWriteQuery() : plat::IDCANCEL;
        if (a == plat::IDYES) {
            // Factory data and parameters: job 4 goes on from the comparison just made.
            m_bQuestionAnswered = 0;
            m_nWritePhase = 0;
            return HandOver(id, kJobWriteChecked);
        }
        if (a != plat::IDNO) return End(id, kJobFailed);
        m_bQuestionAnswered = 1;
    }
    if (m_nWritePhase == 0) {
        if (ShowRefusals(kWriteRefusalBits)) return End(id, kJobFailed);
        if (doc.m_wWriteCheck & 0x4000) return End(id, kJobFailed);  // the user chose to abort
        if ((doc.m_wWriteCheck & 0x0100) && !AcceptOlderFirmware()) return End(id, kJobFailed);
        m_nWritePhase = g_bPendingWrite ? 2 : 1;
    }
    if (m_nWritePhase == 2) {
        const int r = Running(doc.WriteMiradexEepromStep(), kShortStep);
        if (r == 2) return End(id, kJobFailed);
        if (r == 0) {
            g_bPendingWrite = 0;
            m_nWritePhase = 1;
        }
        return Rearm(id);
    }
    const int r = Running(doc.WriteParametersSequence(), kWalkStep);
    if (r == 1) return Rearm(id);
    if (r == 2) return End(id, kJobFailed);
    doc.m_wWriteCheck = 0;
    m_bQuestionAnswered = 0;
    m_nWritePhase = 0;
    HandOver(id, kJobReadAll);
}

// ---- job 4: factory data and parameters, with checks ----

int CWriteJobs::AskConverter(unsigned reasonId, bool withFollowUp) {
    const CParDoc::TargetIdentity& t = m_doc.m_Target;
    QString text = plat::LoadResString(reasonId);
    if (withFollowUp) text += QLatin1Char('\n') + plat::LoadResString(kIdsOperationImpossible);
    text += QStringLiteral("\n\n") +
            ConverterLine(kIdsSourceLine, g_ParameterSet.szOrderNumber, g_ParameterSet.wConverterClass) +
            QLatin1Char('\n') + ConverterLine(kIdsTargetLine, t.szOrderNumber, t.wConverterPower) +
            QStringLiteral("\n\n") + plat::LoadResString(kIdsAbortQuestion);
    const int a = plat::MessageBoxText(text, kIdsCaution, plat::MB_YESNO | plat::MB_ICONEXCLAMATION, reasonId);
    return a == plat::IDYES ? 8 : 5;  // "Yes" aborts
}

int CWriteJobs::CheckConverter() {
    const CParDoc::TargetIdentity& t = m_doc.m_Target;
    // Two questions, each with its own answer: the converter against the set, then the
    // supply voltage. "Yes" to either aborts; "No" to the first goes on to the second.
    if (!m_doc.IsConverterCompatible(t.wConverterPower) && AskConverter(kIdsSupplyMismatch, true) == 8) return 8;
    if (t.wOptionWord & 0x0100) return AskConverter(kIdsNoSupplyVoltage, false);
    if (!m_doc.IsConverterVoltageCompatible(t.wConverterPower)) return AskConverter(kIdsConverterTooSmall, true);
    return 5;
}

void CWriteJobs::TickWriteChecked(unsigned id) {
    g_bComBusy = 1;
    if (CancelBetweenSteps()) return End(id, kJobFailed);
    CParDoc& doc = m_doc;
    const uint32_t now = plat::GetTickCount();
    const bool advanced = g_VariantFlags.bAdvancedVariant != 0;
    int& phase = m_nCheckedPhase;
    switch (phase) {
        case 0: {
            if (doc.m_wWriteCheck & kIdentified) {
                phase = 1;
                break;
            }
            const int r = Running(doc.IdentifyTargetStep(), kIdentifyStep);
            if (r == 2) phase = 8;
            if (r == 0) phase = 1;
            break;
        }
        case 1: {
            const char16_t* src = g_ParameterSet.szOrderNumber;
            const char16_t* tgt = doc.m_Target.szOrderNumber;
            if (ShowRefusals(kCheckedRefusalBits) || (doc.m_wWriteCheck & 0x4000)) {
                phase = 8;
                break;
            }
            if (!doc.ConfirmTorqueLimit(doc.TargetFirmwareNumber())) {
                phase = 8;
                break;
            }
            if (tgt[4] == u'8' && src[4] != u'8' && doc.TargetFirmwareNumber() < 300000000 &&
                plat::MessageBoxRes(kIdsModulatingIntoNewer, kIdsCaution,
                                    plat::MB_YESNO | plat::MB_ICONEXCLAMATION | plat::MB_DEFBUTTON2) == plat::IDNO) {
                phase = 8;
                break;
            }
            if (doc.m_bReplacement) {
                if (plat::MessageBoxRes(kIdsReplacement, 0, plat::MB_YESNO) == plat::IDYES) {
                    const unsigned info = src[5] == u'0' ? 142 : src[5] == u'1' ? 148 : 149;
                    plat::MessageBoxRes(info, 0, plat::MB_OK);
                } else {
                    doc.m_bReplacement = 0;
                }
            }
            if ((doc.m_wWriteCheck & 0x0100) && !AcceptOlderFirmware()) {
                phase = 8;
                break;
            }
            phase = CheckConverter();
            break;
        }
        case 5: {
            const int r = Running(doc.WriteFactoryDataStep(), kShortStep);
            if (r == 2) phase = 8;
            if (r == 0) {
                g_bJobActive = 0;
                if (StoredFirmwareNumber() < 215000000)
                    plat::MessageBoxRes(kIdsFactoryOldFirmware, kIdsCaution, plat::MB_ICONEXCLAMATION);
                m_dwCheckedTick = now;
                phase = advanced ? 2 : 3;
            }
            break;
        }
        case 2: {
            if (advanced && now - m_dwCheckedTick < kSettleMs) break;
            const int r = Running(doc.WriteParametersSequence(), kWalkStep);
            if (r == 2) phase = 8;
            if (r == 0) {
                doc.m_wWriteCheck = kWrittenMarks;
                phase = 4;
            }
            break;
        }
        case 3: {
            if (now - m_dwCheckedTick < kSettleMs) break;
            const int r = Running(doc.WriteMiradexEepromStep(), kShortStep);
            if (r == 2) phase = 8;
            if (r == 0) phase = 2;
            break;
        }
        case 4: {
            const int r = Running(doc.WriteSetupDoneStep(), kShortStep);
            if (r == 2) phase = 8;
            if (r == 0) phase = 7;
            break;
        }
        case 7: {
            const int r = Running(doc.WriteCommitStep(), kShortStep);
            if (r == 2) phase = 8;
            if (r == 0) {
                m_dwCheckedTick = now;
                phase = 6;
            }
            break;
        }
        case 6:
            doc.m_wWriteCheck = 0;
            if (now - m_dwCheckedTick > kCommitSettleMs) {
                phase = 0;
                // A cancel ends the job here, before the reset: only the read-back would fill
                // the set again.
                if (m_bCancelled || g_bAbortRequested) return End(id, kJobFailed);
                doc.InitParameterGlobals();
                return HandOver(id, kJobReadAll);
            }
            break;
        default:
            phase = 0;
            return End(id, kJobFailed);
    }
    Rearm(id);
}

// ---- job 9: factory data only ----

void CWriteJobs::TickFactoryData(unsigned id) {
    g_bComBusy = 1;
    if (CancelBetweenSteps()) return End(id, kJobFailed);
    CParDoc& doc = m_doc;
    if (m_nFactoryPhase == 0) {
        if (!(doc.m_wWriteCheck & kIdentified)) {
            const int r = Running(doc.IdentifyTargetStep(), kIdentifyStep);
            if (r == 2) return End(id, kJobFailed);
            return Rearm(id);
        }
        // The converter type is factory data: an actuator whose converter does not fit the set
        // must not get the set's converter data.
        if (ShowRefusals(kFactoryRefusalBits & ~0x0200) || ShowRefusals(0x0200)) return End(id, kJobFailed);
        doc.m_wWriteCheck = kWrittenMarks;
        m_nFactoryPhase = 1;
    }
    const int r = Running(doc.WriteFactoryDataStep(), kShortStep);
    if (r == 1) return Rearm(id);
    m_nFactoryPhase = 0;
    if (r == 2) return End(id, kJobFailed);
    doc.m_wWriteCheck = 0;
    g_bJobActive = 0;
    HandOver(id, kJobReadAll);
}

// ---- job 7: write over PROFIBUS; job 6: read over PROFIBUS ----

void CWriteJobs::TickProfibusWrite(unsigned id) {
    g_bJobActive = 1;
    if (CancelBetweenSteps()) return End(id, kJobFailed);
    CParDoc& doc = m_doc;
    if (!(doc.m_wWriteCheck & kIdentified)) {
        // 2: the fieldbus side did not answer; nothing has been compared or written.
        if (Running(doc.IdentifyProfibusStep(), kShortStep) == 2) return End(id, kJobFailed);
        return Rearm(id);
    }
    if (m_nWritePhase == 0) {
        if (ShowRefusals(kWriteRefusalBits) || (doc.m_wWriteCheck & 0x4000)) return End(id, kJobFailed);
        m_nWritePhase = 1;
    }
    const int r = Running(doc.WriteProfibusWalk(), kWalkStep);
    if (r == 1) return Rearm(id);
    // A cancelled walk (2) wrote only part of the set: a failure, and nothing to read back.
    if (r == 2 || m_bCancelled) return End(id, kJobFailed);
    doc.m_wWriteCheck = 0;
    m_nWritePhase = 0;
    RecordJobOutcome({id, kJobDone, 0});
    // The read-back runs under the busy flag of its own ticks.
    g_bJobActive = 0;
    g_bComBusy = 1;
    m_dispatcher.Rearm(kJobProfibusRead);
}

void CWriteJobs::TickProfibusRead(unsigned id) {
    g_bComBusy = 1;
    CParDoc& doc = m_doc;
    if (g_bAbortRequested) {
        // Cancel: the walk stops at once and the read is thrown away.
        g_bAbortRequested = 0;
        g_bResetAfterRead = 1;
    }
    const int r = doc.ReadProfibusWalk();
    if (r == 1) return Rearm(id);
    // A stopped walk (Cancel, or "No" to the reset question) is no read: reported as failed.
    const int result = r == 2 || g_bResetAfterRead ? kJobFailed : kJobDone;
    DeriveMessageSet();
    if (g_bResetAfterRead) {
        g_bResetAfterRead = 0;
        ResetToDefaultOrderNumber(doc);
    }
    g_ProfibusMailbox.bRequest = 0;
    g_bComBusy = 0;
    doc.UpdateAllViews(1);
    if (m_pUi) m_pUi->RefreshInfoView();
    End(id, result);
}

CWriteJobs& RegisterWriteJobs(CJobDispatcher& dispatcher, CParDoc& doc, JobUi* ui) {
    static CWriteJobs* jobs = nullptr;
    delete jobs;
    jobs = new CWriteJobs(dispatcher, doc, ui);
    CWriteJobs* j = jobs;
    dispatcher.RegisterJob(CWriteJobs::kJobWrite, [j](unsigned id) { j->TickWrite(id); });
    dispatcher.RegisterJob(CWriteJobs::kJobWriteChecked, [j](unsigned id) { j->TickWriteChecked(id); });
    dispatcher.RegisterJob(CWriteJobs::kJobFactoryData, [j](unsigned id) { j->TickFactoryData(id); });
    dispatcher.RegisterJob(CWriteJobs::kJobProfibusWrite, [j](unsigned id) { j->TickProfibusWrite(id); });
    dispatcher.RegisterJob(CWriteJobs::kJobProfibusRead, [j](unsigned id) { j->TickProfibusRead(id); });
    return *jobs;
}
