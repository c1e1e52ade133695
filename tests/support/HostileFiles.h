#pragma once
// Paths that a file reader must refuse at once: a device, a FIFO nobody writes to, a sparse
// file of several GiB and a folder, made in a temporary folder (the device is /dev/zero).
// A guard releases a reader stuck opening the FIFO after a generous limit, so a reader that
// would block fails its test instead of hanging it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace testing_support {

struct HostileFile {
    const char* name;
    QString path;
};

class HostileFiles {
public:
    // `suffix` ends each made name (".ste", ".txt", ...), so filters by extension let them through.
    explicit HostileFiles(const QString& suffix) {
        if (!m_dir.isValid()) return;
        m_fifo = m_dir.filePath(QStringLiteral("fifo") + suffix);
        const QString sparse = m_dir.filePath(QStringLiteral("sparse") + suffix);
        const QString folder = m_dir.filePath(QStringLiteral("folder") + suffix);
        QFile big(sparse);
        m_valid = ::mkfifo(QFile::encodeName(m_fifo).constData(), 0600) == 0 && QDir().mkdir(folder) &&
                  big.open(QIODevice::WriteOnly) && big.resize(qint64(5) << 30);  // no disk space used
        big.close();
        m_files = {{"device /dev/zero", QStringLiteral("/dev/zero")},
                   {"FIFO without a writer", m_fifo},
                   {"sparse file of 5 GiB", sparse},
                   {"folder", folder}};
    }
    bool IsValid() const { return m_valid; }
    const std::vector<HostileFile>& Files() const { return m_files; }
    const QString& Fifo() const { return m_fifo; }
    QString Folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_fifo;
    bool m_valid = false;
    std::vector<HostileFile> m_files;
};

// While it lives, a reader blocked opening `fifo` for longer than `limit` is released (the
// FIFO is opened for writing and closed again); Fired() then tells the test it happened.
class FifoOpenGuard {
public:
    explicit FifoOpenGuard(const QString& fifo, std::chrono::seconds limit = std::chrono::seconds(60))
        : m_fifo(QFile::encodeName(fifo)), m_thread([this, limit] { Watch(limit); }) {}
    ~FifoOpenGuard() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }
    FifoOpenGuard(const FifoOpenGuard&) = delete;
    FifoOpenGuard& operator=(const FifoOpenGuard&) = delete;

    bool Fired() const { return m_fired; }

private:
    void Watch(std::chrono::seconds limit) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_cv.wait_for(lock, limit, [this] { return m_stop; })) return;
        // Keep releasing until the test ends: the writer's open succeeds only while a reader waits.
        while (!m_stop) {
            const int fd = ::open(m_fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_fired = true;
                ::close(fd);
            }
            m_cv.wait_for(lock, std::chrono::milliseconds(200), [this] { return m_stop; });
        }
    }

    QByteArray m_fifo;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_stop = false;
    std::atomic<bool> m_fired{false};
    std::thread m_thread;
};

}  // namespace testing_support
