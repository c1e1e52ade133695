#pragma once
// Where the transfer-progress window stands while a window it must not cover is open (a question
// or dialog the user has to answer): a pure function of the geometry, so it is tested as a table.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

// The top-left corner for a frame of `frame` size (title bar and borders included) that lies
// wholly inside `area` (the screen's available area) and covers no part of `keepClear` (the
// other window's frame). Beside it to the right, else to the left, else below, else above it,
// each as close to it as the area allows. Nullopt when no such place exists: the window then has
// to stand below the other one in the stacking order. With no area known, right of `keepClear`.
std::optional<QPoint> PlaceClearOf(const QRect& area, const QRect& keepClear, const QSize& frame);

// Where a frame that has to stand below `keepClear` shows most of itself: of the places beside
// the other window (right, left, below, above, each moved wholly into `area`), the one it
// covers least; the first of equals.
QPoint PlaceLeastCovered(const QRect& area, const QRect& keepClear, const QSize& frame);
