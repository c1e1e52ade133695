#pragma once
// The Bluetooth transport of a link object: carries telegrams over a Low Energy (GATT) link
// to the actuator's service or over a classic serial-port-profile link, through the data
// library (BleDllApi). It keeps the devices the discovery agent reports, pairs classic
// devices, and runs one worker thread that makes every connect, send and receive.
//
// Threads: the caller's (GUI) thread, the worker, the discovery watchers' threads and the
// pairing agent's. One recursive lock guards what they share. Lock order: the discovery
// agent's mutex (and the search dialog's) before this lock; the transport never calls the
// agent while it holds its lock.
//
// The worker is started by the first connect or send, so a link object that never talks
// over Bluetooth costs no thread and closes at once.

#include <QString>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "bluetooth/BleLibrary.h"
#include "bluetooth/BtDiscoveryAgent.h"
#include "bluetooth/BtEnvironment.h"
#include "bluetooth/BtPairing.h"
#include "bluetooth/BtTypes.h"

class BTComVelor : public IDiscoveryAgentCallback {
public:
    // Worker commands.
    enum Command : int32_t { kIdle = 0, kConnect = 1, kSend = 6, kReceive = 7, kDataWaiting = 8 };
    static constexpr size_t kBufferSize = 512;

    // Built from the environment in force (CurrentBtEnvironment).
    BTComVelor();
    explicit BTComVelor(BtEnvironment env);
    ~BTComVelor() override;
    BTComVelor(const BTComVelor&) = delete;
    BTComVelor& operator=(const BTComVelor&) = delete;

    // Asks the worker to connect to `deviceId`; the outcome shows in GetConnectionState. A
    // connect step still running for an earlier request ends without taking the link: the
    // link that comes up is always the one to the device id stored last.
    void Connect(const QString& deviceId);
    // Drops the link; the length of the stored device id, 0 when none.
    int Disconnect();
    // Connection state 0, nothing to do; a connect step under way (pairing included) ends
    // without a link.
    void Reset();
    // Hands `length` bytes (at most 512) to the worker and waits up to 500 ms for the send
    // step. True when the library took the data; GetSendResult then tells this send's result.
    // The library's write runs without the lock, so a slow write never holds the caller past
    // its 500 ms: a send the library has not confirmed by then counts as not sent (0).
    bool Send(const uint8_t* data, size_t length, uint8_t option);
    int GetSendResult() const;
    // Takes received bytes until `length` came or 3000 ms passed; `received` counts them.
    // Ends at once when the link has fallen.
    bool Receive(uint8_t* buffer, size_t length, size_t& received);
    void AbortReceive();
    // 0 not connected, 1 connected, 2 last connect failed.
    uint8_t GetConnectionState() const { return m_byConnectionState.load(); }

    void GetDeviceList(BtDeviceMap& devices) const;
    // 1 the list changed since the last poll; else 0 (nothing found yet), 1 (searching after
    // devices were found) or 2 (the search ended).
    int PollDiscoveryState();
    void StartDiscovery();
    void StopDiscovery();
    // A search runs (or is still winding down after its stop).
    bool IsDiscovering() const { return m_pAgent && m_pAgent->IsDiscovering(); }

    bool IsLowEnergy(const QString& deviceId) const;
    bool IsPaired(const QString& deviceId);
    bool Authenticate(const QString& deviceId, const QString& pin);
    // False when the system has no Bluetooth adapter (the search and connects cannot work).
    bool HasAdapter();
    bool IsLibraryLoaded() const { return m_pApi && m_pApi->IsLoaded(); }

    void OnDeviceFound(const DeviceRecord& record) override;
    void OnDiscoveryRunning(bool running) override;
    // A pairing request of the system: answered only for the device being connected.
    BtPairingResponse OnAuthenticationRequest(const BtPairingRequest& request);

    // The text after the last '-' of the id (all of it when there is none), lower case;
    // true when it has 17 characters or more.
    static bool AddressOfDeviceId(const QString& deviceId, QString& address);
    // "aa:bb:cc:dd:ee:ff" into six bytes, the last field into byte 0.
    static bool ParseBluetoothAddress(const QString& text, uint8_t address[6]);
    // The PIN for legacy pairing: the setting "BluetoothPin"; "8413" when it is not set,
    // empty, longer than a PIN can be (16 characters), or the settings cannot be read.
    static QString PairingPin();

    // Ends the transport for good: the worker stops, the link is closed and the library ends
    // everything it runs (its thread included) before it is unloaded. The program calls it
    // while its application object still exists; the destructor calls it too (then it does
    // nothing more). Afterwards no connect or send starts the worker again.
    void Shutdown();

    // Stops the worker and rebuilds the transport from `env` (tests: the program's one link
    // object over a stand-in library).
    void Reinitialize(BtEnvironment env);

    // For tests.
    int32_t CurrentCommand() const;
    QString DeviceId() const;
    BluetoothDiscoveryAgent& Agent() { return *m_pAgent; }
    bool WorkerRunning() const { return m_worker.joinable(); }

private:
    void Init(BtEnvironment env);
    void EnsureWorker();
    void WorkerThread();
    // Returns the connect request it served (see m_nConnectSeq).
    uint64_t ConnectStep();
    // True while `seq` is still the latest connect request and the worker is not stopping.
    bool ConnectStillWanted(uint64_t seq) const;
    void SendStep();
    void ReceiveStep();
    // Waits `ms` on the transport's clock; false when the transport is shutting down.
    bool Pause(uint32_t ms);
    void RememberConnectedDevice(const QString& address);  // caller holds the lock
    void ResetDeviceList();
    // The address is the one of the standing link (caller holds the lock).
    bool IsLinkedAddressLocked(const QString& address) const;
    // The listed entry of the stored device id no longer shows as connected (caller holds the lock).
    void MarkNotConnectedLocked();
    // Marks the link dropped (caller holds the lock); true when the library must be told,
    // which the caller does after unlocking (FinishDrop): a library call never runs under
    // the lock the window's thread takes.
    bool DropLinkLocked();
    void FinishDrop();
    // Drops the link when the library reports that it fell by itself; true when it did.
    bool CheckLinkLost();
    // Discards what the library received before a send: it answers an earlier request.
    void DropStaleReplies();

    BtEnvironment m_env;
    std::shared_ptr<BtClock> m_clock;

    QString m_szDeviceId;
    const QString m_szBleServiceUuid = QStringLiteral("{64582145-0157-4d28-b889-3a430be718d4}");
    const QString m_szNotifyCharUuid = QStringLiteral("f42feb93-2fb8-4f4e-ad14-7278ab4ee987");
    const QString m_szWriteCharUuid = QStringLiteral("1605b4ba-989c-4d44-9a2c-26c0001d6e29");
    const QString m_szSppUuid = QStringLiteral("{00001101-0000-1000-8000-00805F9B34FB}");
    const int32_t m_nSppAttribute = 256;
    uint8_t m_TxBuf[kBufferSize] = {};
    uint8_t m_RxBuf[kBufferSize] = {};
    uint16_t m_wTxLen = 0;
    uint16_t m_wPending = 0;
    std::thread m_worker;
    std::unique_ptr<BleDllApi> m_pApi;
    int32_t m_nCommand = kIdle;
    uint16_t m_wSendRetries = 0;
    mutable std::recursive_mutex m_lock;
    BtDeviceMap m_Devices;
    BtDeviceMap m_ConnectedDevices;
    std::atomic<int32_t> m_nDiscoveryState{0};
    std::atomic<uint8_t> m_byConnectionState{0};
    std::unique_ptr<BluetoothDiscoveryAgent> m_pAgent;
    std::atomic<bool> m_bListChanged{false};
    int32_t m_nSendResult = 0;
    uint64_t m_nSendSeq = 0;      // numbers the sends, so each learns its own result
    uint64_t m_nSendDoneSeq = 0;  // the send the last finished send step served
    uint64_t m_nConnectSeq = 0;   // numbers connect requests and resets; a connect step serves one
    BtEvent m_evStop{true};
    BtEvent m_evSendDone;
    BtEvent m_evReceived;
    BtEvent m_evWake;  // cuts the worker's idle wait short when a command arrives
    uint8_t m_bySendOption = 0;
    std::unique_ptr<IBtPairing> m_pPairing;
    bool m_bPairingRegistered = false;
    QString m_strPin;
    QString m_pairingTarget;               // address being paired by the connect step; empty otherwise
    bool m_bUsed = false;                  // the worker ran: the library needs its grace time at the end
    bool m_bShutDown = false;              // Shutdown ran: no worker starts any more
    std::atomic<bool> m_bLinkLost{false};  // the link fell since the last connect
};
