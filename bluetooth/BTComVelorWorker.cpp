// The transport's worker: one command at a time (connect, send, receive), each step made
// through the data library.

#include <QLoggingCategory>
#include <algorithm>
#include <cstring>

#include "bluetooth/BTComVelor.h"

Q_DECLARE_LOGGING_CATEGORY(lcBt)

namespace {

constexpr uint32_t kReceiveStepMs = 3000;
constexpr int kConnectAttempts = 3;
constexpr int kSendStepsBeforeGivingUp = 3;

// Copies a text into a fixed UTF-16 field, terminated, cut to fit.
template <size_t N>
void CopyText(char16_t (&field)[N], const QString& text) {
    const size_t n = std::min<size_t>(static_cast<size_t>(text.size()), N - 1);
    std::memcpy(field, text.utf16(), n * sizeof(char16_t));
    field[n] = 0;
}

const char16_t* Wide(const QString& text) {
    return reinterpret_cast<const char16_t*>(text.utf16());
}

}  // namespace

void BTComVelor::WorkerThread() {
    while (!m_evStop.IsSet()) {
        int32_t command;
        {
            std::lock_guard lock(m_lock);
            command = m_nCommand;
        }
        switch (command) {
            case kConnect: {
                const uint64_t served = ConnectStep();
                // A request that came while the step ran keeps its command: the next pass
                // serves it.
                std::lock_guard lock(m_lock);
                if (m_nCommand == kConnect && m_nConnectSeq == served) m_nCommand = kIdle;
                break;
            }
            case kSend:
                SendStep();
                break;
            case kReceive:
                ReceiveStep();
                break;
            case kDataWaiting:
                m_evWake.Wait(m_clock->Real(5));
                break;
            default:
                CheckLinkLost();
                m_evWake.Wait(m_clock->Real(10));
                break;
        }
    }
    m_byConnectionState = 0;
    {
        std::lock_guard lock(m_lock);
        m_nCommand = kIdle;
    }
    m_pApi->Quit(127);
    if (m_env.quitGraceMs) std::this_thread::sleep_for(m_clock->Real(m_env.quitGraceMs));
}

bool BTComVelor::ConnectStillWanted(uint64_t seq) const {
    std::lock_guard lock(m_lock);
    return m_nConnectSeq == seq && !m_evStop.IsSet();
}

uint64_t BTComVelor::ConnectStep() {
    QString id;
    uint64_t seq = 0;
    {
        std::lock_guard lock(m_lock);
        id = m_szDeviceId;
        seq = m_nConnectSeq;
    }
    if (id.size() < 17) return seq;

    const bool lowEnergy = IsLowEnergy(id);
    {
        std::lock_guard lock(m_lock);
        if (m_nConnectSeq != seq) return seq;
        m_byConnectionState = 0;
    }
    m_pAgent->StopDiscovery();
    m_pApi->Quit(0);
    if (!Pause(100) || !ConnectStillWanted(seq)) return seq;

    QString address;
    AddressOfDeviceId(id, address);
    if (!lowEnergy && !IsPaired(id)) {
        {
            std::lock_guard lock(m_lock);
            if (m_nConnectSeq != seq) return seq;
            m_pairingTarget = address;
        }
        const bool paired = Authenticate(id, PairingPin());
        // Called off meanwhile (a reset, another connect): no subscription follows.
        if (!ConnectStillWanted(seq)) return seq;
        if (paired && !Pause(500)) return seq;
    }

    int result = 2;
    for (int attempt = 0;;) {
        if (!ConnectStillWanted(seq)) return seq;
        result = lowEnergy ? m_pApi->SubscribeCharacteristic(Wide(id), Wide(m_szBleServiceUuid),
                                                             Wide(m_szNotifyCharUuid), true)
                           : m_pApi->SubscribeBTSPPAttribute(Wide(id), Wide(m_szSppUuid), m_nSppAttribute, true);
        {
            std::unique_lock lock(m_lock);
            if (m_nConnectSeq != seq) {
                // Called off while the library connected: a link that came up anyway is ended,
                // so the only link ever standing is the one the transport reports.
                lock.unlock();
                if (result == 1) m_pApi->Quit(127);
                return seq;
            }
            auto it = m_Devices.find(address);
            if (result == 1) {
                if (it != m_Devices.end()) {
                    it->second.connected = 1;
                    it->second.paired = 1;
                }
                RememberConnectedDevice(address);
                m_pairingTarget.clear();
                m_byConnectionState = 1;
                return seq;
            }
            if (it != m_Devices.end()) it->second.connected = 0;
        }
        if (result == 2 || result == 4 || result == 7) break;
        ++attempt;
        if (!Pause(500)) break;
        const bool retry = result == 0 || result == 3 || result == 5 || result == 6;
        if (!retry || attempt >= kConnectAttempts) break;
    }
    qCDebug(lcBt, "BTComVelor: connect failed (%d)", result);
    std::lock_guard lock(m_lock);
    if (m_nConnectSeq != seq) return seq;
    m_pairingTarget.clear();
    m_byConnectionState = 2;
    return seq;
}

void BTComVelor::SendStep() {
    auto packet = std::make_unique<BleDataPacket>();
    std::memset(packet.get(), 0, sizeof(BleDataPacket));
    QString id;
    uint8_t option;
    {
        std::lock_guard lock(m_lock);
        id = m_szDeviceId;
        option = m_bySendOption;
    }
    const bool lowEnergy = IsLowEnergy(id);
    CopyText(packet->deviceId, id.left(255));
    if (lowEnergy) {
        packet->kind = 1;
        CopyText(packet->service, m_szBleServiceUuid);
        CopyText(packet->target.characteristic, m_szWriteCharUuid);
    } else {
        packet->kind = 0;
        packet->option = option;
        CopyText(packet->service, m_szSppUuid);
        packet->target.attribute = m_nSppAttribute;
    }

    DropStaleReplies();
    uint64_t seq;
    {
        std::lock_guard lock(m_lock);
        if (m_nCommand != kSend) return;  // the send was withdrawn meanwhile
        const uint16_t n = std::min<uint16_t>(m_wTxLen, kBufferSize);
        std::memcpy(packet->data, m_TxBuf, n);
        packet->length = n;
        seq = m_nSendSeq;
        m_nSendResult = 0;
    }
    // Without the lock: the library may take seconds to confirm a write, and the caller of
    // Send must get its answer within its own 500 ms all the same.
    const int result = m_pApi->SendData(packet.get(), true);
    if (!lowEnergy) {
        // The classic link keeps a trace; it is read to keep the library's buffer short.
        std::vector<char> trace(4096, 0);
        m_pApi->GetTrace(trace.data());
        trace[4094] = trace[4095] = 0;
    }

    bool drop = false;
    {
        std::lock_guard lock(m_lock);
        // The caller may have given up on this send (its 500 ms passed) or replaced it: then
        // the outcome is nobody's, and the data must not go out again late.
        const bool wanted = m_nSendSeq == seq && m_nCommand == kSend;
        if (result != 0 && result != 1) {
            drop = DropLinkLocked();  // the link fell, whoever asked
            if (wanted) m_nSendResult = result;
        } else if (!wanted) {
            if (result == 1) m_wSendRetries = 0;
            return;
        } else {
            m_nSendResult = result;
            if (result == 0) {
                // Not sent, link still up: the same data goes again on the next pass.
                if (++m_wSendRetries <= kSendStepsBeforeGivingUp) return;
                m_nCommand = kIdle;
            } else {
                m_nCommand = kReceive;
                m_wSendRetries = 0;
            }
        }
        if (wanted) {
            m_wTxLen = 0;
            std::memset(m_TxBuf, 0, sizeof m_TxBuf);
            m_nSendDoneSeq = seq;
        }
    }
    // The library is told before the caller learns the outcome: a fallen link is gone when
    // Send returns.
    if (drop) FinishDrop();
    m_evSendDone.Set();
}

void BTComVelor::DropStaleReplies() {
    // A reply that came after its receive window, or a second copy of one, would otherwise be
    // taken as the reply to this request. Bounded: a library that never runs dry cannot hold
    // the send back.
    BleDataPacket stale;
    for (int i = 0; i < 64; ++i) {
        std::memset(&stale, 0, sizeof stale);
        if (!m_pApi->PollData(&stale, false) || stale.length == 0) break;
    }
}

bool BTComVelor::CheckLinkLost() {
    uint64_t seq = 0;
    {
        std::lock_guard lock(m_lock);
        if (m_byConnectionState != 1) return false;
        seq = m_nConnectSeq;
    }
    // The library is asked without the lock (a library call never runs under it); the drop
    // then applies only to the link the answer was about: a Connect, Reset or Disconnect
    // that landed meanwhile is not undone.
    if (m_pApi->GetLastConnectionError(nullptr) == 0) return false;
    bool drop = false;
    {
        std::lock_guard lock(m_lock);
        if (m_byConnectionState != 1 || m_nConnectSeq != seq) return false;
        qCDebug(lcBt, "BTComVelor: the link fell");
        drop = DropLinkLocked();
    }
    if (drop) FinishDrop();
    m_evSendDone.Set();
    m_evReceived.Set();
    return true;
}

bool BTComVelor::DropLinkLocked() {
    MarkNotConnectedLocked();
    m_nCommand = kIdle;
    m_byConnectionState = 0;
    m_bLinkLost = true;
    return !m_szDeviceId.isEmpty();
}

void BTComVelor::FinishDrop() {
    m_pApi->Quit(127);
    Pause(100);
}

void BTComVelor::ReceiveStep() {
    auto packet = std::make_unique<BleDataPacket>();
    std::memset(packet.get(), 0, sizeof(BleDataPacket));
    QString id;
    {
        std::lock_guard lock(m_lock);
        id = m_szDeviceId;
    }
    if (IsLowEnergy(id)) {
        packet->kind = 1;
    } else {
        packet->kind = 0;
        CopyText(packet->deviceId, id.left(255));
    }

    const uint32_t start = m_clock->Now();
    for (int k = 0;; ++k) {
        if (m_clock->Now() - start >= kReceiveStepMs) {
            m_pApi->Quit(16);
            std::lock_guard lock(m_lock);
            m_wPending = 0;
            if (m_nCommand == kReceive) m_nCommand = kIdle;
            return;
        }
        if (m_pApi->PollData(packet.get(), false) && packet->length != 0) break;
        if (CheckLinkLost()) return;
        {
            // A new command (a send, a reset) ends the wait for this reply.
            std::lock_guard lock(m_lock);
            if (m_nCommand != kReceive) return;
        }
        // The pause between polls; a new command cuts it short (m_evWake).
        const uint32_t pause = std::min<uint32_t>(10u << std::min(k, 5), 200);
        m_clock->OnPause(pause);
        m_evWake.Wait(m_clock->Real(pause));
        if (m_evStop.IsSet()) return;
    }

    // The library promises at most 512 bytes; a longer length is cut to the buffer.
    const uint16_t n = std::min<uint16_t>(packet->length, kBufferSize);
    {
        std::lock_guard lock(m_lock);
        std::memcpy(m_RxBuf, packet->data, n);
        m_wPending = n;
        m_nCommand = kDataWaiting;
    }
    m_evReceived.Set();
}
