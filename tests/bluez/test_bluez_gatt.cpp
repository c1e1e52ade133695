// The Bluetooth data library's Low Energy link (the real library, on QtBluetooth's D-Bus
// backend) against the BlueZ stand-in serving the actuator's GATT service: connect with the
// subscription taken, a write answered by a notification, the write type taken from the
// characteristic, a refused write, and a device that goes away mid-connection or mid-write. D-Bus round
// trips take real time; the waits only bound a failing test.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLibrary>
#include <QTemporaryDir>
#include <cstring>
#include <string>

#include "blelib/BleExports.h"
#include "bluez/BluezStandIn.h"
#include "platform/GuiTestApp.h"
#include "support/TestPaths.h"

namespace bluez_test {
namespace {

const QString kNotifyCharacteristic = QStringLiteral("f42feb93-2fb8-4f4e-ad14-7278ab4ee987");
const QString kWriteCharacteristic = QStringLiteral("1605b4ba-989c-4d44-9a2c-26c0001d6e29");
const QString kServiceUuid = QStringLiteral("{64582145-0157-4d28-b889-3a430be718d4}");

// The library's exports, bound by name as the program binds them.
struct BleLibrary {
    BleSubscribeCharacteristicFn subscribe = nullptr;
    BleSendDataFn send = nullptr;
    BlePollDataFn poll = nullptr;
    BleGetLastConnectionErrorFn lastConnectionError = nullptr;
    BleDisconnectDeviceFn disconnectDevice = nullptr;

    bool Load(QLibrary& lib) {
        subscribe = reinterpret_cast<BleSubscribeCharacteristicFn>(lib.resolve("SubscribeCharacteristic"));
        send = reinterpret_cast<BleSendDataFn>(lib.resolve("SendData"));
        poll = reinterpret_cast<BlePollDataFn>(lib.resolve("PollData"));
        lastConnectionError = reinterpret_cast<BleGetLastConnectionErrorFn>(lib.resolve("GetLastConnectionError"));
        disconnectDevice = reinterpret_cast<BleDisconnectDeviceFn>(lib.resolve("DisconnectDevice"));
        return subscribe && send && poll && lastConnectionError && disconnectDevice;
    }
};

void CopyText(char16_t* to, const QString& text) {
    std::memcpy(to, text.utf16(), static_cast<size_t>(text.size()) * sizeof(char16_t));
    to[text.size()] = 0;
}

class BluezGatt : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        QString error;
        ASSERT_TRUE(mock.Start(&error)) << error.toStdString();
        ASSERT_TRUE(mock.ServesProgramsSystemBus()) << "the program's system bus is not the private one";
        // The system bus delivers signals only once the main thread's event loop has turned
        // after the connection was made (the program's loop always runs); the calls below
        // block this thread.
        QCoreApplication::processEvents();
        ASSERT_FALSE(mock.AddAdapter().isEmpty()) << mock.LastError().toStdString();
        library.setFileName(plat::BuildPath(QStringLiteral("/bin/libcomtorva_ble.so")));
        ASSERT_TRUE(library.load()) << library.errorString().toStdString();
        ASSERT_TRUE(ble.Load(library));
    }
    void TearDown() override {
        if (ble.disconnectDevice) ble.disconnectDevice(u"", true);
        mock.Stop();
    }

    // A Low Energy device with the actuator's service; its write characteristic has `flags`.
    void AddActuator(const QString& address, const QStringList& flags) {
        ASSERT_FALSE(mock.AddDeviceOfKind(address, QStringLiteral("KW LE"), 0, {QString::fromLatin1(kActuatorService)})
                         .isEmpty())
            << mock.LastError().toStdString();
        ASSERT_FALSE(mock.AddActuatorGatt(address, QString::fromLatin1(kActuatorService), kNotifyCharacteristic,
                                          kWriteCharacteristic, flags)
                         .isEmpty())
            << mock.LastError().toStdString();
    }

    int Connect(const QString& address) {
        const QString id = QStringLiteral("BluetoothLE#BluetoothLE00:00:00:00:00:00-") + address.toLower();
        return ble.subscribe(reinterpret_cast<const char16_t*>(id.utf16()),
                             reinterpret_cast<const char16_t*>(kServiceUuid.utf16()),
                             reinterpret_cast<const char16_t*>(kNotifyCharacteristic.utf16()), true);
    }

    int Send(const QString& address, const QByteArray& data) {
        BleDataPacket packet{};
        packet.kind = 1;
        std::memcpy(packet.data, data.constData(), static_cast<size_t>(data.size()));
        packet.length = static_cast<uint16_t>(data.size());
        CopyText(packet.deviceId, address);
        CopyText(packet.service, kServiceUuid);
        CopyText(packet.target.characteristic, kWriteCharacteristic);
        return ble.send(&packet, true);
    }

    // What the link received, once something arrived (bounded).
    QByteArray Received() {
        QByteArray bytes;
        WaitFor([&] {
            BleDataPacket packet{};
            if (ble.poll(&packet, false)) bytes.append(reinterpret_cast<const char*>(packet.data), packet.length);
            return !bytes.isEmpty();
        });
        return bytes;
    }

    BluezMock mock;
    QLibrary library;
    BleLibrary ble;
};

TEST_F(BluezGatt, ConnectsSubscribedAndGetsTheReplyToAWriteOfTheCharacteristicsType) {
    struct Case {
        const char* address;
        QStringList flags;
        const char* writeType;
    };
    const Case cases[] = {
        {"00:18:DA:00:00:21", {QStringLiteral("write")}, "request"},
        {"00:18:DA:00:00:22", {QStringLiteral("write-without-response")}, "command"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const QString address = QString::fromLatin1(c.address);
        AddActuator(address, c.flags);
        const QByteArray reply = QByteArray::fromHex("0281a4ff03");
        mock.SetGattReply(address, reply);

        ASSERT_EQ(Connect(address), 1) << mock.LogText().toStdString();
        // "Connected" only once the device takes the subscription.
        EXPECT_TRUE(mock.IsNotifying(address));
        EXPECT_EQ(ble.lastConnectionError(nullptr), 0);

        const QByteArray request = QByteArray::fromHex("02010003");
        ASSERT_EQ(Send(address, request), 1);
        EXPECT_EQ(Received(), reply);
        const auto writes = mock.GattWrites(address);
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].value, request);
        EXPECT_EQ(writes[0].type.toStdString(), c.writeType);
    }
}

TEST_F(BluezGatt, ARefusedWriteIsNotSentAndTheLinkStands) {
    const QString address = QStringLiteral("00:18:DA:00:00:23");
    AddActuator(address, {QStringLiteral("write")});
    ASSERT_EQ(Connect(address), 1);
    mock.SetGattWriteMode(address, QStringLiteral("refuse"));
    EXPECT_EQ(Send(address, QByteArray::fromHex("020100")), 0);
    EXPECT_EQ(ble.lastConnectionError(nullptr), 0);

    mock.SetGattWriteMode(address, QStringLiteral("answer"));
    mock.SetGattReply(address, QByteArray::fromHex("06"));
    EXPECT_EQ(Send(address, QByteArray::fromHex("020100")), 1);
    EXPECT_EQ(Received(), QByteArray::fromHex("06"));
}

TEST_F(BluezGatt, ADeviceThatGoesAwayIsReportedAtOnceAndSendsFailAsLinkLost) {
    const QString address = QStringLiteral("00:18:DA:00:00:24");
    AddActuator(address, {QStringLiteral("write")});
    ASSERT_EQ(Connect(address), 1);

    mock.DropLink(address);
    // Noticed without a send.
    EXPECT_TRUE(WaitFor([&] { return ble.lastConnectionError(nullptr) != 0; }));
    const int result = Send(address, QByteArray::fromHex("020100"));
    EXPECT_NE(result, 1);
    EXPECT_NE(result, 0);
    EXPECT_TRUE(mock.GattWrites(address).empty());

    // A new connect brings the link back.
    ASSERT_EQ(Connect(address), 1);
    EXPECT_EQ(ble.lastConnectionError(nullptr), 0);

    // Gone while a write is under way: the write ends as link lost, not as a write that may be
    // tried again on a standing link.
    mock.SetGattWriteMode(address, QStringLiteral("drop"));
    const int duringWrite = Send(address, QByteArray::fromHex("020100"));
    EXPECT_NE(duringWrite, 1);
    EXPECT_NE(duringWrite, 0);
    EXPECT_NE(ble.lastConnectionError(nullptr), 0);
    EXPECT_EQ(mock.GattWrites(address).size(), 1u);
}

}  // namespace
}  // namespace bluez_test
