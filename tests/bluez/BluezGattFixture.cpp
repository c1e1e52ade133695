/*
 * Loads the real data library by path and binds its exports by name. SetUp then offers the library
 * the BlueZ mock with one adapter. Connect, Send and Received go through those exports, so Load
 * must succeed first. TearDown calls quit before the mock stops. It then resets the pointers and
 * unloads the library.
 */
#include "bluez/BluezGattFixture.h"

#include <QCoreApplication>
#include <cstring>

#include "bluez/LibraryCensus.h"
#include "platform/GuiTestApp.h"
#include "support/TestPaths.h"

namespace bluez_test {

namespace {
// Copies the UTF-16 units and then a terminating zero. The target must hold size() + 1 units.
void CopyText(char16_t* to, const QString& text) {
    std::memcpy(to, text.utf16(), static_cast<size_t>(text.size()) * sizeof(char16_t));
    to[text.size()] = 0;
}
}  // namespace

QString DataLibraryPath() {
    return plat::BuildPath(QStringLiteral("/bin/libcomtorva_ble.so"));
}

QString LowEnergyDeviceId(const QString& address) {
    // The address is lower-cased, so "AA:BB" and "aa:bb" give the same id.
    return QStringLiteral("BluetoothLE#BluetoothLE00:00:00:00:00:00-") + address.toLower();
}

bool BleLibraryExports::Load(QLibrary& lib) {
    subscribe = reinterpret_cast<BleSubscribeCharacteristicFn>(lib.resolve("SubscribeCharacteristic"));
    send = reinterpret_cast<BleSendDataFn>(lib.resolve("SendData"));
    poll = reinterpret_cast<BlePollDataFn>(lib.resolve("PollData"));
    lastConnectionError = reinterpret_cast<BleGetLastConnectionErrorFn>(lib.resolve("GetLastConnectionError"));
    disconnectDevice = reinterpret_cast<BleDisconnectDeviceFn>(lib.resolve("DisconnectDevice"));
    quit = reinterpret_cast<BleQuitFn>(lib.resolve("Quit"));
    // Load returns true only when all six names resolve. Otherwise SetUp's assertion ends the
    // test.
    return subscribe && send && poll && lastConnectionError && disconnectDevice && quit;
}

void BluezGattFixture::SetUp() {
    testing_support::GuiApp();
    LibraryObjectCensus::Start();
    QString error;
    ASSERT_TRUE(mock.Start(&error)) << error.toStdString();
    ASSERT_TRUE(mock.ServesProgramsSystemBus()) << "the program's system bus is not the private one";
    // The system bus delivers signals only once the main thread's event loop has turned
    // after the connection was made (the program's loop always runs); the calls below
    // block this thread.
    QCoreApplication::processEvents();
    ASSERT_FALSE(mock.AddAdapter().isEmpty()) << mock.LastError().toStdString();
    library.setFileName(DataLibraryPath());
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    ASSERT_TRUE(ble.Load(library));
}

void BluezGattFixture::TearDown() {
    // The link ends, and the library's thread with it, before the stand-in goes away; only
    // then is the library unloaded.
    if (ble.quit) ble.quit(127);
    // The pointers are cleared before the unload, so none is left pointing into an unloaded
    // library.
    ble = BleLibraryExports{};
    if (library.isLoaded()) library.unload();
    mock.Stop();
}

void BluezGattFixture::AddActuator(const QString& address, const QStringList& flags) {
    // The device advertises the actuator service. The GATT objects are added next, and the write
    // characteristic carries the caller's flags.
    ASSERT_FALSE(
        mock.AddDeviceOfKind(address, QStringLiteral("KW LE"), 0, {QString::fromLatin1(kActuatorService)}).isEmpty())
        << mock.LastError().toStdString();
    ASSERT_FALSE(mock.AddActuatorGatt(address, QString::fromLatin1(kActuatorService), kNotifyCharacteristic,
                                      kWriteCharacteristic, flags)
                     .isEmpty())
        << mock.LastError().toStdString();
}

int BluezGattFixture::Connect(const QString& address) {
    const QString id = LowEnergyDeviceId(address);
    // Connect addresses the device by its Low Energy id, not by the bare address that Send uses.
    // The final true is passed to the library unchanged.
    return ble.subscribe(reinterpret_cast<const char16_t*>(id.utf16()),
                         reinterpret_cast<const char16_t*>(kServiceUuid.utf16()),
                         reinterpret_cast<const char16_t*>(kNotifyCharacteristic.utf16()), true);
}

int BluezGattFixture::Send(const QString& address, const QByteArray& data) {
    // Zero-initialising the packet leaves the unused bytes and text fields at zero. The caller
    // must keep data within packet.data.
    BleDataPacket packet{};
    packet.kind = 1;
    std::memcpy(packet.data, data.constData(), static_cast<size_t>(data.size()));
    packet.length = static_cast<uint16_t>(data.size());
    // Every text field is copied with CopyText, so each one ends in a zero.
    CopyText(packet.deviceId, address);
    CopyText(packet.service, kServiceUuid);
    CopyText(packet.target.characteristic, kWriteCharacteristic);
    return ble.send(&packet, true);
}

QByteArray BluezGattFixture::Received() {
    QByteArray bytes;
    // Each poll is non-blocking. The wait ends after the first poll that yields bytes, so the
    // result is one packet's bytes. If nothing arrives before WaitFor's limit, the result is
    // empty.
    WaitFor([&] {
        BleDataPacket packet{};
        if (ble.poll(&packet, false)) bytes.append(reinterpret_cast<const char*>(packet.data), packet.length);
        return !bytes.isEmpty();
    });
    return bytes;
}

}  // namespace bluez_test
