/*
 * Builds the welcome dialog and the about dialog: both put their bitmap into the picture control
 * while they are being set up, and the welcome dialog also starts a timer whose first tick ends it
 * with result 1.
 */
#include "app/StartupDialogs.h"

#include <QLabel>

#include "platform/Window.h"

namespace {

// When no QLabel is found under `controlId`, the dialog opens without its picture.
void ShowPicture(plat::CDialog& dlg, int controlId, unsigned bitmapId) {
    if (auto* label = dlg.GetDlgItemAs<QLabel>(controlId)) label->setPixmap(plat::LoadBitmapResource(bitmapId));
}

}  // namespace

CBegruessungsDlg::CBegruessungsDlg(QWidget* parent) : plat::CDialog(IDD, parent) {
    // A picture, not a window to work with: no caption bar.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
}

bool CBegruessungsDlg::OnInitDialog() {
    plat::CDialog::OnInitDialog();
    ShowPicture(*this, IDC_PICTURE, IDB_PICTURE);
    SetTimer(kTimerClose, kShowMs);
    return true;
}

void CBegruessungsDlg::OnTimer(unsigned id) {
    if (id == kTimerClose) {
        // The timer is killed before EndDialog, so no further tick reaches this handler.
        KillTimer(kTimerClose);
        EndDialog(1);
        return;
    }
    plat::CDialog::OnTimer(id);
}

CAboutDlg::CAboutDlg(QWidget* parent) : plat::CDialog(IDD, parent) {}

bool CAboutDlg::OnInitDialog() {
    plat::CDialog::OnInitDialog();
    ShowPicture(*this, IDC_PICTURE, IDB_PICTURE);
    return true;
}
