/*
 * Stands in as the message presenter while it lives, logging each box and answering it from the
 * queued answers or else the default. A whileOpen hook runs with the box on an open stack, so
 * Withdraw called from the hook fixes that box's answer and leaves the queue untouched.
 */
#include "support/MessageRecorder.h"

#include <algorithm>

namespace plat {

MessageRecorder::MessageRecorder() {
    m_previous = SetMessagePresenter(this);
}

MessageRecorder::~MessageRecorder() {
    SetMessagePresenter(m_previous);
}

int MessageRecorder::Show(const MessageRequest& request) {
    m_shown.push_back(request);
    if (whileOpen) {
        m_open.push_back({request.serial, request.textId});
        whileOpen(request);
        // Read back after the hook: nested boxes shown from it have pushed and popped their own
        // entries, so back() is this box again.
        const OpenBox box = m_open.back();
        m_open.pop_back();
        if (box.withdrawn) return box.answer;
    }
    if (!m_answers.empty()) {
        const int a = m_answers.front();
        m_answers.pop_front();
        return a;
    }
    return DefaultAnswer(request.flags);
}

bool MessageRecorder::Withdraw(unsigned serial, int answer) {
    for (OpenBox& box : m_open) {
        if (box.serial != serial || box.withdrawn) continue;
        box.withdrawn = true;
        box.answer = answer;
        m_withdrawnIds.push_back(box.textId);
        return true;
    }
    return false;
}

std::vector<unsigned> MessageRecorder::StandingIds() const {
    std::vector<unsigned> ids;
    for (const OpenBox& box : m_open)
        if (!box.withdrawn) ids.push_back(box.textId);
    return ids;
}

std::vector<unsigned> MessageRecorder::ShownIds() const {
    std::vector<unsigned> ids;
    for (const auto& r : m_shown) ids.push_back(r.textId);
    return ids;
}

bool MessageRecorder::WasShown(unsigned textId) const {
    return std::any_of(m_shown.begin(), m_shown.end(), [&](const MessageRequest& r) { return r.textId == textId; });
}

}  // namespace plat
