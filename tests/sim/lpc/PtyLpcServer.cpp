/*
 * Serves the simulated target behind a pseudo-terminal. Start opens the master side and holds a
 * slave descriptor. It also watches the slave path with inotify and creates a wake pipe, then
 * starts a thread running Run. Run loops: it takes due output from the target into a pending
 * string, polls the master, the wake pipe and the watch, feeds host bytes to Receive and writes
 * pending bytes to the master. Stop raises m_stop, writes to the pipe so poll returns, joins the
 * thread and closes every descriptor.
 */
#include "sim/lpc/PtyLpcServer.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>

namespace sim {

namespace {
// errno is read here, so callers that clean up first restore errno before calling.
[[noreturn]] void Fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// Raw mode with VMIN 1 and VTIME 0 makes a read return as soon as one byte is there; when
// tcgetattr fails the terminal is left as it is.
void MakeRaw(int fd) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) return;
    cfmakeraw(&t);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &t);
}
}  // namespace

PtyLpcServer::PtyLpcServer(LpcTarget& target) : m_target(target) {}

PtyLpcServer::~PtyLpcServer() {
    Stop();
}

std::string PtyLpcServer::Start() {
    // A second Start while serving returns the existing path instead of opening another
    // pseudo-terminal.
    if (m_thread.joinable()) return m_slavePath;
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0) Fail("posix_openpt");
    char name[256];
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0 || ptsname_r(m_master, name, sizeof name) != 0) {
        // Stop closes descriptors and may change errno, so the set-up error is saved and restored
        // for Fail.
        const int e = errno;
        Stop();
        errno = e;
        Fail("pseudo-terminal set-up");
    }
    m_slavePath = name;
    m_slaveKeep = open(name, O_RDWR | O_NOCTTY);
    // Both ends go raw so no echo or line editing alters the bytes; if the slave cannot be opened
    // only the master is set.
    if (m_slaveKeep >= 0) MakeRaw(m_slaveKeep);
    MakeRaw(m_master);
    // Non-blocking, so a read or write in Run never stalls the loop; a partial write leaves the
    // rest in pending.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    // The held slave keeps the terminal alive, and with it an exclusive-open flag the host set:
    // watch the host's closes and drop the flag, as the last close of a real port would.
    m_closeWatch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // If inotify fails, m_closeWatch stays negative and poll ignores that entry.
    if (m_closeWatch >= 0) inotify_add_watch(m_closeWatch, name, IN_CLOSE_WRITE | IN_CLOSE_NOWRITE);
    if (pipe(m_wake) != 0) {
        const int e = errno;
        Stop();
        errno = e;
        Fail("pipe");
    }
    // Reset so a Start after Stop runs the loop again.
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
    return m_slavePath;
}

void PtyLpcServer::Stop() {
    if (m_thread.joinable()) {
        m_stop = true;
        const char c = 'x';
        // The byte makes poll return at once instead of after up to 50 ms; Run then sees the pipe
        // event and leaves.
        [[maybe_unused]] ssize_t n = write(m_wake[1], &c, 1);
        m_thread.join();
    }
    // Each descriptor is closed only when open and then set to -1, so a repeated Stop, or one
    // after a failed Start, closes nothing twice.
    for (int* fd : {&m_master, &m_slaveKeep, &m_closeWatch, &m_wake[0], &m_wake[1]}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
}

void PtyLpcServer::Run() {
    std::string pending;  // taken from the target, not yet accepted by the pseudo-terminal
    std::uint8_t buf[4096];
    while (!m_stop) {
        if (pending.empty()) {
            // New output is taken only when pending is empty, so bytes reach the host in order.
            const std::size_t n = m_target.Take(buf, sizeof buf);
            pending.assign(reinterpret_cast<const char*>(buf), n);
        }
        // Waits at most 50 ms; when queued output falls due sooner, the wait is rounded up to
        // whole ms, e.g. 1,200,000 ns gives 2 ms.
        int timeoutMs = 50;
        if (pending.empty()) {
            if (auto next = m_target.NextOutputInNs())
                timeoutMs = static_cast<int>(std::min<std::uint64_t>(50, (*next + 999999) / 1000000));
        }
        // POLLOUT is asked for only with bytes pending; otherwise a writable master would wake
        // poll at once.
        pollfd fds[3] = {{m_master, static_cast<short>(POLLIN | (pending.empty() ? 0 : POLLOUT)), 0},
                         {m_wake[0], POLLIN, 0},
                         {m_closeWatch, POLLIN, 0}};
        if (poll(fds, 3, timeoutMs) < 0 && errno != EINTR) break;
        if (fds[1].revents != 0) break;
        if (fds[2].revents & POLLIN) {
            // The events are drained and not inspected: any close by the host clears exclusive
            // mode.
            while (read(m_closeWatch, buf, sizeof buf) > 0) {
            }
            if (m_slaveKeep >= 0) ioctl(m_slaveKeep, TIOCNXCL);
        }
        bool received = false;
        if (fds[0].revents & POLLIN) {
            const ssize_t n = read(m_master, buf, sizeof buf);
            if (n > 0) m_target.Receive(buf, static_cast<std::size_t>(n));
            received = n > 0;
        }
        // A write is tried whether or not POLLOUT was reported; a failed write returns -1 and
        // leaves pending untouched.
        if (!pending.empty()) {
            const ssize_t n = write(m_master, pending.data(), pending.size());
            if (n > 0) pending.erase(0, static_cast<std::size_t>(n));
        }
        // Without the held slave the master reports a hang-up at once: wait instead of spinning.
        if ((fds[0].revents & (POLLHUP | POLLERR)) && !received) usleep(2000);
    }
}

}  // namespace sim
