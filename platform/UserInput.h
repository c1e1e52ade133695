#pragma once
// What the user changed in a dialog and the program has not taken yet.
//
// Every input of a dialog template (an edit, a spin box, a list, a check box, a radio group)
// of a dialog that shows the parameter set (CDialog::KeepsUserInput: the parameter pages) is
// watched from the moment its controls exist. What the user does to it (typing, a pick, a
// tick, a step of an up-down control into its buddy) marks it as holding user input. While it
// holds that mark, setting its value from code does nothing: SetControlText, SetCheck and
// SetCurSel (and so data exchange, SetDlgItemText, CheckDlgButton, up-down positions) leave it
// showing what the user made. A list refilled from code selects the user's pick again when the
// new items still have it. So a handler that shows the dialog's values again cannot drop what
// was typed or picked, whichever way it shows them.
//
// The mark goes when the input is taken or refused:
// - a store reaches the control and puts its value where it stays (a dialog's members; for a
//   page, the page's store into the parameter set), or refuses it with its message and shows
//   the stored value;
// - the control's own handler runs on it (a leave handler, a choice's handler that writes the
//   set at once, the step of its up-down control): the handler decides what it shows. What a
//   handler of the control's own change leaves there as the user made it, without a word,
//   stays the user's;
// - the whole set is replaced (a file, a read, a new set): ReleaseUserInputBelow.

#include <QVariant>
#include <QWidget>
#include <optional>

class QComboBox;

namespace plat {

// True while `control` (or, for a radio button, its group) holds input the program has not
// taken or refused yet.
bool HoldsUserInput(const QWidget* control);
// Marks `control` as changed by the user (a radio button: its whole group).
void NoteUserInput(QWidget* control);
// Takes the mark away: the input was taken or refused (a radio button: its whole group).
void ReleaseUserInput(QWidget* control);
// Takes every mark below `root` away (the set the inputs showed has been replaced).
void ReleaseUserInputBelow(QWidget* root);
// A list holding the user's pick selects it again (after a refill, or over a selection made
// from code); true when it did. A pick the list no longer has takes the mark away, unless
// `refilling`: while items are put in one by one (each with its code after its text), the pick
// may yet come, and the selection from code that ends the refill decides.
bool ReselectUserPick(QComboBox* combo, bool refilling = false);
// What an input shows, in one text: an edit's text, a list's selection, a button's state.
QString InputValue(const QWidget* control);
// A pick or a tick that an input holds as the user's, to be put into the same input of a
// dialog made anew (the pages rebuilt in another language while a job holds the set): a
// list's item by its code (its row when it has none, the texts being the language's), a
// button's state.
struct HeldChoice {
    QVariant code;
    int row = -1;
    bool checked = false;
};
// The choice `control` holds as the user's; none for an edit, or an input without the mark.
std::optional<HeldChoice> HeldChoiceOf(const QWidget* control);
// Shows `choice` in `control` and marks it as the user's again, without running the control's
// handlers: it is what the user made before. A list without that item keeps what it shows.
void PutHeldChoice(QWidget* control, const HeldChoice& choice);
// Watches every input below `root` for what the user does to it.
void WatchUserInput(QWidget* root);

}  // namespace plat
