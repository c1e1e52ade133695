#pragma once
// What decides whether the user has edited the set since the pages showed it: the state of the
// input controls (editable text, list selection, check and radio state, spin value) of the
// pages and of the navigation view's tag field, in a fixed order. Two equal states mean nobody
// has changed an input in between. Display fields (read-only texts) are left out, so a live
// refresh does not count as a change; nor does anything outside these areas (toolbar, menus,
// the explorer pane).

#include <QList>
#include <QPointer>
#include <QStringList>
#include <vector>

class QLineEdit;
class QWidget;

// The input state of `areas`: each area itself (the tag field is one control) and every
// control inside it (a page), area by area in the given order.
QStringList PageInputState(const QList<const QWidget*>& areas);

// False for a tab whose controls never reach the parameter set: the observe page's command
// radios and bus setpoint go to the actuator live, the curve page's check boxes only choose
// the curves drawn. Their changes are no edit of the set.
bool TabHoldsSetInputs(int tab);

// A text the user typed into an edit (its own, or a spin box's or an editable combo box's)
// since the program last set the edit's text.
struct TypedText {
    QPointer<QLineEdit> edit;
    QString text;
};

// The typed texts of the editable edits in `areas`.
std::vector<TypedText> TypedTexts(const QList<const QWidget*>& areas);

// Puts each typed text back into its edit where something else has replaced it since, still
// marked as typed, so that the next store takes it. The page's handlers are not run: the
// text is what the edit showed before.
void RestoreTypedTexts(const std::vector<TypedText>& typed);
