#pragma once
// One Bluetooth link of the data library, on QtBluetooth (BlueZ): a Low Energy connection
// to the actuator's GATT service (notifications in, writes out) or a classic RFCOMM socket
// to the serial-port profile. Every Qt object lives on the library's own thread with its own
// event loop; the exported functions call in from the program's transport thread and wait
// for the outcome. A link that drops (the device switched off or out of range) is noted at
// once: sends then fail as "link lost" without waiting, and LinkLost tells the transport.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <deque>
#include <mutex>

class QBluetoothSocket;
class QLowEnergyController;
class QLowEnergyService;
class QThread;

class BleBluezLink : public QObject {
    Q_OBJECT
public:
    // Results as the exports report them.
    static constexpr int kConnected = 1;
    static constexpr int kNoAdapter = 2;  // final: nothing to connect with
    static constexpr int kNotFound = 4;   // final: the device or its service is missing
    static constexpr int kRetry = 5;      // worth another try (time-out, busy)
    static constexpr int kLinkLost = 2;   // send: the link is down

    // The one link of the library; null when Qt is not running in this process.
    static BleBluezLink* Instance();
    // The link when one was made; never makes one.
    static BleBluezLink* Existing();

    int Connect(const QString& deviceId, const QString& service, const QString& characteristic, bool lowEnergy);
    // Drops what was received before (a late reply belongs to an earlier request), then
    // writes `data`: 1 sent, 0 not sent (link up), kLinkLost.
    int Send(const QString& characteristic, const QByteArray& data);
    // Up to `max` received bytes; empty when none waits.
    QByteArray Take(int max);
    void Close();
    void DropReceived();
    // True when the link dropped by itself since the last connect.
    bool LinkLost() const { return m_linkLost.load(); }

private:
    BleBluezLink() = default;
    // Runs `f` on the library thread and waits for it.
    template <class F>
    void OnThread(F f);
    void CloseOnThread();
    int ConnectLowEnergy(const QString& deviceId, const QString& service, const QString& characteristic);
    int ConnectSerialProfile(const QString& deviceId);
    void OnLinkLost();
    void Receive(const QByteArray& bytes);

    QThread* m_thread = nullptr;
    QLowEnergyController* m_controller = nullptr;
    QLowEnergyService* m_service = nullptr;
    QBluetoothSocket* m_socket = nullptr;
    QString m_writeCharacteristic;
    std::mutex m_rxMutex;
    std::deque<QByteArray> m_rx;
    std::atomic<bool> m_linkLost{false};
};
