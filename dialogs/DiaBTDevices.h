#pragma once
// The search for actuators over Bluetooth (template 348): starts the search, lists what it
// finds (name, address, state, signal strength, kind) and connects the chosen one, with the
// connect window (CDiaBTConnect) running meanwhile. It works on a link object's transport,
// normally the program's one link g_ComIO.

#include <QString>
#include <functional>
#include <memory>
#include <mutex>

#include "bluetooth/BtTypes.h"
#include "platform/Dialog.h"

class CComIO;
class CDiaBTConnect;
class QTreeWidget;

class CDiaBTDevices : public plat::CDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 348;
    // `setInterfaceType` is the main frame's (1 Low Energy, 2 classic), called on connect.
    explicit CDiaBTDevices(QWidget* parent, CComIO& link, std::function<void(int)> setInterfaceType = {});
    ~CDiaBTDevices() override;

    // Runs the dialog; at its end the timers stop and the connect window goes.
    int DoModal() override;

    // For tests.
    int SearchPhase() const { return m_nSearchPhase; }
    int ConnectPhase() const { return m_nConnectPhase; }
    bool Connecting() const { return m_bConnecting; }
    CDiaBTConnect* ConnectWindow() const { return m_pConnectDlg.get(); }
    QString SelectedAddress() const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnTimer(unsigned id) override;

private:
    void RefreshList();
    void OnItemChanged();
    void CloseConnectDialog();
    void StopSearch();
    void ShowStatus(unsigned textId);
    void SetWaitCursor(bool on);
    QTreeWidget* List() const;
    // Column 1 of the selected row, or empty.
    QString SelectedRowAddress() const;

    int m_nSearchPhase = 0;
    int m_nConnectPhase = 0;
    mutable std::mutex m_mutex;
    QString m_strSelectedAddress;
    BtDeviceMap m_DeviceMap;
    int m_nSearchCount = 0;
    int m_nIdleCount = 0;
    bool m_bUpdating = false;
    std::unique_ptr<CDiaBTConnect> m_pConnectDlg;
    CComIO& m_link;
    std::function<void(int)> m_setInterfaceType;
    bool m_bWaitCursor = false;
    bool m_bConnecting = false;  // "Verbinden" was pressed; the connect has no outcome yet
};

// The main frame's Bluetooth command: runs the search dialog over the program's link with
// `view` as parent; nothing happens without a view. Returns the dialog's result (0 without).
int RunBluetoothSearch(QWidget* view, std::function<void(int)> setInterfaceType);
