/*
 * Paints a push button with the style's bevel and its own caption colour, and uses the palette's
 * disabled button-text colour while the button is disabled. Register hands the template loader a
 * factory for the class name "CHWFButton".
 */
#include "pages/HWFButton.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionButton>

#include "platform/DialogTemplate.h"

CHWFButton::CHWFButton(QWidget* parent) : QPushButton(parent), m_crText(DefaultTextColor()) {}

QColor CHWFButton::DefaultTextColor() {
    return QApplication::palette().color(QPalette::Active, QPalette::ButtonText);
}

bool CHWFButton::SetTextColor(const QColor& color) {
    if (color == m_crText) return false;
    m_crText = color;
    update();
    return true;
}

void CHWFButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    option.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
    painter.setPen(isEnabled() ? m_crText : palette().color(QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

void CHWFButton::Register() {
    // The function-local static runs the registration only on the first call, so later calls
    // register nothing again.
    static const bool done = [] {
        plat::RegisterControlClass(QStringLiteral("CHWFButton"),
                                   [](QWidget* parent) -> QWidget* { return new CHWFButton(parent); });
        return true;
    }();
    (void)done;
}
