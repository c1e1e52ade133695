#include "app/PageInputs.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include "pages/PageTable.h"
#include "platform/DataExchange.h"
#include "platform/UserInput.h"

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

bool HoldsAnyUserInput(const QList<const QWidget*>& areas) {
    for (const QWidget* area : areas) {
        if (!area) continue;
        if (plat::HoldsUserInput(area)) return true;
        for (const QWidget* w : area->findChildren<QWidget*>())
            if (plat::HoldsUserInput(w)) return true;
    }
    return false;
}

void NoteSetShown(const QList<const QWidget*>& areas) {
    auto note = [](QWidget* w) {
        auto* edit = qobject_cast<QLineEdit*>(w);
        if (!edit || edit->isReadOnly()) return;
        const QVariant shown = edit->property(kSetShownTextProperty);
        if (!shown.isValid() || shown.toString() != edit->text())
            edit->setProperty(kSetShownTextProperty, edit->text());
    };
    for (const QWidget* area : areas) {
        if (!area) continue;
        note(const_cast<QWidget*>(area));
        for (QWidget* w : area->findChildren<QWidget*>()) note(w);
    }
}

std::vector<TypedText> TypedTexts(const QList<const QWidget*>& areas) {
    std::vector<TypedText> typed;
    auto add = [&typed](QWidget* w) {
        auto* edit = qobject_cast<QLineEdit*>(w);
        if (!edit || edit->isReadOnly()) return;
        // Typed since the program last set the text, no longer what the last load showed, or
        // taken by the page when the field was left but not stored into the set yet.
        const QVariant loaded = edit->property(plat::kLoadedTextProperty);
        const QVariant setShown = edit->property(kSetShownTextProperty);
        if (edit->isModified() || (loaded.isValid() && loaded.toString() != edit->text()) ||
            (setShown.isValid() && setShown.toString() != edit->text()))
            typed.push_back(TypedText{edit, edit->text()});
    };
    for (const QWidget* area : areas) {
        if (!area) continue;
        add(const_cast<QWidget*>(area));
        for (QWidget* w : area->findChildren<QWidget*>()) add(w);
    }
    return typed;
}

void RestoreTypedTexts(const std::vector<TypedText>& typed) {
    for (const TypedText& t : typed) {
        if (!t.edit) continue;
        if (t.edit->text() == t.text) {
            // The load happened to show what was typed: it stays typed all the same, or a later
            // load of another set would take it for its own and put that set's value in.
            t.edit->setModified(true);
            continue;
        }
        {
            const QSignalBlocker block(t.edit);
            t.edit->setText(t.text);
            t.edit->setModified(true);
        }
        // A spin box takes its value from its edit's text.
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(t.edit->parentWidget())) {
            const QSignalBlocker block(spin);
            spin->interpretText();
        }
    }
}

bool TabHoldsSetInputs(int tab) {
    return tab != kTabBeobachten && tab != kTabKurvenaufnahme;
}
