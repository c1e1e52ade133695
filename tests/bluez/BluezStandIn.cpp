/*
 * Runs a private D-Bus daemon for the test program and publishes it as the system bus through
 * DBUS_SYSTEM_BUS_ADDRESS. The daemon is created lazily, once. A python-dbusmock process then
 * serves the bluez5 template on that bus, extended by two scripts from the source tree.
 * BluezMock::Start needs the bus, then the mock's bus name, then both extensions, in that order.
 * Every later method is a blocking call through Call, which keeps the last error. Each child gets
 * its own process group and is sent SIGTERM when the test program dies. WaitFor polls a condition
 * while turning the event loop.
 */
#include "bluez/BluezStandIn.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <atomic>
#include <csignal>

#include "support/TestPaths.h"

namespace bluez_test {

namespace {

constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kService = "org.bluez";
constexpr const char* kMockInterface = "org.bluez.Mock";
// Bounds each start-up wait and each blocking mock call.
constexpr int kStartLimitMs = 30000;

// A child of the test program: its own process group, and it ends when the test program
// does, even when that one crashes.
void MakeChild(QProcess& process) {
    // The modifier runs in the child before exec. setpgid puts the child in its own process group.
    // PR_SET_PDEATHSIG makes the kernel send SIGTERM when the test program ends, even when it
    // crashes, so no daemon or mock is left running.
    process.setChildProcessModifier([] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
}

void EndChild(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    // The child gets SIGTERM first, with 5 s to exit. After that it gets SIGKILL, with another 5 s
    // bound.
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// The bus daemon of this test program; lives until the program ends.
struct PrivateBus {
    QTemporaryDir dir;
    QProcess daemon;
    QString address;
    // The destructor body ends the daemon first. The members, including the folder that holds the
    // bus socket, are destroyed after it.
    ~PrivateBus() { EndChild(daemon); }
};

// Freed only by StopPrivateSystemBus, so the daemon ends in the global environment's TearDown
// rather than during static destruction.
PrivateBus* g_bus = nullptr;

PrivateBus& Bus() {
    if (!g_bus) g_bus = new PrivateBus;
    return *g_bus;
}

// The policy lets any connection own any name and send anywhere, so the mock can own org.bluez.
// The folder is escaped to stay valid inside the XML.
QString BusConfig(const QString& folder) {
    return QStringLiteral(
               "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n"
               "  <type>session</type>\n"
               "  <listen>unix:dir=%1</listen>\n"
               "  <auth>EXTERNAL</auth>\n"
               "  <policy context=\"default\">\n"
               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
               "    <allow eavesdrop=\"true\"/>\n"
               "    <allow own=\"*\"/>\n"
               "  </policy>\n"
               "</busconfig>\n")
        .arg(folder.toHtmlEscaped());
}

QString TemplatePath() {
    return plat::SourcePath(QStringLiteral("/tests/bluez/bluez_pairing.py"));
}

// The GATT extension lies beside the pairing extension.
QString GattTemplatePath() {
    return QFileInfo(TemplatePath()).dir().filePath(QStringLiteral("bluez_gatt.py"));
}

}  // namespace

bool EnsurePrivateSystemBus(QString* error) {
    PrivateBus& bus = Bus();
    // Later calls reuse a running daemon. If the daemon has ended, the code below writes the
    // configuration again and starts a new one.
    if (!bus.address.isEmpty() && bus.daemon.state() == QProcess::Running) return true;
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
        *error = QStringLiteral("dbus-daemon is not installed (scripts/setup installs the package dbus)");
        return false;
    }
    if (!bus.dir.isValid()) {
        *error = QStringLiteral("no temporary folder for the bus");
        return false;
    }
    QFile config(bus.dir.filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly) || config.write(BusConfig(bus.dir.path()).toUtf8()) < 0) {
        *error = QStringLiteral("cannot write the bus configuration");
        return false;
    }
    config.close();
    MakeChild(bus.daemon);
    // --print-address=1 writes the bus address as one line on stdout. --nofork keeps the daemon a
    // direct child, so QProcess can end it.
    bus.daemon.start(daemon, {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--print-address=1"),
                              QStringLiteral("--nofork"), QStringLiteral("--nosyslog")});
    if (!bus.daemon.waitForStarted(kStartLimitMs)) {
        *error = QStringLiteral("dbus-daemon did not start: ") + bus.daemon.errorString();
        return false;
    }
    QDeadlineTimer deadline(kStartLimitMs);
    // The loop waits in 100 ms steps until a whole line is ready, the deadline passes or the
    // daemon exits.
    while (!bus.daemon.canReadLine() && !deadline.hasExpired() && bus.daemon.state() == QProcess::Running)
        bus.daemon.waitForReadyRead(100);
    bus.address = QString::fromUtf8(bus.daemon.readLine()).trimmed();
    // An empty address means no line came. The daemon is ended, so a later call starts afresh.
    if (bus.address.isEmpty()) {
        *error = QStringLiteral("dbus-daemon gave no address: ") + QString::fromUtf8(bus.daemon.readAllStandardError());
        EndChild(bus.daemon);
        return false;
    }
    // The program's system-bus connection has to be made after this variable is set.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address.toUtf8());
    // QtBluetooth picks its Low Energy backend by the daemon's version, which it learns from
    // the real daemon only; the stand-in serves the D-Bus GATT interfaces of a recent one.
    qputenv("BLUETOOTH_FORCE_DBUS_LE_VERSION", "5.66");
    return true;
}

void StopPrivateSystemBus() {
    // Deleting the bus ends the daemon. A later EnsurePrivateSystemBus builds a new one.
    delete g_bus;
    g_bus = nullptr;
}

QString PrivateSystemBusAddress() {
    // Creates the bus object if needed but never starts the daemon, so the address is empty until
    // EnsurePrivateSystemBus succeeds.
    return Bus().address;
}

// The condition is checked before the deadline, so a condition that is already true returns at
// once. Each round turns events for up to 20 ms, sleeps 5 ms and then runs step. For example, with
// Tick as step, every round also advances the fake clock by 200 ms.
bool WaitFor(const std::function<bool()>& condition, int limitMs, const std::function<void()>& step) {
    QDeadlineTimer deadline(limitMs);
    for (;;) {
        if (condition()) return true;
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
        if (step) step();
    }
}

BluezMock::BluezMock() {
    // Qt shares connections by name, so each mock gets its own name, such as bluez-test-control-1
    // and then -2.
    static std::atomic<int> serial{0};
    m_connectionName = QStringLiteral("bluez-test-control-%1").arg(++serial);
}

BluezMock::~BluezMock() {
    Stop();
}

bool BluezMock::Start(QString* error) {
    if (!EnsurePrivateSystemBus(error)) return false;
    if (!QFile::exists(QString::fromLatin1(kPython))) {
        *error = QStringLiteral("/usr/bin/python3 is missing");
        return false;
    }
    MakeChild(m_process);
    // Stdout is discarded, but stderr is kept for the message when start-up fails.
    m_process.setStandardOutputFile(QProcess::nullDevice());
    // -l writes the mock's log to mock.log, which LogText reads.
    m_process.start(
        QString::fromLatin1(kPython),
        {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"), QStringLiteral("--template"),
         QStringLiteral("bluez5"), QStringLiteral("-l"), m_dir.filePath(QStringLiteral("mock.log"))});
    if (!m_process.waitForStarted(kStartLimitMs)) {
        *error = QStringLiteral("the mock did not start: ") + m_process.errorString();
        return false;
    }
    // A named connection of its own, apart from the program's system-bus connection.
    QDBusConnection bus = QDBusConnection::connectToBus(PrivateSystemBusAddress(), m_connectionName);
    if (!bus.isConnected()) {
        *error = QStringLiteral("cannot reach the private bus: ") + bus.lastError().message();
        return false;
    }
    QDeadlineTimer deadline(kStartLimitMs);
    // Polls every 50 ms until org.bluez is registered. waitForFinished works as the sleep and
    // returns early if the mock exits.
    while (!bus.interface()->isServiceRegistered(QString::fromLatin1(kService)).value()) {
        if (m_process.state() != QProcess::Running || deadline.hasExpired()) {
            // Gives a mock that has ended time to finish before its stderr is read.
            m_process.waitForFinished(1000);
            *error = QStringLiteral("python3-dbusmock did not come up (scripts/setup installs it): ") +
                     QString::fromUtf8(m_process.readAllStandardError());
            return false;
        }
        m_process.waitForFinished(50);
    }
    // Call clears m_lastError on success, so a non-empty error here belongs to this AddTemplate.
    Call(QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("AddTemplate"),
         {TemplatePath(), QVariant::fromValue(QVariantMap())});
    if (!m_lastError.isEmpty()) {
        *error = QStringLiteral("the pairing extension did not load: ") + m_lastError;
        return false;
    }
    Call(QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("AddTemplate"),
         {GattTemplatePath(), QVariant::fromValue(QVariantMap())});
    if (!m_lastError.isEmpty()) {
        *error = QStringLiteral("the GATT extension did not load: ") + m_lastError;
        return false;
    }
    return true;
}

bool BluezMock::ServesProgramsSystemBus() {
    // Both connections must report the same unique owner of org.bluez. That holds only when the
    // program's system bus is the mock's daemon.
    const QString ours =
        QDBusConnection(m_connectionName).interface()->serviceOwner(QString::fromLatin1(kService)).value();
    QDBusConnection program = QDBusConnection::systemBus();
    return !ours.isEmpty() && program.isConnected() &&
           program.interface()->serviceOwner(QString::fromLatin1(kService)).value() == ours;
}

void BluezMock::Stop() {
    EndChild(m_process);
    QDBusConnection::disconnectFromBus(m_connectionName);
}

QVariant BluezMock::Call(const QString& path, const QString& interface, const QString& method,
                         const QVariantList& args) {
    QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(kService), path, interface, method);
    message.setArguments(args);
    const QDBusMessage reply = QDBusConnection(m_connectionName).call(message, QDBus::Block, kStartLimitMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        m_lastError = reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
        // Failures return an invalid QVariant. Callers then get an empty string, false or an empty
        // list.
        return {};
    }
    m_lastError.clear();
    // The first out-argument, or an invalid QVariant when the reply carries none.
    return reply.arguments().value(0);
}

QString BluezMock::AddAdapter(const QString& name) {
    return Call(QStringLiteral("/org/bluez"), QString::fromLatin1(kMockInterface), QStringLiteral("AddAdapter"),
                {name, QStringLiteral("torva-test")})
        .toString();
}

void BluezMock::RemoveAdapter(const QString& name) {
    Call(QStringLiteral("/org/bluez"), QString::fromLatin1(kMockInterface), QStringLiteral("RemoveAdapter"), {name});
}

QString BluezMock::AddDevice(const QString& address, const QString& alias) {
    return Call(QStringLiteral("/org/bluez"), QString::fromLatin1(kMockInterface), QStringLiteral("AddDevice"),
                {QStringLiteral("hci0"), address, alias})
        .toString();
}

QString BluezMock::AddDeviceOfKind(const QString& address, const QString& alias, uint32_t deviceClass,
                                   const QStringList& uuids) {
    return Call(QStringLiteral("/org/bluez"), QString::fromLatin1(kMockInterface), QStringLiteral("AddDeviceOfKind"),
                {QStringLiteral("hci0"), address, alias, QVariant::fromValue(deviceClass), uuids})
        .toString();
}

void BluezMock::PairDevice(const QString& address) {
    Call(QStringLiteral("/org/bluez"), QString::fromLatin1(kMockInterface), QStringLiteral("PairDevice"),
         {QStringLiteral("hci0"), address, QVariant::fromValue(int(kClassicDeviceClass))});
}

void BluezMock::ConnectDevice(const QString& address) {
    Call(QStringLiteral("/org/bluez"), QString::fromLatin1(kMockInterface), QStringLiteral("ConnectDevice"),
         {QStringLiteral("hci0"), address});
}

void BluezMock::SetPairingMode(const QString& address, const QString& mode) {
    Call(QStringLiteral("/org/bluez"), QString::fromLatin1(kMockInterface), QStringLiteral("SetPairingMode"),
         {address, mode});
}

bool BluezMock::FinishPairing(const QString& address, const QString& outcome) {
    return Call(QStringLiteral("/org/bluez"), QString::fromLatin1(kMockInterface), QStringLiteral("FinishPairing"),
                {address, outcome})
        .toBool();
}

void BluezMock::AskAgent(const QString& address, const QString& method) {
    Call(QStringLiteral("/org/bluez"), QString::fromLatin1(kMockInterface), QStringLiteral("AskAgent"),
         {address, method});
}

std::vector<BluezMock::AgentRequest> BluezMock::AgentRequests() {
    const QVariant value =
        Call(QStringLiteral("/org/bluez"), QString::fromLatin1(kMockInterface), QStringLiteral("GetAgentRequests"));
    std::vector<AgentRequest> requests;
    // The reply is an array of (address, result) structures, read in order.
    const QDBusArgument arg = value.value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        AgentRequest r;
        arg.beginStructure();
        arg >> r.address >> r.result;
        arg.endStructure();
        requests.push_back(r);
    }
    arg.endArray();
    return requests;
}

QStringList BluezMock::Agents() {
    return Call(QStringLiteral("/org/bluez"), QString::fromLatin1(kMockInterface), QStringLiteral("GetAgents"))
        .toStringList();
}

QString BluezMock::AddActuatorGatt(const QString& address, const QString& service, const QString& notifyCharacteristic,
                                   const QString& writeCharacteristic, const QStringList& writeFlags) {
    return Call(QStringLiteral("/org/bluez"), QString::fromLatin1(kMockInterface), QStringLiteral("AddActuatorGatt"),
                {address, service, notifyCharacteristic, QStringList{writeCharacteristic} + writeFlags})
        .toString();
}

void BluezMock::SetGattReply(const QString& address, const QByteArray& reply) {
    Call(QStringLiteral("/org/bluez"), QString::fromLatin1(kMockInterface), QStringLiteral("SetGattReply"),
         {address, reply});
}

void BluezMock::SetGattWriteMode(const QString& address, const QString& mode) {
    Call(QStringLiteral("/org/bluez"), QString::fromLatin1(kMockInterface), QStringLiteral("SetGattWriteMode"),
         {address, mode});
}

std::vector<BluezMock::GattWrite> BluezMock::GattWrites(const QString& address) {
    const QVariant value = Call(QStringLiteral("/org/bluez"), QString::fromLatin1(kMockInterface),
                                QStringLiteral("GetGattWrites"), {address});
    std::vector<GattWrite> writes;
    const QDBusArgument arg = value.value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        QString hex;
        GattWrite w;
        arg.beginStructure();
        arg >> hex >> w.type;
        arg.endStructure();
        // The mock reports each written value as hex text. For example, "0a1b" becomes the bytes
        // 0x0A and 0x1B.
        w.value = QByteArray::fromHex(hex.toLatin1());
        writes.push_back(w);
    }
    arg.endArray();
    return writes;
}

bool BluezMock::IsNotifying(const QString& address) {
    return Call(QStringLiteral("/org/bluez"), QString::fromLatin1(kMockInterface), QStringLiteral("IsNotifying"),
                {address})
        .toBool();
}

void BluezMock::DropLink(const QString& address) {
    Call(QStringLiteral("/org/bluez"), QString::fromLatin1(kMockInterface), QStringLiteral("DropLink"), {address});
}

QStringList BluezMock::CalledMethods(const QString& path) {
    // Each call comes as a timestamp, a method name and an argument array. The timestamp and the
    // arguments are read only to get past them, so only the names are kept, in call order.
    const QVariant value = Call(path, QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("GetCalls"));
    QStringList names;
    const QDBusArgument arg = value.value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        quint64 stamp = 0;
        QString name;
        arg.beginStructure();
        arg >> stamp >> name;
        arg.beginArray();
        while (!arg.atEnd()) {
            // Each argument is read as a variant, so the stream reaches the end of the array.
            QDBusVariant v;
            arg >> v;
        }
        arg.endArray();
        arg.endStructure();
        names << name;
    }
    arg.endArray();
    return names;
}

QString BluezMock::LogText() const {
    QFile log(m_dir.filePath(QStringLiteral("mock.log")));
    // Returns an empty string when the log cannot be opened, for example before the mock has
    // started.
    if (!log.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(log.readAll());
}

}  // namespace bluez_test
