#pragma once
// What decides whether the user has edited the set since the pages showed it: the state of the
// input controls (editable text, list selection, check and radio state, spin value) of the
// pages and of the navigation view's tag field, in a fixed order. Two equal states mean nobody
// has changed an input in between. Display fields (read-only texts) are left out, so a live
// refresh does not count as a change; nor does anything outside these areas (toolbar, menus,
// the explorer pane).

#include <QList>
#include <QStringList>

class QWidget;

// The input state of `areas`: each area itself (the tag field is one control) and every
// control inside it (a page), area by area in the given order.
QStringList PageInputState(const QList<const QWidget*>& areas);

// False for a tab whose controls never reach the parameter set: the observe page's command
// radios and bus setpoint go to the actuator live, the curve page's check boxes only choose
// the curves drawn. Their changes are no edit of the set.
bool TabHoldsSetInputs(int tab);
