/*
 * Creates and writes temporary files under a folder only the current user can use.
 * OpenPrivateFolder is the shared first step: it makes the folder, opens it as a descriptor
 * without following links, and checks the owner and mode. CreatePrivateTempFile then makes the
 * file relative to that descriptor, so the checked folder is the one used. WritePrivateFile works
 * on a path alone and does its own link and file-type checks.
 */
#include "platform/PrivateTempFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>

namespace {

QString BaseFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The runtime folder is used only when it exists; otherwise the application's data location is
    // used.
    if (!runtime.isEmpty() && QDir(runtime).exists()) return runtime + QStringLiteral("/COM-TORVA");
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/tmp");
}

QString ErrnoText(const QString& what, int code) {
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(code));
}

// Opens the private folder as a directory descriptor after making sure it is ours and
// closed to others; -1 on failure.
int OpenPrivateFolder(QString* folderOut, QString* error) {
    const QString folder = BaseFolder();
    // Only the parent is made with mkpath; the last level comes from mkdir with mode 0700. EEXIST
    // is accepted, and the existing folder is checked below.
    QDir().mkpath(QFileInfo(folder).absolutePath());
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        if (error) *error = ErrnoText(folder, errno);
        return -1;
    }
    // O_NOFOLLOW makes the open fail when the folder path ends in a symbolic link, and O_DIRECTORY
    // makes it fail when the path is not a folder.
    const int dir = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) {
        if (error) *error = ErrnoText(folder, errno);
        return -1;
    }
    struct stat st {};
    // A folder owned by another user is refused, with EPERM as the reported reason.
    if (fstat(dir, &st) != 0 || st.st_uid != geteuid()) {
        if (error) *error = ErrnoText(folder, EPERM);
        ::close(dir);
        return -1;
    }
    // Any group or other permission bits are stripped through the descriptor; a folder without
    // them is left as it is.
    if ((st.st_mode & 077) != 0 && fchmod(dir, 0700) != 0) {
        if (error) *error = ErrnoText(folder, errno);
        ::close(dir);
        return -1;
    }
    if (folderOut) *folderOut = folder;
    return dir;
}

}  // namespace

QString PrivateTempFolder(QString* error) {
    QString folder;
    const int dir = OpenPrivateFolder(&folder, error);
    if (dir < 0) return {};
    ::close(dir);
    return folder;
}

QString CreatePrivateTempFile(const QString& fileName, QString* error) {
    // An empty name, a name containing "/" or the name ".." fails with EINVAL before the folder is
    // touched.
    if (fileName.isEmpty() || fileName.contains(u'/') || fileName == QStringLiteral("..")) {
        if (error) *error = ErrnoText(fileName, EINVAL);
        return {};
    }
    QString folder;
    const int dir = OpenPrivateFolder(&folder, error);
    if (dir < 0) return {};
    const QByteArray name = QFile::encodeName(fileName);
    ::unlinkat(dir, name.constData(), 0);  // a stale file from an earlier run
    // O_EXCL with O_NOFOLLOW makes the open fail if anything, a link included, reappears under the
    // name after the unlink, so a successful open always made a new 0600 file.
    const int fd = ::openat(dir, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // errno is saved here because close(dir) may overwrite it.
    const int code = errno;
    ::close(dir);
    if (fd < 0) {
        if (error) *error = ErrnoText(folder + u'/' + fileName, code);
        return {};
    }
    ::close(fd);
    return folder + u'/' + fileName;
}

bool WritePrivateFile(const QString& path, const uint8_t* data, size_t size) {
    if (path.isEmpty()) return false;
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK keeps the open from hanging on a FIFO at the path; the fstat check below then
    // refuses it as not a regular file.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    struct stat st {};
    // Truncation comes only after the type check passes, so a file that is not regular is never
    // cut.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ftruncate(fd, 0) != 0) {
        ::close(fd);
        return false;
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        // An interrupted write is retried, and a short write continues from done. A zero or failed
        // write ends with false.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // The result of close counts, because a write error can surface there.
    return ::close(fd) == 0;
}
