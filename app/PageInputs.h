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
// True when an input of `areas` keeps what the user changed and no store has taken yet (it
// kept it over a load, so the state read after that load shows the change already).
bool HoldsAnyUserInput(const QList<const QWidget*>& areas);

// False for a tab whose controls never reach the parameter set: the observe page's command
// radios and bus setpoint go to the actuator live, the curve page's check boxes only choose
// the curves drawn. Their changes are no edit of the set.
bool TabHoldsSetInputs(int tab);

// A text the user typed into an edit (its own, or a spin box's or an editable combo box's)
// since the program last set the edit's text, or since the set and the pages last agreed.
struct TypedText {
    QPointer<QLineEdit> edit;
    QString text;
};

// Dynamic property of an edit: its text when the view last loaded the set into the pages or
// stored the pages into the set. A page that takes a value when its field is left shows it
// again as its own (the edit no longer counts as modified, and its load text is the new one),
// yet the set has it only after the next store; until then the edit's text differs from this.
inline constexpr const char* kSetShownTextProperty = "setShownText";

// Notes each editable edit's text in `areas` as the one the set and the pages agree on.
void NoteSetShown(const QList<const QWidget*>& areas);

// The typed texts of the editable edits in `areas`: typed since the program last set the text,
// no longer what the last load showed, or not what the set and the pages last agreed on.
std::vector<TypedText> TypedTexts(const QList<const QWidget*>& areas);

// Puts each typed text back into its edit where something else has replaced it since, still
// marked as typed, so that the next store takes it. The page's handlers are not run: the
// text is what the edit showed before.
void RestoreTypedTexts(const std::vector<TypedText>& typed);
