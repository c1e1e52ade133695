/*
 * Pairs one device through BlueZ on the system D-Bus. AuthenticateDevice looks the device up in
 * ObjectManager's listing, puts a BlueZPairingAgent on the bus and registers it with
 * AgentManager1. It then calls Device1.Pair and takes the agent off again whatever the outcome.
 * While Pair runs, each of BlueZ's questions reaches Answer, which calls the handler that Register
 * stored. m_mutex guards the handler, the agent pointer and the path being paired, which
 * CancelAuthentication reads from another thread; Unregister, also run by the destructor, drops
 * the handler and removes any agent.
 */
#include "bluetooth/BtPairingBlueZ.h"

#include <QBluetoothLocalDevice>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QLoggingCategory>
#include <QThread>

Q_LOGGING_CATEGORY(lcBtPair, "comtorva.bt.pairing", QtInfoMsg)

namespace {
constexpr const char* kBluez = "org.bluez";
constexpr const char* kAgentPath = "/com/torvakalmet/comtorva/agent";
constexpr const char* kRejected = "org.bluez.Error.Rejected";
constexpr int kPairTimeoutMs = 60000;

using InterfaceMap = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, InterfaceMap>;
}  // namespace

// Needed so QDBusReply can carry the nested maps that GetManagedObjects returns; DevicePath
// registers them with D-Bus at run time.
Q_DECLARE_METATYPE(InterfaceMap)
Q_DECLARE_METATYPE(ManagedObjects)

// The org.bluez.Agent1 object. BlueZ calls it on the application thread; each question goes
// to the handler, whose refusal becomes org.bluez.Error.Rejected.
class BlueZPairingAgent : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.bluez.Agent1")
public:
    explicit BlueZPairingAgent(BtPairingBlueZ* owner) : m_owner(owner) {}

public slots:
    void Release() {}
    QString RequestPinCode(const QDBusObjectPath& device) {
        const BtPairingResponse r = Ask(device, BtPairingRequest::Method::Legacy, 0);
        // After an error reply has been sent, QtDBus discards the returned value, so the empty
        // string never reaches BlueZ.
        if (!r.accept) return Reject(QString());
        return QString::fromLocal8Bit(r.pin);
    }
    void DisplayPinCode(const QDBusObjectPath& device, const QString&) {
        if (!Ask(device, BtPairingRequest::Method::Legacy, 0).accept) Reject(0);
    }
    uint RequestPasskey(const QDBusObjectPath&) {
        // There is nobody to type in a passkey that the device shows.
        return Reject(0u);
    }
    void DisplayPasskey(const QDBusObjectPath& device, uint passkey, ushort) {
        // The result is ignored: the handler is only told the passkey and cannot refuse here.
        Ask(device, BtPairingRequest::Method::PasskeyNotification, passkey);
    }
    void RequestConfirmation(const QDBusObjectPath& device, uint passkey) {
        if (!Ask(device, BtPairingRequest::Method::NumericComparison, passkey).accept) Reject(0);
    }
    void RequestAuthorization(const QDBusObjectPath& device) {
        // Both authorisation questions reach the handler as NumericComparison with value 0.
        if (!Ask(device, BtPairingRequest::Method::NumericComparison, 0).accept) Reject(0);
    }
    void AuthorizeService(const QDBusObjectPath& device, const QString&) {
        if (!Ask(device, BtPairingRequest::Method::NumericComparison, 0).accept) Reject(0);
    }
    void Cancel() {}

private:
    BtPairingResponse Ask(const QDBusObjectPath& device, BtPairingRequest::Method method, uint32_t numeric) {
        BtPairingRequest request;
        // Empty when BlueZ's path is not a device path.
        request.address = BtPairingBlueZ::AddressOfDevicePath(device.path());
        request.method = method;
        request.numeric = numeric;
        return m_owner->Answer(request);
    }
    template <class T>
    T Reject(T value) {
        // When called directly rather than from a D-Bus message, no reply is sent and only the
        // value is returned.
        if (calledFromDBus()) sendErrorReply(QString::fromLatin1(kRejected), QStringLiteral("refused"));
        return value;
    }

    BtPairingBlueZ* m_owner;
};

BtPairingBlueZ::BtPairingBlueZ() = default;

BtPairingResponse BtPairingBlueZ::Answer(const BtPairingRequest& request) {
    Handler handler;
    {
        std::lock_guard lock(m_mutex);
        // The handler is copied under the lock and called outside it, so a slow handler never
        // holds m_mutex. Unregister can therefore clear the handler while a copy is still
        // answering.
        handler = m_handler;
    }
    // Without a handler the default response has accept false, so every question is refused.
    return handler ? handler(request) : BtPairingResponse{};
}

BtPairingBlueZ::~BtPairingBlueZ() {
    Unregister();
}

QString BtPairingBlueZ::AddressOfDevicePath(const QString& path) {
    // "/org/bluez/hci0/dev_AA_BB_CC_DD_EE_FF": the text after "/dev_" is "AA_BB_CC_DD_EE_FF",
    // which becomes "aa:bb:cc:dd:ee:ff" (17 characters). A path with a further segment after the
    // address comes out longer and yields an empty string.
    const int at = path.lastIndexOf(QLatin1String("/dev_"));
    if (at < 0) return {};
    QString address = path.mid(at + 5).toLower();
    address.replace(u'_', u':');
    return address.size() == 17 ? address : QString();
}

bool BtPairingBlueZ::HasAdapter() {
    // Without a QCoreApplication this reports no adapter rather than querying QtBluetooth.
    return QCoreApplication::instance() && !QBluetoothLocalDevice::allDevices().isEmpty();
}

bool BtPairingBlueZ::Register(Handler handler) {
    // Only the handler is kept here; the agent goes onto the bus for the length of a pairing.
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
    return true;
}

void BtPairingBlueZ::Unregister() {
    {
        std::lock_guard lock(m_mutex);
        m_handler = nullptr;
    }
    RemoveAgent();
}

bool BtPairingBlueZ::PutAgentOnBus() {
    std::lock_guard lock(m_mutex);
    // An agent already on the bus is reused and reported as success.
    if (m_agent) return true;
    QDBusConnection bus = QDBusConnection::systemBus();
    auto* agent = new BlueZPairingAgent(this);
    // The agent is created without a parent so it can be moved; on the application thread, QtDBus
    // delivers BlueZ's calls there.
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        agent->moveToThread(QCoreApplication::instance()->thread());
    // Registration fails, for instance, when another object already holds the path on this
    // connection; the agent is then dropped and never stored.
    if (!bus.registerObject(QString::fromLatin1(kAgentPath), agent, QDBusConnection::ExportAllSlots)) {
        delete agent;
        return false;
    }
    m_agent = agent;
    QDBusInterface manager(QString::fromLatin1(kBluez), QStringLiteral("/org/bluez"),
                           QStringLiteral("org.bluez.AgentManager1"), bus);
    // The KeyboardDisplay capability tells BlueZ which kinds of questions it may put to the agent.
    manager.call(QStringLiteral("RegisterAgent"), QVariant::fromValue(QDBusObjectPath(kAgentPath)),
                 QStringLiteral("KeyboardDisplay"));
    return true;
}

void BtPairingBlueZ::RemoveAgent() {
    QObject* agent = nullptr;
    {
        std::lock_guard lock(m_mutex);
        // Taking and clearing the pointer under the lock lets only one caller go on to remove the
        // agent.
        agent = m_agent;
        m_agent = nullptr;
    }
    if (!agent) return;
    QDBusConnection bus = QDBusConnection::systemBus();
    // With no connected bus the agent is only deleted.
    if (bus.isConnected()) {
        QDBusInterface manager(QString::fromLatin1(kBluez), QStringLiteral("/org/bluez"),
                               QStringLiteral("org.bluez.AgentManager1"), bus);
        manager.call(QStringLiteral("UnregisterAgent"), QVariant::fromValue(QDBusObjectPath(kAgentPath)));
        bus.unregisterObject(QString::fromLatin1(kAgentPath));
    }
    // Deleted through the application thread's event loop, where it lives and may still be running
    // a slot.
    agent->deleteLater();
}

QString BtPairingBlueZ::DevicePath(const QString& address, bool* paired) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return {};
    qDBusRegisterMetaType<InterfaceMap>();
    qDBusRegisterMetaType<ManagedObjects>();
    QDBusInterface om(QString::fromLatin1(kBluez), QStringLiteral("/"),
                      QStringLiteral("org.freedesktop.DBus.ObjectManager"), bus);
    QDBusReply<ManagedObjects> reply = om.call(QStringLiteral("GetManagedObjects"));
    if (!reply.isValid()) return {};
    const ManagedObjects objects = reply.value();
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        const auto dev = it.value().find(QStringLiteral("org.bluez.Device1"));
        if (dev == it.value().end()) continue;
        // The address is compared in lower case; both callers lower theirs first. The first
        // matching Device1 in the map's key order wins.
        if (dev->value(QStringLiteral("Address")).toString().toLower() != address) continue;
        if (paired) *paired = dev->value(QStringLiteral("Paired")).toBool();
        return it.key().path();
    }
    return {};
}

std::optional<bool> BtPairingBlueZ::FindAuthenticated(const QString& address) {
    bool paired = false;
    // An empty path (no bus, no reply or unknown device) means the device is unknown.
    if (DevicePath(address.toLower(), &paired).isEmpty()) return std::nullopt;
    return paired;
}

int BtPairingBlueZ::AuthenticateDevice(const QString& address, const QString& name) {
    (void)name;
    // The checks run in order: adapter, known device, already paired. Only after all three is the
    // agent put on the bus.
    if (!HasAdapter()) return kNoAdapter;
    bool paired = false;
    const QString path = DevicePath(address.toLower(), &paired);
    if (path.isEmpty()) return kFailed;
    if (paired) return kAlreadyPaired;

    // The agent answers BlueZ only while this device pairs: any other time a request is
    // refused by BlueZ itself, for want of an agent.
    if (!PutAgentOnBus()) return kFailed;
    QDBusInterface device(QString::fromLatin1(kBluez), path, QStringLiteral("org.bluez.Device1"),
                          QDBusConnection::systemBus());
    // Pair blocks until the device and the handler have answered, so it gets a full minute instead
    // of the default call timeout.
    device.setTimeout(kPairTimeoutMs);
    {
        std::lock_guard lock(m_mutex);
        // Published before the call so CancelAuthentication on another thread can address the same
        // device; cleared once Pair returns.
        m_pairingPath = path;
    }
    const QDBusMessage reply = device.call(QStringLiteral("Pair"));
    {
        std::lock_guard lock(m_mutex);
        m_pairingPath.clear();
    }
    // The agent leaves the bus after every pairing attempt, whether it succeeded or failed.
    RemoveAgent();
    if (reply.type() != QDBusMessage::ErrorMessage) return kPaired;
    // BlueZ's AlreadyExists error is counted as success.
    if (reply.errorName() == QLatin1String("org.bluez.Error.AlreadyExists")) return kAlreadyPaired;
    qCDebug(lcBtPair, "Pair: %s", qPrintable(reply.errorName()));
    return kFailed;
}

void BtPairingBlueZ::CancelAuthentication() {
    QString path;
    {
        std::lock_guard lock(m_mutex);
        path = m_pairingPath;
    }
    // An empty path means no Pair is running, so there is nothing to cancel.
    if (path.isEmpty()) return;
    // Sent without waiting for the answer: BlueZ then ends the running Pair with an error.
    QDBusConnection::systemBus().send(QDBusMessage::createMethodCall(
        QString::fromLatin1(kBluez), path, QStringLiteral("org.bluez.Device1"), QStringLiteral("CancelPairing")));
}

#include "BtPairingBlueZ.moc"
