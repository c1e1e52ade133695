#pragma once
// A message presenter for tests: records every box and answers from a script.

#include <deque>
#include <vector>

#include "platform/MessageBox.h"

namespace plat {

// Records every box and answers from a script (then with the default answer).
// Installs itself on construction and restores the previous presenter on destruction.
class MessageRecorder : public MessagePresenter {
public:
    MessageRecorder();
    ~MessageRecorder() override;
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    int Show(const MessageRequest& request) override;

    void QueueAnswer(int answer) { m_answers.push_back(answer); }
    const std::vector<MessageRequest>& Shown() const { return m_shown; }
    std::vector<unsigned> ShownIds() const;
    bool WasShown(unsigned textId) const;
    void Clear() { m_shown.clear(); }

private:
    MessagePresenter* m_previous = nullptr;
    std::deque<int> m_answers;
    std::vector<MessageRequest> m_shown;
};

}  // namespace plat
