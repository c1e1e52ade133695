#pragma once
// Show, enable and lamp rules as data: a page lists its rules in a table of control id ->
// condition and runs the table on every update, so the rules can be read (and tested) as a
// table instead of being spread over branches.
//
// `Ctx` is whatever the page evaluates its conditions on (usually a small struct of the words
// and flags read for this update); conditions are plain functions of it:
//
//     struct State { uint16_t errors1; bool analogModule; };
//     constexpr LampRule<State> kLamps[] = {
//         {1012, 0, [](const State& s) { return (s.errors1 >> 9) & 1; }},
//         {1030, 1575, [](const State& s) { return ...; }, [](const State& s) { return s.analogModule; }},
//     };
//     ApplyLampRules(*this, std::span(kLamps), state);

#include <QAbstractButton>
#include <span>

#include "pages/ParDialog.h"

enum class RuleAction {
    Show,    // shown when the condition holds, hidden otherwise (recorded as group head 1/2)
    Enable,  // enabled when it holds
};

template <class Ctx>
struct ControlRule {
    unsigned id;
    RuleAction action;
    bool (*when)(const Ctx&);
};

// A lamp lit when `lit` holds. With a gate: while the gate holds the caption is enabled and the
// lamp follows `lit`; otherwise caption and lamp are both dark. Without a gate (null) the
// caption is left alone.
template <class Ctx>
struct LampRule {
    unsigned lamp;
    unsigned caption;  // 0: none
    bool (*lit)(const Ctx&);
    bool (*gate)(const Ctx&) = nullptr;
};

template <class Ctx>
void ApplyControlRules(CParDialog& page, std::span<const ControlRule<Ctx>> rules, const Ctx& ctx) {
    for (const ControlRule<Ctx>& r : rules) {
        const bool on = r.when(ctx);
        if (r.action == RuleAction::Show) {
            if (QWidget* w = page.GetDlgItemTracked(r.id, on ? CParDialog::kItemShown : CParDialog::kItemHidden))
                w->setVisible(on);
        } else if (QWidget* w = page.GetDlgItemTracked(r.id)) {
            w->setEnabled(on);
        }
    }
}

template <class Ctx>
void ApplyLampRules(CParDialog& page, std::span<const LampRule<Ctx>> rules, const Ctx& ctx) {
    for (const LampRule<Ctx>& r : rules) {
        const bool open = !r.gate || r.gate(ctx);
        if (r.gate && r.caption)
            if (QWidget* c = page.GetDlgItemTracked(r.caption)) c->setEnabled(open);
        if (QWidget* lamp = page.GetDlgItemTracked(r.lamp)) lamp->setEnabled(open && r.lit(ctx));
    }
}
