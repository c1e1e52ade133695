/*
 * Converts the stored window rectangle between its text form and a QRect, places it back on the
 * current screens, and maps the stored minimised and maximised flags to a show command.
 * ParseWindowPos reads right and bottom as left plus width and top plus height, and
 * FormatWindowPos writes them the same way, so a rectangle above the minimum size survives a round
 * trip. FitToScreens works on the rectangle with the frame added and takes the frame off again at
 * the end.
 */
#include "app/WindowPlacement.h"

#include <QRegularExpression>

namespace {

long long OverlapArea(const QRect& a, const QRect& b) {
    const QRect i = a.intersected(b);
    // The product is taken in long long so that it cannot overflow int.
    return i.isEmpty() ? 0 : (long long)i.width() * i.height();
}

long long DistanceSquared(const QPoint& p, const QRect& r) {
    // An axis adds nothing where the point lies within the rectangle's span; e.g. point (0,0) and
    // a rectangle starting at (100,50) give dx 100, dy 50 and a result of 12500.
    const long long dx = p.x() < r.left() ? r.left() - p.x() : p.x() > r.right() ? p.x() - r.right() : 0;
    const long long dy = p.y() < r.top() ? r.top() - p.y() : p.y() > r.bottom() ? p.y() - r.bottom() : 0;
    return dx * dx + dy * dy;
}

}  // namespace

bool ParseWindowPos(const QString& text, QRect& rect) {
    // The pattern is anchored only at the start, so text after the fourth number is accepted and
    // ignored.
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?\\d+)\\s+([+-]?\\d+)\\s+([+-]?\\d+)\\s+([+-]?\\d+)"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return false;
    bool ok[4];
    const long long left = m.captured(1).toLongLong(&ok[0]);
    const long long top = m.captured(2).toLongLong(&ok[1]);
    const long long right = m.captured(3).toLongLong(&ok[2]);
    const long long bottom = m.captured(4).toLongLong(&ok[3]);
    if (!(ok[0] && ok[1] && ok[2] && ok[3])) return false;
    // Out-of-range numbers would wrap; such a text is as unusable as a small rectangle.
    constexpr long long kLimit = 100000;
    for (long long v : {left, top, right, bottom})
        if (v < -kLimit || v > kLimit) return false;
    // E.g. "0 0 560 384" passes (560 > 559, 384 > 383), while "0 0 559 400" is rejected for its
    // width.
    if (right - left <= kMinStoredWidth || bottom - top <= kMinStoredHeight) return false;
    rect = QRect(int(left), int(top), int(right - left), int(bottom - top));
    return true;
}

QString FormatWindowPos(const QRect& rect) {
    return QString::asprintf("%04d %04d %04d %04d", rect.left(), rect.top(), rect.left() + rect.width(),
                             rect.top() + rect.height());
}

QRect FitToScreens(const QRect& rect, const QList<QRect>& screens, const QMargins& frame) {
    if (screens.isEmpty() || !rect.isValid()) return rect;
    const QRect outer = rect.marginsAdded(frame);
    const QRect* target = nullptr;
    long long best = 0;
    for (const QRect& s : screens) {
        const long long area = OverlapArea(outer, s);
        // The strict comparison keeps the first screen on a tie and leaves target null when no
        // screen overlaps.
        if (area > best) {
            best = area;
            target = &s;
        }
    }
    if (!target) {
        long long nearest = -1;
        for (const QRect& s : screens) {
            const long long d = DistanceSquared(outer.center(), s);
            if (nearest < 0 || d < nearest) {
                nearest = d;
                target = &s;
            }
        }
    }
    // A part off the screen may be the status bar, or the title bar to move the window by.
    QRect fitted = outer;
    // Shrinking to the target's size first means the moves below can bring the whole rectangle
    // inside the target.
    fitted.setSize(outer.size().boundedTo(target->size()));
    if (fitted.right() > target->right()) fitted.moveRight(target->right());
    if (fitted.bottom() > target->bottom()) fitted.moveBottom(target->bottom());
    if (fitted.left() < target->left()) fitted.moveLeft(target->left());
    if (fitted.top() < target->top()) fitted.moveTop(target->top());
    return fitted.marginsRemoved(frame);
}

int ShowCommandFor(int iconized, int maximized, bool* restoreToMaximized) {
    bool toMax = false;
    int cmd = SW_SHOWNORMAL;
    if (iconized) {
        // A minimised window keeps the maximised flag, so it can come back maximised when
        // restored.
        cmd = SW_SHOWMINNOACTIVE;
        toMax = maximized != 0;
    } else if (maximized) {
        cmd = SW_SHOWMAXIMIZED;
        toMax = true;
    }
    if (restoreToMaximized) *restoreToMaximized = toMax;
    return cmd;
}
