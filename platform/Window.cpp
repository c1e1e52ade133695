/*
 * Keeps the main window in a guarded pointer, a function-local static built on first use, which
 * reads null once that window is destroyed; also loads numbered bitmap resources.
 */
#include "platform/Window.h"

#include <QPointer>

#include "platform/Strings.h"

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

QPixmap LoadBitmapResource(unsigned id) {
    const QString path = ResourcePath(QStringLiteral("images/%1.png").arg(id));
    return path.isEmpty() ? QPixmap() : QPixmap(path);
}

}  // namespace plat
