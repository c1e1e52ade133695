#include "app/MainFrame.h"

#include "platform/Strings.h"
#include "platform/Window.h"

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(plat::LoadResString(10346));
    resize(1120, 770);
    plat::SetMainWnd(this);
}

CMainFrame::~CMainFrame() {
    if (plat::GetMainWnd() == this) plat::SetMainWnd(nullptr);
}
