// COM numbers to device paths, the device scan, and the factory that opens COM n.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "platform/SerialDevices.h"
#include "platform/SerialPort.h"
#include "platform/Settings.h"

namespace plat {
namespace {

// Pairs a device-name prefix searched for in the device folder with whether each match must also
// pass the UART probe. The fixed ttyS nodes can exist with no hardware behind them.
struct Group {
    const char* prefix;
    bool checkUart;
};
// The order here sets the COM numbering, because the scan lists the groups one after another. For
// example, with ttyS0, ttyUSB0 and ttyACM0 present, COM1 is ttyS0, COM2 is ttyUSB0 and COM3 is
// ttyACM0.
constexpr Group kGroups[] = {{"ttyS", true}, {"ttyUSB", false}, {"ttyACM", false}, {"rfcomm", false}};

// The number after the prefix; -1 when the rest is not all digits.
int NumberAfter(const QString& name, const QString& prefix) {
    // A bare prefix gives -1. The digit check also rejects forms that toInt would accept, such as
    // "ttyS+1" or "ttyS-1", so only plain digits count.
    const QString rest = name.mid(prefix.size());
    if (rest.isEmpty()) return -1;
    bool ok = false;
    const int n = rest.toInt(&ok);
    return ok && std::all_of(rest.begin(), rest.end(), [](QChar c) { return c.isDigit(); }) ? n : -1;
}

// Standard PCs register ttyS0..31 whether or not a UART sits there; serial core reports
// the UART type, 0 meaning "unknown", i.e. nothing behind the node.
bool UartPresent(const QString& sysClassTty, const QString& name) {
    const QString base = sysClassTty + u'/' + name;
    QFile type(base + QStringLiteral("/type"));
    // When the type file cannot be read, the presence of the device link decides instead. A type
    // that cannot be read as a number counts as absent.
    if (type.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const int t = QString::fromLatin1(type.readAll()).trimmed().toInt(&ok);
        return ok && t != 0;
    }
    return QFileInfo::exists(base + QStringLiteral("/device"));
}

// Built on first use. Every read and write of it goes through FactoryMutex.
SerialPortFactory& Factory() {
    static SerialPortFactory f;
    return f;
}
std::mutex& FactoryMutex() {
    static std::mutex m;
    return m;
}

// An unmapped COM number is reported as ENODEV with the no-device text. It never reaches the open
// call.
std::unique_ptr<SerialPort> OpenDefault(int comNumber, SerialError* error) {
    const QString path = ComDevicePath(comNumber);
    if (path.isEmpty()) {
        if (error) *error = SerialError{ENODEV, SerialNoDeviceText(comNumber)};
        return nullptr;
    }
    return OpenSerialDevice(path, error);
}

}  // namespace

std::vector<QString> EnumerateSerialDevicesIn(const QString& devDir, const QString& sysClassTtyDir) {
    // QDir::System is needed because device nodes are not regular files, and entryList would skip
    // them without it.
    const QStringList names = QDir(devDir).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    std::vector<QString> out;
    for (const Group& g : kGroups) {
        const QString prefix = QString::fromLatin1(g.prefix);
        std::vector<std::pair<int, QString>> found;
        for (const QString& name : names) {
            if (!name.startsWith(prefix)) continue;
            const int n = NumberAfter(name, prefix);
            if (n < 0) continue;
            if (g.checkUart && !UartPresent(sysClassTtyDir, name)) continue;
            found.emplace_back(n, name);
        }
        // Sorts by number, not by text, so ttyS10 follows ttyS2. Names with the same number, such
        // as ttyS01 and ttyS1, are then ordered by name.
        std::sort(found.begin(), found.end());
        for (const auto& [n, name] : found) out.push_back(devDir + u'/' + name);
    }
    return out;
}

std::vector<QString> EnumerateSerialDevices() {
    return EnumerateSerialDevicesIn(QStringLiteral("/dev"), QStringLiteral("/sys/class/tty"));
}

// A port is looked up in this order: the per-port environment variable, the ComDevice<n> setting,
// then entry n-1 of the scan. For example, COM3 with two devices found gives an empty path.
QString ComDevicePath(int comNumber) {
    if (comNumber < 1) return {};
    const QByteArray env = qgetenv(("COMTORVA_COM" + QByteArray::number(comNumber)).constData());
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
    // Through the checked store: a settings file that is no regular file of a sane size is not read.
    const auto settings = plat::OpenSettingsForReading(nullptr, false);
    const QString configured =
        settings ? settings->value(QStringLiteral("ComDevice%1").arg(comNumber)).toString() : QString();
    if (!configured.isEmpty()) return configured;
    const std::vector<QString> devices = EnumerateSerialDevices();
    return static_cast<size_t>(comNumber) <= devices.size() ? devices[static_cast<size_t>(comNumber) - 1] : QString();
}

// Accepts surrounding blanks and one leading "+", so " +7 " gives 7. Any sign or other character
// past that, or any text that is not a valid port, gives 0.
int ComPortFromText(const QString& text) {
    QString t = text.trimmed();
    if (t.startsWith(u'+')) t.remove(0, 1);
    // At most 18 digits always fit in a long long, so toLongLong below cannot overflow.
    if (t.isEmpty() || t.size() > 18) return 0;  // more digits than any 64-bit number: no port
    for (const QChar c : t)
        if (c < u'0' || c > u'9') return 0;
    const long long n = t.toLongLong();
    return IsComPortNumber(n) ? static_cast<int>(n) : 0;
}

std::unique_ptr<SerialPort> OpenComPort(int comNumber, SerialError* error) {
    SerialPortFactory factory;
    {
        std::lock_guard<std::mutex> lock(FactoryMutex());
        // The factory is copied under the lock and called outside it. A factory may therefore call
        // SetSerialPortFactory itself without deadlocking, and a swap made during an open does not
        // affect that open.
        factory = Factory();
    }
    return factory ? factory(comNumber, error) : OpenDefault(comNumber, error);
}

// Returns the previous factory so that a caller can restore it. An empty factory brings back the
// default device lookup.
SerialPortFactory SetSerialPortFactory(SerialPortFactory factory) {
    std::lock_guard<std::mutex> lock(FactoryMutex());
    SerialPortFactory previous = std::move(Factory());
    Factory() = std::move(factory);
    return previous;
}

}  // namespace plat
