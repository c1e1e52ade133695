#pragma once
// The welcome picture shown at every start and the about box.

#include <QPixmap>

#include "platform/Dialog.h"

// Dialog 244: the program picture (bitmap 243), closing itself after 2 s with result 1.
class CBegruessungsDlg : public plat::CDialog {
    Q_OBJECT
public:
    enum { IDD = 244, IDC_PICTURE = 1000, IDB_PICTURE = 243 };
    static constexpr unsigned kTimerClose = 1;
    static constexpr uint32_t kShowMs = 2000;

    explicit CBegruessungsDlg(QWidget* parent = nullptr);

    void OnTimer(unsigned id) override;

protected:
    bool OnInitDialog() override;
};

// Dialog 100 "Info über COM-TORVA": picture (bitmap 1559), version line and OK.
class CAboutDlg : public plat::CDialog {
    Q_OBJECT
public:
    enum { IDD = 100, IDC_PICTURE = 1000, IDB_PICTURE = 1559 };

    explicit CAboutDlg(QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
};
