#pragma once
// The base of every parameter page: a modeless child dialog of the parameter view that loads
// the parameter set into its controls and stores them back (UpdatePage), remembers which
// controls it has touched and whether it showed or hid a group (so the navigation tree can
// leave hidden groups out), and highlights one caption yellow for the navigation tree.
//
// Enter and Escape never close a page: OnOK and OnCancel do nothing.

#include <QPointer>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Dialog.h"

class CParDoc;
class QAbstractButton;

class CParDialog : public plat::CDialog {
    Q_OBJECT
public:
    // States recorded in the control-state map.
    enum ItemState : unsigned {
        kItemUsed = 0,    // looked up, filled, enabled or marked; visibility unknown
        kItemShown = 1,   // head of a group the page has just shown
        kItemHidden = 2,  // head of a group the page has just hidden
    };

    explicit CParDialog(int templateId, QWidget* parent = nullptr);
    ~CParDialog() override;

    // Records `state` for `id`, then returns the control (null when the page has none).
    QWidget* GetDlgItemTracked(unsigned id, unsigned state = kItemUsed);
    // False only for a control the page recorded as hidden.
    int IsItemShown(unsigned id) const;
    // Moves the yellow highlight to `id` (see the definition for the exact rules).
    void MarkItem(unsigned id, int bRemark);
    unsigned GetMarkedId() const { return m_nMarkedId; }
    // The recorded state of `id`, -1 when the map does not hold it.
    int ItemStateOf(unsigned id) const;

    // Non-zero: parameter set (and live values) into the controls; zero: controls into the set.
    // A store first commits what the user typed and has not left yet, through the field's own
    // leave handler (same conversion, limits and range message), whoever asks for the store.
    void UpdatePage(int bLoad);
    // The exchange stores into the page's members; the set takes them with UpdatePage(0) only.
    bool ExchangeTakesInput() const override { return false; }
    // The reload the jobs ask for after their steps (live values, counters, curves). A page
    // that shows live data may do less than a full load; the default is UpdatePage(1).
    virtual void RefreshLive() { UpdatePage(1); }
    // Creates the page's window as a hidden child of the parameter view. `doc` is the
    // document, kept by the pages that read live values.
    virtual bool CreatePage(QWidget* view, CParDoc* doc) = 0;

protected:
    // The page's own load (non-zero) or store (zero), called by UpdatePage.
    virtual void DoUpdatePage(int bLoad) = 0;
    void OnOK() override {}
    void OnCancel() override {}
    // A refused number keeps the page's other edits: the lists and check boxes are stored
    // whatever a number did.
    bool StoresChoicesAfterFailure() const override { return true; }
    // Leaving a field runs its handler only when the user changed the field (typed into it,
    // or it no longer shows its loaded text): a value passed over with the keyboard or the
    // mouse stays exactly as loaded. And only while the page may store into the set (no job
    // fills it).
    bool AcceptsKillFocus(QWidget* control) const override;
    // An up-down control steps only while the page may store: its handler writes the set.
    bool AcceptsDeltaPos(int id) const override;
    // An up-down arrow takes no focus, and neither does a push button clicked by Enter as the
    // default button: the field being typed in is not left. Before such a step or click is
    // handled, the input typed and not left is taken exactly as leaving it would take it
    // (CommitPendingInput, the store's own first step), so a handler that shows the page's
    // values again shows that input and not the value from before, and a step of the field's
    // own arrow starts from what was typed.
    void OnBeforeUserAction(int id) override;
    // Maps `handler` to control `id` whose user action writes the parameter set at once (a
    // choice list, a check box or radio button, a preset or dialog button). A job owns the set
    // it fills or sends from its first step to its last, so while the page may not store such
    // a control takes no user input: keys other than Tab, mouse, wheel and mnemonic are
    // swallowed, and a click made from code runs no handler and gives the buttons their check
    // states back. The control goes on showing what it showed; the user chooses again once the
    // job has ended. The show and enable rules the handler runs belong to a choice made, so
    // they wait as well.
    void MapSetChoice(int id, plat::Notify code, std::function<void()> handler);
    // What the user changed on a page stays until the page's store takes or refuses it.
    bool KeepsUserInput() const override { return true; }
    // A choice mapped with MapSetChoice is taken into the set by its handler.
    bool HandlerTakesInput(int id) const override;
    // Installs the hold on the controls mapped with MapSetChoice, then loads the controls.
    bool OnInitDialog() override;

private:
    void HoldSetChoice(int id);

    // Controls mapped with MapSetChoice, and the check states of a button (and its radio
    // group) taken when it was pressed while the page may not store.
    std::vector<int> m_setChoiceIds;
    std::unordered_map<int, std::vector<std::pair<QPointer<QAbstractButton>, bool>>> m_heldCheckStates;
    unsigned m_nMarkedId = 0;
    std::unordered_map<unsigned, unsigned> m_mapItemState;
};
