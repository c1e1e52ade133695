#pragma once
// One Bluetooth link of the data library, on QtBluetooth (BlueZ): a Low Energy connection
// to the actuator's GATT service (notifications in, writes out) or a classic RFCOMM socket
// to the serial-port profile. Every Qt object lives on the library's own thread with its own
// event loop; the exported functions call in from the program's threads and wait for the
// outcome. A link that drops (the device switched off or out of range) is noted at once:
// sends then fail as "link lost" without waiting, and LinkLost tells the transport.
//
// The library owns its thread's whole life. A connect or a write starts the thread when none
// runs; Close ends the link and the thread: a connect or write still under way ends at once
// without a link, the device is disconnected (a bounded wait for the disconnect to finish),
// every Qt object made on the thread is deleted there, and the thread is quit and joined. So
// nothing of the library runs once Close returns, and the library may be unloaded. Should the
// program end its application object with a link still standing, Close runs then.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "blelib/BleAwait.h"

class QBluetoothSocket;
class QLowEnergyController;
class QLowEnergyService;
class QEventLoop;
class QObject;

class BleBluezLink {
public:
    // Results as the exports report them.
    static constexpr int kConnected = 1;
    static constexpr int kNoAdapter = 2;  // final: nothing to connect with
    static constexpr int kNotFound = 4;   // final: the device or its service is missing
    static constexpr int kRetry = 5;      // worth another try (time-out, busy)
    static constexpr int kClosed = 7;     // final: a close ended the connect
    static constexpr int kLinkLost = 2;   // send: the link is down

    // The one link of the library.
    static BleBluezLink& Get();

    // Connects (ending the link before); kNoAdapter when Qt is not running in this process.
    // A Close that comes while it runs ends it at once with kClosed.
    int Connect(const QString& deviceId, const QString& service, const QString& characteristic, bool lowEnergy);
    // Drops what was received before (a late reply belongs to an earlier request), then
    // writes `data`: 1 sent, 0 not sent (link up), kLinkLost.
    int Send(const QString& characteristic, const QByteArray& data);
    // Up to `max` received bytes; empty when none waits.
    QByteArray Take(int max);
    // Ends the link and the library's thread (see above); nothing when none runs.
    void Close();
    void DropReceived();
    // True when the link dropped by itself since the last connect.
    bool LinkLost() const { return m_linkLost.load(); }
    // True while the library's thread runs.
    bool Running() const { return m_running.load(); }

private:
    BleBluezLink() = default;
    ~BleBluezLink();

    // A ticket of the operation that starts now: a Close after this point ends it.
    uint64_t Ticket();
    bool ClosedSince(uint64_t ticket);
    // Starts the thread when none runs (caller holds m_opMutex); false without Qt.
    bool StartThread();
    void StopThread();  // caller holds m_opMutex
    void ThreadMain(std::promise<void>* started);
    // Runs `f` on the library thread and waits for it (caller holds m_opMutex, thread runs).
    void OnThread(const std::function<void()>& f);
    // BleAwait that a Close ends at once; false then as well.
    bool Await(int timeoutMs, uint64_t ticket, const std::function<void(QObject*, const BleDone&)>& start);
    void CloseOnThread();
    bool HasAdapter() const;
    int ConnectLowEnergy(uint64_t ticket, const QString& deviceId, const QString& service,
                         const QString& characteristic);
    int ConnectSerialProfile(uint64_t ticket, const QString& deviceId);
    void OnLinkLost();
    void Receive(const QByteArray& bytes);
    static void CloseAtApplicationEnd();

    // One operation at a time on the thread (connect, write, close); a Close does not wait
    // for it before it has ended the operation's wait (m_abort).
    std::mutex m_opMutex;
    // Guards m_closeSeq and m_abort.
    std::mutex m_abortMutex;
    uint64_t m_closeSeq = 0;
    std::function<void()> m_abort;  // ends the wait under way; any thread may call it

    // Set and cleared under m_opMutex; the objects below live on the thread.
    std::thread m_thread;  // joined, so nothing of it runs once Close returns
    QEventLoop* m_loop = nullptr;
    QObject* m_home = nullptr;  // context and parent of everything the link makes
    QLowEnergyController* m_controller = nullptr;
    QLowEnergyService* m_service = nullptr;
    QBluetoothSocket* m_socket = nullptr;

    std::mutex m_rxMutex;
    std::deque<QByteArray> m_rx;
    std::atomic<bool> m_linkLost{false};
    std::atomic<bool> m_running{false};
};
