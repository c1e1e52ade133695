/*
 * Installs itself as the file dialog presenter, logs every request and answers from a queue,
 * restoring the earlier presenter when destroyed.
 */
#include "support/FileDialogScript.h"

namespace plat {

FileDialogScript::FileDialogScript() {
    m_previous = SetFileDialogPresenter(this);
}

FileDialogScript::~FileDialogScript() {
    SetFileDialogPresenter(m_previous);
}

QString FileDialogScript::Run(const FileDialogRequest& request) {
    return RunChoosingFilter(request, nullptr);
}

QString FileDialogScript::RunChoosingFilter(const FileDialogRequest& request, int* chosenFilter) {
    m_requests.push_back(request);
    // The reported filter starts as the request's own, so a cancel or an answer with -1 leaves it
    // unchanged.
    if (chosenFilter) *chosenFilter = request.filterIndex;
    if (m_answers.empty()) return {};
    const Answer answer = m_answers.front();
    m_answers.pop_front();
    if (chosenFilter && answer.filterIndex >= 0) *chosenFilter = answer.filterIndex;
    return answer.path;
}

}  // namespace plat
