#pragma once
// The upper bound on an unattended test-bench run. Nobody watches the program there, so a
// job that hangs must not keep the test stand waiting for ever: once `limit` has passed the
// watchdog asks the program to end (onTimeout, called on the watchdog's own thread: post to
// the user-interface thread from there), and should the program not have ended `grace`
// later, for example because the user-interface thread itself is stuck, onHardTimeout runs
// (by default it writes `hardLine` to standard error and ends the process at once with
// `hardExitCode`). Destroying the watchdog disarms it.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class UnattendedWatchdog {
public:
    using Callback = std::function<void()>;

    UnattendedWatchdog(std::chrono::milliseconds limit, std::chrono::milliseconds grace, Callback onTimeout,
                       std::string hardLine, int hardExitCode);
    ~UnattendedWatchdog();
    UnattendedWatchdog(const UnattendedWatchdog&) = delete;
    UnattendedWatchdog& operator=(const UnattendedWatchdog&) = delete;

    // Replaces the process end of the second stage (tests).
    void SetHardTimeout(Callback onHardTimeout);
    // Starts the clock.
    void Start();
    // Disarms both stages; the watchdog's thread ends.
    void Stop();

private:
    void Run();

    std::chrono::milliseconds m_limit;
    std::chrono::milliseconds m_grace;
    Callback m_onTimeout;
    Callback m_onHardTimeout;
    std::string m_hardLine;
    int m_nHardExitCode;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bStopped = false;
    std::thread m_thread;
};
