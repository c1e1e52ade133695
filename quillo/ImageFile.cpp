// Image files read with plain POSIX calls: no buffer of their own, every error seen at once.
#include "quillo/ImageFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillo {

namespace {

class PosixImageFile : public ImageFile {
public:
    PosixImageFile(int fd, uint64_t size) : fd_(fd), size_(size) {}
    ~PosixImageFile() override { ::close(fd_); }
    PosixImageFile(const PosixImageFile&) = delete;
    PosixImageFile& operator=(const PosixImageFile&) = delete;

    long read(uint8_t* buf, size_t max) override {
        for (;;) {
            const ssize_t n = ::read(fd_, buf, max);
            if (n >= 0) return long(n);
            if (errno == EINTR) continue;
            error_ = errno;
            return -1;
        }
    }
    uint64_t size() const override { return size_; }
    std::string errorText() const override { return std::strerror(error_); }

private:
    int fd_;
    uint64_t size_;
    int error_ = 0;
};

}  // namespace

std::unique_ptr<ImageFile> openImageFile(const std::string& path, std::string& error) {
    // Without O_NONBLOCK a FIFO with no writer would hold the open (and the port) for ever;
    // the check below refuses it at once. A regular file reads as before.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file";
        ::close(fd);
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error = std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<PosixImageFile>(fd, uint64_t(st.st_size));
}

ImageOpener imageOpener = openImageFile;

}  // namespace quillo
