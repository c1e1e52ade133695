#include "dialogs/DiaNIPTausch.h"

#include "jobs/JobDispatcher.h"
#include "model/VariantFlags.h"
#include "platform/MessageBox.h"
#include "platform/Strings.h"
#include "platform/TickClock.h"

namespace {

constexpr unsigned kJobReadTransmitter = 22;
constexpr unsigned kJobWriteTransmitter = 23;
constexpr unsigned kIdsNoTransmitter = 10585;  // "Der Antrieb ist nicht mit Positionsgeber ausgestattet!"
constexpr unsigned kIdsDone = 10589;           // "Fertig"
constexpr unsigned kIdsNipCaption = 10590;     // "Austausch Stellungsgeber (niP/MWG)"

// Heading, instruction texts and action button of each step.
struct StepControls {
    int heading;
    int button;
    int texts[2];  // 0 = unused
};
constexpr StepControls kSteps[] = {
    {CDiaNIPTausch::IDC_HEADING_READ, CDiaNIPTausch::IDC_BUTTON_READ, {CDiaNIPTausch::IDC_TEXT_READ, 0}},
    {CDiaNIPTausch::IDC_HEADING_REPLACE,
     CDiaNIPTausch::IDC_BUTTON_READY,
     {CDiaNIPTausch::IDC_TEXT_REPLACE, CDiaNIPTausch::IDC_TEXT_HANDWHEEL}},
    {CDiaNIPTausch::IDC_HEADING_WRITE, CDiaNIPTausch::IDC_BUTTON_WRITE, {CDiaNIPTausch::IDC_TEXT_WRITE, 0}},
};

}  // namespace

CDiaNIPTausch::CDiaNIPTausch(QWidget* parent) : plat::CDialog(IDD, parent) {
    MapCommand(IDC_BUTTON_READ, [this] { OnButtonRead(); });
    MapCommand(IDC_BUTTON_READY, [this] { OnButtonReady(); });
    MapCommand(IDC_BUTTON_WRITE, [this] { OnButtonWrite(); });
}

bool CDiaNIPTausch::OnInitDialog() {
    plat::CDialog::OnInitDialog();
    ShowStep(1);
    return true;
}

// Only the controls of `step` are enabled; step 4 leaves all of them disabled.
void CDiaNIPTausch::ShowStep(int step) {
    m_nStep = step;
    for (int i = 0; i < 3; ++i) {
        const StepControls& c = kSteps[i];
        const bool on = i + 1 == step;
        EnableDlgItem(c.heading, on);
        EnableDlgItem(c.button, on);
        for (int text : c.texts)
            if (text) EnableDlgItem(text, on);
    }
}

void CDiaNIPTausch::OnButtonRead() {
    g_nJobStartTick = plat::GetTickCount();
    // Wait only for a read that really started: a refused start would leave the job-done
    // value of an earlier job, and its transmitter flag would lead on as if just read.
    if (g_JobDispatcher.StartJob(kJobReadTransmitter, 0)) SetTimer(kTimerRead, kPollMs);
}

void CDiaNIPTausch::OnButtonReady() {
    ShowStep(3);
}

void CDiaNIPTausch::OnButtonWrite() {
    g_nJobStartTick = plat::GetTickCount();
    if (g_JobDispatcher.StartJob(kJobWriteTransmitter, 0)) SetTimer(kTimerWrite, kPollMs);
}

void CDiaNIPTausch::OnTimer(unsigned id) {
    if (id != kTimerRead && id != kTimerWrite) return;
    const int done = g_JobDispatcher.m_nJobDone;
    if (done == CJobDispatcher::kJobRunning) return;
    KillTimer(id);
    // A failed job has shown its own message; the step stays so that it can be repeated.
    // Going on after a failed read would have the transmitter replaced without its data,
    // and "Fertig" after a failed write would hide end positions the actuator never got.
    // Repeating the write is safe: its shift is zero once the reference is the new reading.
    if (done != CJobDispatcher::kJobFinished) return;
    if (id == kTimerRead) {
        if (g_VariantFlags.bNonIntrusiveFitted)
            ShowStep(2);
        else
            plat::MessageBoxRes(kIdsNoTransmitter, kIdsNipCaption, plat::MB_OK | plat::MB_ICONEXCLAMATION);
    } else {
        ShowStep(4);
        SetDlgItemText(plat::IDCANCEL, plat::LoadResString(kIdsDone));
    }
}
