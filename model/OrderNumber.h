#pragma once
// The order number's grouped display form (7-5-4 characters, "8QA7301-5EB20-4AB1").

#include <QString>

// Inserts '-' before index 12, then before index 7; shorter texts get fewer dashes.
QString FormatOrderNumber(const QString& text);
// The text without its two dashes when it is longer than 13 characters with '-' at index 7
// and index 13; otherwise an empty text.
QString StripOrderNumber(const QString& text);
