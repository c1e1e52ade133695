/*
 * Routes job steps' progress calls to the one installed window or, with none, to a file-local
 * object that does nothing and reports no window. Cancel goes through the shared g_bAbortRequested
 * flag, and open Cancel questions are counted while CancelQuestionOpen objects live.
 */
#include "jobs/TransferProgress.h"

#include "jobs/JobGlobals.h"

namespace {

class NoWindow : public TransferProgress {
public:
    void Start(const QString&, uint16_t) override {}
    void SetPos(int) override {}
    void HideText() override {}
    void Destroy() override {}
    bool Exists() const override { return false; }
};

NoWindow s_noWindow;
TransferProgress* s_window = nullptr;

}  // namespace

bool TransferProgress::IsAbortRequested() const {
    return g_bAbortRequested != 0;
}

bool TransferProgress::IsAsking() const {
    return CancelQuestionOpen::Any();
}

int CancelQuestionOpen::s_open = 0;

CancelQuestionOpen::CancelQuestionOpen() {
    // Holders may nest: Any stays true until the last one is destroyed.
    ++s_open;
}

CancelQuestionOpen::~CancelQuestionOpen() {
    --s_open;
}

bool CancelQuestionOpen::Any() {
    return s_open > 0;
}

void TransferProgress::CancelByUser() {
    g_bAbortRequested = 1;
}

TransferProgress& TransferWindow() {
    return s_window ? *s_window : static_cast<TransferProgress&>(s_noWindow);
}

TransferProgress* InstallTransferWindow(TransferProgress* window) {
    TransferProgress* previous = s_window;
    s_window = window;
    return previous;
}
