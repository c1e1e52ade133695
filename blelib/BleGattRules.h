#pragma once
// How the data library talks to a GATT characteristic, from the properties the device
// declares for it.

#include <QByteArray>
#include <QLowEnergyCharacteristic>

enum class BleWriteMode { WithResponse, WithoutResponse, NotWritable };

// A write with response where the characteristic offers one (the device confirms it), else a
// write without response; a characteristic that takes neither cannot carry telegrams.
inline BleWriteMode BleWriteModeFor(QLowEnergyCharacteristic::PropertyTypes properties) {
    if (properties & QLowEnergyCharacteristic::Write) return BleWriteMode::WithResponse;
    if (properties & QLowEnergyCharacteristic::WriteNoResponse) return BleWriteMode::WithoutResponse;
    return BleWriteMode::NotWritable;
}

// The value for the client characteristic configuration descriptor that makes the device
// send its values: notifications where offered, else indications; empty when it offers
// neither (replies could never arrive).
inline QByteArray BleSubscribeValueFor(QLowEnergyCharacteristic::PropertyTypes properties) {
    if (properties & QLowEnergyCharacteristic::Notify) return QLowEnergyCharacteristic::CCCDEnableNotification;
    if (properties & QLowEnergyCharacteristic::Indicate) return QLowEnergyCharacteristic::CCCDEnableIndication;
    return {};
}
