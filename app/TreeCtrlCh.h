#pragma once
// The navigation tree: a tree whose items show their complete text as a tool tip when the
// mouse rests on an item's label, also when the pane is too narrow to show it.

#include <QTreeWidget>

class CTreeCtrlCh : public QTreeWidget {
    Q_OBJECT
public:
    explicit CTreeCtrlCh(QWidget* parent = nullptr);
    ~CTreeCtrlCh() override;

    // The item whose label lies under `point` (viewport coordinates); null elsewhere.
    QTreeWidgetItem* OnToolHitTest(const QPoint& point) const;
    // The tool-tip text at `point`: the item's own text; empty where there is no tool.
    QString ToolTipTextAt(const QPoint& point) const;
    // Where the label of `item` is drawn (viewport coordinates).
    QRect ItemTextRect(const QTreeWidgetItem* item) const;

    // Makes the class creatable from dialog templates.
    static void Register();

protected:
    bool viewportEvent(QEvent* event) override;
};
