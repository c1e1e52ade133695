/*
 * Labels the eight binary outputs of the conventional control-system interface from the parameter
 * set, then leaves the signal combos, the analogue value on wAnalogLt/nUnitLt and the job watch to
 * CSimuOutputDlg.
 */
#include "dialogs/SimuLTAusgaengeDlg.h"

#include "model/ParameterSet.h"
#include "model/ValueText.h"

CSimuLTAusgaengeDlg::CSimuLTAusgaengeDlg(CParDoc* doc, QWidget* parent, CJobDispatcher& dispatcher)
    : CSimuOutputDlg(IDD, doc, dispatcher, parent, ControlSystemSignalBits(),
                     {IDC_EDIT_VALUE, IDC_COMBO_UNIT, IDC_CHECK_ORIGINAL, IDC_BUTTON_SET}, {IDS_LOW, IDS_HIGH},
                     &SimulationBlock::wAnalogLt, &SimulationBlock::nUnitLt) {}

bool CSimuLTAusgaengeDlg::OnInitDialog() {
    const ParameterSet& ps = g_ParameterSet;
    const uint8_t signal[8] = {ps.byOutputSignal1, ps.byOutputSignal2, ps.byOutputSignal3, ps.byOutputSignal4,
                               ps.byOutputSignal5, ps.byOutputSignal6, ps.byOutputSignal7, ps.byOutputSignal8};
    for (int n = 0; n < 8; ++n) {
        // "Moment ZU/AUF erreicht/AS": only the last "/" separates the contact type.
        const QString text = QStringLiteral("%1 - ").arg(n + 1) + BinaryOutputSignalText(signal[n]);
        // For example, "3 - Moment ZU/AUF erreicht/AS" gives the label "3 - Moment ZU/AUF
        // erreicht" and the contact "AS". A text without "/" keeps the whole label and leaves the
        // contact empty.
        const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
        SetDlgItemText(IDC_LABEL_FIRST + n, slash < 0 ? text : text.left(slash));
        SetDlgItemText(IDC_CONTACT_FIRST + n, slash < 0 ? QString() : text.mid(slash + 1));
    }
    // Labels are set first so the base init runs on a fully labelled dialog.
    return CSimuOutputDlg::OnInitDialog();
}
