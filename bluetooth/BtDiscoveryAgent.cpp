/*
 * Turns events from a device watcher and an advertisement watcher into device records, and decides
 * which of them reach the callback. A record is reported when the first eight characters of its
 * address, or the whole address, are in the known list. Any other record is parked by address. A
 * connectable advertisement that carries the actuator service adds its address to the known list
 * and promotes a parked record with that address. The device enumeration is stopped after each
 * completion and restarted from its stopped event until StopDiscovery. OnDiscoveryStopped
 * announces the end once, after neither watcher is running.
 */
#include "bluetooth/BtDiscoveryAgent.h"

#include <QLoggingCategory>
#include <algorithm>

Q_LOGGING_CATEGORY(lcBtDiscovery, "comtorva.bt.discovery", QtInfoMsg)

namespace {

// Addresses that start with one of these are known from the start. Low Energy records that carry
// them are dropped in AddDevice.
const char* const kModulePrefixes[] = {"00:18:da", "00:13:43", "34:32:e6"};

// The device watcher counts as running in both states, but the advertisement watcher is only ever
// compared with Started.
bool IsRunning(WatcherStatus s) {
    return s == WatcherStatus::Started || s == WatcherStatus::EnumerationCompleted;
}

// Makes case and braces irrelevant, so "{ABC}" and "abc" compare equal.
QString BareUuid(QString uuid) {
    uuid = uuid.trimmed().toLower();
    if (uuid.startsWith(u'{')) uuid.remove(0, 1);
    if (uuid.endsWith(u'}')) uuid.chop(1);
    return uuid;
}

}  // namespace

BluetoothDiscoveryAgent::BluetoothDiscoveryAgent(BtWatcherPair watchers) : m_watchers(std::move(watchers)) {
    // The known list is seeded with these entries. Each 8-character entry matches any address with
    // that head in IsKnownAddress.
    m_knownAddresses = {QStringLiteral("00:00:00")};
    for (const char* prefix : kModulePrefixes) m_knownAddresses.push_back(QString::fromLatin1(prefix));
    if (m_watchers.devices) m_watchers.devices->SetSink(this);
    if (m_watchers.advertisements) m_watchers.advertisements->SetSink(this);
}

BluetoothDiscoveryAgent::~BluetoothDiscoveryAgent() {
    // The stop is noted before the watchers are stopped, so stopped events that arrive now do not
    // restart them. The sinks are detached only after the stop calls.
    m_bStopRequested = true;
    if (m_watchers.devices && IsRunning(m_watchers.devices->Status())) m_watchers.devices->Stop();
    if (m_watchers.advertisements && m_watchers.advertisements->Status() == WatcherStatus::Started)
        m_watchers.advertisements->Stop();
    if (m_watchers.devices) m_watchers.devices->SetSink(nullptr);
    if (m_watchers.advertisements) m_watchers.advertisements->SetSink(nullptr);
}

void BluetoothDiscoveryAgent::SetCallback(IDiscoveryAgentCallback* callback) {
    m_callback = callback;
}

QString BluetoothDiscoveryAgent::AddressFromDeviceId(const QString& id) {
    // Takes the part after the last dash. For "x-AABBCCDDEEFF" the tail is "aabbccddeeff", which
    // has 12 characters and no colons, so it becomes "aa:bb:cc:dd:ee:ff". A tail that already has
    // colons is only lowercased. No dash, or a dash at the end, gives an empty string.
    const int dash = id.lastIndexOf(u'-');
    if (dash < 0 || dash + 1 >= id.size()) return {};
    QString tail = id.mid(dash + 1).toLower();
    if (tail.size() == 12 && !tail.contains(u':')) {
        QString spaced;
        for (int i = 0; i < 12; i += 2) {
            if (i) spaced += u':';
            spaced += tail.mid(i, 2);
        }
        return spaced;
    }
    return tail;
}

QString BluetoothDiscoveryAgent::FormatBluetoothAddress(uint64_t address) {
    QString text;
    // Uses only the low 48 bits, highest byte first, each padded to two hex digits. For example,
    // 0x112233445566 gives "11:22:33:44:55:66".
    for (int shift = 40; shift >= 0; shift -= 8) {
        if (shift != 40) text += u':';
        text += QStringLiteral("%1").arg(static_cast<unsigned>((address >> shift) & 0xFF), 2, 16, QChar(u'0'));
    }
    return text.toLower();
}

bool BluetoothDiscoveryAgent::HasModulePrefix(const QString& address) {
    for (const char* prefix : kModulePrefixes)
        if (address.startsWith(QLatin1String(prefix))) return true;
    return false;
}

bool BluetoothDiscoveryAgent::IsKnownAddress(const QString& address) const {
    // For a full address the head is "aa:bb:cc", so prefix entries match on the head and
    // full-address entries match exactly.
    const QString head = address.left(8);
    for (const QString& known : m_knownAddresses)
        if (known == head || known == address) return true;
    return false;
}

std::vector<QString> BluetoothDiscoveryAgent::KnownAddresses() const {
    std::lock_guard lock(m_mutex);
    return m_knownAddresses;
}

size_t BluetoothDiscoveryAgent::ParkedCount() const {
    std::lock_guard lock(m_mutex);
    return m_parked.size();
}

void BluetoothDiscoveryAgent::Report(const DeviceRecord& record) {
    // The callback is read atomically. When none is set, the record is simply not reported.
    if (IDiscoveryAgentCallback* cb = m_callback.load()) cb->OnDeviceFound(record);
}

void BluetoothDiscoveryAgent::Park(const DeviceRecord& record) {
    // An update to a parked device's name or signal is therefore lost when an advertisement later
    // promotes it.
    m_parked.try_emplace(record.address, record);  // the first parked record of an address stays
}

void BluetoothDiscoveryAgent::AddDevice(const DeviceRecord& record) {
    qCDebug(lcBtDiscovery, "[BluetoothDiscoveryAgent] AddDevice: %s / %s", qPrintable(record.name),
            qPrintable(record.address));
    // Modules with these prefixes are reached over their classic link; their Low Energy
    // side is not an actuator connection.
    if (record.kind == 2 && HasModulePrefix(record.address)) return;
    std::unique_lock lock(m_mutex);
    if (IsKnownAddress(record.address)) {
        m_found.push_back(record);
        // Report runs after the unlock here, while OnDeviceUpdated and OnAdvertisementReceived
        // call it under the mutex.
        lock.unlock();
        Report(record);
        return;
    }
    Park(record);
}

void BluetoothDiscoveryAgent::OnDeviceAdded(const WatchedDevice& device) {
    DeviceRecord record;
    record.id = device.id;
    record.name = device.name;
    record.address = AddressFromDeviceId(device.id);
    // kind is 2 when the id contains "bluetoothle" in any case, otherwise 1. connection becomes 3
    // when connected and 2 when not, and keeps its default when the state is unknown.
    record.kind = device.id.toLower().contains(QLatin1String("bluetoothle")) ? 2 : 1;
    if (device.isConnected) record.connection = *device.isConnected ? 3 : 2;
    if (device.signalStrength) record.signalStrength = *device.signalStrength;
    {
        std::lock_guard lock(m_mutex);
        // Only reported records are checked here. A repeat of a parked device passes this check,
        // and Park ignores it when the address matches.
        for (const DeviceRecord& r : m_found)
            if (r.id == record.id) return;
    }
    AddDevice(record);
}

void BluetoothDiscoveryAgent::OnDeviceUpdated(const WatchedDeviceUpdate& update) {
    std::lock_guard lock(m_mutex);
    // Updates for devices that were never reported are ignored.
    auto it = std::find_if(m_found.begin(), m_found.end(), [&](const DeviceRecord& r) { return r.id == update.id; });
    if (it == m_found.end()) return;
    DeviceRecord& record = *it;
    if (update.name && *update.name != record.name) record.name = *update.name;
    if (update.isConnected) record.connection = *update.isConnected ? 3 : 2;
    if (update.signalStrength) record.signalStrength = *update.signalStrength;
    // Any state other than 3 becomes 2, so an unknown connection state turns into 2 on the first
    // update.
    if (record.connection != 3) record.connection = 2;
    // When several classic records share the address, the last one in m_found gives the name.
    if (record.kind == 2) {
        // A Low Energy record takes the name of the classic side of the same module.
        for (const DeviceRecord& other : m_found)
            if (other.kind != 2 && other.address == record.address && other.id != record.id) record.name = other.name;
    }
    if (IsKnownAddress(record.address))
        Report(record);
    else
        Park(record);
}

void BluetoothDiscoveryAgent::OnAdvertisementReceived(const Advertisement& advertisement) {
    // Only connectable and scan-response advertisements are considered.
    switch (advertisement.type) {
        case AdvertisementType::ConnectableUndirected:
        case AdvertisementType::ConnectableDirected:
        case AdvertisementType::ScanResponse:
            break;
        default:
            return;
    }
    const QString service = BareUuid(QString::fromLatin1(kActuatorServiceUuid));
    bool ours = false;
    for (const QString& uuid : advertisement.serviceUuids) ours = ours || BareUuid(uuid) == service;
    if (!ours) return;
    const QString address = FormatBluetoothAddress(advertisement.address);
    std::lock_guard lock(m_mutex);
    // An address already known returns early, so only the first advertisement that vouches for it
    // can promote a parked record.
    if (std::find(m_knownAddresses.begin(), m_knownAddresses.end(), address) != m_knownAddresses.end()) return;
    m_knownAddresses.push_back(address);
    auto parked = m_parked.find(address);
    if (parked == m_parked.end()) return;
    DeviceRecord record = parked->second;
    m_parked.erase(parked);
    m_found.push_back(record);
    Report(record);
}

void BluetoothDiscoveryAgent::StartDiscovery() {
    // A search still running (or still winding down after a stop) starts over: its found
    // list goes, and the watchers enumerate afresh, so every device in range is reported to
    // the new search again instead of being dropped as found before.
    const bool running = m_bDiscovering.load();
    if (running) qCDebug(lcBtDiscovery, "[BluetoothDiscoveryAgent] Discovery already in progress: starting over");
    // Both flags are reset before the watchers start, so this search's stop events are neither
    // ignored nor taken as a stop request.
    m_bStopReported = false;
    m_bStopRequested = false;
    {
        std::lock_guard lock(m_mutex);
        m_found.clear();
        m_parked.clear();
    }
    m_bDiscovering = true;
    // OnDiscoveryRunning(true) is sent only when no search was running, so a restart does not
    // report a second start.
    if (IDiscoveryAgentCallback* cb = m_callback.load(); cb && !running) cb->OnDiscoveryRunning(true);
    if (m_watchers.advertisements) m_watchers.advertisements->Start();
    if (m_watchers.devices) m_watchers.devices->Start();
    qCDebug(lcBtDiscovery, "[BluetoothDiscoveryAgent] Bluetooth discovery started");
    // Without an adapter neither watcher runs: the search ends at once, reported as usual.
    if (!AnyWatcherActive()) {
        qCDebug(lcBtDiscovery, "[BluetoothDiscoveryAgent] No Bluetooth adapter");
        OnDiscoveryStopped();
    }
}

void BluetoothDiscoveryAgent::StopDiscovery() {
    qCDebug(lcBtDiscovery, "[BluetoothDiscoveryAgent] Stop discovery");
    // The request is noted first, even when the device watcher is between two enumerations
    // (stopped, about to be restarted): otherwise its restart would outlive the stop.
    m_bStopRequested = true;
    // pending means a watcher was running or stopping, so its stopped event will end the search.
    bool pending = false;
    if (m_watchers.devices) {
        const WatcherStatus s = m_watchers.devices->Status();
        if (IsRunning(s)) m_watchers.devices->Stop();
        pending = pending || IsRunning(s) || s == WatcherStatus::Stopping;
    }
    if (m_watchers.advertisements) {
        const WatcherStatus s = m_watchers.advertisements->Status();
        if (s == WatcherStatus::Started) m_watchers.advertisements->Stop();
        pending = pending || s == WatcherStatus::Started || s == WatcherStatus::Stopping;
    }
    // Nothing left to report the end: report it here, once.
    if (!pending && m_bDiscovering) OnDiscoveryStopped();
}

void BluetoothDiscoveryAgent::OnEnumerationCompleted() {
    qCDebug(lcBtDiscovery, "[BluetoothDiscoveryAgent] OnEnumerationCompleted");
    // Stopping the enumeration makes it start over, so devices keep being found.
    if (!m_bStopRequested && m_watchers.devices) m_watchers.devices->Stop();
}

void BluetoothDiscoveryAgent::OnDeviceWatcherStopped() {
    qCDebug(lcBtDiscovery, "[BluetoothDiscoveryAgent] OnDeviceWatcherStopped");
    // An aborted watcher (no adapter) would only abort again: the search ends instead.
    if (!m_bStopRequested && m_watchers.devices && m_watchers.devices->Status() != WatcherStatus::Aborted) {
        m_watchers.devices->Start();
        // If the restart leaves the watcher Aborted, control falls through and the search ends.
        if (m_watchers.devices->Status() != WatcherStatus::Aborted) return;
    }
    OnDiscoveryStopped();
}

void BluetoothDiscoveryAgent::OnAdvertisementWatcherStopped() {
    qCDebug(lcBtDiscovery, "[BluetoothDiscoveryAgent] OnBleAdvertiserStopped");
    if (!m_bStopRequested && m_watchers.advertisements &&
        m_watchers.advertisements->Status() != WatcherStatus::Aborted) {
        m_watchers.advertisements->Start();
        if (m_watchers.advertisements->Status() != WatcherStatus::Aborted) return;
    }
    OnDiscoveryStopped();
}

bool BluetoothDiscoveryAgent::AnyWatcherActive() const {
    if (m_watchers.devices) {
        const WatcherStatus s = m_watchers.devices->Status();
        if (IsRunning(s) || s == WatcherStatus::Stopping) return true;
    }
    if (m_watchers.advertisements) {
        const WatcherStatus s = m_watchers.advertisements->Status();
        if (s == WatcherStatus::Started || s == WatcherStatus::Stopping) return true;
    }
    return false;
}

void BluetoothDiscoveryAgent::OnDiscoveryStopped() {
    // While either watcher still runs, the end is not reported. The last watcher to stop reports
    // it.
    if (m_watchers.devices && IsRunning(m_watchers.devices->Status())) return;
    if (m_watchers.advertisements && m_watchers.advertisements->Status() == WatcherStatus::Started) return;
    if (m_bStopReported) return;
    std::lock_guard lock(m_mutex);
    // The flag is checked cheaply first, then exchanged under the mutex, so concurrent callers
    // report the end at most once. Only StartDiscovery resets it.
    if (m_bStopReported.exchange(true)) return;
    m_bDiscovering = false;
    if (IDiscoveryAgentCallback* cb = m_callback.load()) cb->OnDiscoveryRunning(false);
    qCDebug(lcBtDiscovery, "[BluetoothDiscoveryAgent] Discovery stopped");
}
