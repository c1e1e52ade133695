#include "dialogs/DiaHWFehler.h"

#include <QAbstractButton>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>

#include "model/ParameterSet.h"

namespace {

// Which fault word and bit each lamp shows, lamp 0 first (id 1291). Together they are the bits
// that mark a hardware fault on the service page's button.
struct LampBit {
    int word;  // 1: wErrors1, 2: wErrors2
    int bit;
};
constexpr LampBit kLampBits[CDiaHWFehler::kLampCount] = {
    {1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 13}, {1, 15}, {1, 6},
};

constexpr int kLampPixels = 16;

// A round lamp: lit pure red with a highlight, or unlit grey.
QPixmap LampImage(bool lit) {
    const int scale = 2;  // drawn at twice the size, so it stays round on high-density screens
    QPixmap pixmap(kLampPixels * scale, kLampPixels * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(1.5, 1.5, kLampPixels - 3, kLampPixels - 3);
    QRadialGradient gradient(disc.center() - QPointF(2, 2), disc.width() * 0.7);
    if (lit) {
        gradient.setColorAt(0, QColor(255, 190, 190));
        gradient.setColorAt(0.35, QColor(255, 0, 0));
        gradient.setColorAt(1, QColor(170, 0, 0));
    } else {
        gradient.setColorAt(0, QColor(225, 225, 225));
        gradient.setColorAt(1, QColor(128, 128, 128));
    }
    painter.setPen(QPen(QColor(64, 64, 64), 1));
    painter.setBrush(gradient);
    painter.drawEllipse(disc);
    return pixmap;
}

QIcon LampIcon() {
    QIcon icon;
    icon.addPixmap(LampImage(true), QIcon::Normal);
    icon.addPixmap(LampImage(true), QIcon::Active);
    icon.addPixmap(LampImage(false), QIcon::Disabled);
    return icon;
}

}  // namespace

CDiaHWFehler::CDiaHWFehler(QWidget* parent) : plat::CDialog(IDD, parent) {}

bool CDiaHWFehler::IsLampLit(int lamp, uint16_t wErrors1, uint16_t wErrors2) {
    if (lamp < 0 || lamp >= kLampCount) return false;
    const LampBit& b = kLampBits[lamp];
    const uint16_t word = b.word == 1 ? wErrors1 : wErrors2;
    return (word >> b.bit) & 1;
}

bool CDiaHWFehler::OnInitDialog() {
    plat::CDialog::OnInitDialog();
    const QIcon icon = LampIcon();
    for (int i = 0; i < kLampCount; ++i) {
        if (auto* lamp = GetDlgItemAs<QAbstractButton>(IDC_LED_PBASIC + i)) {
            // A lamp only shows; it takes neither focus nor keyboard input.
            lamp->setText(QString());
            lamp->setIcon(icon);
            lamp->setIconSize(QSize(kLampPixels, kLampPixels));
            lamp->setFocusPolicy(Qt::NoFocus);
        }
    }
    UpdateLeds();
    return true;
}

void CDiaHWFehler::UpdateLeds() {
    if (!IsWindow()) return;
    const ParameterSet& ps = g_ParameterSet;
    for (int i = 0; i < kLampCount; ++i) EnableDlgItem(IDC_LED_PBASIC + i, IsLampLit(i, ps.wErrors1, ps.wErrors2));
}
