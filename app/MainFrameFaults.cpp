// The hardware-fault display the service page opens through its page host.

#include "app/MainFrame.h"
#include "dialogs/DiaHWFehler.h"

void CMainFrame::ShowHardwareFaults(QWidget* parent) {
    if (m_pHwFaults) return;  // already open (modal)
    CDiaHWFehler dialog(parent ? parent : this);
    m_pHwFaults = &dialog;
    dialog.DoModal();
    m_pHwFaults = nullptr;
}

void CMainFrame::UpdateHardwareFaults() {
    if (m_pHwFaults) m_pHwFaults->UpdateLeds();
}
