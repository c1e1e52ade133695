#pragma once
// The log of the firmware dialogs: text kept in the dialog's member and in its log edit, the
// edit kept at its last line.

#include <QString>

class QPlainTextEdit;

// Appends `text` (and a line end when asked) to `log` and to `edit` (may be null).
void AppendUploadLog(QString& log, QPlainTextEdit* edit, const QString& text, bool lineEnd);
