#pragma once
// Reading and setting a control's value whatever its kind, without sending the change
// notifications that user actions send: a value set from code never looks like an edit.
// Code that sets a control through the widget's own API should hold a QSignalBlocker on it
// for the same reason.
//
// An input that holds what the user changed and the program has not taken yet keeps it: the
// setters leave its value alone (a list selects the user's pick again). See UserInput.h.

#include <QString>
#include <QWidget>

namespace plat {

// Edits, labels, buttons, group boxes, combo boxes (the edit text) and spin boxes.
QString GetControlText(const QWidget* control);
void SetControlText(QWidget* control, const QString& text);

// Check boxes and radio buttons: 0 unchecked, 1 checked, 2 indeterminate.
int GetCheck(const QWidget* control);
void SetCheck(QWidget* control, int check);

// Current index of a combo box, list, tab widget or tab bar; -1 for none.
int GetCurSel(const QWidget* control);
void SetCurSel(QWidget* control, int index);

}  // namespace plat
