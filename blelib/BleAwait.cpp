#include "blelib/BleAwait.h"

#include <QEventLoop>
#include <QTimer>
#include <memory>

namespace {
struct AwaitState {
    bool finished = false;
    bool ok = false;
    QEventLoop* loop = nullptr;  // null once the wait has returned

    void Finish(bool result) {
        if (finished) return;
        finished = true;
        ok = result;
        if (loop) loop->quit();
    }
};
}  // namespace

bool BleAwait(int timeoutMs, const std::function<void(QObject* context, const BleDone& done)>& start) {
    auto state = std::make_shared<AwaitState>();
    auto context = std::make_unique<QObject>();
    QEventLoop loop;
    state->loop = &loop;
    QTimer::singleShot(timeoutMs, context.get(), [state] { state->Finish(false); });
    const BleDone done = [state](bool result) { state->Finish(result); };
    start(context.get(), done);
    // `done` may have been called from within `start`: a quit before exec would be lost.
    if (!state->finished) loop.exec();
    state->finished = true;
    state->loop = nullptr;
    context.reset();  // disconnects every handler of this wait
    return state->ok;
}
