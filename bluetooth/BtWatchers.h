#pragma once
// The operating system's side of a Bluetooth device search, as two watchers: one that
// enumerates classic and Low Energy devices (again and again while it is restarted) and one
// that passes Low Energy advertisements. The discovery agent drives them; the Linux
// implementation sits on QtBluetooth, tests use scripted fakes.
//
// Events may arrive on any thread. A watcher never calls its sink from inside Start or
// Stop. A watcher that cannot run at all (no adapter) is Aborted when Start returns and
// reports nothing; a running watcher that fails goes to Aborted and reports Stopped.

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

enum class WatcherStatus { Created, Started, EnumerationCompleted, Stopping, Stopped, Aborted };

// A device as the enumeration reports it when it first sees it.
struct WatchedDevice {
    QString id;
    QString name;
    std::optional<bool> isConnected;
    std::optional<int16_t> signalStrength;
};

// Changed properties of a device seen before.
struct WatchedDeviceUpdate {
    QString id;
    std::optional<QString> name;
    std::optional<bool> isConnected;
    std::optional<int16_t> signalStrength;
};

enum class AdvertisementType {
    ConnectableUndirected,
    ConnectableDirected,
    ScannableUndirected,
    NonConnectable,
    ScanResponse
};

struct Advertisement {
    uint64_t address = 0;  // 48-bit device address, most significant byte first when printed
    AdvertisementType type = AdvertisementType::ConnectableUndirected;
    std::vector<QString> serviceUuids;  // any spelling; compared without braces and case
};

class IDeviceWatcherSink {
public:
    virtual ~IDeviceWatcherSink() = default;
    virtual void OnDeviceAdded(const WatchedDevice& device) = 0;
    virtual void OnDeviceUpdated(const WatchedDeviceUpdate& update) = 0;
    virtual void OnEnumerationCompleted() = 0;
    virtual void OnDeviceWatcherStopped() = 0;
};

class IAdvertisementSink {
public:
    virtual ~IAdvertisementSink() = default;
    virtual void OnAdvertisementReceived(const Advertisement& advertisement) = 0;
    virtual void OnAdvertisementWatcherStopped() = 0;
};

class IDeviceWatcher {
public:
    virtual ~IDeviceWatcher() = default;
    virtual void SetSink(IDeviceWatcherSink* sink) = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual WatcherStatus Status() const = 0;
};

class IAdvertisementWatcher {
public:
    virtual ~IAdvertisementWatcher() = default;
    virtual void SetSink(IAdvertisementSink* sink) = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual WatcherStatus Status() const = 0;
};

// The pair of watchers one agent uses.
struct BtWatcherPair {
    std::unique_ptr<IDeviceWatcher> devices;
    std::unique_ptr<IAdvertisementWatcher> advertisements;
};
