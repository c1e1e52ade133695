#include "blelib/BleBluezLink.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QBluetoothSocket>
#include <QBluetoothUuid>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>

namespace {
constexpr int kConnectTimeoutMs = 15000;
constexpr int kWriteTimeoutMs = 3000;

// The device address is the text after the last '-' of the id.
QBluetoothAddress AddressOf(const QString& deviceId) {
    const int dash = deviceId.lastIndexOf(u'-');
    return QBluetoothAddress(dash < 0 ? deviceId : deviceId.mid(dash + 1));
}

// Runs a local event loop until `done` is called or the time runs out; true when done.
bool Await(QObject* context, int timeoutMs, const std::function<void(std::function<void(bool)>)>& start) {
    QEventLoop loop;
    bool ok = false;
    QTimer::singleShot(timeoutMs, &loop, [&] { loop.quit(); });
    start([&](bool result) {
        ok = result;
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    (void)context;
    loop.exec();
    return ok;
}
}  // namespace

namespace {
std::atomic<BleBluezLink*> g_link{nullptr};
}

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
    const QBluetoothAddress address = AddressOf(deviceId);
    if (address.isNull()) return kNotFound;
    int result = kRetry;
    OnThread([&] {
        CloseOnThread();
        DropReceived();
        if (lowEnergy) {
            QBluetoothDeviceInfo info(address, QString(), 0);
            info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
            m_controller = QLowEnergyController::createCentral(info, this);
            const QBluetoothUuid serviceUuid(service);
            const QBluetoothUuid notifyUuid(characteristic);
            const bool ok = Await(this, kConnectTimeoutMs, [&](std::function<void(bool)> done) {
                connect(m_controller, &QLowEnergyController::connected, this,
                        [this] { m_controller->discoverServices(); });
                connect(m_controller, &QLowEnergyController::errorOccurred, this, [done] { done(false); });
                connect(m_controller, &QLowEnergyController::discoveryFinished, this, [=, this] {
                    m_service = m_controller->createServiceObject(serviceUuid, this);
                    if (!m_service) return done(false);
                    connect(m_service, &QLowEnergyService::stateChanged, this,
                            [=, this](QLowEnergyService::ServiceState state) {
                                if (state != QLowEnergyService::RemoteServiceDiscovered) return;
                                const QLowEnergyCharacteristic ch = m_service->characteristic(notifyUuid);
                                const QLowEnergyDescriptor cccd =
                                    ch.descriptor(QBluetoothUuid::DescriptorType::ClientCharacteristicConfiguration);
                                if (!ch.isValid() || !cccd.isValid()) return done(false);
                                m_service->writeDescriptor(cccd, QLowEnergyCharacteristic::CCCDEnableNotification);
                                done(true);
                            });
                    connect(m_service, &QLowEnergyService::characteristicChanged, this,
                            [this](const QLowEnergyCharacteristic&, const QByteArray& value) {
                                std::lock_guard lock(m_rxMutex);
                                m_rx.push_back(value);
                            });
                    m_service->discoverDetails();
                });
                m_controller->connectToDevice();
            });
            result = ok ? kConnected : kRetry;
        } else {
            m_socket = new QBluetoothSocket(QBluetoothServiceInfo::RfcommProtocol, this);
            connect(m_socket, &QBluetoothSocket::readyRead, this, [this] {
                std::lock_guard lock(m_rxMutex);
                m_rx.push_back(m_socket->readAll());
            });
            const bool ok = Await(this, kConnectTimeoutMs, [&](std::function<void(bool)> done) {
                connect(m_socket, &QBluetoothSocket::connected, this, [done] { done(true); });
                connect(m_socket, &QBluetoothSocket::errorOccurred, this, [done] { done(false); });
                m_socket->connectToService(address, QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
            });
            result = ok ? kConnected : kRetry;
        }
        if (result != kConnected) CloseOnThread();
    });
    return result;
}

int BleBluezLink::Send(const QString& characteristic, const QByteArray& data) {
    int result = kLinkLost;
    OnThread([&] {
        if (m_socket && m_socket->state() == QBluetoothSocket::SocketState::ConnectedState) {
            result = m_socket->write(data) == data.size() ? 1 : 0;
        } else if (m_service && m_controller && m_controller->state() == QLowEnergyController::DiscoveredState) {
            const QLowEnergyCharacteristic ch = m_service->characteristic(QBluetoothUuid(characteristic));
            if (!ch.isValid()) return;
            const bool ok = Await(this, kWriteTimeoutMs, [&](std::function<void(bool)> done) {
                connect(
                    m_service, &QLowEnergyService::characteristicWritten, this, [done] { done(true); },
                    Qt::SingleShotConnection);
                m_service->writeCharacteristic(ch, data);
            });
            result = ok ? 1 : 0;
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
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    if (m_service) {
        m_service->deleteLater();
        m_service = nullptr;
    }
    if (m_controller) {
        m_controller->disconnectFromDevice();
        m_controller->deleteLater();
        m_controller = nullptr;
    }
}
