/*
 * Turns each message box into one output line and answers it at once with the default button for
 * its flags.
 */
#include "app/UnattendedMessages.h"

QString UnattendedMessageLine(const plat::MessageRequest& request) {
    QString text = request.text;
    // The pair is replaced first, so "a\r\nb" gives one blank, not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    return QString::number(request.textId) + QStringLiteral(": ") + text.trimmed();
}

int StderrMessagePresenter::Show(const plat::MessageRequest& request) {
    std::fprintf(m_out, "%s\n", UnattendedMessageLine(request).toUtf8().constData());
    std::fflush(m_out);
    return plat::DefaultAnswer(request.flags);
}
