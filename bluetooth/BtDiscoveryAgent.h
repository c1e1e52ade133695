#pragma once
// Finds the actuators reachable over Bluetooth. Two watchers run side by side: the device
// enumeration (classic and Low Energy, with connection state and signal strength) and the
// advertisement watcher, which vouches for addresses that advertise the actuator's service.
// A device whose address passes the filter (a known module prefix, or an address vouched
// for) is reported to the callback; any other is parked until an advertisement vouches for
// it. A search re-enumerates until StopDiscovery, and reports its end once.
//
// Lock order: this agent's mutex first, then whatever the callback takes.

#include <QString>
#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "bluetooth/BtTypes.h"
#include "bluetooth/BtWatchers.h"

// The actuator's own GATT service.
inline constexpr const char* kActuatorServiceUuid = "{64582145-0157-4d28-b889-3a430be718d4}";

class BluetoothDiscoveryAgent : private IDeviceWatcherSink, private IAdvertisementSink {
public:
    explicit BluetoothDiscoveryAgent(BtWatcherPair watchers);
    ~BluetoothDiscoveryAgent() override;
    BluetoothDiscoveryAgent(const BluetoothDiscoveryAgent&) = delete;
    BluetoothDiscoveryAgent& operator=(const BluetoothDiscoveryAgent&) = delete;

    void SetCallback(IDiscoveryAgentCallback* callback);
    void StartDiscovery();
    void StopDiscovery();
    bool IsDiscovering() const { return m_bDiscovering.load(); }

    // Address helpers; all results are lower case.
    static QString AddressFromDeviceId(const QString& id);
    static QString FormatBluetoothAddress(uint64_t address);
    static bool HasModulePrefix(const QString& address);
    bool IsKnownAddress(const QString& address) const;  // caller holds the mutex

    // For tests and diagnostics.
    std::vector<QString> KnownAddresses() const;
    size_t ParkedCount() const;

private:
    void AddDevice(const DeviceRecord& record);
    void OnDiscoveryStopped();
    bool AnyWatcherActive() const;
    void Report(const DeviceRecord& record);
    void Park(const DeviceRecord& record);  // caller holds the mutex

    void OnDeviceAdded(const WatchedDevice& device) override;
    void OnDeviceUpdated(const WatchedDeviceUpdate& update) override;
    void OnEnumerationCompleted() override;
    void OnDeviceWatcherStopped() override;
    void OnAdvertisementReceived(const Advertisement& advertisement) override;
    void OnAdvertisementWatcherStopped() override;

    BtWatcherPair m_watchers;
    std::atomic<bool> m_bDiscovering{false};
    std::atomic<bool> m_bStopRequested{false};
    std::atomic<bool> m_bStopReported{false};
    mutable std::mutex m_mutex;
    std::vector<DeviceRecord> m_found;
    std::map<QString, DeviceRecord> m_parked;
    std::vector<QString> m_knownAddresses;
    std::atomic<IDiscoveryAgentCallback*> m_callback{nullptr};
};
