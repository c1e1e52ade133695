#include "platform/UserInput.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <vector>

#include "platform/ControlText.h"
#include "platform/DataExchangeTyped.h"

namespace plat {
namespace {

constexpr const char* kUserInputProperty = "userInput";
// The item the user picked in a list: its code when it has one, else its text.
constexpr const char* kUserPickCodeProperty = "userPickCode";
constexpr const char* kUserPickTextProperty = "userPickText";

// The buttons that change together with `button`: its button group, or the radio buttons of
// its parent that exclude each other, or the button alone.
std::vector<QAbstractButton*> ButtonsWith(QAbstractButton* button) {
    std::vector<QAbstractButton*> buttons;
    if (QButtonGroup* group = button->group(); group && group->exclusive()) {
        for (QAbstractButton* b : group->buttons()) buttons.push_back(b);
    } else if (button->autoExclusive() && button->parentWidget()) {
        for (auto* b : button->parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
            if (b->autoExclusive() && b->isCheckable()) buttons.push_back(b);
    }
    if (buttons.empty()) buttons.push_back(button);
    return buttons;
}

void SetMark(QWidget* control, bool on) {
    if (!control) return;
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        for (QAbstractButton* b : ButtonsWith(button))
            b->setProperty(kUserInputProperty, on ? QVariant(true) : QVariant());
        return;
    }
    control->setProperty(kUserInputProperty, on ? QVariant(true) : QVariant());
}

// A line edit that belongs to a combo box or a spin box is that control's input.
QWidget* InputOf(QWidget* w) {
    QWidget* parent = w->parentWidget();
    if (qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractSpinBox*>(parent)) return parent;
    return w;
}

int FindPick(const QComboBox* combo) {
    const QVariant code = combo->property(kUserPickCodeProperty);
    if (code.isValid()) return FindItemCode(combo, code.toLongLong());
    const QVariant text = combo->property(kUserPickTextProperty);
    return text.isValid() ? combo->findText(text.toString()) : -1;
}

void NotePick(QComboBox* combo) {
    const int index = combo->currentIndex();
    const auto code = ItemCode(combo, index);
    combo->setProperty(kUserPickCodeProperty, code ? QVariant(*code) : QVariant());
    combo->setProperty(kUserPickTextProperty, index >= 0 ? QVariant(combo->itemText(index)) : QVariant());
    NoteUserInput(combo);
}

}  // namespace

bool HoldsUserInput(const QWidget* control) {
    return control && control->property(kUserInputProperty).toBool();
}

void NoteUserInput(QWidget* control) {
    SetMark(control, true);
}

void ReleaseUserInput(QWidget* control) {
    SetMark(control, false);
}

void ReleaseUserInputBelow(QWidget* root) {
    if (!root) return;
    root->setProperty(kUserInputProperty, QVariant());
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w->property(kUserInputProperty).isValid()) w->setProperty(kUserInputProperty, QVariant());
}

bool ReselectUserPick(QComboBox* combo, bool refilling) {
    if (!HoldsUserInput(combo) || combo->isEditable()) return false;
    const int pick = FindPick(combo);
    if (pick < 0) {
        // The new items no longer have the pick: it cannot be shown, and what the set holds is.
        if (!refilling) ReleaseUserInput(combo);
        return false;
    }
    if (combo->currentIndex() != pick) {
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(pick);
    }
    return true;
}

std::optional<HeldChoice> HeldChoiceOf(const QWidget* control) {
    if (!HoldsUserInput(control)) return std::nullopt;
    if (auto* combo = qobject_cast<const QComboBox*>(control)) {
        if (combo->isEditable() || combo->currentIndex() < 0) return std::nullopt;
        HeldChoice held;
        if (const auto code = ItemCode(combo, combo->currentIndex())) held.code = *code;
        held.row = combo->currentIndex();
        return held;
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(control); button && button->isCheckable())
        return HeldChoice{QVariant(), -1, button->isChecked()};
    return std::nullopt;
}

void PutHeldChoice(QWidget* control, const HeldChoice& choice) {
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        const int row = choice.code.isValid() ? FindItemCode(combo, choice.code.toLongLong()) : choice.row;
        if (row < 0 || row >= combo->count()) return;
        {
            const QSignalBlocker block(combo);
            combo->setCurrentIndex(row);
        }
        NotePick(combo);
        return;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control); button && button->isCheckable()) {
        // A radio button is put back only where it was on: that turns the others of its group off.
        if (button->autoExclusive() && !choice.checked) return;
        {
            const QSignalBlocker block(button);
            button->setChecked(choice.checked);
        }
        NoteUserInput(button);
    }
}

QString InputValue(const QWidget* control) {
    if (!control) return QString();
    if (auto* combo = qobject_cast<const QComboBox*>(control))
        return QString::number(combo->currentIndex()) + QLatin1Char(':') + combo->currentText();
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    return GetControlText(control);
}

void WatchUserInput(QWidget* root) {
    if (!root) return;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            QWidget* input = InputOf(edit);
            // An editable list's text is watched below with the list.
            if (qobject_cast<QComboBox*>(input)) continue;
            QObject::connect(edit, &QLineEdit::textEdited, input, [input] { NoteUserInput(input); });
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            QObject::connect(combo, &QComboBox::activated, combo, [combo] { NotePick(combo); });
            if (QLineEdit* edit = combo->lineEdit())
                QObject::connect(edit, &QLineEdit::textEdited, combo, [combo] { NoteUserInput(combo); });
            // Items filled in anew (a page shows another variant's list) select the pick again,
            // as soon as the item that holds it is in: its text, or its code, which comes after
            // the item (an item without its code yet is no sign the pick has gone).
            QObject::connect(combo->model(), &QAbstractItemModel::rowsInserted, combo,
                             [combo] { ReselectUserPick(combo, true); });
            QObject::connect(combo->model(), &QAbstractItemModel::dataChanged, combo,
                             [combo] { ReselectUserPick(combo, true); });
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (button->isCheckable())
                QObject::connect(button, &QAbstractButton::clicked, button, [button] { NoteUserInput(button); });
        }
    }
}

}  // namespace plat
