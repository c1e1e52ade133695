#pragma once
// Records shared by the Bluetooth discovery agent, the transport and the search dialog.

#include <QString>
#include <cstdint>
#include <map>

// One device as the discovery reports it.
struct DeviceRecord {
    QString id;                  // the device id the transport connects to
    QString name;                // display name; later name updates replace it
    QString address;             // "aa:bb:cc:dd:ee:ff", lower case
    int32_t kind = 1;            // 1 classic, 2 Low Energy
    int32_t connection = 0;      // 0 not reported, 2 not connected, 3 connected
    int16_t signalStrength = 0;  // dBm; 0 when not reported
};

// One device in the transport's lists, keyed by its lower-case address.
struct BtDeviceEntry {
    QString address;             // at most 17 characters
    QString deviceId;            // at most 248 characters
    QString name;                // at most 256 characters
    uint8_t present = 0;         // 1 for every stored entry
    uint8_t connected = 0;       // reported connected, then set by the connect step
    int32_t signalStrength = 0;  // dBm
    uint8_t lowEnergy = 0;       // 1 Low Energy, 0 classic
    uint8_t paired = 0;          // set by pairing, IsPaired and a successful connect
};

using BtDeviceMap = std::map<QString, BtDeviceEntry>;

// What the discovery agent reports to its owner. Both calls may come from any thread and
// are made while the agent holds its own mutex, so the callee may take its own lock but
// must never call back into the agent from there.
class IDiscoveryAgentCallback {
public:
    virtual ~IDiscoveryAgentCallback() = default;
    virtual void OnDeviceFound(const DeviceRecord& record) = 0;
    virtual void OnDiscoveryRunning(bool running) = 0;
};
