#pragma once
// What the user can change on the pages (and beside them): the state of every input control (editable text,
// list selection, check and radio state, spin value), in a fixed order. Two equal states mean
// nobody has changed an input in between; display fields are left out, so a live refresh
// does not count as a change.

#include <QStringList>
#include <QWidget>

QStringList PageInputState(const QList<QWidget*>& pages);
