#pragma once
// A message presenter for tests: records every box and answers from a script.

#include <deque>
#include <functional>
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
    // A box taken down by the program while it stands answers what the program gave it; the
    // script's next answer stays for the next box.
    bool Withdraw(unsigned serial, int answer) override;

    void QueueAnswer(int answer) { m_answers.push_back(answer); }
    const std::vector<MessageRequest>& Shown() const { return m_shown; }
    std::vector<unsigned> ShownIds() const;
    bool WasShown(unsigned textId) const;
    void Clear() { m_shown.clear(); }
    // Runs while each box stands, before it is answered (the program's timers run in a real
    // box's event loop).
    std::function<void(const MessageRequest&)> whileOpen;
    // The boxes on the screen now, innermost last: open and not taken down.
    std::vector<unsigned> StandingIds() const;
    // Text ids of the boxes the program took down while they stood, in order.
    const std::vector<unsigned>& WithdrawnIds() const { return m_withdrawnIds; }

private:
    struct OpenBox {
        unsigned serial = 0;
        unsigned textId = 0;
        bool withdrawn = false;
        int answer = 0;
    };
    MessagePresenter* m_previous = nullptr;
    std::deque<int> m_answers;
    std::vector<MessageRequest> m_shown;
    std::vector<OpenBox> m_open;
    std::vector<unsigned> m_withdrawnIds;
};

}  // namespace plat
