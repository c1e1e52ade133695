#include "platform/Window.h"

#include <QPointer>

namespace plat {
namespace {
QPointer<QWidget>& MainWnd() {
    static QPointer<QWidget> w;
    return w;
}
}  // namespace

QWidget* GetMainWnd() {
    return MainWnd().data();
}

void SetMainWnd(QWidget* window) {
    MainWnd() = window;
}

}  // namespace plat
