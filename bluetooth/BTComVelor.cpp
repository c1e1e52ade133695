// Construction and shutdown, the caller-side operations, the device lists and pairing.
// The worker's steps are in BTComVelorWorker.cpp.

#include "bluetooth/BTComVelor.h"

#include <QLoggingCategory>
#include <algorithm>
#include <cstring>

#include "platform/Settings.h"

Q_LOGGING_CATEGORY(lcBt, "comtorva.bt", QtInfoMsg)

namespace {
constexpr uint32_t kSendWaitMs = 500;
constexpr uint32_t kReceiveWindowMs = 3000;
constexpr uint32_t kReceivedWaitMs = 400;
constexpr const char* kDefaultPin = "8413";
constexpr int kMaxPinChars = 16;
}  // namespace

BTComVelor::BTComVelor() : BTComVelor(CurrentBtEnvironment()) {}

BTComVelor::BTComVelor(BtEnvironment env) {
    Init(std::move(env));
}

BTComVelor::~BTComVelor() {
    Shutdown();
}

void BTComVelor::Init(BtEnvironment env) {
    m_env = std::move(env);
    m_clock = m_env.clock ? m_env.clock : std::make_shared<BtClock>();
    m_pAgent = std::make_unique<BluetoothDiscoveryAgent>(m_env.makeWatchers ? m_env.makeWatchers() : BtWatcherPair{});
    m_pApi = m_env.makeLibrary ? m_env.makeLibrary() : std::make_unique<BleDllApi>(BleFunctionTable{});
    m_pAgent->SetCallback(this);
    m_pPairing = m_env.makePairing ? m_env.makePairing() : nullptr;
    m_bPairingRegistered = m_pPairing && m_pPairing->Register([this](const BtPairingRequest& request) {
        return OnAuthenticationRequest(request);
    });
}

void BTComVelor::Shutdown() {
    {
        std::lock_guard lock(m_lock);
        if (m_bShutDown) return;
        m_bShutDown = true;
    }
    if (m_worker.joinable()) {
        bool pairing = false;
        {
            std::lock_guard lock(m_lock);
            // A connect step still under way ends without taking the link.
            ++m_nConnectSeq;
            pairing = !m_pairingTarget.isEmpty();
        }
        m_evStop.Set();
        m_evWake.Set();
        // A pairing under way would hold the worker until the system gives up on it, and a
        // connect in the library until its own time-out: both are called off before the join.
        if (pairing && m_pPairing) m_pPairing->CancelAuthentication();
        m_pApi->Quit(127);
        m_worker.join();
    }
    if (m_pPairing && m_bPairingRegistered) m_pPairing->Unregister();
    m_bPairingRegistered = false;
    m_byConnectionState = 0;
    {
        std::lock_guard lock(m_lock);
        m_nCommand = kIdle;
    }
    // The library keeps one link for the whole program: a transport that never talked over it
    // (the firmware dialogs' serial link objects) must not end the link another one opened.
    if (m_bUsed) {
        m_pApi->Quit(127);
        if (m_env.quitGraceMs) std::this_thread::sleep_for(m_clock->Real(m_env.quitGraceMs));
    }
    m_pApi->Unload();
    // The agent goes before the lists it reports into.
    m_pAgent.reset();
}

void BTComVelor::Reinitialize(BtEnvironment env) {
    Shutdown();
    {
        std::lock_guard lock(m_lock);
        m_szDeviceId.clear();
        m_Devices.clear();
        m_ConnectedDevices.clear();
        m_wTxLen = m_wPending = 0;
        m_wSendRetries = 0;
        m_nSendResult = 0;
        m_strPin.clear();
        m_pairingTarget.clear();
        m_bUsed = false;
        m_bShutDown = false;
    }
    m_nDiscoveryState = 0;
    m_bListChanged = false;
    m_evStop.Reset();
    m_pPairing.reset();
    Init(std::move(env));
}

void BTComVelor::EnsureWorker() {
    std::lock_guard lock(m_lock);
    if (m_worker.joinable() || m_bShutDown) return;
    m_bUsed = true;
    m_worker = std::thread([this] { WorkerThread(); });
}

bool BTComVelor::Pause(uint32_t ms) {
    m_clock->OnPause(ms);
    return !m_evStop.Wait(m_clock->Real(ms));
}

int32_t BTComVelor::CurrentCommand() const {
    std::lock_guard lock(m_lock);
    return m_nCommand;
}

QString BTComVelor::DeviceId() const {
    std::lock_guard lock(m_lock);
    return m_szDeviceId;
}

void BTComVelor::Connect(const QString& deviceId) {
    EnsureWorker();
    std::unique_lock lock(m_lock);
    // A connect step still under way (pairing or subscribing to another device) ends without
    // taking the link; the worker then serves this request.
    ++m_nConnectSeq;
    const bool pairing = !m_pairingTarget.isEmpty();
    m_pairingTarget.clear();
    MarkNotConnectedLocked();
    if (m_byConnectionState == 1 && !m_szDeviceId.isEmpty()) {
        const QString previous = m_szDeviceId;
        const bool lowEnergy = IsLowEnergy(previous);
        lock.unlock();
        m_pApi->DisconnectDevice(reinterpret_cast<const char16_t*>(previous.utf16()), lowEnergy);
        Pause(200);
        lock.lock();
    }
    m_szDeviceId = deviceId.left(247);
    m_byConnectionState = 0;
    m_bLinkLost = false;
    m_wSendRetries = 0;
    m_nCommand = kConnect;
    lock.unlock();
    if (pairing && m_pPairing) m_pPairing->CancelAuthentication();
    m_evWake.Set();
}

int BTComVelor::Disconnect() {
    int length = 0;
    bool pairing = false;
    {
        std::lock_guard lock(m_lock);
        if (m_szDeviceId.isEmpty()) return 0;
        ++m_nConnectSeq;  // a connect step under way must not bring the link back
        pairing = !m_pairingTarget.isEmpty();
        m_pairingTarget.clear();
        MarkNotConnectedLocked();
        m_byConnectionState = 0;
        m_nCommand = kIdle;
        length = static_cast<int>(m_szDeviceId.size());
    }
    if (pairing && m_pPairing) m_pPairing->CancelAuthentication();
    m_pApi->Quit(127);
    Pause(100);
    return length;  // the id stays, for a later reconnect
}

void BTComVelor::Reset() {
    bool pairing = false;
    {
        std::lock_guard lock(m_lock);
        // A connect step under way ends without a link, its pairing is called off, and a
        // pairing request that still comes is refused.
        ++m_nConnectSeq;
        pairing = !m_pairingTarget.isEmpty();
        m_pairingTarget.clear();
        MarkNotConnectedLocked();
        m_byConnectionState = 0;
        m_nCommand = kIdle;
    }
    if (pairing && m_pPairing) m_pPairing->CancelAuthentication();
    m_pApi->Quit(127);
}

bool BTComVelor::Send(const uint8_t* data, size_t length, uint8_t option) {
    EnsureWorker();
    const size_t n = std::min(length, kBufferSize);
    uint64_t seq = 0;
    {
        std::lock_guard lock(m_lock);
        m_bySendOption = option;
        std::memset(m_RxBuf, 0, sizeof m_RxBuf);
        m_wPending = 0;
        if (n) std::memcpy(m_TxBuf, data, n);
        m_wTxLen = static_cast<uint16_t>(n);
        m_nSendResult = 0;
        seq = ++m_nSendSeq;
        // A receive still pending belongs to an earlier send whose reply nobody collected; left
        // in place it would hold this send back for the rest of its 3 s window.
        m_nCommand = kSend;
        m_evSendDone.Reset();
    }
    m_evWake.Set();
    const uint32_t start = m_clock->Now();
    for (;;) {
        const uint32_t spent = m_clock->Now() - start;
        if (spent >= kSendWaitMs) break;
        if (!m_evSendDone.Wait(m_clock->CallerReal(kSendWaitMs - spent, true))) m_clock->OnCallerWaited(kSendWaitMs - spent);
        std::lock_guard lock(m_lock);
        if (m_nSendDoneSeq == seq) return m_nSendResult == 1;
        // The link fell while an earlier write was still with the library: nothing serves
        // this send any more.
        if (m_nSendSeq == seq && m_nCommand != kSend && m_bLinkLost) {
            m_wTxLen = 0;
            m_nSendResult = 0;
            return false;
        }
    }
    // No step served this send in time: it must not go out late, and its result is "not
    // sent" rather than whatever an earlier send left behind.
    std::lock_guard lock(m_lock);
    if (m_nSendDoneSeq == seq) return m_nSendResult == 1;
    if (m_nSendSeq == seq) {
        if (m_nCommand == kSend) m_nCommand = kIdle;
        m_wTxLen = 0;
        m_nSendResult = 0;
    }
    return false;
}

int BTComVelor::GetSendResult() const {
    std::lock_guard lock(m_lock);
    return m_nSendResult;
}

bool BTComVelor::Receive(uint8_t* buffer, size_t length, size_t& received) {
    const uint32_t start = m_clock->Now();
    received = 0;
    if (length == 0) return false;
    std::memset(buffer, 0, length);
    while (m_clock->Now() - start <= kReceiveWindowMs) {
        // A fallen link sends nothing more: waiting out the window would only delay the job.
        if (m_bLinkLost) break;
        {
            std::unique_lock lock(m_lock);
            const bool ready = m_wPending != 0 && m_nCommand == kDataWaiting;
            if (!ready) {
                // Reset under the lock: the worker stores data under it before it signals.
                m_evReceived.Reset();
                lock.unlock();
                if (!m_evReceived.Wait(m_clock->CallerReal(kReceivedWaitMs, false))) m_clock->OnCallerWaited(kReceivedWaitMs);
            }
        }
        std::unique_lock lock(m_lock);
        if (m_wPending != 0 && m_nCommand == kDataWaiting) {
            const size_t n = std::min<size_t>(length - received, m_wPending);
            std::memcpy(buffer + received, m_RxBuf, n);
            received += n;
            // Bytes beyond what the caller still wants are dropped with the pending count.
            m_nCommand = received < length ? kReceive : kIdle;
            m_wPending = 0;
            if (received >= length) return true;
            lock.unlock();
            m_evWake.Set();
        } else {
            lock.unlock();
            std::this_thread::sleep_for(m_clock->Real(10));
            m_clock->OnCallerWaited(10);
        }
    }
    std::lock_guard lock(m_lock);
    m_nCommand = kIdle;
    return false;
}

void BTComVelor::AbortReceive() {
    m_pApi->Quit(16);
}

void BTComVelor::GetDeviceList(BtDeviceMap& devices) const {
    std::lock_guard lock(m_lock);
    devices = m_Devices;
}

int BTComVelor::PollDiscoveryState() {
    if (m_bListChanged.exchange(false)) return 1;
    const int state = m_nDiscoveryState.load();
    if (IsDiscovering() || state == 0) return state;
    return 2;
}

void BTComVelor::ResetDeviceList() {
    std::lock_guard lock(m_lock);
    m_Devices = m_ConnectedDevices;  // devices connected earlier stay in a new search's list
    // ... shown as connected only while the link to them stands.
    for (auto& [address, entry] : m_Devices) entry.connected = IsLinkedAddressLocked(address) ? 1 : 0;
}

bool BTComVelor::IsLinkedAddressLocked(const QString& address) const {
    if (m_byConnectionState != 1) return false;
    QString linked;
    AddressOfDeviceId(m_szDeviceId, linked);
    return linked == address;
}

void BTComVelor::MarkNotConnectedLocked() {
    QString linked;
    AddressOfDeviceId(m_szDeviceId, linked);
    auto it = m_Devices.find(linked);
    if (it != m_Devices.end()) it->second.connected = 0;
}

void BTComVelor::StartDiscovery() {
    ResetDeviceList();
    m_nDiscoveryState = 0;
    m_bListChanged.exchange(false);
    if (m_pAgent) m_pAgent->StartDiscovery();  // none after Shutdown
}

void BTComVelor::StopDiscovery() {
    if (m_pAgent) m_pAgent->StopDiscovery();
}

void BTComVelor::OnDeviceFound(const DeviceRecord& record) {
    BtDeviceEntry entry;
    entry.address = record.address.left(17);
    entry.deviceId = record.id.left(248);
    entry.name = record.name.left(256);
    entry.present = 1;
    entry.connected = record.connection == 3 ? 1 : 0;
    entry.signalStrength = record.signalStrength;
    entry.lowEnergy = record.kind == 2 ? 1 : 0;
    entry.paired = 0;
    {
        std::lock_guard lock(m_lock);
        // The system may not count our own link (a stand-in library, a report from before
        // the connect): the device of the standing link shows as connected all the same.
        if (IsLinkedAddressLocked(entry.address)) entry.connected = 1;
        m_Devices[entry.address] = entry;
    }
    m_nDiscoveryState = 1;
    m_bListChanged.exchange(true);
}

void BTComVelor::OnDiscoveryRunning(bool running) {
    if (!running) m_nDiscoveryState = 2;
}

void BTComVelor::RememberConnectedDevice(const QString& address) {
    auto it = m_Devices.find(address);
    if (it != m_Devices.end()) m_ConnectedDevices[address] = it->second;
}

bool BTComVelor::AddressOfDeviceId(const QString& deviceId, QString& address) {
    const int dash = deviceId.lastIndexOf(u'-');
    address = (dash < 0 ? deviceId : deviceId.mid(dash + 1)).toLower();
    return address.size() >= 17;
}

bool BTComVelor::ParseBluetoothAddress(const QString& text, uint8_t address[6]) {
    const QStringList fields = text.split(u':');
    if (fields.size() < 6) return false;
    for (int i = 0; i < 6; ++i) {
        const QString field = fields[i].trimmed();
        bool ok = false;
        const uint value = field.toUInt(&ok, 16);
        if (!ok || field.isEmpty() || field.size() > 2 || value > 0xFF) return false;
        address[5 - i] = static_cast<uint8_t>(value);
    }
    return true;
}

bool BTComVelor::IsLowEnergy(const QString& deviceId) const {
    QString address;
    AddressOfDeviceId(deviceId, address);
    std::lock_guard lock(m_lock);
    auto it = m_Devices.find(address);
    return it != m_Devices.end() && it->second.lowEnergy != 0;
}

bool BTComVelor::HasAdapter() {
    return m_pPairing && m_pPairing->HasAdapter();
}

QString BTComVelor::PairingPin() {
    // A legacy PIN has 1 to 16 characters: an empty one fails every pairing, and a longer one
    // cut to fit would be another PIN than the one stored.
    uint16_t status = plat::SETTING_READ;
    const QString pin =
        plat::ReadSettingString(QStringLiteral("BluetoothPin"), QString::fromLatin1(kDefaultPin), &status, kMaxPinChars)
            .trimmed();
    if (status == plat::SETTING_UNAVAILABLE || pin.isEmpty() || pin.size() > kMaxPinChars)
        return QString::fromLatin1(kDefaultPin);
    return pin;
}

bool BTComVelor::IsPaired(const QString& deviceId) {
    QString address;
    if (!AddressOfDeviceId(deviceId, address)) return false;
    {
        std::lock_guard lock(m_lock);
        auto it = m_Devices.find(address);
        if (it != m_Devices.end() && it->second.paired) return true;
    }
    uint8_t raw[6];
    if (!ParseBluetoothAddress(address, raw) || !m_pPairing) return false;
    const std::optional<bool> known = m_pPairing->FindAuthenticated(address);
    if (!known) return false;
    std::lock_guard lock(m_lock);
    auto it = m_Devices.find(address);
    if (it != m_Devices.end()) it->second.paired = *known ? 1 : 0;
    return *known;
}

bool BTComVelor::Authenticate(const QString& deviceId, const QString& pin) {
    QString address;
    QString name;
    {
        std::lock_guard lock(m_lock);
        m_strPin = pin;
        if (!AddressOfDeviceId(deviceId, address)) return false;
        auto it = m_Devices.find(address);
        if (it == m_Devices.end()) return false;
        name = it->second.name.left(247);
    }
    uint8_t raw[6];
    if (!ParseBluetoothAddress(address, raw) || !m_pPairing) return false;
    const int code = m_pPairing->AuthenticateDevice(address, name);
    if (code != IBtPairing::kPaired && code != IBtPairing::kAlreadyPaired) {
        qCDebug(lcBt, "BTComVelor: pairing with %s failed (%d)", qPrintable(address), code);
        return false;
    }
    std::lock_guard lock(m_lock);
    auto it = m_Devices.find(address);
    if (it != m_Devices.end()) it->second.paired = 1;
    return true;
}

BtPairingResponse BTComVelor::OnAuthenticationRequest(const BtPairingRequest& request) {
    BtPairingResponse response;
    QString pin;
    {
        std::lock_guard lock(m_lock);
        // Only the device the user chose, while its connect step pairs it: a request from
        // any other device in range is refused.
        if (m_pairingTarget.isEmpty() || request.address.toLower() != m_pairingTarget) return response;
        pin = m_strPin.isEmpty() ? PairingPin() : m_strPin;
    }
    switch (request.method) {
        case BtPairingRequest::Method::Legacy:
            response.accept = true;
            response.pin = pin.toLocal8Bit().left(16);
            break;
        case BtPairingRequest::Method::NumericComparison:
        case BtPairingRequest::Method::PasskeyNotification:
        case BtPairingRequest::Method::Passkey:
            response.accept = true;
            response.numeric = request.numeric;
            break;
        case BtPairingRequest::Method::Other:
            return response;
    }
    std::lock_guard lock(m_lock);
    auto it = m_Devices.find(request.address.toLower());
    if (it != m_Devices.end()) it->second.paired = 1;
    return response;
}
