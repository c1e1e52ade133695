#include "jobs/ServiceJobs.h"

#include <memory>

#include "jobs/JobConstants.h"
#include "jobs/JobDispatcher.h"
#include "jobs/JobEndMessage.h"
#include "jobs/JobGlobals.h"
#include "jobs/JobResult.h"
#include "jobs/JobUi.h"
#include "jobs/LiveJobs.h"
#include "jobs/ServiceStep.h"
#include "jobs/TransferProgress.h"
#include "link/ComIO.h"
#include "model/FirmwareNumber.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "platform/MessageBox.h"
#include "platform/TickClock.h"

ServiceData g_ServiceData;
int g_bSimuLTActive = 0;
int g_bSimuPBActive = 0;

void ShiftEndPositions() {
    ServiceData& d = g_ServiceData;
    const uint32_t diff = uint32_t(d.nTransmitterReading) - uint32_t(d.nTransmitterRef);
    d.nEndPosition1 = int32_t(uint32_t(d.nEndPosition1) + diff);
    d.nEndPosition2 = int32_t(uint32_t(d.nEndPosition2) + diff);
    d.nTransmitterRef = d.nTransmitterReading;
}

namespace {

constexpr unsigned kIdsSwitchToRemote = 10082;      // "Zum Ansteuern auf <Ort> umschalten!"
constexpr unsigned kIdsNoDipDisplay = 10611;        // "Für TORVA VELOR Miradex gibt es keine Anzeige ..."
constexpr unsigned kIdsDipCaption = 10610;          // "MIRADEX DIP-Schalter / Potentiometer"
constexpr unsigned kIdsPotNotSupported = 10564;     // "Die Anzeige der Poti-Abweichung ..."
constexpr unsigned kIdsPotCaption = 10565;          // "Endlageneinstellung - Anzeige Poti-Abweichung"
constexpr unsigned kIdsTransmitterTooOld = 10591;   // "Der Austausch des Positionsgebers ..."
constexpr unsigned kIdsTransmitterCaption = 10590;  // "Austausch Stellungsgeber (niP/MWG)"
constexpr unsigned kIdsBootSwitchOff = 10042;       // "Boot-Schalter in Stellung OFF schalten!"
constexpr unsigned kIdsUploadEnd = 10043;           // "Ende firmware upload"
constexpr uint32_t kToggleWaitMs = 100;
constexpr int kUploadSettleTicks = 50;

class ServiceJobs {
public:
    ServiceJobs(CJobDispatcher& dispatcher, CParDoc& doc, JobUi* ui) : m_disp(dispatcher), m_doc(doc), m_pUi(ui) {}

    void Tick(unsigned id);

private:
    // The version read that opens jobs 10 and 19-22: 1 identified, 0 running, 2 given up
    // (the link's message has been shown; the job ends).
    int Version();
    // One request of a phase on a link of its own: 1 running, 0 answered, 2 given up.
    int Guarded(uint16_t command, uint16_t number, uint32_t value);
    void End(unsigned id, int result, bool refreshObserve = false);
    void Rearm(unsigned id) { m_disp.Rearm(id); }
    int Message(unsigned text, unsigned caption, unsigned flags) { return plat::MessageBoxRes(text, caption, flags); }
    // A message the job ends with (the caller ends it next).
    void EndMessage(unsigned text, unsigned caption, unsigned flags) { JobEndMessageRes(text, caption, flags); }

    void ControlWord(unsigned id);       // 10
    void LocalRemote(unsigned id);       // 12
    void ClearHistory(unsigned id);      // 16
    void UploadEnd(unsigned id);         // 17
    void Simulation(unsigned id);        // 18
    void DipSwitches(unsigned id);       // 19
    void PotDeviation(unsigned id);      // 20
    void MinMax(unsigned id);            // 21
    void ReadTransmitter(unsigned id);   // 22
    void WriteTransmitter(unsigned id);  // 23
    void ServiceFlag(unsigned id);       // 24

    CJobDispatcher& m_disp;
    CParDoc& m_doc;
    JobUi* m_pUi;
    int m_nPhase = 0;
    int m_nFailures = 0;
    int m_nCounter = 0;
    int m_nPulses = 0;  // job 10: answered exchanges without the status bit changing
    uint16_t m_wControlWord = 0;
    uint32_t m_dwWaitTick = 0;
    bool m_bCancelled = false;
};

int ServiceJobs::Version() {
    const int v = m_doc.ReadActuatorVersionStep();
    if (v == 1) {
        m_nFailures = 0;
        return 1;
    }
    return v == 2 ? 2 : 0;
}

int ServiceJobs::Guarded(uint16_t command, uint16_t number, uint32_t value) {
    if (!g_bAwaitingAnswer) {
        g_wCommand = command;
        g_nTransferBlock = number;
        g_dwValue = value;
    }
    const int r = m_doc.GuardedExchange(1);
    if (r == 0 && !m_doc.m_bGuardedDone) return 1;
    return r;
}

// The local/remote request of jobs 10 and 24 is answered or given up with the job: it must
// not go out with any later telegram (the link keeps word 1 for the next request).
void TakeBackSwitchRequest() {
    g_wPcCommandWord &= uint16_t(~kPcSwitchRequestBit);
    g_wAuxOut &= uint16_t(~kPcSwitchRequestBit);
    g_ParameterSet.wCommandWord &= uint16_t(~kPcSwitchRequestBit);
}

// Every answer of jobs 10, 12 and 24 carries the actuator's status word: the observe page
// shows it from the set, and the next command is checked against it.
void TakeStatusWord() {
    g_ParameterSet.wStatusBitsA = g_wAuxIn;
}

void ServiceJobs::End(unsigned id, int result, bool refreshObserve) {
    if (id == 10 || id == 24) TakeBackSwitchRequest();
    if (m_bCancelled) {
        result = kJobFailed;
        g_bResetAfterRead = 0;  // the stop request belonged to this job
        m_bCancelled = false;
    }
    m_nPhase = 0;
    m_nFailures = 0;
    m_nCounter = 0;
    m_nPulses = 0;
    if (refreshObserve && m_pUi) m_pUi->RefreshObservePage();
    FinishJob(m_disp, m_pUi, id, result);
}

void ServiceJobs::Tick(unsigned id) {
    g_bComBusy = 1;
    // Cancel stops the conversation at its next request; the job then counts as failed, so
    // no dialog shows what was not read (the deviation reading ends so on purpose).
    // A Cancel during the version read waits for the job's own conversation.
    const bool versionRead = m_nPhase == 0 && (id == 10 || id == 19 || id == 21 || id == 22);
    if (id != 20 && !versionRead && TakeAbortRequest()) m_bCancelled = true;
    switch (id) {
        case 10:
            return ControlWord(id);
        case 12:
            return LocalRemote(id);
        case 16:
            return ClearHistory(id);
        case 17:
            return UploadEnd(id);
        case 18:
            return Simulation(id);
        case 19:
            return DipSwitches(id);
        case 20:
            return PotDeviation(id);
        case 21:
            return MinMax(id);
        case 22:
            return ReadTransmitter(id);
        case 23:
            return WriteTransmitter(id);
        default:
            return ServiceFlag(id);
    }
}

void ServiceJobs::ControlWord(unsigned id) {
    switch (m_nPhase) {
        case 0: {
            const int v = Version();
            // The version read gave up and closed the link: a closing request would only
            // give up again.
            if (v == 2) return End(id, kJobFailed, true);
            if (v == 1) {
                if (ConnectedFirmwareNumber() > 300000000) {
                    // The newer generation switches through the service flag; the request
                    // bit is not sent from here on.
                    TakeBackSwitchRequest();
                    m_nPhase = 0;
                    m_disp.Arm(24, uint32_t(g_nPollPeriod) + 5);
                    return;
                }
                m_nPhase = 6;
            }
            return Rearm(id);
        }
        case 6:
        case 1:
        case 3: {
            if (!g_bAwaitingAnswer) {
                if (m_nPhase == 6) {
                    m_wControlWord = 0;
                    g_nTransferBlock = 0;
                    g_wAuxOut = m_wControlWord;
                } else if (m_nPhase == 1) {
                    // The switch request goes out as a pulse.
                    if (m_nCounter == 0 || m_nCounter == 4) g_wAuxOut = g_wPcCommandWord;
                    if (m_nCounter == 1 || m_nCounter == 5) g_wAuxOut = m_wControlWord;
                }
            }
            const int r = m_doc.CheckConnectionStep();
            if (r == 2) return End(id, kJobFailed, true);
            if (r == 0) {
                if (++m_nFailures > kMaxFailures) return End(id, kJobFailed, true);
                return Rearm(id);
            }
            m_nFailures = 0;
            TakeStatusWord();
            if (m_nPhase == 6) {
                m_nPhase = 1;
                m_nCounter = 0;
            } else if (m_nPhase == 1) {
                m_nCounter = (m_nCounter + 1) % 8;
                if (m_doc.StatusBitChanged()) {
                    m_nPhase = 3;
                } else if (++m_nPulses > kMaxFailures) {
                    // An actuator that answers but never switches would hold the link for ever.
                    return End(id, kJobFailed, true);
                }
            } else {
                g_ParameterSet.fActualPosition = float(double(g_wAuxIn2) / 100.0);
                return End(id, kJobDone, true);
            }
            return Rearm(id);
        }
        default: {
            const int r = Guarded(0x2000, 0, 0);
            if (r == 1) return Rearm(id);
            return End(id, kJobFailed, true);
        }
    }
}

void ServiceJobs::LocalRemote(unsigned id) {
    if (m_nPhase == 0) {
        m_nPhase = 1;
        m_nCounter = 0;
    }
    if (!g_bAwaitingAnswer) {
        // The first exchange asks for the status word without the command: an actuator
        // switched to remote refuses the command before any of it is sent.
        constexpr uint16_t kCommandBits = 0x07 | kPcSwitchRequestBit;
        g_wAuxOut = m_nPhase == 1 ? uint16_t(g_wPcCommandWord & ~kCommandBits) : g_wPcCommandWord;
    }
    const int r = m_doc.CheckConnectionStep();
    if (r == 2) return End(id, kJobFailed, true);
    if (r == 0) {
        if (++m_nFailures > kMaxFailures) return End(id, kJobFailed, true);
        return Rearm(id);
    }
    m_nFailures = 0;
    TakeStatusWord();
    if (m_nPhase == 1) {
        if (m_doc.m_wStatusCurrent & 0x200) {
            EndMessage(kIdsSwitchToRemote, 0, plat::MB_OK | plat::MB_ICONEXCLAMATION);
            return End(id, kJobFailed, true);
        }
        m_nPhase = 2;
        return Rearm(id);
    }
    ++m_nCounter;
    if (m_nCounter >= 2) g_ParameterSet.fActualPosition = float(double(g_wAuxIn2) / 100.0);
    if (m_nCounter >= 3) return End(id, kJobDone, true);
    Rearm(id);
}

void ServiceJobs::ClearHistory(unsigned id) {
    const int r = m_doc.ClearFaultHistoryStep();
    if (r == 1) return Rearm(id);
    if (m_pUi) m_pUi->RefreshDeviceStatePage();
    End(id, r == 0 ? kJobDone : kJobFailed);
}

void ServiceJobs::UploadEnd(unsigned id) {
    int r = 1;
    switch (m_nPhase) {
        case 0:
            // The actuator restarts after the upload; give it time.
            if (++m_nCounter >= kUploadSettleTicks) {
                m_nCounter = 0;
                m_doc.m_wWriteCheck = 0;
                m_nPhase = 1;
            }
            return Rearm(id);
        case 1: {
            const int v = m_doc.IdentifyTargetStep();
            if (v == 1) return Rearm(id);
            if (v == 2) return End(id, kJobFailed);
            m_doc.m_wWriteCheck = 0;
            // A version that is not nine digits was not read: the firmware's answer is unknown.
            if (!IsFirmwareVersionText(m_doc.m_Target.szFirmwareVersion)) return End(id, kJobFailed);
            if (m_doc.m_Target.wWordA == 0 || m_doc.TargetFirmwareNumber() <= 232000000) {
                EndMessage(kIdsBootSwitchOff, kIdsUploadEnd, plat::MB_OK | plat::MB_ICONEXCLAMATION);
                return End(id, kJobDone);
            }
            m_nPhase = 2;
            return Rearm(id);
        }
        case 2:
            if ((r = Guarded(0x2000, 0, 93)) == 0) m_nPhase = 3;
            break;
        case 3:
            if ((r = Guarded(0x1000, 3, 0)) != 0) break;
            if (g_dwValue != 0) {
                m_nPhase = 4;
            } else {
                const int a = Message(kIdsBootSwitchOff, kIdsUploadEnd, plat::MB_OKCANCEL | plat::MB_ICONEXCLAMATION);
                m_nPhase = a == plat::IDCANCEL ? 4 : 2;
            }
            break;
        default:
            if ((r = Guarded(0x2000, 0, 0)) == 0) return End(id, kJobDone);
            break;
    }
    if (r == 2) return End(id, kJobFailed);
    Rearm(id);
}

void ServiceJobs::Simulation(unsigned id) {
    int r = 1;
    switch (m_nPhase) {
        case 0:
            if ((r = Guarded(0x2000, 0, 0)) == 0) m_nPhase = 1;
            break;
        case 1:
            if ((r = Guarded(0x2000, 0, 59)) != 0) break;
            m_nPhase = g_bSimuLTActive ? 2 : g_bSimuPBActive ? 3 : 4;
            break;
        case 2:
        case 3: {
            const bool lt = m_nPhase == 2;
            const int active = lt ? g_bSimuLTActive : g_bSimuPBActive;
            const int s = lt ? m_doc.SimulateSetpointsStep(!active) : m_doc.SimulateInputsStep(!active);
            if (!active) {
                m_nPhase = 4;
            } else if (s == 0) {
                // The loop gave up (or the port did not open) and has closed the link: the
                // job ends with the connection message, once.
                m_doc.RetryOrGiveUp(0, 1);
                return End(id, kJobFailed);
            }
            break;
        }
        default:
            if ((r = Guarded(0x2000, 0, 142)) == 0) return End(id, kJobDone);
            break;
    }
    if (r == 2) return End(id, kJobFailed);
    Rearm(id);
}

void ServiceJobs::DipSwitches(unsigned id) {
    if (m_nPhase == 0) {
        const int v = Version();
        if (v == 2) return End(id, kJobFailed);
        if (v == 1) {
            if (ConnectedFirmwareNumber() > 299999999) {
                EndMessage(kIdsNoDipDisplay, kIdsDipCaption, plat::MB_OK | plat::MB_ICONINFORMATION);
                return End(id, kJobFailed);
            }
            m_nPhase = 1;
        }
        return Rearm(id);
    }
    const int r = m_doc.ReadDipSwitchSettingsStep();
    if (r == 0) return Rearm(id);
    if (r == 2) return End(id, kJobFailed);
    const bool cancelled = m_bCancelled;
    End(id, kJobDone);
    if (m_pUi && !cancelled) m_pUi->ShowMiradexDialog();
}

void ServiceJobs::PotDeviation(unsigned id) {
    ServiceData& d = g_ServiceData;
    auto endPot = [&](int result) {
        d.nPotDeviation = -1;
        d.wPotiDeviation = d.wPotiDirection = 0xFFFF;
        End(id, result);
    };
    if (m_nPhase == 0) {
        d.nPotDeviation = -1;
        const int v = Version();
        if (v == 2) return endPot(kJobFailed);
        if (v == 1) {
            if (ConnectedFirmwareNumber() <= 263000000 || g_ConnectedActuator.szOrderTail[0] != u'4') {
                EndMessage(kIdsPotNotSupported, kIdsPotCaption, plat::MB_OK | plat::MB_ICONEXCLAMATION);
                return endPot(kJobFailed);
            }
            m_nPhase = 1;
        }
        return Rearm(id);
    }
    // The deviation display closed: the reading stops.
    TakeAbortRequest();
    const int r = m_doc.PotDeviationStep();
    if (r == 0) return Rearm(id);
    endPot(r == 1 ? kJobDone : kJobFailed);
}

void ServiceJobs::MinMax(unsigned id) {
    if (m_nPhase == 0) {
        const int v = Version();
        if (v == 2) return End(id, kJobFailed);
        if (v == 1) m_nPhase = 1;
        return Rearm(id);
    }
    const int r = m_doc.ResetMinMaxStep(m_disp.m_nJobArgument);
    if (r == 1) return Rearm(id);
    End(id, r == 0 ? kJobDone : kJobFailed);
}

void ServiceJobs::ReadTransmitter(unsigned id) {
    if (m_nPhase == 0) {
        const int v = Version();
        if (v == 2) return End(id, kJobFailed);
        if (v == 1) {
            if (ConnectedFirmwareNumber() <= 256000000) {
                EndMessage(kIdsTransmitterTooOld, kIdsTransmitterCaption, plat::MB_OK | plat::MB_ICONEXCLAMATION);
                return End(id, kJobFailed);
            }
            m_nPhase = 1;
        }
        return Rearm(id);
    }
    const int r = m_doc.ReadTransmitterDataStep();
    if (r == 1) return Rearm(id);
    End(id, r == 0 ? kJobDone : kJobFailed);
}

void ServiceJobs::WriteTransmitter(unsigned id) {
    if (m_nPhase == 0) {
        const int r = m_doc.PrepareTransmitterWriteStep();
        if (r == 2) return End(id, kJobFailed);
        if (r == 1) m_nPhase = 1;
        return Rearm(id);
    }
    if (m_nPhase == 1) {
        // Between the halves: the end positions wait for the answer to an open Cancel
        // question, and a Cancel (now or in the first half) means they are not written.
        if (TransferWindow().IsAsking()) return Rearm(id);
        if (m_bCancelled) {
            TransferWindow().Destroy();
            return End(id, kJobFailed);
        }
        m_nPhase = 2;
    }
    const int r = m_doc.WriteTransmitterDataStep();
    if (r == 1) return Rearm(id);
    End(id, r == 0 ? kJobDone : kJobFailed);
}

void ServiceJobs::ServiceFlag(unsigned id) {
    if (m_disp.m_bStepWait) {
        // The actuator takes a moment to act on the toggled flag.
        if (plat::TicksSince(m_dwWaitTick, plat::GetTickCount()) >= kToggleWaitMs) m_disp.m_bStepWait = 0;
        return Rearm(id);
    }
    const int r = m_doc.ToggleServiceFlagStep();
    if (r == 3) {
        m_dwWaitTick = plat::GetTickCount();
        m_disp.m_bStepWait = 1;
    } else if (r == 1) {
        return End(id, kJobDone, true);
    } else if (r == 2) {
        return End(id, kJobFailed, true);
    }
    Rearm(id);
}

}  // namespace

void RegisterServiceJobs(CJobDispatcher& dispatcher, CParDoc& doc, JobUi* ui) {
    InstallAccessCloser(dispatcher, doc);
    // One instance per dispatcher registration; the jobs share its phase word as they do
    // the view's (only one job runs at a time).
    static std::unique_ptr<ServiceJobs> jobs;
    jobs = std::make_unique<ServiceJobs>(dispatcher, doc, ui);
    ServiceJobs* p = jobs.get();
    for (unsigned id : {10u, 12u, 16u, 17u, 18u, 19u, 20u, 21u, 22u, 23u, 24u})
        dispatcher.RegisterJob(id, [p](unsigned job) { p->Tick(job); });
}
