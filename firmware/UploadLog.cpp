/*
 * Appends the piece to the kept text and, when an edit is given, inserts it at the document's end
 * with the edit's signals blocked, then scrolls to the bottom.
 */
#include "firmware/UploadLog.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>

void AppendUploadLog(QString& log, QPlainTextEdit* edit, const QString& text, bool lineEnd) {
    const QString piece = lineEnd ? text + u'\n' : text;
    log += piece;
    if (!edit) return;
    const QSignalBlocker block(edit);
    QTextCursor end(edit->document());
    end.movePosition(QTextCursor::End);
    end.insertText(piece);
    edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->maximum());
}
