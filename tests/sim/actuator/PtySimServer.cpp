/*
 * Runs a simulated device behind a pseudo-terminal. Start opens the master and slave sides, keeps
 * the slave open in raw mode, and starts Run on its own thread. That thread polls the master,
 * hands request bytes to the device and writes back whatever the device has queued, applying
 * pacing and holds through PacedWait and HeldWait. SetHold may change the hold from another thread
 * at any time. Stop wakes the thread through a pipe, joins it and closes every descriptor; Start
 * calls Stop first, so a restart replaces the old terminal. ServeUntilStopped wraps this into a
 * program that also reads script commands from standard input until a stop signal arrives.
 */
#include "sim/actuator/PtySimServer.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sim {
namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds of the steady clock as a double, so pacing and holds keep fractions of a
// millisecond and are not disturbed by changes of the wall clock.
double NowMs() {
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

}  // namespace

PtySimServer::PtySimServer(std::shared_ptr<SimDevice> device) : m_actuator(std::move(device)) {}

PtySimServer::~PtySimServer() {
    Stop();
}

// Returns an empty path on any failure, after closing whatever was already opened; the thread
// starts only once the master, the slave and the wake pipe all exist.
std::string PtySimServer::Start() {
    Stop();
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0) return {};
    char name[128];
    // grantpt and unlockpt must succeed before the slave side can be opened by name, and ptsname_r
    // writes that name into the local buffer.
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0 || ptsname_r(m_master, name, sizeof name) != 0) {
        CloseFds();
        return {};
    }
    // This descriptor stays open for the server's lifetime, so the terminal does not hang up when
    // the program closes its own descriptor between jobs.
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0 || pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        CloseFds();
        return {};
    }
    // Raw from the start: no echo, no line editing, no translation of CR, NL or XON/XOFF.
    termios tio{};
    if (tcgetattr(m_slave, &tio) == 0) {
        cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        cfsetspeed(&tio, B9600);
        tcsetattr(m_slave, TCSANOW, &tio);
    }
    fcntl(m_master, F_SETFD, FD_CLOEXEC);
    // Non-blocking, so a read after poll never stalls the loop, and a full input queue shows up as
    // EAGAIN in WriteAll.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_path = name;
    m_stop = false;
    m_finished = false;
    // Both flags are reset before the thread starts, so a restarted server neither stops at once
    // nor reports itself finished.
    m_thread = std::thread([this] { Run(); });
    return m_path;
}

// The byte on the wake pipe makes the thread's poll return at once rather than after its 50 ms
// timeout. CloseFds runs even when no thread was started, as after a failed Start.
void PtySimServer::Stop() {
    if (m_thread.joinable()) {
        m_stop = true;
        const char c = 1;
        [[maybe_unused]] const ssize_t w = ::write(m_wake[1], &c, 1);
        m_thread.join();
    }
    CloseFds();
}

void PtySimServer::CloseFds() {
    // Each descriptor is set to -1 after closing, so a second call, or a call after Run closed the
    // terminal itself, closes nothing twice.
    for (int* fd : {&m_master, &m_slave, &m_wake[0], &m_wake[1]}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

// Bytes per second now: the fixed rate, or the one the program set on the terminal.
double PtySimServer::Rate() const {
    // A negative setting means the rate is read from the terminal. Bytes per second is the baud
    // divided by the bits per character: a start bit, the data bits, an optional parity bit and
    // one or two stop bits. At 9600 baud with 8 data bits, parity and one stop bit, that is 9600 /
    // 11 ≈ 873 bytes per second.
    if (m_bytesPerSecond >= 0) return m_bytesPerSecond;
    termios tio{};
    if (tcgetattr(m_slave, &tio) != 0) return 0;
    static const struct {
        speed_t code;
        double baud;
    } kSpeeds[] = {{B1200, 1200},   {B2400, 2400},   {B4800, 4800},   {B9600, 9600},
                   {B19200, 19200}, {B38400, 38400}, {B57600, 57600}, {B115200, 115200}};
    double baud = 0;
    // A speed outside this table leaves baud at 0, which turns pacing off while the terminal stays
    // at that speed.
    for (const auto& sp : kSpeeds)
        if (cfgetospeed(&tio) == sp.code) baud = sp.baud;
    const tcflag_t size = tio.c_cflag & CSIZE;
    const double data = size == CS5 ? 5 : size == CS6 ? 6 : size == CS7 ? 7 : 8;
    const double bits = 1 + data + ((tio.c_cflag & PARENB) ? 1 : 0) + ((tio.c_cflag & CSTOPB) ? 2 : 1);
    return baud / bits;
}

// Waits until `bytes` more bytes have passed the paced line; false when asked to stop.
bool PtySimServer::PacedWait(double& lineFree, size_t bytes) {
    const double rate = Rate();
    // A rate of 0 means no pacing: the bytes pass at once.
    if (rate <= 0) return !m_stop;
    // The line is busy until lineFree, and a new chunk starts at the later of that time and now.
    // At 873 bytes per second, 14 bytes on an idle line set lineFree to now + 16 ms.
    lineFree = std::max(lineFree, NowMs()) + 1000.0 * static_cast<double>(bytes) / rate;
    for (;;) {
        if (m_stop) return false;
        const double left = lineFree - NowMs();
        if (left <= 0) return true;
        // Sleeps in slices of at most 20 ms so that a stop request is noticed quickly.
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(std::min(left, 20.0)));
    }
}

// Before an answer's first byte: waits out the hold in force; false when asked to stop.
bool PtySimServer::HeldWait() {
    const double end = NowMs() + m_holdMs;
    for (;;) {
        if (m_stop) return false;
        // Taking the minimum with now + m_holdMs lets a shorter hold set meanwhile end the wait
        // early, such as 0 from "go"; a longer hold does not extend it.
        const double left = std::min(end, NowMs() + m_holdMs) - NowMs();
        if (left <= 0) return true;
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(std::min(left, 20.0)));
    }
}

bool PtySimServer::WriteAll(const uint8_t* data, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(m_master, data, n);
        if (w > 0) {
            data += w;
            n -= static_cast<size_t>(w);
            continue;
        }
        // A write interrupted by a signal is retried, and any error other than EAGAIN ends the
        // write with false.
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && errno != EAGAIN) return false;
        // The terminal's input queue is full until the program reads.
        pollfd fds[2] = {{m_master, POLLOUT, 0}, {m_wake[0], POLLIN, 0}};
        // Waits at most 50 ms for room or a wake byte, then loops to try again; the stop flag is
        // checked after each wait.
        if (::poll(fds, 2, 50) < 0 && errno != EINTR) return false;
        if (m_stop) return false;
    }
    return true;
}

void PtySimServer::Run() {
    double rxFree = 0.0;
    double txFree = 0.0;
    uint8_t buf[512];
    while (!m_stop) {
        pollfd fds[2] = {{m_master, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        const int r = ::poll(fds, 2, 50);
        // Any poll error other than EINTR ends serving. On a timeout the loop still checks the
        // device for queued answers below.
        if (r < 0 && errno != EINTR) break;
        if (m_stop) break;
        if (fds[0].revents & POLLIN) {
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n > 0) {
                // Incoming bytes reach the device only after their paced transfer time, so a
                // request is complete no earlier than it would be on the real line.
                if (!PacedWait(rxFree, static_cast<size_t>(n))) break;
                m_actuator->Receive(buf, static_cast<size_t>(n));
            } else if (n < 0 && errno != EAGAIN && errno != EINTR && errno != EIO) {
                // EIO, EAGAIN and EINTR leave the loop running; any other read error ends it.
                break;
            }
        }
        // Once the device has hung up, nothing more is read or written.
        if (m_actuator->Disconnected()) break;
        // Answers: byte by byte when paced, all at once otherwise; a hold comes before the first.
        for (bool first = true;; first = false) {
            // Any nonzero rate setting, including the one that reads the rate from the terminal,
            // takes one byte per pass, so each byte is paced on its own.
            const size_t n = m_actuator->Take(buf, m_bytesPerSecond != 0 ? 1 : sizeof buf);
            if (n == 0) break;
            // The hold comes only before the first byte taken in this pass; the bytes that follow
            // in the same pass get no further hold.
            if (first && m_holdMs > 0) {
                if (!HeldWait()) break;
                // The line was idle meanwhile: pacing starts from now.
                txFree = 0.0;
            }
            // A failed write or a stop request ends this pass, and bytes not yet taken stay queued
            // in the device.
            if (!PacedWait(txFree, n) || !WriteAll(buf, n)) break;
        }
    }
    // A hung-up device takes its line with it.
    if (m_actuator->Disconnected()) {
        ::close(m_master);
        // Closing both sides here makes the program's descriptor fail as on an unplugged adapter;
        // the -1 values keep CloseFds from closing them again.
        m_master = -1;
        ::close(m_slave);
        m_slave = -1;
    }
    // Set last, so Running() turns false only after the thread has finished its cleanup.
    m_finished = true;
}

namespace {

// Reads the commands of standard input until it ends or `stop` is set; see CommandHandler.
void ServeCommands(PtySimServer& server, const CommandHandler& onCommand, const std::atomic<bool>& stop) {
    // Holds input that has no newline yet; a partial line waits for the next read.
    std::string pending;
    char chunk[256];
    while (!stop) {
        pollfd fd = {STDIN_FILENO, POLLIN, 0};
        const int r = ::poll(&fd, 1, 50);
        if (r < 0 && errno != EINTR) return;
        if (r <= 0) continue;
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        // End of input or a real read error ends command serving, while the server itself keeps
        // running.
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return;
        if (n < 0) continue;
        pending.append(chunk, static_cast<size_t>(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            std::string answer;
            long long ms = 0;
            if (line == "go") {
                server.SetHold(0);
                answer = onCommand(std::string());
            } else if (line.rfind("hold ", 0) == 0 && ParseNumberArgument(line.c_str() + 5, ms) && ms >= 0 &&
                       ms <= 60000) {
                // Only a whole decimal from 0 to 60000 sets the hold. Any other line starting with
                // "hold " falls through to onCommand unchanged.
                server.SetHold(static_cast<int>(ms));
                answer = onCommand(std::string());
            } else {
                answer = onCommand(line);
            }
            // Echoing the command lets the script match each answer to its line; "go" with an
            // empty answer prints just "go".
            std::printf("%s%s%s\n", line.c_str(), answer.empty() ? "" : " ", answer.c_str());
            std::fflush(stdout);
        }
    }
}

}  // namespace

int ServeUntilStopped(std::shared_ptr<SimDevice> device, const char* program, double bytesPerSecond,
                      const std::function<void()>& onStop, const CommandHandler& onCommand) {
    // The serving thread inherits the blocked signals; only this thread waits for them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // Blocking these signals before any thread starts means they are never delivered to the
    // serving or command thread, so the sigwait below receives them.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    PtySimServer server(std::move(device));
    server.SetLineRate(bytesPerSecond);
    const std::string path = server.Start();
    if (path.empty()) {
        std::fprintf(stderr, "%s: no pseudo-terminal: %s\n", program, std::strerror(errno));
        return 1;
    }
    // The path goes out first, so a script can open the terminal before any command output
    // appears.
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);

    std::atomic<bool> stopCommands{false};
    std::thread commands;
    // The thread captures server and stopCommands by reference; both outlive it because it is
    // joined before they leave scope.
    if (onCommand) commands = std::thread([&] { ServeCommands(server, onCommand, stopCommands); });

    int sig = 0;
    sigwait(&stopSignals, &sig);
    // Commands stop before the server does, so no hold is set on a server that has already
    // stopped.
    stopCommands = true;
    if (commands.joinable()) commands.join();
    server.Stop();
    if (onStop) onStop();
    return 0;
}

bool ParseNumberArgument(const char* text, long long& out) {
    char* end = nullptr;
    out = std::strtoll(text, &end, 10);
    // end != text rejects an empty or non-numeric start, and *end == '\0' rejects trailing text:
    // "250" gives true and 250, while "250ms" and "" give false.
    return end && *end == '\0' && end != text;
}

}  // namespace sim
