#pragma once
// Pairing through BlueZ on the system D-Bus: org.bluez.Device1.Pair for the device being
// connected, with an org.bluez.Agent1 object that answers BlueZ's questions through the
// transport's handler. The agent is registered only while a pairing runs. Without a system
// bus or an adapter every operation fails quietly.

#include <QObject>
#include <memory>
#include <mutex>

#include "bluetooth/BtPairing.h"

class BtPairingBlueZ : public IBtPairing {
public:
    BtPairingBlueZ();
    ~BtPairingBlueZ() override;

    bool Register(Handler handler) override;
    void Unregister() override;
    std::optional<bool> FindAuthenticated(const QString& address) override;
    int AuthenticateDevice(const QString& address, const QString& name) override;
    void CancelAuthentication() override;
    bool HasAdapter() override;

    // "/org/bluez/hci0/dev_AA_BB_CC_DD_EE_FF" -> "aa:bb:cc:dd:ee:ff"; empty when not a device.
    static QString AddressOfDevicePath(const QString& path);
    // A question of BlueZ's, put to the registered handler; refused without one.
    BtPairingResponse Answer(const BtPairingRequest& request);

private:
    QString DevicePath(const QString& address, bool* paired);
    // Registers the Agent1 object with BlueZ for one pairing, and takes it off again.
    bool PutAgentOnBus();
    void RemoveAgent();

    std::mutex m_mutex;
    Handler m_handler;
    QObject* m_agent = nullptr;  // the Agent1 object; lives on the application thread
    QString m_pairingPath;       // the device being paired; empty otherwise
};
