/*
 * A QLabel that paints itself in one of three modes chosen in paintEvent: button when ownerDraw is
 * set, group box when groupBox is set, static text otherwise. TextFlags and TextRect give the same
 * flags and rectangle for each mode, so the coloured cell filled behind the caption matches where
 * the text lands. SetMarked switches m_crBack between the menu colour and yellow, while m_brush
 * keeps the menu colour read at construction. In owner-draw mode the mouse handlers track
 * m_bPressed and emit clicked on a release inside the control.
 */
#include "controls/OwnStatic.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>

#include "platform/DialogTemplate.h"

// Both colours are read once here, so a later palette change does not reach them.
COwnStatic::COwnStatic(QWidget* parent) : QLabel(parent), m_crBack(MenuColor()), m_brush(MenuColor()) {}

COwnStatic::~COwnStatic() = default;

QColor COwnStatic::MenuColor() {
    // The palette Qt keeps for QMenu widgets, so the control matches menu backgrounds.
    return QApplication::palette("QMenu").color(QPalette::Window);
}

void COwnStatic::SetMarked(int bMarked) {
    m_bMarked = bMarked != 0;
    m_crBack = m_bMarked ? MarkColor() : MenuColor();
}

void COwnStatic::setTitle(const QString& title) {
    m_bGroupBox = true;
    setText(title);
}

void COwnStatic::SetGroupBox(bool groupBox) {
    m_bGroupBox = groupBox;
    update();
}

void COwnStatic::SetOwnerDraw(bool ownerDraw) {
    m_bOwnerDraw = ownerDraw;
    update();
}

int COwnStatic::TextFlags() const {
    int flags = Qt::TextShowMnemonic;
    // Owner draw is tested first, so it wins when groupBox is also set.
    if (m_bOwnerDraw) return flags | Qt::AlignCenter | Qt::TextSingleLine;
    if (m_bGroupBox) return flags | Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    // In static mode the label's own alignment and word wrap apply.
    flags |= static_cast<int>(alignment());
    if (wordWrap()) flags |= Qt::TextWordWrap;
    return flags;
}

QRect COwnStatic::TextRect() const {
    if (m_bOwnerDraw) return rect();
    if (m_bGroupBox) {
        QStyleOptionGroupBox option;
        option.initFrom(this);
        option.text = text();
        option.textAlignment = Qt::AlignLeft;
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect label = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
        // The text's bounding box is cut to the label area, so a short caption on a wide control
        // gets a cell only as wide as its text.
        return fontMetrics().boundingRect(label, TextFlags(), text()).intersected(label);
    }
    // The margin is taken off inside contentsRect, which already leaves out the frame.
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    return fontMetrics().boundingRect(area, TextFlags(), text()).intersected(area);
}

void COwnStatic::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_bOwnerDraw)
        PaintButton(painter);
    else if (m_bGroupBox)
        PaintGroupBox(painter);
    else
        PaintStatic(painter);
}

void COwnStatic::PaintStatic(QPainter& painter) {
    // The whole area gets the fixed brush first; only the text cell shows the marking colour.
    painter.fillRect(rect(), m_brush);
    drawFrame(&painter);
    if (text().isEmpty()) return;
    const QRect textRect = TextRect();
    painter.fillRect(textRect, m_crBack);
    // A disabled control uses the palette's disabled text colour instead of the dark blue.
    painter.setPen(isEnabled() ? m_crText : palette().color(QPalette::Disabled, QPalette::WindowText));
    painter.drawText(textRect, TextFlags(), text());
}

void COwnStatic::PaintGroupBox(QPainter& painter) {
    // The frame comes from the style; the caption is ours, over a cell in the background
    // colour that also hides the frame line behind the text.
    QStyleOptionGroupBox option;
    option.initFrom(this);
    option.text = text();
    option.textAlignment = Qt::AlignLeft;
    option.lineWidth = 1;
    // Only the frame is asked for, so the style draws no caption of its own under ours.
    option.subControls = QStyle::SC_GroupBoxFrame;
    style()->drawComplexControl(QStyle::CC_GroupBox, &option, &painter, this);
    if (text().isEmpty()) return;
    const QRect textRect = TextRect();
    painter.fillRect(textRect, m_crBack);
    painter.setPen(isEnabled() ? m_crText : palette().color(QPalette::Disabled, QPalette::WindowText));
    painter.drawText(textRect, TextFlags(), text());
}

void COwnStatic::PaintButton(QPainter& painter) {
    QStyleOptionButton option;
    option.initFrom(this);
    // The bevel is sunken while the left button is held.
    option.state |= m_bPressed ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
    painter.setPen(m_crText);
    painter.drawText(rect(), TextFlags(), text());
}

void COwnStatic::mousePressEvent(QMouseEvent* event) {
    // Other buttons, and every click outside owner-draw mode, get the label's normal handling.
    if (!m_bOwnerDraw || event->button() != Qt::LeftButton) return QLabel::mousePressEvent(event);
    m_bPressed = true;
    update();
}

void COwnStatic::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_bOwnerDraw || event->button() != Qt::LeftButton) return QLabel::mouseReleaseEvent(event);
    const bool wasPressed = m_bPressed;
    m_bPressed = false;
    update();
    // Releasing outside the control clears the pressed state without a click.
    if (wasPressed && rect().contains(event->position().toPoint())) emit clicked();
}

void COwnStatic::Register() {
    plat::RegisterControlClass(QStringLiteral("COwnStatic"),
                               [](QWidget* parent) -> QWidget* { return new COwnStatic(parent); });
}
