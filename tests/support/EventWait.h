#pragma once
// Waiting for a device or another process from a test that runs the event loop.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>

namespace plat {

// Runs this thread's event loop until `done` holds (true) or `limitMs` passed (false). Between
// events the thread sleeps in the loop instead of polling it, so a test that waits on a
// pseudo-terminal, a child process or a device thread leaves the processor to the other tests;
// a short timer wakes it to check `done` for what changes without an event of this thread.
inline bool WaitUntil(const std::function<bool()>& done, int limitMs) {
    QDeadlineTimer deadline(limitMs);
    QTimer wake;
    wake.start(2);
    while (!done()) {
        if (deadline.hasExpired()) return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

}  // namespace plat
