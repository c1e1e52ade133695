/*
 * Wraps one spawned child and its process group. Start builds the environment, the descriptor
 * actions and a new process group, then spawns. ReadAvailable drains the non-blocking pipe;
 * PollExit, LeaderEnded and GroupHasOthers inspect the child and its group; SignalGroup and
 * KillGroupAndReap act on the group. The four members are shared state: once m_reaped is set, no
 * signal goes to -m_pid. A started object answers another Start with EBUSY.
 */
#include "firmware/ChildProcess.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The program's environment with the extra entries in place of the ones of the same name.
std::vector<std::string> BuildEnvironment(const QStringList& extra) {
    std::vector<std::string> env;
    std::vector<std::string> names;
    for (const QString& entry : extra) {
        const std::string e = entry.toLocal8Bit().toStdString();
        names.push_back(e.substr(0, e.find('=') + 1));
    }
    for (char** p = environ; p && *p; ++p) {
        const std::string e(*p);
        bool replaced = false;
        for (const std::string& name : names) replaced = replaced || e.compare(0, name.size(), name) == 0;
        if (!replaced) env.push_back(e);
    }
    for (const QString& entry : extra) env.push_back(entry.toLocal8Bit().toStdString());
    return env;
}

// Frees the spawn attribute objects on every way out of Start.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
};

}  // namespace

// Kills and reaps only a started child that has not been reaped yet, then closes the pipe.
CChildProcess::~CChildProcess() {
    if (IsStarted() && !m_reaped) KillGroupAndReap();
    CloseOutput();
}

int CChildProcess::Start(const QString& program, const QString& workingFolder, const QStringList& extraEnvironment) {
    if (IsStarted()) return EBUSY;
    if (!program.startsWith(u'/')) return ENOENT;
    int fds[2];
    // O_CLOEXEC on both ends keeps them out of other programs; dup2 onto 1 and 2 below gives the
    // child copies without close-on-exec.
    if (pipe2(fds, O_CLOEXEC) != 0) return errno;

    SpawnSetup s;
    // Each step runs only while every step before it succeeded, and the first error code is the
    // one returned.
    int rc = 0;
    // Standard input from /dev/null: a question in the script fails instead of waiting.
    rc = rc ? rc : posix_spawn_file_actions_addopen(&s.actions, 0, "/dev/null", O_RDONLY, 0);
    rc = rc ? rc : posix_spawn_file_actions_adddup2(&s.actions, fds[1], 1);
    rc = rc ? rc : posix_spawn_file_actions_adddup2(&s.actions, fds[1], 2);
    const QByteArray folder = QFile::encodeName(workingFolder);
    // With an empty folder the child keeps our current folder.
    if (!workingFolder.isEmpty()) rc = rc ? rc : posix_spawn_file_actions_addchdir_np(&s.actions, folder.constData());
    // Whatever another part of the program opened without close-on-exec stays with us.
    rc = rc ? rc : posix_spawn_file_actions_addclosefrom_np(&s.actions, 3);
    // Group 0 makes the child's pid its group id, which -m_pid later addresses.
    rc = rc ? rc : posix_spawnattr_setpgroup(&s.attr, 0);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // The child starts with nothing blocked and every signal at its default action, whatever we
    // block or ignore.
    rc = rc ? rc : posix_spawnattr_setsigmask(&s.attr, &none);
    rc = rc ? rc : posix_spawnattr_setsigdefault(&s.attr, &all);
    rc = rc ? rc
            : posix_spawnattr_setflags(&s.attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const QByteArray path = QFile::encodeName(program);
    std::vector<std::string> env = BuildEnvironment(extraEnvironment);
    std::vector<char*> envp;
    // envp points into env's strings, so env must outlive posix_spawn.
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(path.constData()), nullptr};

    pid_t pid = -1;
    if (rc == 0) rc = posix_spawn(&pid, path.constData(), &s.actions, &s.attr, argv, envp.data());
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return rc;
    }
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    m_pid = pid;
    m_outFd = fds[0];
    m_reaped = false;
    m_waitStatus = 0;
    return 0;
}

// Reads in chunks of up to 64 KiB until `limit`, EAGAIN, an error or end of file. Example: a limit
// of 100000 reads 65536, then 34464. End of file closes the pipe, so later calls return 0 with
// *eof already true.
qsizetype CChildProcess::ReadAvailable(QByteArray& out, qsizetype limit, bool* eof) {
    if (eof) *eof = m_outFd < 0;
    qsizetype total = 0;
    char buffer[65536];
    while (m_outFd >= 0 && total < limit) {
        const ssize_t n = ::read(m_outFd, buffer, size_t(std::min<qsizetype>(sizeof buffer, limit - total)));
        if (n > 0) {
            out.append(buffer, n);
            total += n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) {
            CloseOutput();
            if (eof) *eof = true;
        }
        // Any other error also ends this pass without closing the pipe.
        break;  // EAGAIN: nothing more for now
    }
    return total;
}

bool CChildProcess::PollExit() {
    if (!IsStarted() || m_reaped) return m_reaped;
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(m_pid, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    // ECHILD means the child can no longer be waited for; it counts as ended with status 0.
    if (r == m_pid || (r < 0 && errno == ECHILD)) {
        m_reaped = true;
        m_waitStatus = r == m_pid ? status : 0;
    }
    return m_reaped;
}

bool CChildProcess::LeaderEnded() {
    if (!IsStarted() || m_reaped) return m_reaped;
    siginfo_t info{};
    int r;
    do {
        // WNOWAIT leaves the zombie in place, so the group id stays reserved and SignalGroup stays
        // allowed.
        r = ::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG | WNOWAIT);
    } while (r < 0 && errno == EINTR);
    // Ended when waitid found it; a child that cannot be waited for any more has gone too.
    if (r < 0) return errno == ECHILD;
    // With nothing ended, WNOHANG leaves si_pid at the zeroed 0, which gives false.
    return info.si_pid == m_pid;
}

// Scans /proc for numeric entries other than the leader whose process group equals m_pid, skipping
// zombie and dead states.
bool CChildProcess::GroupHasOthers() const {
    if (!IsStarted()) return false;
    DIR* proc = ::opendir("/proc");
    if (!proc) return false;
    bool found = false;
    while (!found) {
        const dirent* entry = ::readdir(proc);
        if (!entry) break;
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0' || pid == m_pid) continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        // "pid (name) state ppid pgrp ...": the name may hold blanks and brackets.
        const QByteArray line = stat.read(1024);
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0) continue;
        // After ") " come state, ppid and pgrp, so fields[2] is the group.
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() < 3) continue;
        const char state = fields[0].isEmpty() ? 'Z' : fields[0][0];
        found = fields[2].toLong() == m_pid && state != 'Z' && state != 'X';
    }
    ::closedir(proc);
    return found;
}

bool CChildProcess::SignalGroup(int signal) {
    if (!IsStarted() || m_reaped) return false;
    return ::kill(-m_pid, signal) == 0;
}

void CChildProcess::KillGroupAndReap() {
    if (!IsStarted() || m_reaped) return;
    ::kill(-m_pid, SIGKILL);
    ::kill(m_pid, SIGKILL);  // our own child, should it have left its group
    int status = 0;
    pid_t r;
    do {
        // Blocks, but it follows SIGKILL, which the child cannot catch or ignore.
        r = ::waitpid(m_pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    m_reaped = true;
    m_waitStatus = r == m_pid ? status : 0;
}

void CChildProcess::CloseOutput() {
    if (m_outFd >= 0) ::close(m_outFd);
    // Setting -1 keeps later calls and the destructor from closing the descriptor again.
    m_outFd = -1;
}
