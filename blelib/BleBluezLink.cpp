#include "blelib/BleBluezLink.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QBluetoothSocket>
#include <QBluetoothUuid>
#include <QCoreApplication>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QThread>

#include "blelib/BleAwait.h"
#include "blelib/BleGattRules.h"

namespace {
constexpr int kConnectTimeoutMs = 15000;
constexpr int kWriteTimeoutMs = 3000;

// The device address is the text after the last '-' of the id.
QBluetoothAddress AddressOf(const QString& deviceId) {
    const int dash = deviceId.lastIndexOf(u'-');
    return QBluetoothAddress(dash < 0 ? deviceId : deviceId.mid(dash + 1));
}

std::atomic<BleBluezLink*> g_link{nullptr};
}  // namespace

BleBluezLink* BleBluezLink::Existing() {
    return g_link.load();
}

BleBluezLink* BleBluezLink::Instance() {
    if (!QCoreApplication::instance()) return nullptr;
    static BleBluezLink* link = [] {
        auto* l = new BleBluezLink;
        l->m_thread = new QThread;
        l->m_thread->setObjectName(QStringLiteral("comtorva-ble"));
        l->moveToThread(l->m_thread);
        l->m_thread->start();
        g_link = l;
        return l;
    }();
    return link;
}

template <class F>
void BleBluezLink::OnThread(F f) {
    if (QThread::currentThread() == m_thread) {
        f();
        return;
    }
    QMetaObject::invokeMethod(this, std::move(f), Qt::BlockingQueuedConnection);
}

int BleBluezLink::Connect(const QString& deviceId, const QString& service, const QString& characteristic,
                          bool lowEnergy) {
    if (QBluetoothLocalDevice::allDevices().isEmpty()) return kNoAdapter;
    if (AddressOf(deviceId).isNull()) return kNotFound;
    int result = kRetry;
    OnThread([&] {
        CloseOnThread();
        DropReceived();
        m_linkLost = false;
        result = lowEnergy ? ConnectLowEnergy(deviceId, service, characteristic) : ConnectSerialProfile(deviceId);
        if (result != kConnected) CloseOnThread();
    });
    return result;
}

int BleBluezLink::ConnectLowEnergy(const QString& deviceId, const QString& service, const QString& characteristic) {
    QBluetoothDeviceInfo info(AddressOf(deviceId), QString(), 0);
    info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    m_controller = QLowEnergyController::createCentral(info, this);
    const QBluetoothUuid serviceUuid(service);
    const QBluetoothUuid notifyUuid(characteristic);
    // "Connected" only once the device has taken the subscription: replies sent before the
    // descriptor is written would be lost.
    const bool ok = BleAwait(kConnectTimeoutMs, [&](QObject* ctx, const BleDone& done) {
        QLowEnergyController* controller = m_controller;
        connect(controller, &QLowEnergyController::connected, ctx, [controller] { controller->discoverServices(); });
        connect(controller, &QLowEnergyController::errorOccurred, ctx, [done] { done(false); });
        connect(controller, &QLowEnergyController::disconnected, ctx, [done] { done(false); });
        connect(controller, &QLowEnergyController::discoveryFinished, ctx, [=, this] {
            m_service = controller->createServiceObject(serviceUuid, this);
            if (!m_service) return done(false);
            QLowEnergyService* svc = m_service;
            connect(svc, &QLowEnergyService::errorOccurred, ctx, [done] { done(false); });
            connect(svc, &QLowEnergyService::stateChanged, ctx, [=](QLowEnergyService::ServiceState state) {
                if (state != QLowEnergyService::RemoteServiceDiscovered) return;
                const QLowEnergyCharacteristic ch = svc->characteristic(notifyUuid);
                const QLowEnergyDescriptor cccd =
                    ch.descriptor(QBluetoothUuid::DescriptorType::ClientCharacteristicConfiguration);
                const QByteArray value = BleSubscribeValueFor(ch.properties());
                if (!ch.isValid() || !cccd.isValid() || value.isEmpty()) return done(false);
                connect(svc, &QLowEnergyService::descriptorWritten, ctx,
                        [cccd, done](const QLowEnergyDescriptor& d, const QByteArray&) {
                            if (d == cccd) done(true);
                        });
                svc->writeDescriptor(cccd, value);
            });
            connect(svc, &QLowEnergyService::characteristicChanged, this,
                    [this](const QLowEnergyCharacteristic&, const QByteArray& value) { Receive(value); });
            svc->discoverDetails();
        });
        controller->connectToDevice();
    });
    if (!ok) return kRetry;
    // For the life of the connection (these die with the controller): a drop is noted at once.
    connect(m_controller, &QLowEnergyController::disconnected, this, [this] { OnLinkLost(); });
    connect(m_controller, &QLowEnergyController::errorOccurred, this, [this] { OnLinkLost(); });
    return kConnected;
}

int BleBluezLink::ConnectSerialProfile(const QString& deviceId) {
    m_socket = new QBluetoothSocket(QBluetoothServiceInfo::RfcommProtocol, this);
    QBluetoothSocket* socket = m_socket;
    connect(socket, &QBluetoothSocket::readyRead, this, [this, socket] { Receive(socket->readAll()); });
    const bool ok = BleAwait(kConnectTimeoutMs, [&](QObject* ctx, const BleDone& done) {
        connect(socket, &QBluetoothSocket::connected, ctx, [done] { done(true); });
        connect(socket, &QBluetoothSocket::errorOccurred, ctx, [done] { done(false); });
        socket->connectToService(AddressOf(deviceId), QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
    });
    if (!ok) return kRetry;
    connect(socket, &QBluetoothSocket::disconnected, this, [this] { OnLinkLost(); });
    connect(socket, &QBluetoothSocket::errorOccurred, this, [this] { OnLinkLost(); });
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
                const bool ok = BleAwait(kWriteTimeoutMs, [&](QObject* ctx, const BleDone& done) {
                    connect(svc, &QLowEnergyService::characteristicWritten, ctx,
                            [ch, done](const QLowEnergyCharacteristic& written, const QByteArray&) {
                                if (written == ch) done(true);
                            });
                    connect(svc, &QLowEnergyService::errorOccurred, ctx, [done] { done(false); });
                    // A link that falls meanwhile confirms nothing: no need to wait it out.
                    connect(m_controller, &QLowEnergyController::disconnected, ctx, [done] { done(false); });
                    svc->writeCharacteristic(ch, data, QLowEnergyService::WriteWithResponse);
                });
                result = ok ? 1 : (m_linkLost ? kLinkLost : 0);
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
    OnThread([this] { CloseOnThread(); });
}

void BleBluezLink::CloseOnThread() {
    if (m_socket) {
        m_socket->disconnect(this);  // a close of our own is no lost link
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    if (m_service) {
        m_service->disconnect(this);
        m_service->deleteLater();
        m_service = nullptr;
    }
    if (m_controller) {
        m_controller->disconnect(this);
        m_controller->disconnectFromDevice();
        m_controller->deleteLater();
        m_controller = nullptr;
    }
}
