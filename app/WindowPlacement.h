#pragma once
// The main window's placement as the settings keep it: "WindowPos" (the normal rectangle as
// "left top right bottom"), "IsIconized", "IsMaximized" and the "ViewState" bits.

#include <QList>
#include <QMargins>
#include <QRect>
#include <QString>

// Show commands in the classic numbering the settings logic uses.
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWMINNOACTIVE = 7;

// A stored rectangle smaller than this (width <= 559 or height <= 383) is not used.
constexpr int kMinStoredWidth = 559;
constexpr int kMinStoredHeight = 383;

// Four whole numbers separated by white space (left, top, right, bottom) giving a rectangle
// larger than the minimum; otherwise false and `rect` unchanged.
bool ParseWindowPos(const QString& text, QRect& rect);
// "%04d %04d %04d %04d" of left, top, right, bottom (right and bottom exclusive).
QString FormatWindowPos(const QRect& rect);

// The window rectangle `rect` (without its frame) placed on the screens whose available areas
// are `screens`: with the window manager's `frame` around it (none while it is not known) it
// lies wholly on the screen it overlaps most (else the nearest one), moved as little as it
// must and shrunk only where it is larger than that screen. A rectangle stored under another
// monitor layout, or one larger than a small screen, thus comes back whole, title bar and
// status bar included. Unchanged without screens.
QRect FitToScreens(const QRect& rect, const QList<QRect>& screens, const QMargins& frame = {});

// The show command for the stored flags; *restoreToMaximized tells whether a minimised
// window comes back maximised.
int ShowCommandFor(int iconized, int maximized, bool* restoreToMaximized);
