#include "jobs/LiveJobs.h"

#include <fstream>

#include "jobs/JobConstants.h"
#include "jobs/JobDispatcher.h"
#include "jobs/JobEndMessage.h"
#include "jobs/JobGlobals.h"
#include "jobs/JobResult.h"
#include "jobs/JobUi.h"
#include "jobs/ServiceStep.h"
#include "jobs/TransferProgress.h"
#include "link/ComIO.h"
#include "model/FirmwareNumber.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "model/TorqueCurveFile.h"
#include "platform/MessageBox.h"
#include "platform/Strings.h"

uint16_t g_wPcCommandWord = 0;
uint16_t g_wPcCommandAnswered = 0;
uint16_t g_nCurveSlot = 0;
int g_bCurveRunning = 0;
uint16_t g_nCurveState = 0;
int g_bCurveOk = 0;
uint8_t g_bCurveCancel = 0;

namespace {

constexpr unsigned kIdsReadCurves = 10163;           // " Momentenkurve Daten lesen "
constexpr unsigned kIdsCurveNeedsRemote = 10044;     // "Der Stellantrieb muss <FERN bereit> sein!\n\n"
constexpr unsigned kIdsCurveNeedsReady = 10367;      // "Der Stellantrieb muss betriebsbereit sein!\n\n"
constexpr unsigned kIdsCurveRecordingError = 10045;  // "Fehler Kurvenaufnahme"
constexpr uint16_t kLastCurveBlock = 99;
constexpr unsigned kIdsCurvesNotUsable = 60305;  // "Die gelesenen Momentenkurven ... nicht übernommen."
constexpr unsigned kIdsCurveCaption = 10036;     // "Achtung"

struct Context {
    CJobDispatcher* dispatcher;
    CParDoc* doc;
    JobUi* ui;
};

// One request of a job phase on a link opened for it alone: 1 running, 0 answered, 2 given up.
int Guarded(CParDoc& doc, uint16_t command, uint16_t number, uint32_t value, int shortTelegram = 1) {
    if (!g_bAwaitingAnswer) {
        g_wCommand = command;
        g_nTransferBlock = number;
        g_dwValue = value;
    }
    const int r = doc.GuardedExchange(shortTelegram);
    if (r == 0 && !doc.m_bGuardedDone) return 1;  // another step holds the link
    return r;
}

void RefreshLivePages(JobUi* ui) {
    if (!ui) return;
    ui->RefreshObservePage();
    ui->RefreshFieldbusPages();
    ui->RefreshDeviceStatePage();
}

// ---- job 3 ----
void LiveValueTick(const Context& c, unsigned id) {
    g_bComBusy = 1;
    const int r = c.doc->RunLiveValueJob(g_bCyclicUpdate);
    RefreshLivePages(c.ui);
    if (r == 1) return c.dispatcher->Rearm(id);
    g_bCyclicUpdate = 0;
    // A single command not answered by now was not carried out: no later job sends it.
    g_wPcCommandWord &= uint16_t(~kPcSingleCommandBits);
    g_wAuxOut &= uint16_t(~kPcSingleCommandBits);
    FinishJob(*c.dispatcher, c.ui, id, r == 0 ? kJobDone : kJobFailed);
}

// ---- job 8 ----
void ProfibusLiveTick(const Context& c, unsigned id) {
    g_bJobActive = 1;
    const int r = c.doc->ReadProfibusLiveStep();
    RefreshLivePages(c.ui);
    if (r == 2) {
        // The fieldbus side did not answer (reported already): the live update stops.
        g_bCyclicUpdate = 0;
        g_bJobActive = 0;
        return FinishJob(*c.dispatcher, c.ui, id, kJobFailed);
    }
    if (r == 0 && !g_bCyclicUpdate) {
        g_bJobActive = 0;
        return FinishJob(*c.dispatcher, c.ui, id, kJobDone);
    }
    c.dispatcher->Rearm(id);
}

// ---- job 13: torque-curve recording ----
struct CurveRecording {
    int nPhase = 0;
    uint32_t dwCounter = 0;  // the slot's curve counter before the recording
};

uint16_t CurveCounterRegister() {
    return uint16_t(61 + g_nCurveSlot);
}

void CurveRecordingTick(const Context& c, CurveRecording& st, unsigned id) {
    CParDoc& doc = *c.doc;
    g_bComBusy = 1;
    auto end = [&](int result) {
        st = CurveRecording{};
        g_bCurveRunning = 0;
        if (c.ui) c.ui->RefreshCurvePage();
        FinishJob(*c.dispatcher, c.ui, id, result);
    };
    int r = 1;
    switch (st.nPhase) {
        case 0:
            g_bCurveOk = 0;
            g_bCurveRunning = 0;
            g_nCurveState = 0;
            if ((r = Guarded(doc, 0x2000, 0, 0)) == 0) st.nPhase = 3;
            break;
        case 3:
            if ((r = Guarded(doc, 0x2000, 0, 211)) == 0) st.nPhase = 4;
            break;
        case 4:
            if ((r = Guarded(doc, 0x1000, 60, 0)) != 0) break;
            if (g_dwValue & 1) {
                g_nCurveState = 1;
                st.nPhase = g_nCurveSlot > 2 ? 2 : 10;
            } else {
                const unsigned text = StoredFirmwareNumber() <= 236000000 ? kIdsCurveNeedsRemote : kIdsCurveNeedsReady;
                JobEndMessageRes(text, kIdsCurveRecordingError, plat::MB_OK | plat::MB_ICONEXCLAMATION);
                st.nPhase = 2;
                st.dwCounter = ~0u;  // marks the refusal for the result
            }
            break;
        case 10:
            if ((r = Guarded(doc, 0x1000, CurveCounterRegister(), 0)) != 0) break;
            st.dwCounter = g_dwValue;
            st.nPhase = 5;
            break;
        case 5:
            if ((r = Guarded(doc, 0x2000, 180, 1u | uint32_t(g_nCurveSlot) << 8)) != 0) break;
            g_bCurveRunning = 1;
            st.nPhase = 6;
            break;
        case 6:
            if ((r = Guarded(doc, 0x1000, 60, 0)) != 0) break;
            if (c.ui) c.ui->RefreshCurvePage();
            if (g_dwValue & 0x0E) {
                g_nCurveState = uint16_t(g_dwValue & 0x0E);
                if (g_bCurveCancel) st.nPhase = 7;
            } else {
                st.nPhase = 11;
            }
            break;
        case 7:
            if ((r = Guarded(doc, 0x2000, 180, 2)) == 0) st.nPhase = 2;
            break;
        case 11:
            if ((r = Guarded(doc, 0x1000, CurveCounterRegister(), 0)) != 0) break;
            g_bCurveOk = g_dwValue == st.dwCounter + 1 ? 1 : 0;
            st.nPhase = 2;
            break;
        default:
            if ((r = Guarded(doc, 0x2000, 0, 0)) != 0) break;
            return end(st.dwCounter == ~0u ? kJobFailed : kJobDone);
    }
    if (r == 2) return end(kJobFailed);
    c.dispatcher->Rearm(id);
}

// ---- job 15: reading the stored torque curves ----
struct CurveRead {
    int nPhase = 0;
    int nFailures = 0;
    uint16_t nBlock = kFirstCurveBlock;
    int nResult = kJobDone;
    bool bStarted = false;
    bool bComplete = false;  // every curve was read
    // The curves, their details and the present flag before the job: a read that stops
    // halfway or brings curves that cannot be used puts them back.
    TorqueCurves saved;
    TorqueCurveInfo savedInfo;
    int savedPresent = 0;
};

// The recording download parsed as a curve file: true when it was whole and its charts were
// recognised (only then are they the actuator's curves).
bool ParseDownloadedCurves() {
    std::ifstream in(g_ComIO.CurveTempFile().toStdString(), std::ios::binary);
    return in && ParseTorqueCurveFile(in, true) && g_bCurvePresent;
}

// The blocks carry only the samples: the curves are the connected actuator's, whatever curve
// file was loaded before (its order number decides the scale, and a save writes it).
void TakeCurveDetailsFromActuator() {
    TorqueCurveInfo info;
    const char16_t* order = g_ParameterSet.szOrderNumber;
    qsizetype n = 0;
    while (n < 16 && order[n]) ++n;
    info.strOrderNumber = QString::fromUtf16(order, n).trimmed();
    info.bTorqueFlange = g_ParameterSet.byFlangeConnection != 0 ? 1 : 0;
    g_TorqueCurveInfo = info;
    g_bCurvePresent = 1;
}

void CurveReadTick(const Context& c, CurveRead& st, unsigned id) {
    CParDoc& doc = *c.doc;
    g_bComBusy = 1;
    TransferProgress& window = TransferWindow();
    if (!st.bStarted) {
        st.bStarted = true;
        st.saved = g_TorqueCurves;
        st.savedInfo = g_TorqueCurveInfo;
        st.savedPresent = g_bCurvePresent;
    }
    auto end = [&](int result) {
        // Blocks arrive one by one: curves from two different reads must never be shown.
        if (!st.bComplete) {
            g_TorqueCurves = st.saved;
            g_TorqueCurveInfo = st.savedInfo;
            g_bCurvePresent = st.savedPresent;
        }
        st = CurveRead{};
        window.Destroy();
        if (c.ui) c.ui->RefreshCurvePage();
        FinishJob(*c.dispatcher, c.ui, id, result);
    };
    const bool newer = StoredFirmwareNumber() > 299999999;
    // Cancel of the progress window: taken between two exchanges, never in the middle of one.
    // The curves keep what they held before; register 0 is set back to 0 as at any end.
    if (g_bAbortRequested && !g_bAwaitingAnswer) {
        g_bAbortRequested = 0;
        if (st.nPhase != 0 && st.nPhase != 2) {
            doc.m_Service.nCurveReplies = 0;
            st.nResult = kJobFailed;
            st.nPhase = 2;
            window.Destroy();
        }
    }
    int r = 1;
    switch (st.nPhase) {
        case 0:
            if ((r = Guarded(doc, 0x2000, 0, 0)) != 0) break;
            if (newer) {
                window.Start(plat::LoadResString(kIdsReadCurves), 3);
                st.nPhase = 3;
            } else {
                st.nPhase = 8;
            }
            break;
        case 3:
            doc.SetTransferProgress(1);
            if ((r = Guarded(doc, 0x2000, 0, 211)) == 0) st.nPhase = 9;
            break;
        case 8:
            if ((r = Guarded(doc, 0x2000, 0, 93)) != 0) break;
            st.nBlock = kFirstCurveBlock;
            window.Start(plat::LoadResString(kIdsReadCurves), 12);
            st.nPhase = 9;
            break;
        case 9:
            if (newer) {
                doc.SetTransferProgress(2);
                if ((r = Guarded(doc, 0x3000, 1, 0, 0)) != 0) break;
                doc.SetTransferProgress(3);
                // A download that is no usable curve file leaves the curves as they were.
                if (ParseDownloadedCurves()) {
                    st.bComplete = true;
                    if (c.ui) c.ui->OnTorqueCurvesRead();
                } else {
                    st.nResult = kJobFailed;
                    window.Destroy();
                    JobEndMessageRes(kIdsCurvesNotUsable, kIdsCurveCaption, plat::MB_OK | plat::MB_ICONEXCLAMATION);
                }
                st.nPhase = 2;
                break;
            }
            g_nTransferBlock = st.nBlock;
            r = doc.ReadTorqueCurveBlock();
            if (r == 2) break;
            if (r == 1) {
                st.nFailures = 0;
                doc.SetTransferProgress(st.nBlock - kFirstCurveBlock + 1);
                if (++st.nBlock > kLastCurveBlock) {
                    TakeCurveDetailsFromActuator();
                    st.bComplete = true;
                    if (c.ui) c.ui->OnTorqueCurvesRead();
                    st.nPhase = 2;
                }
            } else if (++st.nFailures > kMaxFailures) {
                st.nResult = kJobFailed;
                st.nPhase = 2;
            }
            r = 1;
            break;
        default:
            if ((r = Guarded(doc, 0x2000, 0, 0)) != 0) break;
            return end(st.nResult);
    }
    if (r == 2) return end(kJobFailed);
    c.dispatcher->Rearm(id);
}

// ---- jobs 25 and 29: torque-flange zero adjustment and its reset ----
struct FlangeJob {
    int nPhase = 0;
    int nResult = kJobDone;
    bool bCancelled = false;
};

void FlangeTick(const Context& c, FlangeJob& st, unsigned id) {
    g_bComBusy = 1;
    if (st.nPhase == 0) {
        // Cancel: the step sends its closing request next; the adjustment counts as failed.
        if (TakeAbortRequest()) st.bCancelled = true;
        const int r = c.doc->ZeroTorqueFlangeStep(id);
        if (r != 1) {
            st.nResult = r == 0 && !st.bCancelled ? kJobDone : kJobFailed;
            if (st.bCancelled) g_bResetAfterRead = 0;
            st.nPhase = 1;
        }
        return c.dispatcher->Rearm(id);
    }
    const int result = st.nResult;
    st = FlangeJob{};
    if (c.ui) c.ui->RefreshObservePage();
    FinishJob(*c.dispatcher, c.ui, id, result);
}

}  // namespace

void RegisterLiveJobs(CJobDispatcher& dispatcher, CParDoc& doc, JobUi* ui) {
    InstallAccessCloser(dispatcher, doc);
    const Context c{&dispatcher, &doc, ui};
    static CurveRecording recording;
    static CurveRead curveRead;
    static FlangeJob flange;
    recording = CurveRecording{};
    curveRead = CurveRead{};
    flange = FlangeJob{};
    dispatcher.RegisterJob(3, [c](unsigned id) { LiveValueTick(c, id); });
    dispatcher.RegisterJob(8, [c](unsigned id) { ProfibusLiveTick(c, id); });
    dispatcher.RegisterJob(13, [c](unsigned id) { CurveRecordingTick(c, recording, id); });
    dispatcher.RegisterJob(15, [c](unsigned id) { CurveReadTick(c, curveRead, id); });
    dispatcher.RegisterJob(25, [c](unsigned id) { FlangeTick(c, flange, id); });
    dispatcher.RegisterJob(29, [c](unsigned id) { FlangeTick(c, flange, id); });
}
