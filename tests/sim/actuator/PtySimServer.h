#pragma once
// Serves a simulated device (SimDevice) on a pseudo-terminal, in a thread of its own, so the
// program's real termios serial port can talk to it. The server keeps a descriptor of the terminal side
// open (raw mode) so that the program may close and reopen the device between jobs without
// the line hanging up. When the actuator disconnects, the server closes the pseudo-terminal:
// the program's reads and writes then fail as on an unplugged adapter.
//
// Pacing (off by default) runs in real time: each byte of a request counts as arrived one
// byte time after the previous one, and each byte of an answer goes out one byte time after
// the previous one (kLineRate9600_8E1 gives the real line: 14 bytes take 16 ms).

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "sim/actuator/SimActuator.h"
#include "sim/actuator/SimDevice.h"

namespace sim {

class PtySimServer {
public:
    explicit PtySimServer(std::shared_ptr<SimDevice> device);
    ~PtySimServer();
    PtySimServer(const PtySimServer&) = delete;
    PtySimServer& operator=(const PtySimServer&) = delete;

    // Bytes per second on the wire, 0 = off, kLineRateFromLine = what the program set on the
    // terminal (baud rate, data, parity and stop bits); takes effect at the next Start().
    void SetLineRate(double bytesPerSecond) { m_bytesPerSecond = bytesPerSecond; }
    // Holds every answer this long before its first byte goes out, 0 = no hold; takes effect
    // from the next answer on. A script slows a job with it to a pace of its own, so that it
    // can act at a point of the job on any machine (kept below the program's reply time-out).
    void SetHold(int ms) { m_holdMs = ms; }

    // Opens a pseudo-terminal and starts serving; returns the device path (for example
    // "/dev/pts/7"), or an empty text when no pseudo-terminal could be made.
    std::string Start();
    void Stop();
    bool Running() const { return m_thread.joinable() && !m_finished; }
    const std::string& SlavePath() const { return m_path; }

private:
    void Run();
    double Rate() const;
    bool PacedWait(double& lineFree, size_t bytes);
    bool HeldWait();
    bool WriteAll(const uint8_t* data, size_t n);
    void CloseFds();

    std::shared_ptr<SimDevice> m_actuator;
    double m_bytesPerSecond = 0.0;
    int m_master = -1;
    int m_slave = -1;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_finished{false};
    std::atomic<int> m_holdMs{0};
    std::string m_path;
};

// Commands a script sends on standard input, one a line, when the program takes them
// (`onCommand` set): "hold MS" holds each answer MS ms, "go" ends the hold; any other line is
// given to `onCommand`. Each command is answered by one line on standard output: the command,
// then what `onCommand` (called with an empty line for hold and go) returns, so the script knows
// the command took effect and where the device stood then.
using CommandHandler = std::function<std::string(const std::string& line)>;

// The body of a simulator program: serves `device` on a pseudo-terminal, prints its path on
// the first line of standard output, and stops at SIGINT, SIGTERM or SIGHUP, then calls
// `onStop` (a closing note on standard error). Returns the program's exit code.
int ServeUntilStopped(std::shared_ptr<SimDevice> device, const char* program, double bytesPerSecond,
                      const std::function<void()>& onStop, const CommandHandler& onCommand = {});
// A whole decimal number from a command-line argument; false for anything else.
bool ParseNumberArgument(const char* text, long long& out);

}  // namespace sim
