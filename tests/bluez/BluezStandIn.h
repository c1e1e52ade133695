#pragma once
// The system's Bluetooth service, stood in for on a message bus of the test program's own:
// a private dbus-daemon (started once per test program, in a temporary folder of its own)
// that becomes the program's system bus, and python-dbusmock's bluez5 template on it, started
// fresh for each test, with our pairing extension (bluez_pairing.py) and the actuator's GATT
// service (bluez_gatt.py) loaded on top. The real QtBluetooth and BlueZ code paths of the
// program, and the data library's Low Energy link, then run against it.
//
// The bus must be in place before anything in the process touches the system bus: the
// fixture starts it before the first transport is built. Missing tools fail the test.

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace bluez_test {

// Starts the private bus on first use and points DBUS_SYSTEM_BUS_ADDRESS at it. False (with
// the reason) when it cannot be started.
bool EnsurePrivateSystemBus(QString* error);
QString PrivateSystemBusAddress();
// Ends the bus (after the last test; the daemon also ends with the test program).
void StopPrivateSystemBus();

// Runs the event loop until `condition` holds or `limitMs` of real time passed; `step` runs
// between rounds (a test moves its manual timers there). D-Bus round trips need real time;
// the limit is generous and only bounds a failing test.
bool WaitFor(const std::function<bool()>& condition, int limitMs = 30000, const std::function<void()>& step = {});

class BluezMock {
public:
    struct AgentRequest {
        QString address;  // upper case, as the mock keeps it
        QString result;   // "pin:<answer>" or "error:<D-Bus error name>"
    };

    BluezMock();
    ~BluezMock();
    BluezMock(const BluezMock&) = delete;
    BluezMock& operator=(const BluezMock&) = delete;

    // Starts the mock on the private bus and loads the pairing extension.
    bool Start(QString* error);
    void Stop();
    // True when the program's own system bus is the private one this mock serves on (so no
    // call of the program can reach the machine's real Bluetooth service).
    bool ServesProgramsSystemBus();

    // org.bluez.Mock: adapters and devices. Classic devices carry a device class; a Low
    // Energy device has class 0. `uuids` are the services the device advertises.
    QString AddAdapter(const QString& name = QStringLiteral("hci0"));
    void RemoveAdapter(const QString& name = QStringLiteral("hci0"));
    QString AddDevice(const QString& address, const QString& alias);
    QString AddDeviceOfKind(const QString& address, const QString& alias, uint32_t deviceClass,
                            const QStringList& uuids = {});
    void PairDevice(const QString& address);
    // The device counts as connected (by some program) from now on.
    void ConnectDevice(const QString& address);
    // Pairing script of one device: "accept", "fail", "cancel" or "hold".
    void SetPairingMode(const QString& address, const QString& mode);
    bool FinishPairing(const QString& address, const QString& outcome);
    // A question of the daemon about `address` to the agent: "RequestPinCode",
    // "RequestConfirmation", "RequestAuthorization" or "AuthorizeService". The outcome shows
    // in AgentRequests.
    void AskAgent(const QString& address, const QString& method = QStringLiteral("RequestPinCode"));
    std::vector<AgentRequest> AgentRequests();
    QStringList Agents();
    // The actuator's GATT service on the device at `address` (a Low Energy device added
    // before): a notify characteristic with its configuration descriptor and a write
    // characteristic with `writeFlags` ("write", "write-without-response"). Connecting to the
    // device then resolves its services.
    QString AddActuatorGatt(const QString& address, const QString& service, const QString& notifyCharacteristic,
                            const QString& writeCharacteristic, const QStringList& writeFlags);
    // What the device notifies in answer to each write while notifications are on.
    void SetGattReply(const QString& address, const QByteArray& reply);
    // "answer" (default), "silent" (writes taken, never answered), "refuse" (writes fail) or
    // "drop" (the device goes away during the write).
    void SetGattWriteMode(const QString& address, const QString& mode);
    struct GattWrite {
        QByteArray value;
        QString type;  // the write type the client asked for: "request" or "command"
    };
    std::vector<GattWrite> GattWrites(const QString& address);
    bool IsNotifying(const QString& address);
    // The device goes away while connected (switched off, out of range).
    void DropLink(const QString& address);
    // Names of the methods called on `path` since the mock started, in order.
    QStringList CalledMethods(const QString& path);
    // Everything the mock wrote to its log.
    QString LogText() const;

    QString LastError() const { return m_lastError; }

private:
    QVariant Call(const QString& path, const QString& interface, const QString& method, const QVariantList& args = {});

    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_connectionName;
    QString m_lastError;
};

// A classic device's class of device (major class "uncategorised" with a service bit), so
// QtBluetooth reports it as a classic device.
inline constexpr uint32_t kClassicDeviceClass = 0x001F00;
// The actuator's GATT service, as a device advertises it.
inline constexpr const char* kActuatorService = "64582145-0157-4d28-b889-3a430be718d4";

}  // namespace bluez_test
