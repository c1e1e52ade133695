#pragma once
// Serves a simulated LPC target on a pseudo-terminal: the host opens the slave path like a
// USB-serial port. One thread moves bytes between the master side and the target, releasing
// the target's output when it falls due (split replies, slow erase, line-rate pacing).

#include <atomic>
#include <string>
#include <thread>

#include "sim/lpc/LpcTarget.h"

namespace sim {

class PtyLpcServer {
public:
    explicit PtyLpcServer(LpcTarget& target);
    ~PtyLpcServer();
    PtyLpcServer(const PtyLpcServer&) = delete;
    PtyLpcServer& operator=(const PtyLpcServer&) = delete;

    // Opens the pseudo-terminal (raw) and starts serving; returns the slave path.
    // Throws std::system_error when no pseudo-terminal can be had.
    std::string Start();
    void Stop();
    const std::string& SlavePath() const { return m_slavePath; }

private:
    void Run();

    LpcTarget& m_target;
    int m_master = -1;
    int m_slaveKeep = -1;   // held open so the master never sees a hang-up between host sessions
    int m_closeWatch = -1;  // inotify on the slave path: the host closed the port
    int m_wake[2] = {-1, -1};
    std::string m_slavePath;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
};

}  // namespace sim
