/*
 * Implements both watchers on one QBluetoothDeviceDiscoveryAgent, owned by a Scanner they share. A
 * watcher's Start and Stop only record a wish and queue Apply onto the application thread. Apply
 * creates the agent on first need, starts or stops the scan and completes a pending stop. The
 * agent's device signals reach OnDevice, which reports each device to the device watcher under a
 * classic and/or Low Energy id, first as added and then as updated. It also passes Low Energy
 * devices listing one service UUID to the advertisement watcher. OnFinished turns the end of a
 * scan into EnumerationCompleted or a stop for each watcher.
 */
#include "bluetooth/BtWatchersQt.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <mutex>
#include <set>

namespace {

// Only Low Energy devices whose service list contains this UUID reach the advertisement sink.
constexpr const char* kServiceUuid = "{64582145-0157-4d28-b889-3a430be718d4}";

template <class F>
void Later(F f) {
    // Queued onto the application object, so f runs later on the application thread and never
    // inside Start or Stop. Without an application, f is dropped.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(f), Qt::QueuedConnection);
}

bool AdapterPresent() {
    return QCoreApplication::instance() && !QBluetoothLocalDevice::allDevices().isEmpty();
}

class QtDeviceWatcher;
class QtAdvertisementWatcher;

// One QBluetoothDeviceDiscoveryAgent, made on the application thread when first needed,
// running while either watcher wants it.
class Scanner : public std::enable_shared_from_this<Scanner> {
public:
    ~Scanner() {
        // Both objects live on the application thread and are deleted through its event loop.
        // QPointer is null if the application already destroyed them as their parent.
        if (m_agent) m_agent->deleteLater();
        if (m_localDevice) m_localDevice->deleteLater();
    }
    // Called without the lock, by MakeQtBluetoothWatchers, before either watcher can start.
    void Attach(QtDeviceWatcher* d, QtAdvertisementWatcher* a) {
        m_devices = d;
        m_ads = a;
    }
    // `want` for the device watcher or the advertisement watcher. A device watcher that
    // starts wants a fresh enumeration: every device is reported to it as added again.
    void Want(bool devices, bool want);
    // Either watcher's destructor clears both pointers, so from then on neither watcher hears from
    // the scanner.
    void Detach() {
        std::lock_guard lock(m_mutex);
        m_devices = nullptr;
        m_ads = nullptr;
    }

private:
    void Apply();
    // The first report of a device in an enumeration is an addition, whichever signal of the
    // scan brought it; later ones are updates.
    void OnDevice(const QBluetoothDeviceInfo& info);
    void OnFinished(bool failed);

    // Recursive: a sink called from here may stop or restart a watcher at once.
    std::recursive_mutex m_mutex;
    QtDeviceWatcher* m_devices = nullptr;
    QtAdvertisementWatcher* m_ads = nullptr;
    bool m_wantDevices = false;
    bool m_wantAds = false;
    bool m_freshDevices = false;  // the device watcher (re)started: enumerate afresh
    QPointer<QBluetoothDeviceDiscoveryAgent> m_agent;
    QPointer<QBluetoothLocalDevice> m_localDevice;  // knows which devices are connected
    std::set<QString> m_seen;
    QString m_local;
};

class QtDeviceWatcher : public IDeviceWatcher {
public:
    explicit QtDeviceWatcher(std::shared_ptr<Scanner> scanner) : m_scanner(std::move(scanner)) {}
    ~QtDeviceWatcher() override { m_scanner->Detach(); }
    void SetSink(IDeviceWatcherSink* sink) override { m_sink = sink; }
    void Start() override {
        // Without an adapter the watcher is Aborted at once and never reports anything.
        if (!AdapterPresent()) {
            m_status = WatcherStatus::Aborted;
            return;
        }
        m_status = WatcherStatus::Started;
        m_scanner->Want(true, true);
    }
    void Stop() override {
        m_status = WatcherStatus::Stopping;
        m_scanner->Want(true, false);
    }
    WatcherStatus Status() const override { return m_status; }

    // Public so Scanner can read and change them on the application thread while Start and Stop
    // run on the caller's.
    std::atomic<IDeviceWatcherSink*> m_sink{nullptr};
    std::atomic<WatcherStatus> m_status{WatcherStatus::Created};

private:
    std::shared_ptr<Scanner> m_scanner;
};

class QtAdvertisementWatcher : public IAdvertisementWatcher {
public:
    explicit QtAdvertisementWatcher(std::shared_ptr<Scanner> scanner) : m_scanner(std::move(scanner)) {}
    ~QtAdvertisementWatcher() override { m_scanner->Detach(); }
    void SetSink(IAdvertisementSink* sink) override { m_sink = sink; }
    void Start() override {
        if (!AdapterPresent()) {
            m_status = WatcherStatus::Aborted;
            return;
        }
        m_status = WatcherStatus::Started;
        m_scanner->Want(false, true);
    }
    void Stop() override {
        m_status = WatcherStatus::Stopping;
        m_scanner->Want(false, false);
    }
    WatcherStatus Status() const override { return m_status; }

    std::atomic<IAdvertisementSink*> m_sink{nullptr};
    std::atomic<WatcherStatus> m_status{WatcherStatus::Created};

private:
    std::shared_ptr<Scanner> m_scanner;
};

void Scanner::Want(bool devices, bool want) {
    {
        std::lock_guard lock(m_mutex);
        (devices ? m_wantDevices : m_wantAds) = want;
        // Every device-watcher start sets this flag, so the next Apply enumerates afresh.
        if (devices && want) m_freshDevices = true;
    }
    // If the scanner is gone by the time the queued call runs, Apply is skipped.
    std::weak_ptr<Scanner> self = weak_from_this();
    Later([self] {
        if (auto s = self.lock()) s->Apply();
    });
}

void Scanner::Apply() {
    bool wantDevices, wantAds, fresh;
    {
        std::lock_guard lock(m_mutex);
        wantDevices = m_wantDevices;
        wantAds = m_wantAds;
        // The fresh flag is consumed only while devices are wanted; a start undone by a stop
        // before Apply leaves it set for the next start.
        fresh = m_freshDevices && wantDevices;
        if (wantDevices) m_freshDevices = false;
        // A watcher told to stop is stopped once its wish is applied.
        if (!wantDevices && m_devices && m_devices->m_status == WatcherStatus::Stopping) {
            m_devices->m_status = WatcherStatus::Stopped;
            if (auto* sink = m_devices->m_sink.load()) sink->OnDeviceWatcherStopped();
        }
        if (!wantAds && m_ads && m_ads->m_status == WatcherStatus::Stopping) {
            m_ads->m_status = WatcherStatus::Stopped;
            if (auto* sink = m_ads->m_sink.load()) sink->OnAdvertisementWatcherStopped();
        }
    }
    const bool run = wantDevices || wantAds;
    if (!run) {
        // With neither watcher wanting the scan, a running agent is stopped; the agent itself is
        // kept for later use.
        if (m_agent && m_agent->isActive()) m_agent->stop();
        return;
    }
    if (!m_agent) {
        const auto locals = QBluetoothLocalDevice::allDevices();
        if (!locals.isEmpty()) {
            // Only the first adapter is used; its address goes into every device id. Without an
            // adapter, m_local stays empty and m_localDevice stays null.
            m_local = locals.first().address().toString().toLower();
            m_localDevice = new QBluetoothLocalDevice(locals.first().address(), QCoreApplication::instance());
        }
        m_agent = new QBluetoothDeviceDiscoveryAgent(QCoreApplication::instance());
        // Limits the Low Energy part of each scan to 10 seconds, so the scan finishes and the
        // watchers get their end-of-scan reports.
        m_agent->setLowEnergyDiscoveryTimeout(10000);
        std::weak_ptr<Scanner> self = weak_from_this();
        // With m_agent as context, these lambdas run on the agent's thread and are disconnected
        // when the agent is deleted.
        QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, m_agent,
                         [self](const QBluetoothDeviceInfo& info) {
                             if (auto s = self.lock()) s->OnDevice(info);
                         });
        QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, m_agent,
                         [self](const QBluetoothDeviceInfo& info, QBluetoothDeviceInfo::Fields) {
                             if (auto s = self.lock()) s->OnDevice(info);
                         });
        QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::finished, m_agent, [self] {
            if (auto s = self.lock()) s->OnFinished(false);
        });
        QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, m_agent,
                         [self](QBluetoothDeviceDiscoveryAgent::Error) {
                             if (auto s = self.lock()) s->OnFinished(true);
                         });
    }
    if (!m_agent->isActive()) {
        // A new scan starts a new enumeration, so every device counts as added again.
        m_seen.clear();
        m_agent->start(QBluetoothDeviceDiscoveryAgent::ClassicMethod | QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
    } else if (fresh) {
        // The scan runs on (a new search right after the last one): what it found so far is
        // reported to the new enumeration at once, as a scan started anew would.
        std::lock_guard lock(m_mutex);
        // Clearing and replaying under the lock makes every device found so far an addition to the
        // new enumeration.
        m_seen.clear();
        const QList<QBluetoothDeviceInfo> found = m_agent->discoveredDevices();
        for (const QBluetoothDeviceInfo& info : found) OnDevice(info);
    }
}

void Scanner::OnDevice(const QBluetoothDeviceInfo& info) {
    const QString address = info.address().toString().toLower();
    // A device with both configurations is reported under both ids; one with neither counts as
    // classic.
    const bool le = info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration;
    const bool classic = info.coreConfigurations() & QBluetoothDeviceInfo::BaseRateCoreConfiguration;
    // The system's own view of the connection (any program's link, not only ours).
    const std::optional<bool> connected =
        m_localDevice ? std::optional<bool>(m_localDevice->connectedDevices().contains(info.address())) : std::nullopt;
    std::lock_guard lock(m_mutex);
    if (m_devices && m_devices->m_status == WatcherStatus::Started) {
        auto report = [&](const QString& id) {
            IDeviceWatcherSink* sink = m_devices->m_sink.load();
            if (!sink) return;
            // An RSSI of 0 is reported as not known.
            const std::optional<int16_t> rssi = info.rssi() ? std::optional<int16_t>(info.rssi()) : std::nullopt;
            // insert succeeds only on the first sighting of this id in the enumeration, which
            // makes that report the addition.
            if (m_seen.insert(id).second) {
                sink->OnDeviceAdded(WatchedDevice{id, info.name(), connected, rssi});
            } else {
                sink->OnDeviceUpdated(WatchedDeviceUpdate{id, info.name(), connected, rssi});
            }
        };
        // With local adapter L and device D, the classic id is "Bluetooth#BluetoothL-D" and the
        // Low Energy one "BluetoothLE#BluetoothLEL-D".
        if (classic || !le) report(QStringLiteral("Bluetooth#Bluetooth%1-%2").arg(m_local, address));
        if (le) report(QStringLiteral("BluetoothLE#BluetoothLE%1-%2").arg(m_local, address));
    }
    if (le && m_ads && m_ads->m_status == WatcherStatus::Started) {
        if (IAdvertisementSink* sink = m_ads->m_sink.load()) {
            Advertisement ad;
            ad.address = info.address().toUInt64();
            // Every advertisement is given the type ConnectableUndirected here.
            ad.type = AdvertisementType::ConnectableUndirected;
            for (const QBluetoothUuid& uuid : info.serviceUuids()) ad.serviceUuids.push_back(uuid.toString());
            // The advertisement is built for every Low Energy device but sent only when the device
            // lists kServiceUuid.
            if (info.serviceUuids().contains(QBluetoothUuid(QString::fromLatin1(kServiceUuid))))
                sink->OnAdvertisementReceived(ad);
        }
    }
}

void Scanner::OnFinished(bool failed) {
    std::lock_guard lock(m_mutex);
    // An error aborts the watchers; a normal end stops them.
    const WatcherStatus ended = failed ? WatcherStatus::Aborted : WatcherStatus::Stopped;
    if (m_devices) {
        // A normal end during a started enumeration completes it instead of stopping the device
        // watcher. Any other end stops it unless it is already Stopped or never started.
        if (m_devices->m_status == WatcherStatus::Started && !failed) {
            m_devices->m_status = WatcherStatus::EnumerationCompleted;
            if (auto* sink = m_devices->m_sink.load()) sink->OnEnumerationCompleted();
        } else if (m_devices->m_status != WatcherStatus::Stopped && m_devices->m_status != WatcherStatus::Created) {
            m_devices->m_status = ended;
            if (auto* sink = m_devices->m_sink.load()) sink->OnDeviceWatcherStopped();
        }
    }
    // The advertisement watcher has no enumeration of its own, so every end of the scan stops it,
    // for example after the 10-second Low Energy scan.
    if (m_ads && m_ads->m_status != WatcherStatus::Stopped && m_ads->m_status != WatcherStatus::Created) {
        m_ads->m_status = ended;
        if (auto* sink = m_ads->m_sink.load()) sink->OnAdvertisementWatcherStopped();
    }
}

}  // namespace

BtWatcherPair MakeQtBluetoothWatchers() {
    // Both watchers hold the scanner, so it lives until both are destroyed and no queued Apply
    // still holds it.
    auto scanner = std::make_shared<Scanner>();
    auto devices = std::make_unique<QtDeviceWatcher>(scanner);
    auto ads = std::make_unique<QtAdvertisementWatcher>(scanner);
    // Attached before the pair is returned, so before any Start.
    scanner->Attach(devices.get(), ads.get());
    BtWatcherPair pair;
    pair.devices = std::move(devices);
    pair.advertisements = std::move(ads);
    return pair;
}
