/*
 * Runs a two-stage timer on its own thread. Run waits on the condition variable until the limit
 * and calls onTimeout, then waits until limit plus grace before the hard stage. Stop sets the flag
 * under the mutex, wakes the thread and joins it, so no callback starts after Stop has returned.
 */
#include "app/UnattendedWatchdog.h"

#include <cstdio>
#include <cstdlib>

UnattendedWatchdog::UnattendedWatchdog(std::chrono::milliseconds limit, std::chrono::milliseconds grace,
                                       Callback onTimeout, std::string hardLine, int hardExitCode)
    : m_limit(limit),
      m_grace(grace),
      m_onTimeout(std::move(onTimeout)),
      m_hardLine(std::move(hardLine)),
      m_nHardExitCode(hardExitCode) {}

UnattendedWatchdog::~UnattendedWatchdog() {
    Stop();
}

void UnattendedWatchdog::SetHardTimeout(Callback onHardTimeout) {
    m_onHardTimeout = std::move(onHardTimeout);
}

void UnattendedWatchdog::Start() {
    // A second Start while the thread is running is ignored.
    if (m_thread.joinable()) return;
    m_bStopped = false;
    m_thread = std::thread([this] { Run(); });
}

void UnattendedWatchdog::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopped = true;
    }
    m_cv.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void UnattendedWatchdog::Run() {
    // The deadlines are fixed at the start; a spurious wake-up must not move them.
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_cv.wait_until(lock, start + m_limit, [this] { return m_bStopped; })) return;
    // The mutex is released around each callback, so a Stop called meanwhile can set the flag
    // without waiting for the callback.
    lock.unlock();
    if (m_onTimeout) m_onTimeout();
    lock.lock();
    if (m_cv.wait_until(lock, start + m_limit + m_grace, [this] { return m_bStopped; })) return;
    lock.unlock();
    if (m_onHardTimeout) {
        m_onHardTimeout();
        return;
    }
    // Destructors and the event loop are out of reach here: write the reason and go.
    std::fprintf(stderr, "%s\n", m_hardLine.c_str());
    std::fflush(stderr);
    std::_Exit(m_nHardExitCode);
}
