/*
 * Gives the navigation tree tool tips that cover only an item's label. viewportEvent handles each
 * tool-tip event by hit-testing the point with OnToolHitTest. OnToolHitTest checks the point
 * against ItemTextRect. The tip then shows the item's text, bounded to that rectangle, or any tip
 * that is showing is hidden.
 */
#include "app/TreeCtrlCh.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>

#include "platform/DialogTemplate.h"

CTreeCtrlCh::CTreeCtrlCh(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(1);
    header()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTextElideMode(Qt::ElideRight);
}

CTreeCtrlCh::~CTreeCtrlCh() = default;

QRect CTreeCtrlCh::ItemTextRect(const QTreeWidgetItem* item) const {
    if (!item) return QRect();
    QRect rect = visualItemRect(item);
    // The label starts after the icon; it is as wide as the text, at most to the edge.
    const int iconWidth = item->icon(0).isNull() ? 0 : iconSize().width() + 4;
    rect.setLeft(rect.left() + iconWidth);
    // The width is the text's advance plus 6 pixels, taken from the text and not from the column.
    const int textWidth = fontMetrics().horizontalAdvance(item->text(0)) + 6;
    rect.setWidth(textWidth);
    return rect;
}

QTreeWidgetItem* CTreeCtrlCh::OnToolHitTest(const QPoint& point) const {
    QTreeWidgetItem* item = itemAt(point);
    if (!item) return nullptr;
    return ItemTextRect(item).contains(point) ? item : nullptr;
}

QString CTreeCtrlCh::ToolTipTextAt(const QPoint& point) const {
    const QTreeWidgetItem* item = OnToolHitTest(point);
    return item ? item->text(0) : QString();
}

bool CTreeCtrlCh::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = ToolTipTextAt(help->pos());
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, viewport(), ItemTextRect(OnToolHitTest(help->pos())));
        }
        // Returning true on both paths keeps the base class from handling the tool-tip event as
        // well.
        return true;
    }
    return QTreeWidget::viewportEvent(event);
}

void CTreeCtrlCh::Register() {
    plat::RegisterControlClass(QStringLiteral("CTreeCtrlCh"), [](QWidget* parent) { return new CTreeCtrlCh(parent); });
}
