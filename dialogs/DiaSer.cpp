#include "dialogs/DiaSer.h"

#include <QProgressBar>

#include "comm/JobGlobals.h"
#include "platform/Dialog.h"
#include "platform/MessageBox.h"

namespace {
constexpr unsigned kIdsCancelTransfer = 10013;
}

// The window of template 159; Cancel, Esc and the close box come to OnCancel.
class CDiaSerWindow : public plat::CDialog {
public:
    CDiaSerWindow() : plat::CDialog(CDiaSer::kTemplateId) {}

protected:
    void OnCancel() override {
        if (plat::MessageBoxRes(kIdsCancelTransfer, 0, plat::MB_YESNO | plat::MB_ICONEXCLAMATION) != plat::IDYES)
            return;
        g_bAbortRequested = 1;
        // Hidden only: the job destroys the window when it sees the request.
        hide();
    }
};

CDiaSer g_dlgTransfer;

CDiaSer::CDiaSer() = default;
CDiaSer::~CDiaSer() = default;

plat::CDialog* CDiaSer::Window() const {
    return m_pWindow.get();
}

bool CDiaSer::Exists() const {
    return m_pWindow && m_pWindow->IsWindow();
}

void CDiaSer::Start(const QString& title, uint16_t steps) {
    if (!Exists()) {
        m_pWindow = std::make_unique<CDiaSerWindow>();
        if (!m_pWindow->Create(nullptr)) {
            m_pWindow.reset();
            return;
        }
    }
    m_pWindow->setWindowTitle(title);
    if (auto* bar = m_pWindow->GetDlgItemAs<QProgressBar>(kIdProgress)) {
        bar->setRange(0, steps);
        bar->setValue(0);
    }
    HideText();
}

void CDiaSer::SetPos(int pos) {
    if (!Exists()) return;
    if (auto* bar = m_pWindow->GetDlgItemAs<QProgressBar>(kIdProgress)) bar->setValue(qBound(0, pos, bar->maximum()));
}

void CDiaSer::HideText() {
    if (Exists()) m_pWindow->ShowDlgItem(kIdText, false);
}

bool CDiaSer::DestroyWindow() {
    if (!Exists()) return false;
    HideText();
    const bool ok = m_pWindow->DestroyWindow();
    m_pWindow.reset();
    return ok;
}
