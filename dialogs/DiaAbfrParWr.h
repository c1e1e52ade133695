#pragma once
// "Parameter schreiben": asked before a write when the connected actuator is another unit
// than the one the set was read from. IDYES factory data and parameters, IDNO parameters
// only, IDCANCEL (button, Esc, close box) nothing.

#include "platform/Dialog.h"

class CDiaAbfrParWr : public plat::CDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 281;
    enum { IDC_FACTORY_AND_PARAMETERS = 1391, IDC_PARAMETERS_ONLY = 1401 };

    explicit CDiaAbfrParWr(QWidget* parent = nullptr);
};
