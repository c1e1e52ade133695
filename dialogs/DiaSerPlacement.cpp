#include "dialogs/DiaSerPlacement.h"

#include <QtGlobal>
#include <array>

namespace {

// One place per side of the other window (right, left, below, above), moved wholly into the
// area along that side (as far as the area is large enough): where that side has room, the
// free place on it nearest to the other window.
std::array<QPoint, 4> PlacesBeside(const QRect& area, const QRect& keepClear, const QSize& frame) {
    std::array<QPoint, 4> places = {
        QPoint(keepClear.right() + 1, keepClear.top()),
        QPoint(keepClear.left() - frame.width(), keepClear.top()),
        QPoint(keepClear.left(), keepClear.bottom() + 1),
        QPoint(keepClear.left(), keepClear.top() - frame.height()),
    };
    for (QPoint& at : places) {
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() + 1 - frame.width())));
        at.setY(qBound(area.top(), at.y(), qMax(area.top(), area.bottom() + 1 - frame.height())));
    }
    return places;
}

}  // namespace

std::optional<QPoint> PlaceClearOf(const QRect& area, const QRect& keepClear, const QSize& frame) {
    if (area.isEmpty()) return QPoint(keepClear.right() + 1, keepClear.top());
    if (frame.width() > area.width() || frame.height() > area.height()) return std::nullopt;
    for (const QPoint& at : PlacesBeside(area, keepClear, frame))
        if (!QRect(at, frame).intersects(keepClear)) return at;
    return std::nullopt;
}

QPoint PlaceLeastCovered(const QRect& area, const QRect& keepClear, const QSize& frame) {
    if (area.isEmpty()) return QPoint(keepClear.right() + 1, keepClear.top());
    QPoint best;
    qint64 bestCovered = -1;
    for (const QPoint& at : PlacesBeside(area, keepClear, frame)) {
        const QRect covered = QRect(at, frame).intersected(keepClear);
        const qint64 size = covered.isEmpty() ? 0 : qint64(covered.width()) * covered.height();
        if (bestCovered < 0 || size < bestCovered) {
            best = at;
            bestCovered = size;
        }
    }
    return best;
}
