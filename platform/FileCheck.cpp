#include "platform/FileCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace plat {
namespace {

FileRefusal CheckStat(const struct stat& st, qint64 maxBytes) {
    if (!S_ISREG(st.st_mode)) return FileRefusal::NotRegular;
    if (st.st_size < 0 || st.st_size > maxBytes) return FileRefusal::TooLarge;
    return FileRefusal::None;
}

FileRefusal Fail(FileRefusal refusal, const QString& path, QString* error, int err = 0) {
    if (error) {
        *error = FileRefusalText(refusal) + QStringLiteral(": ") + path;
        if (err) *error += QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(err)) + u')';
    }
    return refusal;
}

// The descriptor of a checked regular file, or -1 with the refusal in `refusal`.
int OpenChecked(const QString& path, qint64 maxBytes, FileRefusal& refusal, QString* error, qint64* size) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // A first look without opening: opening a device can have effects of its own (a serial
    // line's control signals, a tape's rewind).
    if (native.isEmpty() || ::stat(native.constData(), &st) != 0) {
        const int err = native.isEmpty() ? ENOENT : errno;
        refusal = Fail(FileRefusal::CannotOpen, path, error, err);
        return -1;
    }
    if ((refusal = CheckStat(st, maxBytes)) != FileRefusal::None) {
        Fail(refusal, path, error);
        return -1;
    }
    // Non-blocking: a FIFO put in the file's place since the look opens at once instead of
    // waiting for a writer, and is refused below.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        refusal = Fail(FileRefusal::CannotOpen, path, error, errno);
        return -1;
    }
    if (::fstat(fd, &st) != 0) {
        refusal = Fail(FileRefusal::CannotOpen, path, error, errno);
        ::close(fd);
        return -1;
    }
    if ((refusal = CheckStat(st, maxBytes)) != FileRefusal::None) {
        Fail(refusal, path, error);
        ::close(fd);
        return -1;
    }
    // A regular file: reads block as usual from here on.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (size) *size = st.st_size;
    return fd;
}

}  // namespace

FileRefusal CheckRegularFile(const QString& path, qint64 maxBytes) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (native.isEmpty() || ::stat(native.constData(), &st) != 0) return FileRefusal::CannotOpen;
    return CheckStat(st, maxBytes);
}

FileRefusal OpenRegularFile(QFile& file, const QString& path, qint64 maxBytes, QString* error) {
    if (file.isOpen()) file.close();
    FileRefusal refusal = FileRefusal::None;
    const int fd = OpenChecked(path, maxBytes, refusal, error, nullptr);
    if (fd < 0) return refusal;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Fail(FileRefusal::CannotOpen, path, error);
    }
    return FileRefusal::None;
}

FileRefusal ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray& data, QString* error) {
    data.clear();
    FileRefusal refusal = FileRefusal::None;
    qint64 size = 0;
    const int fd = OpenChecked(path, maxBytes, refusal, error, &size);
    if (fd < 0) return refusal;
    // Room for the size seen, and a byte more to notice a file that grew since.
    QByteArray bytes(qsizetype(std::min(size, maxBytes) + 1), Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (total > maxBytes) {
                ::close(fd);
                return Fail(FileRefusal::TooLarge, path, error);
            }
            bytes.resize(qsizetype(std::min<qint64>(maxBytes + 1, total * 2 + 4096)));
        }
        const ssize_t n = ::read(fd, bytes.data() + total, size_t(bytes.size() - total));
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return Fail(FileRefusal::ReadFailed, path, error, err);
        }
        if (n == 0) break;
        total += n;
    }
    ::close(fd);
    if (total > maxBytes) return Fail(FileRefusal::TooLarge, path, error);
    bytes.truncate(qsizetype(total));
    data = std::move(bytes);
    return FileRefusal::None;
}

QString FileRefusalText(FileRefusal refusal) {
    switch (refusal) {
        case FileRefusal::None:
            return QString();
        case FileRefusal::CannotOpen:
            return QStringLiteral("The file cannot be opened");
        case FileRefusal::NotRegular:
            return QStringLiteral("Not a regular file");
        case FileRefusal::TooLarge:
            return QStringLiteral("The file is too large");
        case FileRefusal::ReadFailed:
            return QStringLiteral("The file cannot be read");
    }
    return QString();
}

}  // namespace plat
