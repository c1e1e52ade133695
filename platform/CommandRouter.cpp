/*
 * Keeps handlers, range handlers, update rules and refusal handlers per command id, and joins them
 * to the Qt actions and shortcuts it makes, whose signals all lead to Execute. Query builds a
 * command's state from whether it has a handler and then from its rule. Execute calls Query again
 * before running anything, so the enabled flag an action or shortcut last showed is never what
 * decides. After a handler has run, UpdateActions pushes fresh state into every action made so
 * far.
 */
#include "platform/CommandRouter.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace plat {

CommandRouter::CommandRouter(QObject* parent) : QObject(parent) {}

CommandRouter::~CommandRouter() {
    // Shortcuts are children of their windows, not of the router, so they are disabled and handed
    // to deleteLater here.
    ClearAccelerators();
}

void CommandRouter::OnCommand(unsigned id, Handler handler) {
    // Replaces any earlier handler for the id; an empty function counts as no handler in
    // HasHandler and Execute.
    m_handlers[id] = std::move(handler);
}

void CommandRouter::OnCommandRange(unsigned first, unsigned last, std::function<void(unsigned)> handler) {
    // Both bounds count: first 100 and last 103 cover four ids. When ranges overlap, the one
    // registered first wins in FindRange.
    m_ranges.push_back({first, last, std::move(handler)});
}

void CommandRouter::OnUpdate(unsigned id, UpdateRule rule) {
    m_rules[id] = std::move(rule);
}

void CommandRouter::OnRefused(unsigned id, Handler handler) {
    m_refused[id] = std::move(handler);
}

const CommandRouter::RangeHandler* CommandRouter::FindRange(unsigned id) const {
    for (const RangeHandler& r : m_ranges)
        if (id >= r.first && id <= r.last) return &r;
    return nullptr;
}

bool CommandRouter::HasHandler(unsigned id) const {
    const auto it = m_handlers.find(id);
    return (it != m_handlers.end() && it->second) || FindRange(id) != nullptr;
}

CmdUI CommandRouter::Query(unsigned id) const {
    CmdUI ui;
    ui.id = id;
    ui.enabled = HasHandler(id);
    const auto rule = m_rules.find(id);
    if (rule != m_rules.end() && rule->second) {
        // The rule starts from `enabled` already set by HasHandler, so a rule that never calls
        // Enable leaves that value as it is.
        rule->second(ui);
        // A rule cannot make a command without a target usable.
        if (!HasHandler(id)) ui.enabled = false;
    }
    return ui;
}

bool CommandRouter::Execute(unsigned id) {
    const CmdUI ui = Query(id);
    if (!ui.enabled) {
        const auto refused = m_refused.find(id);
        // A refusal handler runs only when the command has a handler, so a command that is
        // disabled for lack of a target stays silent.
        if (refused != m_refused.end() && refused->second && HasHandler(id)) {
            const Handler handler = refused->second;
            handler();
        }
        return false;
    }
    const auto it = m_handlers.find(id);
    if (it != m_handlers.end() && it->second) {
        // Copy: a handler may replace its own registration (menu reload).
        const Handler handler = it->second;
        handler();
    } else if (const RangeHandler* r = FindRange(id)) {
        // Copied for the same reason as above: a handler that registers another range may
        // reallocate m_ranges.
        const auto handler = r->handler;
        handler(id);
    } else {
        return false;
    }
    // The handler may have changed what the rules decide, so every action is brought up to date at
    // once.
    UpdateActions();
    return true;
}

QAction* CommandRouter::FindAction(unsigned id) const {
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

QAction* CommandRouter::Action(unsigned id) {
    if (QAction* a = FindAction(id)) return a;
    // Parented to the router, which therefore deletes it; m_actions holds only a non-owning
    // pointer.
    auto* action = new QAction(this);
    action->setData(id);
    // The action's own enabled state may be stale: the rule is asked again before the command runs.
    connect(action, &QAction::triggered, this, [this, id] {
        Execute(id);
        // Execute refreshes the actions only when it runs a handler; this call also covers a
        // refusal, so a checkable action gets back the mark its rule gives.
        UpdateActions();
    });
    m_actions[id] = action;
    const CmdUI ui = Query(id);
    action->setEnabled(ui.enabled);
    action->setCheckable(ui.checkable);
    action->setChecked(ui.checked);
    return action;
}

void CommandRouter::SetRadioGroup(const std::vector<unsigned>& ids) {
    if (!m_radioGroup) {
        m_radioGroup = new QActionGroup(this);
        // ExclusiveOptional lets every action in the group be unchecked, which a rule may ask for.
        m_radioGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    }
    for (unsigned id : ids) {
        QAction* a = Action(id);
        a->setCheckable(true);
        m_radioGroup->addAction(a);
    }
}

void CommandRouter::UpdateActions() {
    for (const auto& [id, action] : m_actions) {
        const CmdUI ui = Query(id);
        action->setEnabled(ui.enabled);
        // An action in the radio group stays checkable even when its rule sets no mark.
        if (ui.checkable || action->actionGroup()) {
            action->setCheckable(true);
            action->setChecked(ui.checked);
        } else {
            // The mark is cleared first, so an action that stops being checkable does not keep a
            // stale check.
            action->setChecked(false);
            action->setCheckable(false);
        }
    }
}

void CommandRouter::AddAccelerator(QWidget* window, const QString& keys, unsigned id) {
    // PortableText parses the key names in their untranslated form, such as "Ctrl+S".
    auto* shortcut = new QShortcut(QKeySequence(keys, QKeySequence::PortableText), window);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setAutoRepeat(false);
    connect(shortcut, &QShortcut::activated, this, [this, id] { Execute(id); });
    // A shortcut that its window deletes first leaves the list, so ClearAccelerators never reaches
    // a dangling pointer.
    connect(shortcut, &QObject::destroyed, this, [this, shortcut] { std::erase(m_shortcuts, shortcut); });
    m_shortcuts.push_back(shortcut);
}

void CommandRouter::ClearAccelerators() {
    // Works on a copy, so the list is already empty if a shortcut is destroyed while the loop
    // runs.
    const auto shortcuts = m_shortcuts;
    m_shortcuts.clear();
    // The command that clears them may have come from one of them: each stops now and is
    // deleted once its signal has returned.
    for (QObject* s : shortcuts) {
        static_cast<QShortcut*>(s)->setEnabled(false);
        s->deleteLater();
    }
}

}  // namespace plat
