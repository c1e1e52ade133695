/*
 * Shares the work of the output-simulation dialogs: one combo per SimSignalBit and an analogue
 * value with unit, "Original" and "Setzen". Every change is written straight into the document's
 * simulation block, through member pointers the derived dialog chooses. Opening first releases the
 * block, then fills the controls from it. A 200 ms timer watches the dispatcher and closes the
 * dialog when the job has failed.
 */
#include "dialogs/SimuOutputDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>

#include "jobs/JobDispatcher.h"
#include "model/ParDoc.h"
#include "platform/MessageBox.h"
#include "platform/Strings.h"

CSimuOutputDlg::CSimuOutputDlg(int templateId, CParDoc* doc, CJobDispatcher& dispatcher, QWidget* parent,
                               const std::vector<SimSignalBit>& signalBits, AnalogControls analog,
                               std::array<unsigned, 2> lowHighIds, uint16_t SimulationBlock::*analogWord,
                               uint32_t SimulationBlock::*unitWord)
    : plat::CDialog(templateId, parent),
      m_pDoc(doc),
      m_dispatcher(dispatcher),
      m_signals(signalBits),
      m_analog(analog),
      m_lowHighIds(lowHighIds),
      m_analogWord(analogWord),
      m_unitWord(unitWord) {
    // Each combo writes its own pair: a wheel turn over a combo without the focus must not
    // force the signal of the focused one.
    for (const SimSignalBit& s : m_signals) MapNotify(s.ctrlId, plat::CBN_SELCHANGE, [this, &s] { OnSignalChange(s); });
    MapNotify(m_analog.unit, plat::CBN_SELCHANGE, [this] { OnUnitChange(); });
    MapCommand(m_analog.original, [this] { OnOriginal(); });
    // "Setzen" takes the value with a message on refusal, and leaving the edit takes it quietly.
    MapCommand(m_analog.set, [this] { TakeValue(false); });
    MapNotify(m_analog.edit, plat::EN_KILLFOCUS, [this] { OnEditKillFocus(); });
    MapCommand(IDC_CLOSE, [this] { EndDialog(plat::IDOK); });
}

// m_pDoc must not be null; every handler reaches the block through here.
SimulationBlock& CSimuOutputDlg::Block() {
    return m_pDoc->m_SimulationBlock;
}

void CSimuOutputDlg::DoDataExchange(plat::DataExchange& dx) {
    plat::DDX_Text(dx, m_analog.edit, m_strAnalogValue);
    plat::DDX_CBIndex(dx, m_analog.unit, m_nUnit);
}

bool CSimuOutputDlg::OnInitDialog() {
    SimulationBlock& b = Block();
    ReleaseSimulation(b);

    // The entry order must match kSignalLow, kSignalHigh and kSignalOriginal, because combo
    // indexes go straight to SetSignalIndex.
    const QStringList texts = {plat::LoadResString(m_lowHighIds[0]), plat::LoadResString(m_lowHighIds[1]),
                               plat::LoadResString(IDS_ORIGINAL)};
    for (const SimSignalBit& s : m_signals) {
        auto* combo = GetDlgItemAs<QComboBox>(s.ctrlId);
        if (!combo) continue;
        combo->clear();
        combo->addItems(texts);
        // Right after the release every forced bit is clear, so each combo starts on the
        // "original" entry.
        combo->setCurrentIndex(SignalIndex(b, s.word, s.bit));
    }

    // A unit the dialog does not know shows no value and no unit.
    m_nUnit = b.*m_unitWord <= uint32_t(kUnitMilliamp) ? int(b.*m_unitWord) : -1;
    m_strAnalogValue = StoredText();
    plat::CDialog::OnInitDialog();

    // Checked means the actuator's own value; the edit is then read-only.
    const bool original = !(b.*m_analogWord & kAnalogSimulated);
    CheckDlgButton(m_analog.original, original ? 1 : 0);
    SetEditReadOnly(original);
    SetTimer(kTimerJobWatch, kJobWatchMs);
    return true;
}

// Polls m_nJobDone on each tick and closes only on kJobFailed, with IDCANCEL.
void CSimuOutputDlg::OnTimer(unsigned id) {
    if (id != kTimerJobWatch) return;
    if (m_dispatcher.m_nJobDone != CJobDispatcher::kJobFailed) return;
    KillTimer(kTimerJobWatch);
    // The job has told the user at its give-up; a second box would say the same again.
    EndDialog(plat::IDCANCEL);
}

// A combo with no selection gives index -1, which SetSignalIndex ignores.
void CSimuOutputDlg::OnSignalChange(const SimSignalBit& signal) {
    auto* combo = GetDlgItemAs<QComboBox>(signal.ctrlId);
    if (!combo) return;
    SetSignalIndex(Block(), signal.word, signal.bit, combo->currentIndex());
}

void CSimuOutputDlg::OnUnitChange() {
    // The raw value stays; only the way it is shown changes.
    auto* combo = GetDlgItemAs<QComboBox>(m_analog.unit);
    if (!combo) return;
    const int unit = combo->currentIndex();
    // An index outside the known units leaves the block and the display as they were.
    if (unit < 0 || unit > kUnitMilliamp) return;
    Block().*m_unitWord = uint32_t(unit);
    m_nUnit = unit;
    ShowStoredValue();
}

// Only the simulated flag changes, so unchecking again brings back the value that was set before.
void CSimuOutputDlg::OnOriginal() {
    uint16_t& word = Block().*m_analogWord;
    const bool original = IsDlgButtonChecked(m_analog.original) != 0;
    if (original)
        word &= kAnalogRawMask;
    else
        word |= kAnalogSimulated;
    SetEditReadOnly(original);
}

void CSimuOutputDlg::TakeValue(bool quiet) {
    if (!UpdateData(true)) return;
    uint16_t raw = 0;
    // On success the simulated flag is kept and the raw part replaced. The edit then shows the
    // canonical text: unit 0 with "50" stores 5000 and shows "50.0".
    if (ParseAnalogValue(m_strAnalogValue, m_nUnit, raw)) {
        uint16_t& word = Block().*m_analogWord;
        word = uint16_t((word & kAnalogSimulated) | raw);
        SetDlgItemText(m_analog.edit, m_strAnalogValue = FormatAnalogValue(raw, m_nUnit));
        return;
    }
    if (quiet) {
        ShowStoredValue();
        return;
    }
    plat::MessageBoxRes(IDS_OUT_OF_RANGE, 0, plat::MB_OK | plat::MB_ICONEXCLAMATION);
    if (auto* edit = GetDlgItemAs<QLineEdit>(m_analog.edit)) {
        edit->setFocus();
        edit->selectAll();
    }
}

// When "Setzen" is clicked, focus has already moved to it, so this path steps aside and the
// click's own TakeValue can show the message.
void CSimuOutputDlg::OnEditKillFocus() {
    // A click on "Setzen" takes the value itself, with the message when it is refused.
    QWidget* set = GetDlgItem(m_analog.set);
    if (set && QApplication::focusWidget() == set) return;
    TakeValue(true);
}

QString CSimuOutputDlg::StoredText() {
    const SimulationBlock& b = Block();
    // Units above 2 are clamped to 3, which Scale rejects, so the text is empty.
    return FormatAnalogValue(b.*m_analogWord & kAnalogRawMask, int(std::min<uint32_t>(b.*m_unitWord, 3)));
}

void CSimuOutputDlg::ShowStoredValue() {
    m_strAnalogValue = StoredText();
    SetDlgItemText(m_analog.edit, m_strAnalogValue);
}

void CSimuOutputDlg::SetEditReadOnly(bool readOnly) {
    if (auto* edit = GetDlgItemAs<QLineEdit>(m_analog.edit)) edit->setReadOnly(readOnly);
}
