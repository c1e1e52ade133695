#pragma once
// The dialog base: a QDialog built from the template with the same id, reached by control id.
//
// - DoModal loads the template, runs OnInitDialog (which by default loads the members into the
//   controls with UpdateData(false)) and returns IDOK, IDCANCEL or the value given to EndDialog.
//   The controls are rebuilt for every DoModal, as a window made afresh from the template.
// - Create shows the dialog modeless; DestroyWindow takes it down again (the object stays).
// - The buttons with ids IDOK and IDCANCEL, Enter on a default button, Escape and the window's
//   close button go to OnOK and OnCancel. OnOK saves the controls (UpdateData(true)) and ends
//   with IDOK only when that succeeds.
// - Notifications (MapCommand, MapNotify) are sent only for what the user does: a value set
//   from code, through these helpers or data exchange, sends none.
// - A dialog built without a parent belongs to the main window.

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

#include "platform/DataExchange.h"
#include "platform/MessageBox.h"
#include "platform/SpinButton.h"
#include "platform/Timers.h"

namespace plat {

// Control notifications.
enum Notify {
    BN_CLICKED,      // button pressed
    EN_CHANGE,       // edit text (or spin box value) changed by the user
    CBN_SELCHANGE,   // combo box selection picked by the user
    LBN_SELCHANGE,   // list selection changed
    TCN_SELCHANGE,   // tab changed
    TVN_SELCHANGED,  // tree item changed
    EN_KILLFOCUS     // the user moved the focus away from the control (mouse, Tab, shortcut);
                     // focus moved from code (a failed exchange, a page switch) sends none
};

class CDialog : public QDialog, public TimerOwner {
    Q_OBJECT
public:
    explicit CDialog(int templateId, QWidget* parent = nullptr);
    ~CDialog() override;

    int GetTemplateId() const { return m_templateId; }

    // IDOK, IDCANCEL or the EndDialog value; -1 when the template cannot be loaded.
    virtual int DoModal();
    // Modeless, as a window of its own.
    virtual bool Create(QWidget* parent = nullptr);
    // As Create, but not shown yet: the caller places the window first and shows it then, so
    // that it is mapped where it belongs instead of where the window system puts a new one.
    bool CreateHidden(QWidget* parent = nullptr);
    // Modeless, embedded in `parent` as a child control (pages, panes).
    bool CreateChild(QWidget* parent);
    virtual bool DestroyWindow();
    // True while the controls exist (between Create/DoModal and DestroyWindow/the end of DoModal).
    bool IsWindow() const { return m_root != nullptr; }
    void EndDialog(int result);

    QWidget* GetDlgItem(int id) const;
    template <class T>
    T* GetDlgItemAs(int id) const {
        return qobject_cast<T*>(GetDlgItem(id));
    }
    void SetDlgItemText(int id, const QString& text);
    QString GetDlgItemText(int id) const;
    void SetDlgItemInt(int id, int value);
    // The number in the control's text; *ok tells whether it parsed.
    int GetDlgItemInt(int id, bool* ok = nullptr) const;
    void EnableDlgItem(int id, bool enable = true);
    void ShowDlgItem(int id, bool show = true);
    void CheckDlgButton(int id, int check);
    int IsDlgButtonChecked(int id) const;
    // Checks `checkId` and clears the other buttons with ids first..last.
    void CheckRadioButton(int firstId, int lastId, int checkId);
    // The checked id of first..last, or 0.
    int GetCheckedRadioButton(int firstId, int lastId) const;

    // false: members into controls; true: controls into members, with validation. A store that
    // fails stores the choices once more when StoresChoicesAfterFailure says so.
    bool UpdateData(bool saveAndValidate = true);
    // A part of the exchange run on its own (one field's line of DoDataExchange, say), in either
    // direction, the way UpdateData runs the whole: a store returns false when its entry failed
    // or was refused, with the focus on it. A leave handler takes and shows its own field so:
    // the dialog's other fields, typed into and not left yet, keep their text for their own
    // handlers, so each goes through its own rules and a refused entry is reported once.
    bool ExchangeOne(const std::function<void(DataExchange&)>& exchange, bool saveAndValidate = true);
    // True when a store of the exchange (UpdateData(true), ExchangeOne) puts what it takes where
    // it stays: the user's input it reaches has been dealt with. A page stores into members that
    // go into the parameter set only with the page's own store (see CParDialog::UpdatePage).
    virtual bool ExchangeTakesInput() const { return true; }

    // Handlers for control notifications; they survive a rebuild of the controls. A control
    // and notification has one handler: mapping it again replaces the handler, so an
    // OnInitDialog that maps its handlers runs them once however often the window is made.
    void MapCommand(int id, std::function<void()> handler) { MapNotify(id, BN_CLICKED, std::move(handler)); }
    void MapNotify(int id, Notify code, std::function<void()> handler);
    // Runs the EN_KILLFOCUS handler of every control that holds input its handler has not taken
    // yet (the dialog accepts the leave and the text differs from what the handler last left),
    // exactly as leaving the control would. A store calls it first, so input typed and never
    // left (a toolbar button or a menu takes no focus) reaches the members through its own rule.
    // Returns the number of handlers run.
    int CommitPendingInput();
    // The controls with an EN_KILLFOCUS handler, in the order they were mapped.
    std::vector<int> KillFocusIds() const { return MappedIds(EN_KILLFOCUS); }
    // The controls with a handler for `code`, in the order they were mapped.
    std::vector<int> MappedIds(Notify code) const;

    // UDN_DELTAPOS of the up-down control `id`: the handler sees position and step before the
    // step is made, may change the step or set a position itself, and returns true to refuse.
    void MapDeltaPos(int id, std::function<bool(NMUPDOWN&)> handler);

    // The root of the loaded template (null before loading).
    QWidget* TemplateRoot() const { return m_root; }

    // Read-only edits look read-only (the grey face of the dialog) and take no typing focus.
    // Applied to every edit of the template after loading and whenever its read-only state
    // changes; `control` may be any widget (others are left alone).
    static void StyleReadOnlyEdit(QWidget* control);

protected:
    virtual void DoDataExchange(DataExchange& dx) { (void)dx; }
    // True: after a failed store the exchange runs again storing the choices only (check
    // boxes, radio groups, lists), so one refused number does not drop the other edits.
    virtual bool StoresChoicesAfterFailure() const { return false; }
    // Asked before an EN_KILLFOCUS handler runs for `control`; false drops the notification.
    virtual bool AcceptsKillFocus(QWidget* control) const {
        (void)control;
        return true;
    }
    // Asked before the UDN_DELTAPOS handler of up-down control `id` runs; false refuses the
    // step (the position and the buddy stay as they are).
    virtual bool AcceptsDeltaPos(int id) const {
        (void)id;
        return true;
    }
    // Runs before the handler of a user action that may come while a field being typed in
    // keeps the focus: an accepted step of an up-down control with a UDN_DELTAPOS handler (its
    // arrows take no focus), which then starts from the position the control has after this
    // call, a click on a button without a check state (Enter on a default button, a click
    // from code), and a choice taken in a list with a CBN_SELCHANGE handler (the mouse wheel
    // over a list changes it without taking the focus from the field). A check box takes the
    // focus when the user turns to it, and changes before any handler could run, so it does
    // not call it. The default does nothing.
    virtual void OnBeforeUserAction(int id) { (void)id; }
    // True for a dialog whose inputs show the parameter set: what the user changes there is
    // kept over every load until a store takes or refuses it (UserInput.h). A tool dialog whose
    // buttons put a choice (a folder picked, a mode's texts) into its fields says false.
    virtual bool KeepsUserInput() const { return false; }
    // True when the handler mapped to control `id` takes the control's value into the set
    // whenever it runs (a choice that writes the set at once): the user's input there is then
    // dealt with, whatever the handler shows.
    virtual bool HandlerTakesInput(int id) const {
        (void)id;
        return false;
    }
    // Runs after the controls exist; the default loads the members into them.
    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

private:
    bool LoadTemplate();
    void DestroyContent();
    using SharedHandler = std::shared_ptr<std::function<void()>>;
    void Connect(int id, Notify code, const SharedHandler& handler);
    void WatchReadOnlyEdits();
    void RunKillFocus(QWidget* control, const std::function<void()>& handler);
    void RunOwnHandler(int id, QWidget* control, const std::function<void()>& handler);

    struct Mapping {
        int id;
        Notify code;
        // Shared with the connections, which call whatever handler it holds at the time.
        SharedHandler handler;
    };

    int m_templateId;
    QWidget* m_root = nullptr;
    bool m_ended = false;
    std::vector<Mapping> m_mappings;
    std::vector<std::pair<int, std::function<bool(NMUPDOWN&)>>> m_deltaPos;
    bool m_bCommitting = false;
};

}  // namespace plat
