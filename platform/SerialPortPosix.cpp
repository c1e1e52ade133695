// The termios implementation of plat::SerialPort for real devices and pseudo-terminals.
// The descriptor stays non-blocking; every wait is a poll() bounded by the time-outs.

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/SerialDevices.h"
#include "platform/SerialPort.h"
#include "platform/Strings.h"

namespace plat {
namespace {

// These are resource ids for LoadResString. Text falls back to the built-in English string when
// the resource gives back an empty string.
constexpr unsigned kIdNoDevice = 60201;
constexpr unsigned kIdMissing = 60202;
constexpr unsigned kIdDenied = 60203;
constexpr unsigned kIdBusy = 60204;
constexpr unsigned kIdNotSerial = 60205;
constexpr unsigned kIdOther = 60206;

QString Text(unsigned id, const char* fallback) {
    const QString s = LoadResString(id);
    return s.isEmpty() ? QString::fromUtf8(fallback) : s;
}

// Uses the monotonic clock, so changing the wall clock neither stretches nor cuts short a
// time-out.
int64_t NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Any rate not listed here gives B0. Configure takes B0 to mean that the device keeps its current
// speed.
speed_t SpeedOf(uint32_t baud) {
    switch (baud) {
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        case 230400:
            return B230400;
        case 460800:
            return B460800;
        case 921600:
            return B921600;
        default:
            return B0;
    }
}

// Owns the descriptor from OpenSerialDevice and closes it on destruction. Every failing method
// records its code and text through Fail, and LastError returns them.
class PosixSerialPort final : public SerialPort {
public:
    PosixSerialPort(int fd, QString path) : m_fd(fd), m_path(std::move(path)) {}
    ~PosixSerialPort() override { Close(); }

    bool IsOpen() const override { return m_fd >= 0; }

    bool Configure(const SerialLine& line) override {
        if (m_fd < 0) return Fail(EBADF);
        termios tio{};
        if (tcgetattr(m_fd, &tio) != 0) return Fail(errno);
        // Raw mode is the base setting. CLOCAL keeps modem status lines from blocking or hanging
        // up the port, and CREAD turns the receiver on.
        cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE);
        switch (line.dataBits) {
            case 5:
                tio.c_cflag |= CS5;
                break;
            case 6:
                tio.c_cflag |= CS6;
                break;
            case 7:
                tio.c_cflag |= CS7;
                break;
            // Any data bit count other than 5, 6 or 7 is set as 8.
            default:
                tio.c_cflag |= CS8;
                break;
        }
        const tcflag_t parityBits = PARENB | PARODD | CMSPAR;
        tio.c_cflag &= ~parityBits;
        switch (line.parity) {
            case ODDPARITY:
                tio.c_cflag |= PARENB | PARODD;
                break;
            case EVENPARITY:
                tio.c_cflag |= PARENB;
                break;
            // Mark parity is stick parity with PARODD set; space parity is stick parity with
            // PARODD clear.
            case MARKPARITY:
                tio.c_cflag |= PARENB | PARODD | CMSPAR;
                break;
            case SPACEPARITY:
                tio.c_cflag |= PARENB | CMSPAR;
                break;
            default:
                break;
        }
        if (line.parity != NOPARITY && line.parityCheck) tio.c_iflag |= INPCK;
        if (line.stopBits == TWOSTOPBITS)
            tio.c_cflag |= CSTOPB;
        else
            tio.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
        if (line.rtsHandshake)
            tio.c_cflag |= CRTSCTS;
        else
            tio.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
        // With VMIN and VTIME both 0, a read returns at once with whatever is there. All waiting
        // is done by poll in WaitFor.
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        const speed_t speed = SpeedOf(line.baud);
        if (speed != B0) {
            cfsetispeed(&tio, speed);
            cfsetospeed(&tio, speed);
        }
        // A pseudo-terminal may refuse parity or flow control: step back to what it takes
        // rather than fail; the bytes still pass unchanged in raw mode.
        if (tcsetattr(m_fd, TCSANOW, &tio) != 0) {
            // The second attempt keeps the speed and data bits but drops parity, parity checking,
            // two stop bits and hardware handshake. The third attempt is plain raw mode. The
            // result of the last attempt is ignored, so Configure returns true even when every
            // setting is refused.
            tio.c_cflag &= ~(parityBits | CRTSCTS | CSTOPB);
            tio.c_iflag &= ~static_cast<tcflag_t>(INPCK);
            if (tcsetattr(m_fd, TCSANOW, &tio) != 0) {
                termios raw{};
                if (tcgetattr(m_fd, &raw) == 0) {
                    cfmakeraw(&raw);
                    raw.c_cc[VMIN] = 0;
                    raw.c_cc[VTIME] = 0;
                    tcsetattr(m_fd, TCSANOW, &raw);
                }
            }
        }
        int dtr = TIOCM_DTR;
        // The result is ignored, so a device without modem lines still configures.
        ioctl(m_fd, line.dtr ? TIOCMBIS : TIOCMBIC, &dtr);  // not every device has modem lines
        return true;
    }

    bool SetTimeouts(const SerialTimeouts& timeouts) override {
        if (m_fd < 0) return Fail(EBADF);
        // Only stored here; Read and Write work out their limits from these values on each call.
        m_timeouts = timeouts;
        return true;
    }

    bool Read(uint8_t* buffer, size_t count, size_t& received) override {
        received = 0;
        if (m_fd < 0) return Fail(EBADF);
        if (count == 0) return true;
        const SerialTimeouts& t = m_timeouts;
        const bool intervalMax = t.readInterval == MAXDWORD;
        // An interval of MAXDWORD with both totals at 0 means: return whatever has already
        // arrived, even if that is nothing.
        if (intervalMax && t.readTotalMultiplier == 0 && t.readTotalConstant == 0) {
            return TakeAvailable(buffer, count, received);
        }
        // An interval and multiplier of MAXDWORD with a finite constant means: return at once if
        // bytes are waiting. Otherwise wait up to the constant for the first byte and return what
        // has come by then; a time-out returns true with nothing received.
        if (intervalMax && t.readTotalMultiplier == MAXDWORD && t.readTotalConstant > 0 &&
            t.readTotalConstant < MAXDWORD) {
            if (!TakeAvailable(buffer, count, received)) return false;
            if (received > 0) return true;
            const int r = WaitFor(POLLIN, t.readTotalConstant);
            if (r < 0) return false;
            return r == 0 || TakeAvailable(buffer, count, received);
        }
        // The overall limit is the multiplier times count plus the constant. For example, a
        // multiplier of 10, a constant of 100 and 5 bytes give 150 ms. A total of 0 means no
        // overall limit.
        const uint64_t total = static_cast<uint64_t>(t.readTotalMultiplier) * count + t.readTotalConstant;
        const bool interval = t.readInterval != 0 && !intervalMax;
        const int64_t start = NowMs();
        int64_t lastByte = start;
        while (received < count) {
            const size_t before = received;
            if (!TakeAvailable(buffer, count, received)) return false;
            const int64_t now = NowMs();
            if (received > before) lastByte = now;
            if (received == count) break;
            int64_t wait = -1;
            if (total > 0) {
                wait = static_cast<int64_t>(total) - (now - start);
                if (wait <= 0) break;
            }
            // The gap between bytes is only timed once the first byte has arrived. The wait is the
            // shorter of the two remaining limits.
            if (interval && received > 0) {
                const int64_t left = static_cast<int64_t>(t.readInterval) - (now - lastByte);
                if (left <= 0) break;
                wait = wait < 0 ? left : std::min(wait, left);
            }
            // A poll time-out ends in the next pass, because the remaining time then comes out at
            // or below 0. Read returns true with a partial count when a limit runs out.
            if (WaitFor(POLLIN, wait) < 0) return false;
        }
        return true;
    }

    bool Write(const uint8_t* buffer, size_t count, size_t& written) override {
        written = 0;
        if (m_fd < 0) return Fail(EBADF);
        const uint64_t total =
            static_cast<uint64_t>(m_timeouts.writeTotalMultiplier) * count + m_timeouts.writeTotalConstant;
        const int64_t start = NowMs();
        while (written < count) {
            const ssize_t n = ::write(m_fd, buffer + written, count - written);
            if (n > 0) {
                written += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN) return Fail(errno);
            int64_t wait = -1;
            if (total > 0) {
                wait = static_cast<int64_t>(total) - (NowMs() - start);
                // When the limit runs out, written keeps the bytes already handed to the driver.
                if (wait <= 0) return Fail(ETIMEDOUT);
            }
            if (WaitFor(POLLOUT, wait) < 0) return false;
        }
        return true;
    }

    bool Purge(bool input, bool output) override {
        if (m_fd < 0) return Fail(EBADF);
        if (!input && !output) return true;
        // Asking for neither direction returns before this line is reached; both directions flush
        // input and output together.
        const int which = input && output ? TCIOFLUSH : (input ? TCIFLUSH : TCOFLUSH);
        return tcflush(m_fd, which) == 0 || Fail(errno);
    }

    bool Drain() override {
        if (m_fd < 0) return Fail(EBADF);
        // tcdrain may be interrupted by a signal, so it is called again until the output has been
        // sent or another error occurs.
        while (tcdrain(m_fd) != 0) {
            if (errno != EINTR) return Fail(errno);
        }
        return true;
    }

    bool DrainFor(uint32_t timeoutMs) override {
        if (m_fd < 0) return Fail(EBADF);
        const int64_t start = NowMs();
        for (;;) {
            int queued = 0;
            // A driver that cannot count its output queue is waited out as a whole.
            if (ioctl(m_fd, TIOCOUTQ, &queued) != 0) return Drain();
            if (queued <= 0) return true;
            if (NowMs() - start >= static_cast<int64_t>(timeoutMs)) return Fail(ETIMEDOUT);
            const timespec pause{0, 2000000};
            nanosleep(&pause, nullptr);
        }
    }

    void Close() override {
        if (m_fd < 0) return;
        // Exclusive mode and the lock are released before the close. Setting m_fd to -1 makes a
        // second Close, including the one in the destructor, do nothing.
        ioctl(m_fd, TIOCNXCL);
        flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }

    SerialError LastError() const override { return m_error; }

private:
    // Always returns false, so callers can write return Fail(code) or chain it with ||.
    bool Fail(int code) {
        m_error.code = code;
        m_error.text = SerialOpenErrorText(m_path, code);
        return false;
    }

    // Appends what the driver holds now; false only on an error of the port.
    bool TakeAvailable(uint8_t* buffer, size_t count, size_t& received) {
        // Keeps reading until the buffer is full or the driver reports EAGAIN. Only other errors
        // fail.
        while (received < count) {
            const ssize_t n = ::read(m_fd, buffer + received, count - received);
            if (n > 0) {
                received += static_cast<size_t>(n);
                continue;
            }
            // Raw mode without a minimum: 0 is "nothing yet", or the line has hung up.
            if (n == 0) return !HungUp() || Fail(EIO);
            if (errno == EINTR) continue;
            if (errno == EAGAIN) return true;
            return Fail(errno);
        }
        return true;
    }

    // True when the device has gone: a hung-up terminal reports POLLHUP (and reads as
    // readable, with nothing to read), an unplugged adapter POLLERR.
    bool HungUp() const {
        // Polls with a zero timeout, so it checks the current state without waiting.
        pollfd p{m_fd, POLLIN, 0};
        while (::poll(&p, 1, 0) < 0)
            if (errno != EINTR) return false;
        return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    }

    // 1 ready, 0 time-out, -1 error. A hang-up counts as an error even when the terminal
    // also reports itself readable: the line is gone, and what it still held has been taken
    // before every wait.
    int WaitFor(short events, int64_t ms) {
        pollfd p{m_fd, events, 0};
        // A negative time waits without limit; larger times are clamped to the largest int that
        // poll accepts.
        const int timeout = ms < 0 ? -1 : static_cast<int>(std::min<int64_t>(ms, INT_MAX));
        for (;;) {
            const int r = ::poll(&p, 1, timeout);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) {
                Fail(errno);
                return -1;
            }
            if (r == 0) return 0;
            if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
                Fail((p.revents & POLLNVAL) ? EBADF : EIO);
                return -1;
            }
            return 1;
        }
    }

    int m_fd;
    QString m_path;
    SerialTimeouts m_timeouts;
    SerialError m_error;
};

}  // namespace

// Groups the codes into missing, denied, busy and not-a-terminal messages. Every other code gets
// the system's text for that error.
QString SerialOpenErrorText(const QString& path, int code) {
    switch (code) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return Text(kIdMissing, "The serial device %1 does not exist.").arg(path);
        case EACCES:
        case EPERM:
            return Text(kIdDenied,
                        "No permission to use the serial device %1. On Linux the user usually lacks the group "
                        "dialout.")
                .arg(path);
        case EBUSY:
        // Also covers the flock refusal, which OpenSerialDevice reports as EBUSY.
        case EWOULDBLOCK:
            return Text(kIdBusy, "The serial device %1 is in use by another program.").arg(path);
        case ENOTTY:
            return Text(kIdNotSerial, "%1 is not a serial device.").arg(path);
        default:
            return Text(kIdOther, "The serial device %1 cannot be used: %2")
                .arg(path, QString::fromLocal8Bit(std::strerror(code)));
    }
}

QString SerialNoDeviceText(int comNumber) {
    return Text(kIdNoDevice, "No serial device is assigned to COM%1.").arg(comNumber);
}

std::unique_ptr<SerialPort> OpenSerialDevice(const QString& path, SerialError* error) {
    auto fail = [&](int code) -> std::unique_ptr<SerialPort> {
        if (error) *error = SerialError{code, SerialOpenErrorText(path, code)};
        return nullptr;
    };
    if (path.isEmpty()) return fail(ENOENT);
    const QByteArray native = path.toLocal8Bit();
    // O_NONBLOCK stops the open from waiting on modem lines and leaves the descriptor
    // non-blocking. O_NOCTTY keeps the device from becoming the process's controlling terminal.
    const int fd = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(errno);
    if (!isatty(fd)) {
        ::close(fd);
        return fail(ENOTTY);
    }
    // flock keeps a second opener out even when it runs as root, which TIOCEXCL does not.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(fd);
        return fail(code);
    }
    // The result is ignored: the flock above already provides the exclusion that this call adds
    // to.
    ioctl(fd, TIOCEXCL);
    auto port = std::make_unique<PosixSerialPort>(fd, path);
    // The line settings are applied before the input queue is flushed, so data received under the
    // old settings is thrown away.
    port->Configure(SerialLine{});
    tcflush(fd, TCIFLUSH);
    // On success the caller's error is reset to an empty SerialError.
    if (error) *error = SerialError{};
    return port;
}

}  // namespace plat
