#include "app/FrameOnScreen.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimerEvent>
#include <QWidget>
#include <QWindow>

#include "app/WindowPlacement.h"

namespace {

QList<QRect> AvailableAreas() {
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) screens << screen->availableGeometry();
    return screens;
}

}  // namespace

FrameOnScreen::FrameOnScreen(QWidget* window)
    : QObject(window),
      m_pWindow(window),
      m_placed(window->geometry()),
      m_bAway(window->windowState() != Qt::WindowNoState) {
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
    const QRect placed = FitToScreens(window->geometry(), AvailableAreas(), FrameOf(window));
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
            if (m_bComingBack) {
                // Restored, the window may still show its maximised rectangle and frame until
                // the window manager has placed it: only the window's own rectangle changed by
                // the manager (not the platform window's, not taken by the window yet) tells.
                if (watched != m_pWindow || m_bPlacing) break;
                m_bComingBack = false;
                // The manager tells the frame of the normal state after that, without an event.
                m_settle.start(kSettleMs, this);
            }
            if (m_pWindow->isVisible()) Look();
            break;
        case QEvent::Expose:
            if (!m_bComingBack && m_pWindow->isVisible()) Look();
            break;
        case QEvent::WindowStateChange:
            if (watched == m_pWindow) StateChanged();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::NonClientAreaMouseButtonPress:
            // The user works with the window: where it stands now is the user's business. The
            // user cannot place a maximised or minimised window: its normal rectangle is still
            // the one placed here.
            if (m_pWindow->windowState() == Qt::WindowNoState) EndWatch();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void FrameOnScreen::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_settle.timerId()) return QObject::timerEvent(event);
    Look();
}

void FrameOnScreen::Look() {
    if (m_bEnded || m_bComingBack) return;
    // A maximised or minimised window is the window manager's to place; its normal rectangle
    // is looked at when it comes back to it.
    if (m_pWindow->windowState() != Qt::WindowNoState) {
        m_bAway = true;
        m_settle.stop();
        return;
    }
    const bool framed = !FrameOf(m_pWindow).isNull();
    const bool moved = Fit(m_pWindow);
    m_placed = m_pWindow->geometry();
    // Restored: the frame of the normal state may come later, so the settling looks run out.
    if (m_settle.isActive()) {
        if (++m_nLooks >= kMaxLooks) EndWatch();
        return;
    }
    // Framed and on the screen: the window manager has done its part. A manager that keeps
    // moving the window off the screen is not fought for ever.
    if ((framed && !moved) || ++m_nLooks >= kMaxLooks) EndWatch();
}

void FrameOnScreen::StateChanged() {
    if (m_bEnded) return;
    if (m_pWindow->windowState() != Qt::WindowNoState) {
        m_bAway = true;
        m_bComingBack = false;
        m_settle.stop();
        return;
    }
    if (!m_bAway || !m_pWindow->isVisible()) return;
    // Back in the normal rectangle, for the first time since it was placed before any frame was
    // known (a window started maximised) or since it left. The rectangle placed here is asked
    // for, fitted with the frame known now; the window manager may still put its own back.
    m_bAway = false;
    m_bComingBack = true;
    m_nLooks = 0;
    Place(FitToScreens(m_placed, AvailableAreas(), FrameOf(m_pWindow)));
}

void FrameOnScreen::Place(const QRect& rect) {
    m_bPlacing = true;
    m_pWindow->setGeometry(rect);
    m_bPlacing = false;
}

void FrameOnScreen::EndWatch() {
    if (m_bEnded) return;
    m_bEnded = true;
    m_settle.stop();
    m_pWindow->removeEventFilter(this);
    if (QWindow* handle = m_pWindow->windowHandle()) handle->removeEventFilter(this);
    deleteLater();
}
