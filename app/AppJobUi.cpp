#include "app/AppJobUi.h"

#include "app/MainFrame.h"
#include "app/ModeFlags.h"
#include "dialogs/DiaAbfrParWr.h"
#include "dialogs/DiaEinstMiradex.h"
#include "jobs/ClockJobs.h"
#include "jobs/DataRecordingJob.h"
#include "jobs/JobDispatcher.h"
#include "jobs/LiveJobs.h"
#include "jobs/MiradexSettingsDiffer.h"
#include "jobs/ReadAllJob.h"
#include "jobs/ReadJobs.h"
#include "jobs/ServiceJobs.h"
#include "jobs/WriteJobs.h"
#include "model/Globals.h"
#include "model/TorqueCurveFile.h"
#include "pages/PageKurvenaufnahme.h"
#include "pages/PageTable.h"
#include "platform/MessageBox.h"

namespace {
constexpr unsigned kIdsUnattendedReadFailed = 19010;
constexpr unsigned kIdsUnattendedCopyFailed = 19011;
}  // namespace

int UnattendedExitCode(const JobOutcome& outcome) {
    if (outcome.result == kJobDone && outcome.exitCode == 0) return 0;
    // A set that was read but not delivered is told apart from a read that failed.
    if (outcome.result == kJobDone || outcome.exitCode < 0) return kExitCopyFailed;
    return kExitReadFailed;
}

AppJobUi::AppJobUi(FrameGetter frame, ExitFunction exitProgram)
    : m_frame(std::move(frame)), m_exit(std::move(exitProgram)) {}

void AppJobUi::RefreshInfoView() {
    if (CMainFrame* frame = m_frame ? m_frame() : nullptr) frame->RefreshInfoView();
}

void AppJobUi::OnMiradexSettingsRead() {
    // After a read of the whole set only settings that differ are worth a window.
    if (MiradexSettingsDiffer()) QueueMiradexDialog();
}

void AppJobUi::ShowMiradexDialog() {
    QueueMiradexDialog();
}

void AppJobUi::QueueMiradexDialog() {
    // Nobody could close it in the unattended test bench: the read ends there as usual.
    if (g_bTestBenchLabview || m_bMiradexQueued) return;
    m_bMiradexQueued = true;
    QMetaObject::invokeMethod(
        m_pQueueContext.get(),
        [this] {
            m_bMiradexQueued = false;
            CDiaEinstMiradex dlg;
            dlg.DoModal();
        },
        Qt::QueuedConnection);
}

void AppJobUi::OnTorqueCurvesRead() {
    // The read has set the present flag by what it brought (a download by its chart titles).
    if (CPageKurvenaufnahme* page = CurvePage()) page->TakeCurves(g_TorqueCurveInfo);
}

void AppJobUi::OnJobFinished(const JobOutcome& outcome) {
    // The job has let go of the link: the curve buttons, greyed while it ran, follow their
    // rule again. The views themselves have been updated by the job.
    if (CPageKurvenaufnahme* page = CurvePage()) page->UpdateCommandButtons();
    if (!g_bTestBenchLabview || outcome.job != CReadAllJob::kJobId) return;
    const int code = UnattendedExitCode(outcome);
    // The messages of the failure are on standard error already; the last line says how the
    // run ended, so a test stand need not know every message.
    if (code == kExitReadFailed)
        plat::MessageBoxRes(kIdsUnattendedReadFailed, 0, plat::MB_OK | plat::MB_ICONERROR);
    else if (code == kExitCopyFailed)
        plat::MessageBoxRes(kIdsUnattendedCopyFailed, 0, plat::MB_OK | plat::MB_ICONERROR);
    if (m_exit) m_exit(code);
}

int AppJobUi::AskWriteQuery() {
    // Nobody answers in the unattended mode: writing is never started there, but a question
    // must not wait for a person either.
    if (g_bTestBenchLabview) return plat::IDCANCEL;
    CDiaAbfrParWr dlg;
    return dlg.DoModal();
}

void AppJobUi::RefreshObservePage() {
    RefreshLivePage(kTabBeobachten);
}

void AppJobUi::RefreshDeviceStatePage() {
    RefreshLivePage(kTabGeraetezustand);
}

void AppJobUi::RefreshFieldbusPages() {
    RefreshLivePage(kTabBusstatus);
    RefreshLivePage(kTabDiagnose);
}

void AppJobUi::RefreshCurvePage() {
    RefreshLivePage(kTabKurvenaufnahme);
}

void RegisterProgramJobs(CJobDispatcher& dispatcher, CParDoc& doc, JobUi* ui) {
    RegisterReadJobs(dispatcher, doc, ui);
    RegisterWriteJobs(dispatcher, doc, ui);
    RegisterLiveJobs(dispatcher, doc, ui);
    RegisterServiceJobs(dispatcher, doc, ui);
    RegisterClockJobs(dispatcher, doc, ui);
}

void UnregisterProgramJobs(CJobDispatcher& dispatcher) {
    // Timer ids 1 to 29 are the job numbers; none may run on a document that is gone.
    for (unsigned id = 1; id <= 29; ++id) dispatcher.RegisterJob(id, {});
    ReadAllJob().SetDocument(nullptr);
    ReadAllJob().SetUi(nullptr);
    DataRecordingJob().SetDocument(nullptr);
    DataRecordingJob().SetUi(nullptr);
}
