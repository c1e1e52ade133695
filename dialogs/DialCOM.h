#pragma once
// "COM-Port einstellen": the serial port of the actuator link. Lists the COM numbers that map
// to a device (platform/SerialPort.h) and stores the choice as g_nComPort/g_nComType, in the
// settings "Port"/"ComType" and as the frame's interface type.

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Dialog.h"

class QComboBox;

// One COM number with its device.
struct COMPORTINFO {
    QString description;   // "<device> (COM<n>)"
    QString manufacturer;  // not known for device nodes: empty
    int kind = 0;          // 0 other, 1 wired or USB serial port, 2 Bluetooth serial port (rfcomm)
    uint8_t port = 0;      // n of "COM<n>"
};

// Highest COM number the dialog offers.
constexpr int kMaxComPort = 99;

// The COM numbers 1..kMaxComPort that map to a device that is present, in number order.
std::vector<COMPORTINFO> EnumerateComPorts();
// 2 for a Bluetooth serial device (an rfcomm node, also behind a link), else 1.
int ComPortKind(const QString& devicePath);

// The transport (g_nInterfaceType) of a COM port of kind `kind`: 3 Bluetooth serial, 4 other.
inline int InterfaceTypeOfComKind(int kind) {
    return kind == 2 ? 3 : 4;
}

// Fills `combo` with `ports`, or with the plain numbers COM 1..kMaxComPort when no number maps
// to a device (so a port can be chosen before its device is set up). Returns the index of
// port `wanted`, -1 when it is not offered.
int FillComPortCombo(QComboBox& combo, const std::vector<COMPORTINFO>& ports, int wanted);
// The port behind index `sel` of such a combo and its kind (0 for a plain number: its device
// is unknown). False for no selection.
bool ComPortOfSelection(const std::vector<COMPORTINFO>& ports, int sel, uint8_t& port, int& kind);

class CDialCOM : public plat::CDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 142;
    enum { IDC_COMBO_PORT = 1120 };

    // `setInterfaceType` is the main frame's (3 Bluetooth serial port, 4 other port), called on OK.
    explicit CDialCOM(QWidget* parent = nullptr, std::function<void(int)> setInterfaceType = {});

    const std::vector<COMPORTINFO>& Ports() const { return m_arrPorts; }
    // The selected list index, -1 for none (valid after OnInitDialog).
    int GetSelection() const { return m_nSel; }

protected:
    void DoDataExchange(plat::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
    // The ports to offer; tests give a list of their own.
    virtual std::vector<COMPORTINFO> ListPorts() const { return EnumerateComPorts(); }

private:
    void Store(uint8_t port, int kind);

    std::vector<COMPORTINFO> m_arrPorts;
    QComboBox* m_comboPort = nullptr;
    int m_nSel = -1;
    std::function<void(int)> m_setInterfaceType;
};
