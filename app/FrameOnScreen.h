#pragma once
// A top-level window is placed before it shows, while the window manager's frame around it
// (title bar and borders) is not known yet. Once the window is up and Qt knows its frame, it
// is fitted once more, frame included, into the available area of its screen (FitToScreens):
// a window as tall as a small screen would otherwise have its status bar below the screen.
// A window started maximised or minimised shows its normal rectangle only when the user first
// restores it: it is fitted so then, with the frame the window manager gives it in that state.
// Only the window manager's framing and placing is watched; the user's own moves are left alone.

#include <QBasicTimer>
#include <QMargins>
#include <QObject>
#include <QRect>

class QWidget;

class FrameOnScreen : public QObject {
public:
    // Watches `window` (a top-level window, not shown yet) until it stands framed on its screen;
    // the watcher belongs to the window.
    explicit FrameOnScreen(QWidget* window);

    // The frame around `window` as far as Qt knows it (none before the window manager told).
    static QMargins FrameOf(const QWidget* window);
    // Fits a window in its normal state, with its known frame, onto its screen; true when it
    // was moved or shrunk.
    static bool Fit(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // One look once the window showed, moved or was exposed: fitted while off the screen; the
    // watch ends once the framed window stands on the screen, or after a few looks.
    void Look();
    // The window went into or came back from a maximised or minimised state.
    void StateChanged();
    // Sets the window's rectangle; the move and resize this brings are no one else's placing.
    void Place(const QRect& rect);
    void EndWatch();

    QWidget* m_pWindow;
    QRect m_placed;              // the normal rectangle as placed here (fitted once the frame was known)
    bool m_bAway;                // maximised or minimised, its normal rectangle not looked at since
    bool m_bComingBack = false;  // restored; the window manager has not placed it yet
    bool m_bPlacing = false;
    QBasicTimer m_settle;  // restored and placed: a few more looks for the frame
    int m_nLooks = 0;
    bool m_bEnded = false;
    static constexpr int kMaxLooks = 12;
    static constexpr int kSettleMs = 100;
};
