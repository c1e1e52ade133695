/*
 * Shows a message above a progress bar that a timer sweeps over and over, and holds the
 * application's wait cursor from OnInitDialog until the object is destroyed. SetText works before
 * or after the window exists, because the text is kept and applied again in OnInitDialog.
 */
#include "dialogs/DiaBTConnect.h"

#include <QApplication>
#include <QProgressBar>

#include "platform/Strings.h"

namespace {
constexpr int IDC_BT_CONNECT_TEXT = 1778;
constexpr int IDC_BT_CONNECT_PROGRESS = 1779;
}  // namespace

CDiaBTConnect::CDiaBTConnect(QWidget* parent) : plat::CDialog(IDD, parent) {}

CDiaBTConnect::~CDiaBTConnect() {
    if (m_bWaitCursor) QApplication::restoreOverrideCursor();
}

void CDiaBTConnect::SetText(const QString& text) {
    m_strText = text;
    if (IsWindow()) SetDlgItemText(IDC_BT_CONNECT_TEXT, text);
}

bool CDiaBTConnect::OnInitDialog() {
    plat::CDialog::OnInitDialog();
    setWindowTitle(plat::LoadResString(10764));
    SetDlgItemText(IDC_BT_CONNECT_TEXT, m_strText);
    if (auto* bar = GetDlgItemAs<QProgressBar>(IDC_BT_CONNECT_PROGRESS)) {
        bar->setRange(0, 20);
        bar->setValue(0);
    }
    m_nStep = 0;
    SetTimer(1, 80);
    if (!m_bWaitCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_bWaitCursor = true;
    }
    return true;
}

void CDiaBTConnect::OnTimer(unsigned id) {
    // Any timer other than 1 is stopped and ignored.
    if (id != 1) {
        KillTimer(id);
        return;
    }
    // Every 80 ms the step advances; modulo 21 keeps it in the bar's 0..20 range, so after 20 it
    // returns to 0 and one sweep takes 21 ticks, about 1.7 s.
    m_nStep = (m_nStep + 1) % 21;
    if (auto* bar = GetDlgItemAs<QProgressBar>(IDC_BT_CONNECT_PROGRESS)) bar->setValue(m_nStep);
}
