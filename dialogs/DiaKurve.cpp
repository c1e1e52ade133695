#include "dialogs/DiaKurve.h"

#include <QAbstractEventDispatcher>
#include <QComboBox>
#include <QGuiApplication>
#include <QPalette>
#include <QThread>

#include "jobs/JobDispatcher.h"
#include "jobs/LiveJobs.h"
#include "model/FirmwareNumber.h"
#include "model/Globals.h"
#include "pages/PageTable.h"
#include "pages/ParDialog.h"
#include "platform/Strings.h"
#include "platform/TickClock.h"

namespace {

constexpr unsigned kIdsBeginWithStart = 10347;  // "mit "Start Aufnahme" beginnen."
constexpr unsigned kIdsStarted = 10350;         // "gestartet."
constexpr unsigned kIdsSucceeded = 10348;       // "erfolgreich beendet."
constexpr unsigned kIdsFailed = 10349;          // "fehlerhaft beendet."
constexpr unsigned kIdsTravelWarning = 10069;   // where the actuator will travel
constexpr unsigned kIdsAskRemoteReady = 10070;  // up to firmware 2.36: mode <FERN bereit>
constexpr unsigned kIdsAskReady = 10366;        // later firmware: ready to operate
constexpr unsigned kIdsAskCaption = 10071;      // "Kurvenaufnahme starten ?"

// Firmware up to this number asks for the operating mode <FERN bereit>.
constexpr int64_t kLastRemoteReadyFirmware = 236000000;

const QColor kSuccessColour(0, 170, 0);
const QColor kFailureColour(170, 0, 0);

// Status text of the curve state word; 0 for a value that leaves the text as it is.
unsigned StateTextId(uint16_t state) {
    switch (state) {
        case 0:
            return 10077;  // "nicht möglich"
        case 1:
            return 10078;  // "ist möglich"
        case 2:
            return 10079;  // "Kurve 1 läuft"
        case 4:
            return 10080;  // "Kurve 2 läuft"
        case 8:
            return 10081;  // "Kurve 3 läuft"
        default:
            return 0;
    }
}

bool DispatchPendingEvents() {
    QAbstractEventDispatcher* dispatcher = QThread::currentThread()->eventDispatcher();
    return dispatcher && dispatcher->processEvents(QEventLoop::AllEvents);
}

}  // namespace

CDiaKurve::CDiaKurve(QWidget* parent)
    : plat::CDialog(IDD, parent), m_statusColour(HighlightColour()), m_pump(DispatchPendingEvents) {
    MapCommand(IDC_BUTTON_START, [this] { OnButtonStart(); });
    MapCommand(IDC_BUTTON_CANCEL_REC, [this] { OnButtonCancel(); });
    MapNotify(IDC_COMBO_CURVE, plat::CBN_SELCHANGE, [this] { OnSelchangeCurve(); });
}

QColor CDiaKurve::HighlightColour() {
    return QGuiApplication::palette().color(QPalette::Highlight);
}

void CDiaKurve::DoDataExchange(plat::DataExchange& dx) {
    plat::DDX_CBIndex(dx, IDC_COMBO_CURVE, m_nCurveNumber);
    plat::DDX_Text(dx, IDC_EDIT_STATUS, m_strStatus);
}

bool CDiaKurve::OnInitDialog() {
    m_strStatus = plat::LoadResString(kIdsBeginWithStart);
    // The first curve is chosen from the start: a recording needs a slot.
    if (m_nCurveNumber < 0 && ComboCount() > 0) m_nCurveNumber = 0;
    ApplyStatusColour();
    UpdateData(false);
    EnableDlgItem(IDC_BUTTON_START, m_nCurveNumber >= 0);
    return false;
}

int CDiaKurve::ComboCount() const {
    const auto* combo = GetDlgItemAs<QComboBox>(IDC_COMBO_CURVE);
    return combo ? combo->count() : 0;
}

void CDiaKurve::SetStatus(unsigned textId) {
    m_strStatus = plat::LoadResString(textId);
}

void CDiaKurve::ApplyStatusColour() {
    QWidget* status = GetDlgItem(IDC_EDIT_STATUS);
    if (!status) return;
    QPalette palette = status->palette();
    palette.setColor(QPalette::Text, m_statusColour);
    palette.setColor(QPalette::WindowText, m_statusColour);
    status->setPalette(palette);
}

void CDiaKurve::LoadControls() {
    if (!IsWindow()) return;
    ApplyStatusColour();
    UpdateData(false);
}

void CDiaKurve::OnSelchangeCurve() {
    UpdateData(true);
    if (m_nCurveNumber >= 0) g_nCurveSlot = static_cast<uint16_t>(m_nCurveNumber);
    EnableDlgItem(IDC_BUTTON_START, m_nCurveNumber >= 0);
}

void CDiaKurve::OnButtonCancel() {
    g_bCurveCancel = 1;
    LoadControls();
}

void CDiaKurve::PumpAndPause(uint32_t pauseMs) {
    if (m_pump) m_pump();
    plat::Sleep(pauseMs);
}

void CDiaKurve::WaitForRecording() {
    // Until the job's first step has run.
    while (!g_bComBusy && m_pump && m_pump()) plat::Sleep(1);
    plat::Sleep(200);
    // Until the actuator reports the recording (or the job ends without one).
    while (g_bComBusy && !g_bCurveRunning) PumpAndPause(1);
    plat::Sleep(200);
    while (g_bComBusy && g_bCurveRunning) {
        if (const unsigned text = StateTextId(g_nCurveState)) SetStatus(text);
        LoadControls();
        PumpAndPause(50);
    }
}

void CDiaKurve::OnButtonStart() {
    UpdateData(true);
    // Without a chosen curve there is nothing to record into.
    if (m_nCurveNumber < 0) return;
    g_bCurveCancel = 0;
    g_nCurveSlot = static_cast<uint16_t>(m_nCurveNumber);

    const bool remoteReady = StoredFirmwareNumber() <= kLastRemoteReadyFirmware;
    const unsigned askId = remoteReady ? kIdsAskRemoteReady : kIdsAskReady;
    const QString question = plat::LoadResString(kIdsTravelWarning) + plat::LoadResString(askId);
    m_statusColour = HighlightColour();
    SetStatus(kIdsBeginWithStart);
    LoadControls();

    if (plat::MessageBoxText(question, kIdsAskCaption, plat::MB_YESNO | plat::MB_ICONQUESTION, askId) == plat::IDYES) {
        const bool started = g_JobDispatcher.StartJob(kJobRecording, 0);
        SetStatus(kIdsStarted);
        LoadControls();
        EnableDlgItem(IDC_BUTTON_START, false);
        // The job reads the slot at its end again: a new choice now would judge the wrong curve.
        EnableDlgItem(IDC_COMBO_CURVE, false);
        // A refused start ran nothing: the success flag would still be that of an earlier run.
        if (started) WaitForRecording();
        const bool ok = started && g_bCurveOk;
        m_statusColour = ok ? kSuccessColour : kFailureColour;
        SetStatus(ok ? kIdsSucceeded : kIdsFailed);
        LoadControls();
    }

    if (IsWindow()) {
        EnableDlgItem(IDC_BUTTON_START, m_nCurveNumber >= 0);
        EnableDlgItem(IDC_COMBO_CURVE, true);
    }
    CParDialog* page = GetPage(kTabKurvenaufnahme);
    if (page && page->IsWindow()) page->UpdatePage(1);
}
