#include "blelib/BleBluezLink.h"

#include <pthread.h>

#include <QBluetoothAddress>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QBluetoothSocket>
#include <QBluetoothUuid>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <algorithm>

#include "blelib/BleGattRules.h"

namespace {
constexpr int kConnectTimeoutMs = 15000;
constexpr int kWriteTimeoutMs = 3000;
// How long a close waits for the device to confirm the disconnect before the controller goes.
constexpr int kDisconnectWaitMs = 2000;
constexpr int kMinRoundTripMs = 250;  // what the service's last answer gets at least

// A round trip to the Bluetooth service on the connection QtBluetooth uses. The connection
// handles what comes in the order it came: once this answer is back, every answer the service
// sent before it (to the disconnect, to a write or connect called off) has been handled, and
// the pending calls QtBluetooth made for the link on this thread are done with.
void RoundTripToBluetoothService(int timeoutMs) {
    const QDBusMessage ping =
        QDBusMessage::createMethodCall(QStringLiteral("org.bluez"), QStringLiteral("/"),
                                       QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    QDBusConnection::systemBus().call(ping, QDBus::Block, timeoutMs);  // an error answer does as well
}

// The device address is the text after the last '-' of the id.
QBluetoothAddress AddressOf(const QString& deviceId) {
    const int dash = deviceId.lastIndexOf(u'-');
    return QBluetoothAddress(dash < 0 ? deviceId : deviceId.mid(dash + 1));
}
}  // namespace

BleBluezLink& BleBluezLink::Get() {
    static BleBluezLink link;
    return link;
}

BleBluezLink::~BleBluezLink() {
    // Only a process that ends without closing the link comes here with the thread running
    // (the transport closes it before it unloads the library): the thread is left to the end
    // of the process rather than ending it by force.
    if (m_thread.joinable()) m_thread.detach();
}

uint64_t BleBluezLink::Ticket() {
    std::lock_guard lock(m_abortMutex);
    return m_closeSeq;
}

bool BleBluezLink::ClosedSince(uint64_t ticket) {
    std::lock_guard lock(m_abortMutex);
    return m_closeSeq != ticket;
}

bool BleBluezLink::StartThread() {
    if (m_thread.joinable()) return true;
    if (!QCoreApplication::instance()) return false;
    std::promise<void> started;
    m_thread = std::thread([this, &started] { ThreadMain(&started); });
    started.get_future().wait();
    m_running = true;
    // A program that ends its application object with the link standing: the link and the
    // thread end while Qt is still whole.
    qAddPostRoutine(&BleBluezLink::CloseAtApplicationEnd);
    return true;
}

void BleBluezLink::ThreadMain(std::promise<void>* started) {
    // Named before Qt sees the thread, so everything Qt makes on it bears the name.
    pthread_setname_np(pthread_self(), "comtorva-ble");
    {
        QEventLoop loop;
        m_loop = &loop;
        m_home = new QObject;
        started->set_value();
        loop.exec();
        // What the link and QtBluetooth handed over for deletion goes before the thread ends.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_loop = nullptr;
    }
    // Qt's own data of the thread goes with the thread, before the join returns.
}

void BleBluezLink::StopThread() {
    if (!m_thread.joinable()) return;
    OnThread([this] {
        CloseOnThread();
        // The call runs on this object: it is deleted once the call has returned.
        m_home->deleteLater();
        m_loop->quit();
    });
    m_thread.join();
    m_home = nullptr;
    m_running = false;
    qRemovePostRoutine(&BleBluezLink::CloseAtApplicationEnd);
}

void BleBluezLink::CloseAtApplicationEnd() {
    Get().Close();
}

void BleBluezLink::OnThread(const std::function<void()>& f) {
    if (std::this_thread::get_id() == m_thread.get_id()) {
        f();
        return;
    }
    QMetaObject::invokeMethod(m_home, f, Qt::BlockingQueuedConnection);
}

bool BleBluezLink::Await(int timeoutMs, uint64_t ticket, const std::function<void(QObject*, const BleDone&)>& start) {
    QObject* home = m_home;
    const bool ok = BleAwait(timeoutMs, [&](QObject* context, const BleDone& done) {
        {
            std::lock_guard lock(m_abortMutex);
            if (m_closeSeq != ticket) return done(false);
            // Called by Close on its own thread: the outcome is handed to this thread's loop.
            // `home` outlives the wait (it goes only once no operation runs), and `done` is
            // safe to call after the wait.
            m_abort = [home, done] {
                QMetaObject::invokeMethod(
                    home, [done] { done(false); }, Qt::QueuedConnection);
            };
        }
        start(context, done);
    });
    std::lock_guard lock(m_abortMutex);
    m_abort = nullptr;
    return ok && m_closeSeq == ticket;
}

bool BleBluezLink::HasAdapter() const {
    return !QBluetoothLocalDevice::allDevices().isEmpty();
}

int BleBluezLink::Connect(const QString& deviceId, const QString& service, const QString& characteristic,
                          bool lowEnergy) {
    const uint64_t ticket = Ticket();
    std::lock_guard op(m_opMutex);
    if (ClosedSince(ticket)) return kClosed;
    if (!StartThread()) return kNoAdapter;
    int result = kRetry;
    OnThread([&] {
        CloseOnThread();
        DropReceived();
        m_linkLost = false;
        if (!HasAdapter()) {
            result = kNoAdapter;
            return;
        }
        if (AddressOf(deviceId).isNull()) {
            result = kNotFound;
            return;
        }
        result = lowEnergy ? ConnectLowEnergy(ticket, deviceId, service, characteristic)
                           : ConnectSerialProfile(ticket, deviceId);
        if (result != kConnected) CloseOnThread();
    });
    return result;
}

int BleBluezLink::ConnectLowEnergy(uint64_t ticket, const QString& deviceId, const QString& service,
                                   const QString& characteristic) {
    QBluetoothDeviceInfo info(AddressOf(deviceId), QString(), 0);
    info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    m_controller = QLowEnergyController::createCentral(info, m_home);
    const QBluetoothUuid serviceUuid(service);
    const QBluetoothUuid notifyUuid(characteristic);
    QObject* home = m_home;
    // "Connected" only once the device has taken the subscription: replies sent before the
    // descriptor is written would be lost.
    const bool ok = Await(kConnectTimeoutMs, ticket, [&](QObject* ctx, const BleDone& done) {
        QLowEnergyController* controller = m_controller;
        QObject::connect(controller, &QLowEnergyController::connected, ctx,
                         [controller] { controller->discoverServices(); });
        QObject::connect(controller, &QLowEnergyController::errorOccurred, ctx, [done] { done(false); });
        QObject::connect(controller, &QLowEnergyController::disconnected, ctx, [done] { done(false); });
        QObject::connect(controller, &QLowEnergyController::discoveryFinished, ctx, [=, this] {
            m_service = controller->createServiceObject(serviceUuid, home);
            if (!m_service) return done(false);
            QLowEnergyService* svc = m_service;
            QObject::connect(svc, &QLowEnergyService::errorOccurred, ctx, [done] { done(false); });
            QObject::connect(svc, &QLowEnergyService::stateChanged, ctx, [=](QLowEnergyService::ServiceState state) {
                if (state != QLowEnergyService::RemoteServiceDiscovered) return;
                const QLowEnergyCharacteristic ch = svc->characteristic(notifyUuid);
                const QLowEnergyDescriptor cccd =
                    ch.descriptor(QBluetoothUuid::DescriptorType::ClientCharacteristicConfiguration);
                const QByteArray value = BleSubscribeValueFor(ch.properties());
                if (!ch.isValid() || !cccd.isValid() || value.isEmpty()) return done(false);
                QObject::connect(svc, &QLowEnergyService::descriptorWritten, ctx,
                                 [cccd, done](const QLowEnergyDescriptor& d, const QByteArray&) {
                                     if (d == cccd) done(true);
                                 });
                svc->writeDescriptor(cccd, value);
            });
            QObject::connect(svc, &QLowEnergyService::characteristicChanged, home,
                             [this](const QLowEnergyCharacteristic&, const QByteArray& value) { Receive(value); });
            svc->discoverDetails();
        });
        controller->connectToDevice();
    });
    if (!ok) return ClosedSince(ticket) ? kClosed : kRetry;
    // For the life of the connection: a drop is noted at once.
    QObject::connect(m_controller, &QLowEnergyController::disconnected, home, [this] { OnLinkLost(); });
    QObject::connect(m_controller, &QLowEnergyController::errorOccurred, home, [this] { OnLinkLost(); });
    return kConnected;
}

int BleBluezLink::ConnectSerialProfile(uint64_t ticket, const QString& deviceId) {
    m_socket = new QBluetoothSocket(QBluetoothServiceInfo::RfcommProtocol, m_home);
    QBluetoothSocket* socket = m_socket;
    QObject* home = m_home;
    QObject::connect(socket, &QBluetoothSocket::readyRead, home, [this, socket] { Receive(socket->readAll()); });
    const bool ok = Await(kConnectTimeoutMs, ticket, [&](QObject* ctx, const BleDone& done) {
        QObject::connect(socket, &QBluetoothSocket::connected, ctx, [done] { done(true); });
        QObject::connect(socket, &QBluetoothSocket::errorOccurred, ctx, [done] { done(false); });
        socket->connectToService(AddressOf(deviceId), QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
    });
    if (!ok) return ClosedSince(ticket) ? kClosed : kRetry;
    QObject::connect(socket, &QBluetoothSocket::disconnected, home, [this] { OnLinkLost(); });
    QObject::connect(socket, &QBluetoothSocket::errorOccurred, home, [this] { OnLinkLost(); });
    return kConnected;
}

void BleBluezLink::OnLinkLost() {
    m_linkLost = true;
    DropReceived();
}

void BleBluezLink::Receive(const QByteArray& bytes) {
    if (bytes.isEmpty()) return;
    std::lock_guard lock(m_rxMutex);
    m_rx.push_back(bytes);
}

int BleBluezLink::Send(const QString& characteristic, const QByteArray& data) {
    const uint64_t ticket = Ticket();
    std::lock_guard op(m_opMutex);
    // No thread, no link: a send never starts the library.
    if (!m_thread.joinable() || ClosedSince(ticket)) return kLinkLost;
    int result = kLinkLost;
    OnThread([&] {
        if (m_linkLost) return;
        // Whatever arrived until now answers an earlier request.
        DropReceived();
        if (m_socket && m_socket->state() == QBluetoothSocket::SocketState::ConnectedState) {
            result = m_socket->write(data) == data.size() ? 1 : 0;
            return;
        }
        if (!m_service || !m_controller || m_controller->state() != QLowEnergyController::DiscoveredState) return;
        const QLowEnergyCharacteristic ch = m_service->characteristic(QBluetoothUuid(characteristic));
        result = 0;
        if (!ch.isValid()) return;
        switch (BleWriteModeFor(ch.properties())) {
            case BleWriteMode::WithoutResponse:
                // Nothing confirms such a write; the reply is the confirmation.
                m_service->writeCharacteristic(ch, data, QLowEnergyService::WriteWithoutResponse);
                result = 1;
                break;
            case BleWriteMode::WithResponse: {
                QLowEnergyService* svc = m_service;
                QLowEnergyController* controller = m_controller;
                const bool ok = Await(kWriteTimeoutMs, ticket, [&](QObject* ctx, const BleDone& done) {
                    QObject::connect(svc, &QLowEnergyService::characteristicWritten, ctx,
                                     [ch, done](const QLowEnergyCharacteristic& written, const QByteArray&) {
                                         if (written == ch) done(true);
                                     });
                    QObject::connect(svc, &QLowEnergyService::errorOccurred, ctx, [done] { done(false); });
                    // A link that falls meanwhile confirms nothing: no need to wait it out.
                    QObject::connect(controller, &QLowEnergyController::disconnected, ctx, [done] { done(false); });
                    svc->writeCharacteristic(ch, data, QLowEnergyService::WriteWithResponse);
                });
                // A write a close called off is "not sent": the close, not the device, ended it.
                result = ok ? 1 : (m_linkLost && !ClosedSince(ticket) ? kLinkLost : 0);
                break;
            }
            case BleWriteMode::NotWritable:
                break;
        }
    });
    return result;
}

QByteArray BleBluezLink::Take(int max) {
    std::lock_guard lock(m_rxMutex);
    if (m_rx.empty()) return {};
    QByteArray& head = m_rx.front();
    QByteArray out = head.left(max);
    head.remove(0, out.size());
    if (head.isEmpty()) m_rx.pop_front();
    return out;
}

void BleBluezLink::DropReceived() {
    std::lock_guard lock(m_rxMutex);
    m_rx.clear();
}

void BleBluezLink::Close() {
    {
        std::lock_guard lock(m_abortMutex);
        ++m_closeSeq;
        // A connect or write under way ends now rather than at its time-out.
        if (m_abort) m_abort();
    }
    std::lock_guard op(m_opMutex);
    StopThread();
}

void BleBluezLink::CloseOnThread() {
    if (m_socket) {
        m_socket->disconnect(m_home);  // a close of our own is no lost link
        m_socket->abort();
        delete m_socket;
        m_socket = nullptr;
    }
    if (m_service) m_service->disconnect(m_home);
    if (m_controller) {
        QLowEnergyController* controller = m_controller;
        controller->disconnect(m_home);
        QElapsedTimer waited;
        waited.start();
        // Deleted only once the device has let go: a controller deleted while connected leaves
        // its D-Bus objects behind, and they would still take messages for the link.
        if (controller->state() != QLowEnergyController::UnconnectedState) {
            BleAwait(kDisconnectWaitMs, [controller](QObject* ctx, const BleDone& done) {
                QObject::connect(controller, &QLowEnergyController::stateChanged, ctx,
                                 [done](QLowEnergyController::ControllerState state) {
                                     if (state == QLowEnergyController::UnconnectedState) done(true);
                                 });
                controller->disconnectFromDevice();
                if (controller->state() == QLowEnergyController::UnconnectedState) done(true);
            });
        }
        // The state may change on the service's signal before its answer to the disconnect
        // is in (a service that answers at once, after the signal); the controller goes once
        // that answer is handled too.
        RoundTripToBluetoothService(std::max<int>(kMinRoundTripMs, kDisconnectWaitMs - int(waited.elapsed())));
    }
    delete m_service;
    m_service = nullptr;
    delete m_controller;
    m_controller = nullptr;
}
