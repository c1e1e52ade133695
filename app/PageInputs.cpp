#include "app/PageInputs.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>

#include "pages/PageTable.h"

namespace {

// A combo box's line edit belongs to the combo box; a spin box's to the spin box.
bool OwnedByCompound(const QWidget* w) {
    const QWidget* parent = w->parentWidget();
    return qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent);
}

void AddInput(QStringList& state, const QWidget* w) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
        if (!edit->isReadOnly() && !OwnedByCompound(edit)) state << QStringLiteral("e:") + edit->text();
    } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
        state << QStringLiteral("c:%1:").arg(combo->currentIndex()) + combo->currentText();
    } else if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w)) {
        state << QStringLiteral("s:") + spin->text();
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        if (button->isCheckable()) state << (button->isChecked() ? QStringLiteral("b:1") : QStringLiteral("b:0"));
    }
}

}  // namespace

QStringList PageInputState(const QList<const QWidget*>& areas) {
    QStringList state;
    for (const QWidget* area : areas) {
        state << QStringLiteral("area");
        if (!area) continue;
        AddInput(state, area);
        for (const QWidget* w : area->findChildren<QWidget*>()) AddInput(state, w);
    }
    return state;
}

bool TabHoldsSetInputs(int tab) {
    return tab != kTabBeobachten && tab != kTabKurvenaufnahme;
}
