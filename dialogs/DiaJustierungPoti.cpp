/*
 * Sets up the potentiometer-deviation display and refreshes it from a timer. OnInitDialog loads
 * the caption and background, draws both turn arrows, hides them, enlarges the figure's font and
 * starts the 200 ms refresh timer. Each refresh tick copies the deviation and direction words from
 * g_ServiceData, shows at most the one matching arrow, and writes the figure and its colour.
 */
#include "dialogs/DiaJustierungPoti.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "jobs/ServiceJobs.h"
#include "platform/Strings.h"
#include "platform/Window.h"

namespace {

constexpr unsigned kIdsCaption = 10565;  // "Endlageneinstellung - Anzeige Poti-Abweichung"
constexpr unsigned kIdbBackground = 290;
constexpr int kValueFontPixels = 120;
constexpr int kArrowSize = 96;

// A bold arrow pointing left or right: the turning direction beside the figure.
QPixmap TurnArrow(bool left) {
    // The transparent fill leaves only the arrow shape over the label's background.
    QPixmap pixmap(kArrowSize, kArrowSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = kArrowSize;
    QPainterPath path;
    // The tip sits at the left edge, midway down. The head spans 0.1 to 0.9 of the height and the
    // shaft 0.32 to 0.68, so the unmirrored arrow points left.
    path.moveTo(0.05 * s, 0.5 * s);
    path.lineTo(0.5 * s, 0.1 * s);
    path.lineTo(0.5 * s, 0.32 * s);
    path.lineTo(0.95 * s, 0.32 * s);
    path.lineTo(0.95 * s, 0.68 * s);
    path.lineTo(0.5 * s, 0.68 * s);
    path.lineTo(0.5 * s, 0.9 * s);
    path.closeSubpath();
    if (!left) {
        // Mirror about the vertical centre line.
        painter.translate(s, 0);
        painter.scale(-1, 1);
    }
    painter.setPen(QPen(QColor(10, 10, 100), 2));
    painter.setBrush(QColor(230, 120, 0));
    painter.drawPath(path);
    return pixmap;
}

}  // namespace

const QColor CDiaJustierungPoti::kInWindowColour = QColor(0, 200, 0);
const QColor CDiaJustierungPoti::kNormalColour = QColor(10, 10, 100);

CDiaJustierungPoti::CDiaJustierungPoti(QWidget* parent) : plat::CDialog(IDD, parent) {}

bool CDiaJustierungPoti::OnInitDialog() {
    plat::CDialog::OnInitDialog();
    setWindowTitle(plat::LoadResString(kIdsCaption));
    // The background picture has no id of its own in the template.
    if (auto* background = findChild<QLabel*>(QStringLiteral("imgBackground")))
        background->setPixmap(plat::LoadBitmapResource(kIdbBackground));
    if (auto* left = GetDlgItemAs<QLabel>(IDC_STATIC_LEFT)) left->setPixmap(TurnArrow(true));
    if (auto* right = GetDlgItemAs<QLabel>(IDC_STATIC_RIGHT)) right->setPixmap(TurnArrow(false));
    // Both arrows start hidden, and each refresh shows at most the one that matches the direction
    // word.
    ShowDlgItem(IDC_STATIC_LEFT, false);
    ShowDlgItem(IDC_STATIC_RIGHT, false);
    if (QWidget* value = GetDlgItem(IDC_STATIC_VALUE)) {
        QFont font = value->font();
        font.setFamily(QStringLiteral("Arial"));
        font.setPixelSize(kValueFontPixels);
        font.setBold(true);
        value->setFont(font);
    }
    // This text stays until the first refresh tick, 200 ms later.
    SetDlgItemText(IDC_STATIC_VALUE, QStringLiteral("---"));
    ApplyValueColour();
    SetTimer(kTimerRefresh, kRefreshPeriodMs);
    return true;
}

void CDiaJustierungPoti::OnTimer(unsigned id) {
    if (id == kTimerRefresh) {
        m_nDeviation = g_ServiceData.wPotiDeviation;
        m_nDirection = g_ServiceData.wPotiDirection;
        ShowDlgItem(IDC_STATIC_LEFT, m_nDirection == kDirectionLeft);
        ShowDlgItem(IDC_STATIC_RIGHT, m_nDirection == kDirectionRight);
        m_bGreenText = m_nDirection == kDirectionNone;
        QString text = QStringLiteral("---");
        // Example: direction 0 with deviation 0xFFFF gives a green "Ok". Direction 1 with
        // deviation 37 gives "37" in the normal colour beside the left arrow. Direction 0xFFFF
        // gives "---" with no arrow, whatever the deviation.
        if (m_bActive && m_nDirection != kNoValue)
            text = m_nDeviation == kNoValue ? QStringLiteral("Ok") : QString::number(m_nDeviation);
        SetDlgItemText(IDC_STATIC_VALUE, text);
        ApplyValueColour();
    } else if (id == kTimerStart && m_bActive) {
        KillTimer(kTimerStart);
        SetTimer(kTimerRefresh, kRefreshPeriodMs);
    }
}

QColor CDiaJustierungPoti::ValueColour() const {
    return m_bGreenText ? kInWindowColour : kNormalColour;
}

void CDiaJustierungPoti::ApplyValueColour() {
    QWidget* value = GetDlgItem(IDC_STATIC_VALUE);
    if (!value) return;
    QPalette palette = value->palette();
    // A label draws its text in the WindowText role, so this recolours the figure.
    palette.setColor(QPalette::WindowText, ValueColour());
    value->setPalette(palette);
}
