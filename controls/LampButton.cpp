/*
 * Builds the two-state lamp icons and turns ordinary buttons into lamps. LampImage paints one
 * shaded disc. LampIcon puts the lit image under the Normal and Active modes and the grey one
 * under Disabled, so the image Qt shows follows the button's enabled state. AutoLoadLamp reads the
 * colour from the caption once and installs the icon, after which SetLampLit only toggles enabled.
 */
#include "controls/LampButton.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>

namespace {

// A round lamp: lit with a highlight, or unlit grey.
QPixmap LampImage(LampColor color, bool lit) {
    const int scale = 2;  // drawn at twice the size, so it stays round on high-density screens
    QPixmap pixmap(kLampPixels * scale, kLampPixels * scale);
    // With a ratio of 2 the 32 x 32 pixmap reports a 16 x 16 size, so every coordinate below is in
    // 16-pixel units.
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Insetting by 1.5 gives a 13-unit disc from 1.5 to 14.5, which puts the 1-unit outline on
    // whole pixels.
    const QRectF disc(1.5, 1.5, kLampPixels - 3, kLampPixels - 3);
    // The centre moves from (8, 8) to (6, 6) and the radius is 13 * 0.7 = 9.1, so the bright spot
    // sits up and to the left.
    QRadialGradient gradient(disc.center() - QPointF(2, 2), disc.width() * 0.7);
    if (!lit) {
        gradient.setColorAt(0, QColor(225, 225, 225));
        gradient.setColorAt(1, QColor(128, 128, 128));
    } else if (color == LampColor::Green) {
        gradient.setColorAt(0, QColor(190, 240, 190));
        gradient.setColorAt(0.35, QColor(0, 128, 0));
        gradient.setColorAt(1, QColor(0, 80, 0));
    } else {
        gradient.setColorAt(0, QColor(255, 190, 190));
        gradient.setColorAt(0.35, QColor(255, 0, 0));
        gradient.setColorAt(1, QColor(170, 0, 0));
    }
    painter.setPen(QPen(QColor(64, 64, 64), 1));
    painter.setBrush(gradient);
    painter.drawEllipse(disc);
    return pixmap;
}

}  // namespace

QIcon LampIcon(LampColor color) {
    QIcon icon;
    icon.addPixmap(LampImage(color, true), QIcon::Normal);
    icon.addPixmap(LampImage(color, true), QIcon::Active);
    icon.addPixmap(LampImage(color, false), QIcon::Disabled);
    return icon;
}

void AutoLoadLamp(QAbstractButton* button) {
    if (!button) return;
    // "green" and " GREEN " both give green; "Blue" or an empty caption gives red.
    const bool green = button->text().trimmed().compare(QLatin1String("GREEN"), Qt::CaseInsensitive) == 0;
    // The colour is kept as a property because the caption that named it is cleared next.
    button->setProperty("lampColor", green ? QStringLiteral("GREEN") : QStringLiteral("RED"));
    button->setText(QString());
    button->setIcon(LampIcon(green ? LampColor::Green : LampColor::Red));
    button->setIconSize(QSize(kLampPixels, kLampPixels));
    // A lamp only shows; it takes neither focus nor keyboard input.
    button->setFocusPolicy(Qt::NoFocus);
}

void SetLampLit(QAbstractButton* button, bool lit) {
    if (button) button->setEnabled(lit);
}
