#pragma once
// The messages a job ends with: a refusal, a lost link, another actuator on the cable, a file
// that cannot be written ... A job's timers run on in the event loop of every box, so a job may
// come to such an end while a question about it stands: the progress window's Cancel question,
// or a question the close asked during the job. That question asks about nothing any more. It
// goes before the job's last message, which would otherwise stand over it and leave it asking
// after its OK. Every message that ends a job comes through here.

#include <QString>

#include "platform/MessageBox.h"

// Takes down every question about the running job that is still open, each as if answered the
// way that keeps everything as it is ("Nein" to a Cancel of the transfer, Cancel to the close's
// save question). Called once the job's end is decided, before its last message (or the first
// of several).
void DropJobQuestions();

// A message that ends the job showing it: the open questions go, then the box.
int JobEndMessageRes(unsigned textId, unsigned captionId = 0, unsigned flags = plat::MB_OK);
int JobEndMessageText(const QString& text, unsigned captionId, unsigned flags, unsigned textId = 0);

// Held while a question outside the progress window stands during a job (the close's questions):
// the box that asks is given Box(), and a message ending the job takes it down as if
// `answerWhenJobEnds` had been given.
class JobQuestion {
public:
    explicit JobQuestion(int answerWhenJobEnds);
    ~JobQuestion();
    JobQuestion(const JobQuestion&) = delete;
    JobQuestion& operator=(const JobQuestion&) = delete;

    // Where the asking box puts its number (plat::MessageBoxRes).
    unsigned* Box() { return &m_nBox; }

private:
    friend void DropJobQuestions();
    unsigned m_nBox = 0;
    int m_nAnswer;
};
