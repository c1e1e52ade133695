/*
 * Implements the scripted Bluetooth fakes: watchers that fire device and advertisement events at
 * whatever sink is set, a pairing fake driven by fields the test sets, and a data library exposed
 * as plain C functions. Those functions find their state through one global pointer that the
 * FakeBleLibrary constructor sets and its destructor clears, so a library object must be alive
 * while they are called. Scripted results come off deques first, then fall back to defaults. A
 * send can feed a responder whose reply is chunked into the queue that PollData drains.
 */
#include "sim/bluetooth/BtFakes.h"

#include <algorithm>
#include <cstring>

// --- watchers -------------------------------------------------------------------------

void FakeDeviceWatcher::SetSink(IDeviceWatcherSink* sink) {
    std::lock_guard lock(m_mutex);
    m_sink = sink;
}

// Takes the sink under the mutex but returns it unlocked, so the sink callback runs without the
// fake's lock and may itself call SetSink.
IDeviceWatcherSink* FakeDeviceWatcher::SinkLocked() const {
    std::lock_guard lock(m_mutex);
    return m_sink;
}

void FakeDeviceWatcher::Start() {
    // Start and Stop only count and set the status; no sink event follows, so the test fires
    // events itself.
    ++m_starts;
    m_status = m_abortOnStart ? WatcherStatus::Aborted : WatcherStatus::Started;
}

void FakeDeviceWatcher::Stop() {
    ++m_stops;
    m_status = WatcherStatus::Stopping;
}

WatcherStatus FakeDeviceWatcher::Status() const {
    return m_status;
}

void FakeDeviceWatcher::Add(const WatchedDevice& device) {
    if (auto* sink = SinkLocked()) sink->OnDeviceAdded(device);
}

void FakeDeviceWatcher::Update(const WatchedDeviceUpdate& update) {
    if (auto* sink = SinkLocked()) sink->OnDeviceUpdated(update);
}

void FakeDeviceWatcher::CompleteEnumeration() {
    // Setting the status first means a sink that reads Status() inside the callback already sees
    // EnumerationCompleted.
    m_status = WatcherStatus::EnumerationCompleted;
    if (auto* sink = SinkLocked()) sink->OnEnumerationCompleted();
}

void FakeDeviceWatcher::ReportStopped() {
    // Built from MarkStopped and FireStopped, which a test can also call apart to leave a gap
    // between the status change and the event.
    MarkStopped();
    FireStopped();
}

void FakeDeviceWatcher::FireStopped() {
    if (auto* sink = SinkLocked()) sink->OnDeviceWatcherStopped();
}

void FakeAdvertisementWatcher::SetSink(IAdvertisementSink* sink) {
    std::lock_guard lock(m_mutex);
    m_sink = sink;
}

void FakeAdvertisementWatcher::Start() {
    ++m_starts;
    m_status = m_abortOnStart ? WatcherStatus::Aborted : WatcherStatus::Started;
}

void FakeAdvertisementWatcher::Stop() {
    // Unlike the device watcher's Stop, this one is not counted.
    m_status = WatcherStatus::Stopping;
}

WatcherStatus FakeAdvertisementWatcher::Status() const {
    return m_status;
}

void FakeAdvertisementWatcher::Receive(const Advertisement& advertisement) {
    // The sink is copied under the lock and called outside it, as SinkLocked does for the device
    // watcher.
    IAdvertisementSink* sink;
    {
        std::lock_guard lock(m_mutex);
        sink = m_sink;
    }
    if (sink) sink->OnAdvertisementReceived(advertisement);
}

void FakeAdvertisementWatcher::ReportStopped() {
    m_status = WatcherStatus::Stopped;
    IAdvertisementSink* sink;
    {
        std::lock_guard lock(m_mutex);
        sink = m_sink;
    }
    if (sink) sink->OnAdvertisementWatcherStopped();
}

// --- pairing ----------------------------------------------------------------------------

bool FakePairing::Register(Handler handler) {
    // Always succeeds; a later Register replaces the handler.
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
    registered = true;
    return true;
}

void FakePairing::Unregister() {
    std::lock_guard lock(m_mutex);
    m_handler = nullptr;
    registered = false;
}

std::optional<bool> FakePairing::FindAuthenticated(const QString& address) {
    // Paired wins over known: an address in both sets reports true, and one in neither gives
    // nullopt.
    if (pairedAddresses.count(address)) return true;
    if (knownAddresses.count(address)) return false;
    return std::nullopt;
}

int FakePairing::AuthenticateDevice(const QString& address, const QString& name) {
    (void)name;
    authenticated.push_back(address);
    // cancelled is reset at entry, so only a cancel during this call counts. Such a cancel, even
    // from duringAuthenticate, returns kFailed and pairs nothing, while `authenticated` records
    // every attempt.
    cancelled = false;
    if (duringAuthenticate) duringAuthenticate(address);
    if (cancelled) return kFailed;
    // Only kPaired and kAlreadyPaired make the address paired for later FindAuthenticated calls.
    if (authenticateResult == kPaired || authenticateResult == kAlreadyPaired) pairedAddresses.insert(address);
    return authenticateResult;
}

void FakePairing::CancelAuthentication() {
    ++cancels;
    cancelled = true;
    if (onCancel) onCancel();
}

BtPairingResponse FakePairing::Request(const BtPairingRequest& request) {
    // The handler is copied under the lock and run outside it, so it may block without holding up
    // Register or Unregister; with none registered, the answer is a default BtPairingResponse.
    Handler handler;
    {
        std::lock_guard lock(m_mutex);
        handler = m_handler;
    }
    return handler ? handler(request) : BtPairingResponse{};
}

// --- library ----------------------------------------------------------------------------

namespace {

// Constructing a second library takes the pointer over, and destroying either one clears it.
std::atomic<FakeBleLibrary*> g_active{nullptr};

QString Text(const char16_t* p) {
    // A null string from the caller becomes an empty QString instead of being read.
    return p ? QString::fromUtf16(p) : QString();
}

// Runs a test's hook for a call under way, without the library's lock (the hook may wait).
template <class Hook, class... Args>
void RunHook(FakeBleLibrary* f, Hook FakeBleLibrary::*hook, const Args&... args) {
    // The hook is copied under the lock, so a test replacing it concurrently does not change the
    // call already under way.
    Hook h;
    {
        auto lock = f->Lock();
        h = f->*hook;
    }
    if (h) h(args...);
}

int FakeSubscribeCharacteristic(const char16_t* id, const char16_t* service, const char16_t* characteristic, bool) {
    FakeBleLibrary* f = FakeBleLibrary::Active();
    RunHook(f, &FakeBleLibrary::duringSubscribe, Text(id));
    auto lock = f->Lock();
    f->subscriptions.push_back({Text(id), Text(service), Text(characteristic), 0, true});
    // Results come from subscribeResults in order, then defaultSubscribe; a queue of {0} gives 0
    // on the first call and the default on later ones.
    if (f->subscribeResults.empty()) return f->defaultSubscribe;
    const int r = f->subscribeResults.front();
    f->subscribeResults.pop_front();
    return r;
}

int FakeSubscribeSpp(const char16_t* id, const char16_t* spp, int32_t attribute, bool) {
    FakeBleLibrary* f = FakeBleLibrary::Active();
    RunHook(f, &FakeBleLibrary::duringSubscribe, Text(id));
    auto lock = f->Lock();
    // A classic subscription has no service, and its SPP id goes where an LE subscription keeps
    // its characteristic.
    f->subscriptions.push_back({Text(id), QString(), Text(spp), attribute, false});
    if (f->subscribeResults.empty()) return f->defaultSubscribe;
    const int r = f->subscribeResults.front();
    f->subscribeResults.pop_front();
    return r;
}

void FakeDisconnect(const char16_t* id, bool) {
    FakeBleLibrary* f = FakeBleLibrary::Active();
    auto lock = f->Lock();
    f->disconnects.push_back(Text(id));
}

void FakeQuit(int code) {
    FakeBleLibrary* f = FakeBleLibrary::Active();
    auto lock = f->Lock();
    f->quits.push_back(code);
}

void FakeGetTrace(char* buffer) {
    FakeBleLibrary* f = FakeBleLibrary::Active();
    auto lock = f->Lock();
    ++f->traces;
    // Writes exactly 4096 bytes, so the caller's buffer must hold at least that many.
    std::memset(buffer, 'x', 4096);  // unterminated on purpose: the caller terminates it
}

int FakeSendData(BleDataPacket* packet, bool) {
    FakeBleLibrary* f = FakeBleLibrary::Active();
    RunHook(f, &FakeBleLibrary::duringSend,
            std::vector<uint8_t>(packet->data, packet->data + std::min<uint16_t>(packet->length, 512)));
    auto lock = f->Lock();
    FakeBleLibrary::SentPacket p;
    p.kind = packet->kind;
    p.option = packet->option;
    p.data.assign(packet->data, packet->data + std::min<uint16_t>(packet->length, 512));
    p.deviceId = Text(packet->deviceId);
    p.service = Text(packet->service);
    // Kind 1 records the target's characteristic; every other kind records its attribute.
    if (packet->kind == 1)
        p.characteristic = Text(packet->target.characteristic);
    else
        p.attribute = packet->target.attribute;
    f->sent.push_back(p);
    int result = f->defaultSend;
    if (!f->sendResults.empty()) {
        result = f->sendResults.front();
        f->sendResults.pop_front();
    }
    // Only a send answered 1 reaches the responder; QueueReply relocks the recursive mutex already
    // held here.
    if (result == 1 && f->responder) f->QueueReply(f->responder(p.data));
    return result;
}

bool FakePollData(BleDataPacket* packet, bool) {
    FakeBleLibrary* f = FakeBleLibrary::Active();
    auto lock = f->Lock();
    ++f->polls;
    // An empty queue answers false without touching the packet; otherwise each call hands out one
    // chunk.
    if (f->pending.empty()) return false;
    const std::vector<uint8_t> chunk = f->pending.front();
    f->pending.pop_front();
    std::memcpy(packet->data, chunk.data(), std::min<size_t>(chunk.size(), 512));
    // A nonzero forcedLength replaces the real length, so the reported length can differ from the
    // bytes copied.
    packet->length = f->forcedLength ? f->forcedLength : static_cast<uint16_t>(chunk.size());
    return true;
}

int FakeLastConnectionError(void*) {
    FakeBleLibrary* f = FakeBleLibrary::Active();
    auto lock = f->Lock();
    return f->linkLost ? 1 : 0;
}

}  // namespace

FakeBleLibrary::FakeBleLibrary() {
    g_active = this;
}

FakeBleLibrary::~FakeBleLibrary() {
    g_active = nullptr;
}

FakeBleLibrary* FakeBleLibrary::Active() {
    return g_active.load();
}

// Splits into chunkSize pieces: 1200 bytes at chunkSize 512 queue 512, 512 and 176; empty input
// queues nothing.
void FakeBleLibrary::QueueReply(const std::vector<uint8_t>& bytes) {
    auto lock = Lock();
    for (size_t at = 0; at < bytes.size(); at += chunkSize)
        pending.emplace_back(bytes.begin() + at, bytes.begin() + std::min(bytes.size(), at + chunkSize));
}

BleFunctionTable FakeBleLibrary::Table(const std::set<std::string>& omit) const {
    BleFunctionTable t;
    // A name in `omit` leaves its entry unassigned; names not tested below are ignored.
    auto keep = [&](const char* name) { return omit.count(name) == 0; };
    if (keep("SubscribeCharacteristic")) t.SubscribeCharacteristic = FakeSubscribeCharacteristic;
    if (keep("SubscribeBTSPPAttribute")) t.SubscribeBTSPPAttribute = FakeSubscribeSpp;
    if (keep("DisconnectDevice")) t.DisconnectDevice = FakeDisconnect;
    if (keep("Quit")) t.Quit = FakeQuit;
    if (keep("GetTrace")) t.GetTrace = FakeGetTrace;
    if (keep("SendData")) t.SendData = FakeSendData;
    if (keep("PollData")) t.PollData = FakePollData;
    if (keep("GetLastConnectionError")) t.GetLastConnectionError = FakeLastConnectionError;
    return t;
}

BtEnvironment FakeBleLibrary::Environment(double speed) {
    BtEnvironment env;
    // Each transport built from this environment gets its own BleDllApi over the same fake state.
    env.makeLibrary = [this] { return std::make_unique<BleDllApi>(Table()); };
    // Each call makes fresh watchers and points devices and advertisements at them, so a test
    // reaches only the newest transport's watchers.
    env.makeWatchers = [this] {
        auto d = std::make_unique<FakeDeviceWatcher>();
        auto a = std::make_unique<FakeAdvertisementWatcher>();
        devices = d.get();
        advertisements = a.get();
        return BtWatcherPair{std::move(d), std::move(a)};
    };
    env.makePairing = [this] {
        auto p = std::make_unique<FakePairing>();
        pairing = p.get();
        // setUpPairing scripts each new pairing before it is handed back.
        if (setUpPairing) setUpPairing(*p);
        return p;
    };
    env.clock = std::make_shared<RecordingBtClock>(speed);
    // No grace time, so shutdown does not wait.
    env.quitGraceMs = 0;
    return env;
}

void RecordingBtClock::OnPause(uint32_t ms) {
    // Pauses are kept in call order; Clear lets a test look at one phase at a time.
    std::lock_guard lock(m_mutex);
    m_pauses.push_back(ms);
}

std::vector<uint32_t> RecordingBtClock::Pauses() const {
    std::lock_guard lock(m_mutex);
    return m_pauses;
}

void RecordingBtClock::Clear() {
    std::lock_guard lock(m_mutex);
    m_pauses.clear();
}
