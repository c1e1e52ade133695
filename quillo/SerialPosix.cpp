// Serial port access and port discovery on POSIX systems.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "quillo/Serial.h"

namespace quillo {

namespace fs = std::filesystem;

namespace {

// Sysfs root set by setSysfsRoot; when empty, getUSBSerialList falls back to $QUILLO_SYSFS_ROOT
// and then to "/sys".
std::string g_sysfsRoot;
// The port list is scanned once and then reused until setSysfsRoot clears this flag; an empty
// result is cached as well.
bool g_listIsValid = false;
std::vector<std::string> g_portList;

// Owns the descriptor and closes it on destruction; err_ keeps the errno of the last failure for
// errorText and stays 0 until one occurs.
class PosixSerialLink : public TargetLink {
public:
    explicit PosixSerialLink(int fd) : fd_(fd) {}
    ~PosixSerialLink() override { ::close(fd_); }
    // Returns the byte count, 0 when nothing is waiting (EAGAIN and EINTR count as nothing), or -1
    // on a real error.
    long read(uint8_t* buf, size_t max) override {
        ssize_t n = ::read(fd_, buf, max);
        if (n > 0) return long(n);
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            err_ = errno;
            return -1;
        }
        // The raw port gives 0 bytes both for "nothing yet" and for a hung-up or unplugged
        // device; only poll tells them apart, and a dead port must not be waited on for ever.
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
            err_ = EIO;
            return -1;
        }
        return 0;
    }
    // Loops until all n bytes are out. A hard error after some bytes returns the partial count,
    // otherwise -1. Two seconds without the port accepting more ends the loop with what was
    // written, so callers compare the result with n.
    long write(const uint8_t* buf, size_t n) override {
        size_t off = 0;
        while (off < n) {
            ssize_t w = ::write(fd_, buf + off, n - off);
            if (w > 0) {
                off += size_t(w);
                continue;
            }
            if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                err_ = errno;
                return off ? long(off) : -1;
            }
            // The port's buffer is full: wait until it takes more (bounded, so a dead port is noticed).
            pollfd p{fd_, POLLOUT, 0};
            if (::poll(&p, 1, 2000) <= 0) break;
        }
        return long(off);
    }
    std::string errorText() const override { return std::strerror(err_); }

private:
    int fd_;
    int err_ = 0;
};

// A missing or unreadable file gives an empty string, which containsLpc rejects.
std::string readFirstLine(const fs::path& p) {
    std::ifstream in(p);
    std::string s;
    std::getline(in, s);
    return trim(s);
}

bool containsLpc(const std::string& s) {
    std::string l = s;
    std::transform(l.begin(), l.end(), l.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return l.find("lpc") != std::string::npos;
}

// Numeric suffix used for sorting: in "ttyACM12" the last non-digit 'M' sits at 5, parsing starts
// at 6 and gives 12. A name with no trailing digits gives 0.
unsigned ttyNumber(const std::string& name) {
    size_t i = name.find_last_not_of("0123456789");
    return unsigned(std::strtoul(name.c_str() + (i == std::string::npos ? 0 : i + 1), nullptr, 10));
}

}  // namespace

void setSysfsRoot(const std::string& root) {
    g_sysfsRoot = root;
    g_listIsValid = false;
    g_portList.clear();
}

const std::vector<std::string>& getUSBSerialList() {
    if (g_listIsValid) return g_portList;
    // Marked valid before scanning, so a failed directory read is not retried on every call.
    g_listIsValid = true;
    g_portList.clear();
    std::string root = g_sysfsRoot;
    if (root.empty()) {
        const char* env = std::getenv("QUILLO_SYSFS_ROOT");
        root = env && *env ? env : "/sys";
    }
    std::error_code ec;
    std::vector<std::string> names;
    // Because ec is passed, a missing class/tty directory gives an empty loop rather than an
    // exception.
    for (const auto& entry : fs::directory_iterator(fs::path(root) / "class" / "tty", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("ttyACM", 0) != 0) continue;
        // The tty's device is the USB interface; the product name lives on the USB device above it.
        const fs::path intf = fs::canonical(entry.path() / "device", ec);
        if (ec) continue;
        // Only interfaces bound to cdc_acm are kept. Of those, it is enough for either the USB
        // device's product string or the interface string to mention lpc in any case.
        const fs::path driver = fs::read_symlink(intf / "driver", ec);
        if (ec || driver.filename() != "cdc_acm") continue;
        if (!containsLpc(readFirstLine(intf.parent_path() / "product")) &&
            !containsLpc(readFirstLine(intf / "interface")))
            continue;
        names.push_back(name);
    }
    // Numeric order puts ttyACM2 before ttyACM10, which a plain string sort would reverse. This
    // order defines the indexes getSerialDeviceName accepts.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return ttyNumber(a) < ttyNumber(b); });
    for (const auto& n : names) {
        debug_print("Adding port: %s", n.c_str());
        g_portList.push_back("/dev/" + n);
    }
    return g_portList;
}

int serial_get_port_count() {
    return int(getUSBSerialList().size());
}
const std::vector<std::string>& serial_get_port_list() {
    return getUSBSerialList();
}

void serial_list() {
    for (const auto& p : getUSBSerialList()) std::fprintf(stderr, "%s\n", p.c_str());
}

ErrorText getSerialDeviceName(int index, std::string& name) {
    const auto& list = getUSBSerialList();
    if (list.empty()) return formatError("No serial ports");
    // -1 asks for automatic choice, which succeeds only with exactly one port; with several, they
    // are listed and the user must pick one.
    if (index == -1) {
        if (list.size() > 1) {
            std::fprintf(stderr, "Multiple serial ports found:\n");
            serial_list();
            return formatError("Use -d serial_port to select\n");
        }
        index = 0;
    }
    if (index < 0 || size_t(index) >= list.size()) return formatError("No serial port with index %d", index);
    name = list[size_t(index)];
    return std::nullopt;
}

std::shared_ptr<TargetLink> serial_init(const std::string& name, std::string& error) {
    // A bare name such as "ttyACM0" becomes "/dev/ttyACM0"; a name containing a slash is used as
    // given.
    const std::string path = name.find('/') == std::string::npos ? "/dev/" + name : name;
    debug_print("CreateFile %s", path.c_str());
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // errno is read first, because fprintf and formatText may overwrite it. The descriptor is
    // closed when one was opened.
    auto fail = [&](const std::string& what) -> std::shared_ptr<TargetLink> {
        const int e = errno;
        std::fprintf(stderr, "\nError: %s: %s\n", what.c_str(), std::strerror(e));
        error = formatText("%s: %s", what.c_str(), std::strerror(e));
        if (fd >= 0) ::close(fd);
        return nullptr;
    };
    if (fd < 0) return fail(formatText("Unable to open serial device: %s", name.c_str()));
    // Not shared: no second opener of the tty, and no second quillo on the same port.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return fail(formatText("Unable to open serial device: %s", name.c_str()));
    ::ioctl(fd, TIOCEXCL);
    termios tio{};
    debug_print("GetCommState");
    if (tcgetattr(fd, &tio) != 0) return fail(name);
    // Raw mode, then 8 data bits, no parity, one stop bit and no hardware flow control. CLOCAL
    // ignores modem lines and CREAD enables the receiver.
    cfmakeraw(&tio);
    tio.c_cflag &= ~tcflag_t(PARENB | CSTOPB | CSIZE | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    // With VMIN and VTIME both 0, read returns at once with whatever is buffered, possibly 0
    // bytes.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    debug_print("SetCommState");
    if (tcsetattr(fd, TCSANOW, &tio) != 0) return fail(name);
    // Speed comes last: this tio still holds the rate tcgetattr reported, while setArbitrarySpeed
    // reads the current settings back and changes only the speed.
    if (!setArbitrarySpeed(fd, 256000)) return fail(name);
    return std::make_shared<PosixSerialLink>(fd);
}

LinkOpener linkOpener = serial_init;

}  // namespace quillo
