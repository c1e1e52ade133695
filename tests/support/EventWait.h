#pragma once
// Waiting for a device or another process from a test that runs the event loop.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <functional>
#include <thread>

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

// Waits in real time, without running this thread's event loop, for a condition that another
// thread (a link's worker) makes true; false after twenty seconds, ample on a machine under full
// load (a condition that holds ends the wait at once).
template <class F>
bool WaitForOtherThread(F done) {
    for (int i = 0; i < 20000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

}  // namespace plat
