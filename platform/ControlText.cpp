/*
 * Reads and sets the value of standard Qt widgets by trying qobject_cast against each widget class
 * in turn, and falls back to the window title when none matches. The setters hold a
 * QSignalBlocker, so a value set from code sends no change signals. SetControlText, SetCheck and
 * SetCurSel first ask HoldsUserInput: while it is true they leave the widget as the user left it,
 * and a combo box gets the user's pick back through ReselectUserPick. Line edits that are not
 * focused are scrolled back to their first character after a text is set.
 */
#include "platform/ControlText.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

#include "platform/UserInput.h"

namespace plat {

QString GetControlText(const QWidget* c) {
    // A null control reads as an empty string.
    if (!c) return QString();
    if (auto* e = qobject_cast<const QLineEdit*>(c)) return e->text();
    if (auto* e = qobject_cast<const QPlainTextEdit*>(c)) return e->toPlainText();
    // QTextEdit and QPlainTextEdit are separate Qt classes, so each needs its own test.
    if (auto* e = qobject_cast<const QTextEdit*>(c)) return e->toPlainText();
    if (auto* l = qobject_cast<const QLabel*>(c)) return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(c)) return b->text();
    if (auto* g = qobject_cast<const QGroupBox*>(c)) return g->title();
    if (auto* cb = qobject_cast<const QComboBox*>(c)) return cb->currentText();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(c)) return s->text();
    // Any other widget gives its window title, which SetControlText sets in the same case.
    return c->windowTitle();
}

namespace {

// Inputs whose value a text sets; what the user changed in them is not set over from code.
bool IsValueText(const QWidget* c) {
    // Labels, buttons and group boxes are not listed here, so their text is set even while they
    // hold user input.
    return qobject_cast<const QLineEdit*>(c) || qobject_cast<const QPlainTextEdit*>(c) ||
           qobject_cast<const QTextEdit*>(c) || qobject_cast<const QComboBox*>(c) ||
           qobject_cast<const QAbstractSpinBox*>(c);
}

// A text longer than its field shows from its start, as it reads, unless the user is in the
// field (there the cursor stays where typing goes on).
void SetEditText(QLineEdit* e, const QString& text) {
    e->setText(text);
    // Without this, setting "C:/long/path/file.ste" in a narrow field would show only its end,
    // where the cursor is left.
    if (!e->hasFocus()) e->setCursorPosition(0);
}

}  // namespace

void SetControlText(QWidget* c, const QString& text) {
    if (!c) return;
    if (HoldsUserInput(c) && IsValueText(c)) {
        // Only a combo box is changed in this case: it selects the user's pick again and ignores
        // `text`.
        if (auto* cb = qobject_cast<QComboBox*>(c)) ReselectUserPick(cb);
        return;
    }
    const QSignalBlocker block(c);
    if (auto* e = qobject_cast<QLineEdit*>(c))
        SetEditText(e, text);
    else if (auto* e = qobject_cast<QPlainTextEdit*>(c))
        e->setPlainText(text);
    else if (auto* e = qobject_cast<QTextEdit*>(c))
        e->setPlainText(text);
    else if (auto* l = qobject_cast<QLabel*>(c))
        l->setText(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(c))
        b->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(c))
        g->setTitle(text);
    else if (auto* cb = qobject_cast<QComboBox*>(c)) {
        if (cb->isEditable() && cb->lineEdit())
            SetEditText(cb->lineEdit(), text);
        else if (cb->isEditable())
            cb->setEditText(text);
        else
            cb->setCurrentIndex(cb->findText(text));
    } else if (auto* s = qobject_cast<QAbstractSpinBox*>(c)) {
        // The signal blocker on the spin box does not cover its child line edit, so the edit is
        // blocked on its own.
        if (QLineEdit* e = s->findChild<QLineEdit*>()) {
            const QSignalBlocker blockEdit(e);
            SetEditText(e, text);
        }
        // interpretText makes the spin box take its value from the new text.
        s->interpretText();
    } else {
        c->setWindowTitle(text);
    }
}

int GetCheck(const QWidget* c) {
    if (auto* cb = qobject_cast<const QCheckBox*>(c)) {
        switch (cb->checkState()) {
            case Qt::Checked:
                return 1;
            case Qt::PartiallyChecked:
                return 2;
            default:
                return 0;
        }
    }
    if (auto* b = qobject_cast<const QAbstractButton*>(c)) return b->isChecked() ? 1 : 0;
    if (auto* g = qobject_cast<const QGroupBox*>(c)) return g->isChecked() ? 1 : 0;
    return 0;
}

void SetCheck(QWidget* c, int check) {
    if (!c || HoldsUserInput(c)) return;
    const QSignalBlocker block(c);
    if (auto* cb = qobject_cast<QCheckBox*>(c)) {
        if (check == 2) cb->setTristate(true);
        // Tristate is switched on only when 2 is asked for; any other nonzero value checks the
        // box.
        cb->setCheckState(check == 2 ? Qt::PartiallyChecked : check ? Qt::Checked : Qt::Unchecked);
    } else if (auto* b = qobject_cast<QAbstractButton*>(c)) {
        // Covers radio and push buttons: 2 counts as checked here, since they have no third state.
        b->setChecked(check != 0);
    } else if (auto* g = qobject_cast<QGroupBox*>(c)) {
        g->setChecked(check != 0);
    }
}

int GetCurSel(const QWidget* c) {
    if (auto* cb = qobject_cast<const QComboBox*>(c)) return cb->currentIndex();
    if (auto* l = qobject_cast<const QListWidget*>(c)) return l->currentRow();
    if (auto* t = qobject_cast<const QTabWidget*>(c)) return t->currentIndex();
    if (auto* t = qobject_cast<const QTabBar*>(c)) return t->currentIndex();
    return -1;
}

void SetCurSel(QWidget* c, int index) {
    if (!c) return;
    auto* cb = qobject_cast<QComboBox*>(c);
    // When ReselectUserPick keeps the user's pick, `index` is ignored.
    if (cb && ReselectUserPick(cb)) return;
    const QSignalBlocker block(c);
    // A QListWidget, a QTabWidget or a QTabBar is set whatever input it holds; only the combo box
    // defers to the user.
    if (cb)
        cb->setCurrentIndex(index);
    else if (auto* l = qobject_cast<QListWidget*>(c))
        l->setCurrentRow(index);
    else if (auto* t = qobject_cast<QTabWidget*>(c))
        t->setCurrentIndex(index);
    else if (auto* t = qobject_cast<QTabBar*>(c))
        t->setCurrentIndex(index);
}

}  // namespace plat
