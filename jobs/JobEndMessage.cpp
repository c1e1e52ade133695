#include "jobs/JobEndMessage.h"

#include <algorithm>
#include <vector>

#include "jobs/TransferProgress.h"

namespace {
// The questions standing now, innermost last.
std::vector<JobQuestion*> s_questions;
}  // namespace

JobQuestion::JobQuestion(int answerWhenJobEnds) : m_nAnswer(answerWhenJobEnds) {
    s_questions.push_back(this);
}

JobQuestion::~JobQuestion() {
    s_questions.erase(std::find(s_questions.begin(), s_questions.end(), this));
}

void DropJobQuestions() {
    TransferWindow().DropQuestion();
    // A box already answered is no longer open: taking it down does nothing.
    const std::vector<JobQuestion*> open = s_questions;
    for (const JobQuestion* q : open) plat::WithdrawMessageBox(q->m_nBox, q->m_nAnswer);
}

int JobEndMessageRes(unsigned textId, unsigned captionId, unsigned flags) {
    DropJobQuestions();
    return plat::MessageBoxRes(textId, captionId, flags);
}

int JobEndMessageText(const QString& text, unsigned captionId, unsigned flags, unsigned textId) {
    DropJobQuestions();
    return plat::MessageBoxText(text, captionId, flags, textId);
}
