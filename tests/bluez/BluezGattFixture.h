#pragma once
// Tests of the Bluetooth data library itself (the real library, on QtBluetooth's D-Bus
// backend) against the BlueZ stand-in serving the actuator's GATT service. The library is
// loaded by path and bound by name, as the program binds it; each test ends the library's
// link (Quit) before the stand-in stops, and unloads it.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QLibrary>
#include <QString>
#include <QStringList>

#include "blelib/BleExports.h"
#include "bluez/BluezStandIn.h"

namespace bluez_test {

inline const QString kNotifyCharacteristic = QStringLiteral("f42feb93-2fb8-4f4e-ad14-7278ab4ee987");
inline const QString kWriteCharacteristic = QStringLiteral("1605b4ba-989c-4d44-9a2c-26c0001d6e29");
inline const QString kServiceUuid = QStringLiteral("{64582145-0157-4d28-b889-3a430be718d4}");

// The data library's path in the build.
QString DataLibraryPath();
// The device id of a Low Energy device as the discovery reports it.
QString LowEnergyDeviceId(const QString& address);

// The library's exports, bound by name as the program binds them.
struct BleLibraryExports {
    BleSubscribeCharacteristicFn subscribe = nullptr;
    BleSendDataFn send = nullptr;
    BlePollDataFn poll = nullptr;
    BleGetLastConnectionErrorFn lastConnectionError = nullptr;
    BleDisconnectDeviceFn disconnectDevice = nullptr;
    BleQuitFn quit = nullptr;

    bool Load(QLibrary& lib);
};

class BluezGattFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A Low Energy device with the actuator's service; its write characteristic has `flags`.
    void AddActuator(const QString& address, const QStringList& flags);
    int Connect(const QString& address);
    int Send(const QString& address, const QByteArray& data);
    // What the link received, once something arrived (bounded).
    QByteArray Received();

    BluezMock mock;
    QLibrary library;
    BleLibraryExports ble;
};

}  // namespace bluez_test
