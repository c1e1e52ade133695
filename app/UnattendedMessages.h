#pragma once
// Message boxes when nobody is at the screen (the unattended test bench): every box becomes
// one line "<string id>: <text>" on standard error (id 0 for a text without id) and is
// answered at once with its default button.

#include <cstdio>

#include "platform/MessageBox.h"

class StderrMessagePresenter : public plat::MessagePresenter {
public:
    explicit StderrMessagePresenter(std::FILE* out = stderr) : m_out(out) {}
    int Show(const plat::MessageRequest& request) override;

private:
    std::FILE* m_out;
};

// The line written for a box: line breaks of the text become blanks, so one box is one line.
QString UnattendedMessageLine(const plat::MessageRequest& request);
