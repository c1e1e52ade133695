/*
 * Builds the fieldbus telegram simulation on CSimuOutputDlg with the telegram bits, no/yes entries
 * and wAnalogPb/nUnitPb.
 */
#include "dialogs/SimuProfibusTeleDlg.h"

CSimuProfibusTeleDlg::CSimuProfibusTeleDlg(CParDoc* doc, QWidget* parent, CJobDispatcher& dispatcher)
    : CSimuOutputDlg(IDD, doc, dispatcher, parent, TelegramSignalBits(),
                     {IDC_EDIT_VALUE, IDC_COMBO_UNIT, IDC_CHECK_ORIGINAL, IDC_BUTTON_SET}, {IDS_NO, IDS_YES},
                     &SimulationBlock::wAnalogPb, &SimulationBlock::nUnitPb) {}
