#include "app/WindowPlacement.h"

#include <QRegularExpression>

bool ParseWindowPos(const QString& text, QRect& rect) {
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
    if (right - left <= kMinStoredWidth || bottom - top <= kMinStoredHeight) return false;
    rect = QRect(int(left), int(top), int(right - left), int(bottom - top));
    return true;
}

QString FormatWindowPos(const QRect& rect) {
    return QString::asprintf("%04d %04d %04d %04d", rect.left(), rect.top(), rect.left() + rect.width(),
                             rect.top() + rect.height());
}

int ShowCommandFor(int iconized, int maximized, bool* restoreToMaximized) {
    bool toMax = false;
    int cmd = SW_SHOWNORMAL;
    if (iconized) {
        cmd = SW_SHOWMINNOACTIVE;
        toMax = maximized != 0;
    } else if (maximized) {
        cmd = SW_SHOWMAXIMIZED;
        toMax = true;
    }
    if (restoreToMaximized) *restoreToMaximized = toMax;
    return cmd;
}
