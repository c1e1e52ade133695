#pragma once
// A top-level window is placed before it shows, while the window manager's frame around it
// (title bar and borders) is not known yet. Once the window is up and Qt knows its frame, it
// is fitted once more, frame included, into the available area of its screen (FitToScreens):
// a window as tall as a small screen would otherwise have its status bar below the screen.
// Only the window manager's framing and placing is watched; the user's own moves are left alone.

#include <QMargins>
#include <QObject>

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

private:
    // One look once the window showed, moved or was exposed: fitted while off the screen; the
    // watch ends once the framed window stands on the screen, or after a few looks.
    void Look();
    void EndWatch();

    QWidget* m_pWindow;
    int m_nLooks = 0;
    bool m_bEnded = false;
    static constexpr int kMaxLooks = 12;
};
