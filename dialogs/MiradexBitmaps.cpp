/*
 * Draws each MIRADEX picture with QPainter on a transparent canvas of doubled pixel size, so every
 * drawer works in logical coordinates. MiradexBitmap maps an id to one of four drawers (switch,
 * knob, switch legend, scale) and passes the on, torque and differs flags. Every "differs" variant
 * swaps the grey frame and fill for kDiffers red and a thicker pen.
 */
#include "dialogs/MiradexBitmaps.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

constexpr int kScale = 2;  // drawn at twice the size, so the edges stay clean on dense screens
const QColor kInk(10, 10, 100);
const QColor kDiffers(200, 0, 0);

// The pixmap has width*2 by height*2 physical pixels, and its device pixel ratio of 2 lets
// painters keep using width by height.
QPixmap Canvas(int width, int height) {
    QPixmap pixmap(width * kScale, height * kScale);
    pixmap.setDevicePixelRatio(kScale);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// One DIP switch seen from above: the housing with its slot and the slider at the top (on)
// or at the bottom (off).
QPixmap Switch(bool on, bool differs) {
    constexpr int w = 18, h = 40;
    QPixmap pixmap = Canvas(w, h);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor frame = differs ? kDiffers : QColor(60, 60, 60);
    p.setPen(QPen(frame, differs ? 2.0 : 1.0));
    p.setBrush(differs ? QColor(255, 215, 215) : QColor(235, 235, 235));
    p.drawRoundedRect(QRectF(1.5, 1.5, w - 3, h - 3), 2, 2);
    // Inset by 5 on each side: 8 by 30 inside the 18 by 40 housing, spanning y 5 to 35.
    const QRectF slot(5, 5, w - 10, h - 10);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(QColor(40, 40, 40));
    p.drawRect(slot);
    // The slider is 30/2-1 = 14 high. On, it spans y 6 to 20; off, it starts at 35-1-14 = 20 and
    // ends at 34.
    const double sliderHeight = slot.height() / 2 - 1;
    const QRectF slider(slot.left() + 1, on ? slot.top() + 1 : slot.bottom() - 1 - sliderHeight, slot.width() - 2,
                        sliderHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(differs ? kDiffers : QColor(250, 250, 250));
    p.drawRect(slider);
    return pixmap;
}

// A potentiometer knob with its screwdriver slot; the ring is red when it differs.
QPixmap Pot(bool torque, bool differs) {
    constexpr int size = 40;
    QPixmap pixmap = Canvas(size, size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(2, 2, size - 4, size - 4);
    // The highlight centre sits 5 up and left of the disc centre, and the radius is 0.75 of 36 =
    // 27, so the colour reaches the rim only at the lower right.
    QRadialGradient gradient(disc.center() - QPointF(5, 5), disc.width() * 0.75);
    gradient.setColorAt(0, QColor(250, 250, 250));
    // Torque knobs are tinted gold and speed knobs blue, so the two stay apart even when both are
    // red-ringed.
    gradient.setColorAt(1, torque ? QColor(200, 170, 90) : QColor(130, 150, 200));
    p.setPen(QPen(differs ? kDiffers : QColor(60, 60, 60), differs ? 3.0 : 1.5));
    p.setBrush(gradient);
    p.drawEllipse(disc);
    // The slot, turned a little so the knob reads as a knob.
    p.translate(disc.center());
    // The rotation turns about the disc centre set by translate: torque by -35 degrees, speed by
    // +35.
    p.rotate(torque ? -35 : 35);
    p.setPen(Qt::NoPen);
    p.setBrush(differs ? kDiffers : QColor(50, 50, 50));
    // A bar 5 wide running from 4 inside the rim to 4 inside the opposite rim (y -14 to 14 for the
    // 36 disc).
    p.drawRoundedRect(QRectF(-2.5, -disc.height() / 2 + 4, 5, disc.height() - 8), 2, 2);
    return pixmap;
}

QPixmap SwitchLegend() {
    constexpr int w = 22, h = 40;
    QPixmap pixmap = Canvas(w, h);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setPixelSize(9);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kInk);
    p.drawText(QRectF(0, 0, w, 12), Qt::AlignCenter, QStringLiteral("ON"));
    // An upward arrow: tip at y 14, a head 10 wide down to y 21, then a shaft 4 wide down to y 37.
    QPainterPath arrow;
    arrow.moveTo(w / 2.0, 14);
    arrow.lineTo(w / 2.0 + 5, 21);
    arrow.lineTo(w / 2.0 + 2, 21);
    arrow.lineTo(w / 2.0 + 2, h - 3);
    arrow.lineTo(w / 2.0 - 2, h - 3);
    arrow.lineTo(w / 2.0 - 2, 21);
    arrow.lineTo(w / 2.0 - 5, 21);
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawPath(arrow);
    return pixmap;
}

// A scale: a line with one tick per mark and the first and last mark written at its ends.
QPixmap Scale(int marks, const QString& first, const QString& last) {
    constexpr int w = 110, h = 18;
    QPixmap pixmap = Canvas(w, h);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setPixelSize(9);
    p.setFont(font);
    p.setPen(QPen(kInk, 1));
    // The line runs from x 20 to 80, with ticks spaced (80-20)/(marks-1) apart. Seven speed marks
    // are 10 apart; eight torque marks are about 8.6 apart.
    const double left = 20, right = w - 30, y = 6;
    p.drawLine(QPointF(left, y), QPointF(right, y));
    for (int i = 0; i < marks; ++i) {
        const double x = left + (right - left) * i / (marks - 1);
        p.drawLine(QPointF(x, y - 3), QPointF(x, y + 3));
    }
    // The first label is right-aligned in the 18 px left of the line and the last is left-aligned
    // in the 28 px right of it.
    p.drawText(QRectF(0, 0, left - 2, h), Qt::AlignRight | Qt::AlignVCenter, first);
    p.drawText(QRectF(right + 2, 0, w - right - 2, h), Qt::AlignLeft | Qt::AlignVCenter, last);
    return pixmap;
}

}  // namespace

QPixmap MiradexBitmap(int id) {
    switch (id) {
        case IDB_MIRADEX_SWITCH_LEGEND:
            return SwitchLegend();
        case IDB_MIRADEX_POT_SPEED:
            return Pot(false, false);
        case IDB_MIRADEX_POT_SPEED_DIFFERS:
            return Pot(false, true);
        case IDB_MIRADEX_SCALE_SPEED:
            return Scale(7, QStringLiteral("1"), QStringLiteral("7"));
        case IDB_MIRADEX_POT_TORQUE:
            return Pot(true, false);
        case IDB_MIRADEX_POT_TORQUE_DIFFERS:
            return Pot(true, true);
        case IDB_MIRADEX_SCALE_TORQUE:
            return Scale(8, QStringLiteral("30"), QStringLiteral("100 %"));
        case IDB_MIRADEX_SWITCH_OFF:
            return Switch(false, false);
        case IDB_MIRADEX_SWITCH_OFF_DIFFERS:
            return Switch(false, true);
        case IDB_MIRADEX_SWITCH_ON:
            return Switch(true, false);
        case IDB_MIRADEX_SWITCH_ON_DIFFERS:
            return Switch(true, true);
        default:
            // An unknown id gives a null pixmap and no drawing.
            return QPixmap();
    }
}
