#pragma once
// An outside program started without a shell, in a process group of its own, with standard
// input from /dev/null and standard output and error on one pipe that we read without
// blocking. Nothing but the program's standard descriptors reaches it: every other descriptor
// of ours is closed in the child, so it never holds a serial port or a file of ours.
//
// Only this group is ever signalled, and only while its leader is not reaped (a zombie leader
// keeps the group id from being reused by someone else's group).

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

class CChildProcess {
public:
    CChildProcess() = default;
    // A child still running is killed with its group and reaped.
    ~CChildProcess();
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    // Starts `program` (an absolute path, run as it stands: its "#!" line picks the
    // interpreter) with no arguments, `workingFolder` as its current folder and the program's
    // environment plus `extraEnvironment` ("NAME=value", replacing a value of that name).
    // Returns 0 or the errno of the failure.
    int Start(const QString& program, const QString& workingFolder, const QStringList& extraEnvironment);

    bool IsStarted() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }

    // Appends what the pipe holds now, at most `limit` bytes, without waiting. Returns the
    // number of bytes appended; `*eof` becomes true once every writer has closed the pipe.
    qsizetype ReadAvailable(QByteArray& out, qsizetype limit, bool* eof);

    // Reaps the program when it has ended (without waiting). True once it has ended.
    bool PollExit();
    // True once the program has ended, without reaping it (without waiting): while its zombie
    // stays, its group id cannot pass to anyone else.
    bool LeaderEnded();
    // Whether a process of the program's group other than the program itself still runs
    // (what it started in the background). Reads the process table: not for every pass of a
    // tight loop.
    bool GroupHasOthers() const;
    bool HasExited() const { return m_reaped; }
    // The wait status of the ended program (see waitpid).
    int WaitStatus() const { return m_waitStatus; }

    // Sends `signal` to the program's process group; false once the leader was reaped.
    bool SignalGroup(int signal);
    // Kills the whole group and waits for the leader.
    void KillGroupAndReap();

private:
    void CloseOutput();

    pid_t m_pid = -1;
    int m_outFd = -1;
    bool m_reaped = false;
    int m_waitStatus = 0;
};
