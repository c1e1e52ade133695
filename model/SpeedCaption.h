#pragma once
// Captions of the speed fields when the positioning times are shown in minutes.

#include <QString>

// String id of the minutes unit, "min/90°".
constexpr unsigned IDS_UNIT_MINUTES = 10709;

// A copy of `caption`; with bMinutes set, everything between its first "[" and its last "]"
// becomes "min/90°" (the brackets stay). A caption without both brackets comes back as it is.
QString ReplaceUnitByMinutes(const QString& caption, int bMinutes);
