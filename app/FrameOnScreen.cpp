#include "app/FrameOnScreen.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "app/WindowPlacement.h"

FrameOnScreen::FrameOnScreen(QWidget* window) : QObject(window), m_pWindow(window) {
    window->installEventFilter(this);
}

QMargins FrameOnScreen::FrameOf(const QWidget* window) {
    // The platform window's own figure: fresher than the widget's, which it copies on demand.
    if (const QWindow* handle = window->windowHandle()) return handle->frameMargins();
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

bool FrameOnScreen::Fit(QWidget* window) {
    if (!window->isWindow() || window->windowState() != Qt::WindowNoState) return false;
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) screens << screen->availableGeometry();
    const QRect placed = FitToScreens(window->geometry(), screens, FrameOf(window));
    if (placed == window->geometry()) return false;
    window->setGeometry(placed);
    return true;
}

bool FrameOnScreen::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
            if (watched == m_pWindow && m_pWindow->windowHandle()) m_pWindow->windowHandle()->installEventFilter(this);
            Look();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Expose:
            if (m_pWindow->isVisible()) Look();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::NonClientAreaMouseButtonPress:
            // The user works with the window: where it stands now is the user's business.
            EndWatch();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void FrameOnScreen::Look() {
    if (m_bEnded) return;
    // A maximised or minimised window is the window manager's to place.
    if (m_pWindow->windowState() != Qt::WindowNoState) return EndWatch();
    const bool framed = !FrameOf(m_pWindow).isNull();
    const bool moved = Fit(m_pWindow);
    // Framed and on the screen: the window manager has done its part. A manager that keeps
    // moving the window off the screen is not fought for ever.
    if ((framed && !moved) || ++m_nLooks >= kMaxLooks) EndWatch();
}

void FrameOnScreen::EndWatch() {
    if (m_bEnded) return;
    m_bEnded = true;
    m_pWindow->removeEventFilter(this);
    if (QWindow* handle = m_pWindow->windowHandle()) handle->removeEventFilter(this);
    deleteLater();
}
