#pragma once
// The main window's placement as the settings keep it: "WindowPos" (the normal rectangle as
// "left top right bottom"), "IsIconized", "IsMaximized" and the "ViewState" bits.

#include <QList>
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

// `rect` made usable on the screens whose available areas are `screens` (a rectangle stored
// under another monitor layout). It stays where it is while it fits the screen it overlaps most
// and enough of its top edge lies on a screen to grab its title bar; otherwise it is shrunk to
// that screen (else the nearest one) and moved wholly onto it. Unchanged without screens.
QRect FitToScreens(const QRect& rect, const QList<QRect>& screens);

// The show command for the stored flags; *restoreToMaximized tells whether a minimised
// window comes back maximised.
int ShowCommandFor(int iconized, int maximized, bool* restoreToMaximized);
