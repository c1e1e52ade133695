#pragma once
// "Simulation Antriebs-Ausgänge - Profibus Telegramm": forces the bits of the fieldbus input
// telegram (status word "ZSW 1", fault words "Störmeldung 1" and "Störmeldung 2") and its
// analogue value.

#include "dialogs/SimuOutputDlg.h"
#include "jobs/JobDispatcher.h"

class CSimuProfibusTeleDlg : public CSimuOutputDlg {
    Q_OBJECT
public:
    static constexpr int IDD = 249;
    enum {
        IDC_COMBO_UNIT = 1283,
        IDC_EDIT_VALUE = 1289,
        IDC_CHECK_ORIGINAL = 1257,
        IDC_BUTTON_SET = 1214,
    };
    static constexpr unsigned IDS_NO = 10144;
    static constexpr unsigned IDS_YES = 10145;

    explicit CSimuProfibusTeleDlg(CParDoc* doc, QWidget* parent = nullptr,
                                  CJobDispatcher& dispatcher = g_JobDispatcher);
};
