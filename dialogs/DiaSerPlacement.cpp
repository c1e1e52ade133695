#include "dialogs/DiaSerPlacement.h"

#include <QtGlobal>
#include <array>

std::optional<QPoint> PlaceClearOf(const QRect& area, const QRect& keepClear, const QSize& frame) {
    const QPoint right(keepClear.right() + 1, keepClear.top());
    if (area.isEmpty()) return right;
    if (frame.width() > area.width() || frame.height() > area.height()) return std::nullopt;
    // One candidate per side of the other window; moved into the area along that side, each is
    // the free place on its side nearest to the other window, if that side has one.
    const std::array<QPoint, 4> candidates = {
        right,
        QPoint(keepClear.left() - frame.width(), keepClear.top()),
        QPoint(keepClear.left(), keepClear.bottom() + 1),
        QPoint(keepClear.left(), keepClear.top() - frame.height()),
    };
    for (QPoint at : candidates) {
        at.setX(qBound(area.left(), at.x(), area.right() + 1 - frame.width()));
        at.setY(qBound(area.top(), at.y(), area.bottom() + 1 - frame.height()));
        if (!QRect(at, frame).intersects(keepClear)) return at;
    }
    return std::nullopt;
}
