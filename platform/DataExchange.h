#pragma once
// Dialog data exchange: DoDataExchange lists which member goes with which control, and
// UpdateData runs it in one direction. Loading (saveAndValidate false) writes the members
// into the controls without change notifications; saving parses the controls into the
// members. A text that is no number is refused: it shows the usual prompt ("Geben Sie eine
// ganze Zahl ein." ...), the control shows the member again, and the exchange goes on, so what
// the user typed into the fields after it still reaches their members. UpdateData returns
// false, with the focus on the first refused control.
//
// A number outside its field's range is refused the same way: the range helpers report it and
// deal with the member (bring it into the range, or leave it), then the exchange goes on. Other
// failures (a control missing, a text too long for DDV_MaxChars) stop the exchange there.
//
// Values the user did not edit: storing a control that shows exactly the member's own text
// keeps the member as it is, so a lossy text form ("%.6g" of a float, say) never changes a
// value the user left alone, and the range checks stay silent for it. The typed helpers
// (DataExchangeTyped.h) go further and remember the text each load put in.
//
// Choices after a failure: a dialog may ask UpdateData to run the exchange a second time
// after a failure with m_bChoicesOnly set. Then every text and number is left alone and only
// the choices (check boxes, radio groups, lists) are stored, so a refused number does not
// drop the other changes the user made.

#include <QString>
#include <QWidget>
#include <cstdint>

namespace plat {

// String ids of the data-exchange prompts (resources/strings/app.txt).
constexpr unsigned IDP_PARSE_INT = 61712;
constexpr unsigned IDP_PARSE_REAL = 61713;
constexpr unsigned IDP_PARSE_INT_RANGE = 61714;
constexpr unsigned IDP_PARSE_REAL_RANGE = 61715;
constexpr unsigned IDP_PARSE_STRING_SIZE = 61716;
constexpr unsigned IDP_PARSE_RADIO_BUTTON = 61717;
constexpr unsigned IDP_PARSE_BYTE = 61718;
constexpr unsigned IDP_PARSE_UINT = 61719;

// Thrown by DataExchange::Fail and caught by UpdateData.
struct DataExchangeFailure {};

// Dynamic property holding the text the last load put into a control.
inline constexpr const char* kLoadedTextProperty = "ddxLoadedText";
// True when the control shows what the last load put in, and (an edit) was not typed into
// since the program last set its text.
bool IsTextUnchanged(const QWidget* control);
// Notes what `control` shows as the text the last load put in (none while it keeps the user's
// input over the load, so that a store takes that input).
void NoteLoadedText(QWidget* control);
// A list without an edit, a check box or a radio button.
bool IsChoice(const QWidget* control);

class DataExchange {
public:
    DataExchange(QWidget* dialog, bool saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

    // The control with `id`; a missing control is a fault of the dialog and stops the exchange.
    QWidget* PrepareCtrl(int id);
    // Shows the prompt `promptId` (its text formatted with the arguments, when given) and fails.
    [[noreturn]] void FailWithPrompt(unsigned promptId, const QString& a1 = QString(), const QString& a2 = QString());
    // Focuses the last control (selecting an edit's text) and stops the exchange.
    [[noreturn]] void Fail();
    // Notes that the last control's entry was refused and reported; the exchange goes on.
    void Refuse();
    // Shows the prompt `promptId`, puts `shown` (the member's text) into the last control and
    // refuses its entry; the exchange goes on.
    void RefuseWithPrompt(const QString& shown, unsigned promptId, const QString& a1 = QString(),
                          const QString& a2 = QString());
    // True when an entry was refused so far; LastRefused, for the last control.
    bool Refused() const { return m_firstRefused != nullptr; }
    bool LastRefused() const { return m_bLastRefused; }
    // Focuses the first refused control, selecting its text.
    void FocusFirstRefused() const;
    QWidget* LastControl() const { return m_lastControl; }
    // True while storing choices only: text and number exchanges do nothing.
    bool SkipsValues() const { return m_bSaveAndValidate && m_bChoicesOnly; }

    const bool m_bSaveAndValidate;
    QWidget* const m_pDlgWnd;
    bool m_bChoicesOnly = false;
    // Set by the last text exchange when it kept its member (the text was the member's own).
    bool m_bLastKept = false;

private:
    QWidget* m_lastControl = nullptr;
    QWidget* m_firstRefused = nullptr;
    bool m_bLastRefused = false;
};

// Text of edits and other text controls. Numbers are written in the C format ("%d", "%u",
// "%.6g" for float, "%.15g" for double) and read back strictly: surrounding blanks are
// allowed, anything else that is not part of the number fails.
void DDX_Text(DataExchange& dx, int id, QString& value);
void DDX_Text(DataExchange& dx, int id, int& value);
void DDX_Text(DataExchange& dx, int id, unsigned& value);
void DDX_Text(DataExchange& dx, int id, int16_t& value);
void DDX_Text(DataExchange& dx, int id, uint8_t& value);
void DDX_Text(DataExchange& dx, int id, float& value);
void DDX_Text(DataExchange& dx, int id, double& value);

// True when a store should judge the last control's value: its text exchange took a new
// value (the text was not the member's own, nor the loaded text of a typed helper). The range checks judge only what
// the user typed; a value shown as loaded passes without a message.
bool ChecksTypedValue(const DataExchange& dx);

// Loading limits an edit to `maxChars`; saving rejects a longer text.
void DDV_MaxChars(DataExchange& dx, const QString& value, int maxChars);
void DDV_MinMaxInt(DataExchange& dx, int value, int minVal, int maxVal);
void DDV_MinMaxDouble(DataExchange& dx, double value, double minVal, double maxVal);

// Check box state 0, 1 or 2 (indeterminate).
void DDX_Check(DataExchange& dx, int id, int& value);
// Radio group that starts with control `id`: the index of the checked button, -1 for none.
// The group is the buttons of the first button's QButtonGroup, else the radio buttons that
// share its parent, in template order starting with it.
void DDX_Radio(DataExchange& dx, int id, int& value);
// Selected index of a combo box (or list), -1 for none.
void DDX_CBIndex(DataExchange& dx, int id, int& index);

// Binds a member pointer to the control (fails when the control is not of that kind).
template <class T>
void DDX_Control(DataExchange& dx, int id, T*& control) {
    T* c = qobject_cast<T*>(dx.PrepareCtrl(id));
    if (!c) dx.Fail();
    control = c;
}

}  // namespace plat
