#pragma once
// "Simulation Antriebs-Ausg. - Leittechnik konv.": forces the eight binary outputs and the
// analogue output of the conventional control-system interface. Each output is labelled with
// its number and the signal it carries in the parameter set.

#include "dialogs/SimuOutputDlg.h"
#include "jobs/JobDispatcher.h"

class CSimuLTAusgaengeDlg : public CSimuOutputDlg {
    Q_OBJECT
public:
    static constexpr int IDD = 251;
    enum {
        IDC_LABEL_FIRST = 1518,    // 1518-1525: label of output 1..8
        IDC_CONTACT_FIRST = 1526,  // 1526-1533: what follows the label's last "/"
        IDC_OUTPUT_FIRST = 1258,   // 1258-1265: signal of output 1..8
        IDC_COMBO_UNIT = 1267,
        IDC_EDIT_VALUE = 1268,
        IDC_CHECK_ORIGINAL = 1266,
        IDC_BUTTON_SET = 1290,
    };
    static constexpr unsigned IDS_LOW = 10466;
    static constexpr unsigned IDS_HIGH = 10467;

    explicit CSimuLTAusgaengeDlg(CParDoc* doc, QWidget* parent = nullptr, CJobDispatcher& dispatcher = g_JobDispatcher);

protected:
    bool OnInitDialog() override;
};
