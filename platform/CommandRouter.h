#pragma once
// Commands by numeric id, as menus, toolbar buttons and accelerators issue them.
//
// Every command has at most one handler and one update rule. The rule decides, each time the
// user interface is refreshed and again right before a command runs, whether the command is
// enabled and which mark it carries. A command without a handler is disabled, so a menu item
// whose target does not exist yet cannot be chosen. An accelerator runs its command only when
// the rule, evaluated at that moment, enables it.

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <vector>

class QAction;
class QActionGroup;
class QWidget;

namespace plat {

// State of one command as an update rule leaves it.
struct CmdUI {
    unsigned id = 0;
    bool enabled = true;
    bool checkable = false;  // a rule that sets a mark makes the command checkable
    bool checked = false;
    bool radio = false;  // the mark is drawn as a radio mark

    void Enable(bool on = true) { enabled = on; }
    void SetCheck(bool on) {
        checkable = true;
        checked = on;
    }
    void SetRadio(bool on) {
        checkable = true;
        radio = true;
        checked = on;
    }
};

class CommandRouter : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void()>;
    using UpdateRule = std::function<void(CmdUI&)>;

    explicit CommandRouter(QObject* parent = nullptr);
    ~CommandRouter() override;

    void OnCommand(unsigned id, Handler handler);
    // One handler for a range of ids (recent files); it receives the id.
    void OnCommandRange(unsigned first, unsigned last, std::function<void(unsigned)> handler);
    void OnUpdate(unsigned id, UpdateRule rule);
    // Runs when Execute refuses `id` because its rule disables it now (to tell the user why).
    void OnRefused(unsigned id, Handler handler);
    bool HasHandler(unsigned id) const;

    // The state of a command now: disabled without handler, else what its rule says.
    CmdUI Query(unsigned id) const;
    // Runs the command when its rule enables it now. True when the handler ran.
    bool Execute(unsigned id);

    // The action that stands for `id` in menus and toolbars (made on first use; the router
    // owns it). Triggering it runs Execute.
    QAction* Action(unsigned id);
    QAction* FindAction(unsigned id) const;
    // Puts the actions of `ids` into one group whose marks are drawn as radio marks.
    void SetRadioGroup(const std::vector<unsigned>& ids);
    // Applies Query to every action made so far.
    void UpdateActions();
    // Binds a key sequence to a command on `window` (window-wide shortcut).
    void AddAccelerator(QWidget* window, const QString& keys, unsigned id);
    // Drops all accelerators added to `window`.
    void ClearAccelerators();

private:
    struct RangeHandler {
        unsigned first;
        unsigned last;
        std::function<void(unsigned)> handler;
    };
    const RangeHandler* FindRange(unsigned id) const;

    std::map<unsigned, Handler> m_handlers;
    std::vector<RangeHandler> m_ranges;
    std::map<unsigned, UpdateRule> m_rules;
    std::map<unsigned, Handler> m_refused;
    std::map<unsigned, QAction*> m_actions;
    std::vector<QObject*> m_shortcuts;
    QActionGroup* m_radioGroup = nullptr;
};

}  // namespace plat
