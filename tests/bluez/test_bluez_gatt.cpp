// The Bluetooth data library's Low Energy link (the real library, on QtBluetooth's D-Bus
// backend) against the BlueZ stand-in serving the actuator's GATT service: connect with the
// subscription taken, a write answered by a notification, the write type taken from the
// characteristic, a refused write, and a device that goes away mid-connection or mid-write. D-Bus round
// trips take real time; the waits only bound a failing test.

#include "bluez/BluezGattFixture.h"

namespace bluez_test {
namespace {

class BluezGatt : public BluezGattFixture {};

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
