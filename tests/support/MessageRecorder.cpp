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
    if (!m_answers.empty()) {
        const int a = m_answers.front();
        m_answers.pop_front();
        return a;
    }
    return DefaultAnswer(request.flags);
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
