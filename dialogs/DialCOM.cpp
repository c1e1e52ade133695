/*
 * Offers the COM numbers 1..kMaxComPort whose device path currently exists, each tagged as a
 * Bluetooth (rfcomm) or other port, and turns the chosen combo entry back into a port number and
 * kind. If no number maps to a device, the combo falls back to the plain numbers. The dialog
 * builds the list and fills the combo in OnInitDialog, preselecting the stored port. On OK it maps
 * the selection through the same list and writes the globals, the settings and the frame's
 * interface type.
 */
#include "dialogs/DialCOM.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QStyle>

#include "link/CommState.h"
#include "platform/RegistryAcc.h"
#include "platform/SerialPort.h"

namespace {

bool IsRfcommName(const QString& path) {
    return QFileInfo(path).fileName().startsWith(QLatin1String("rfcomm"));
}

}  // namespace

// Returns 2 when the path's own file name or its resolved target starts with "rfcomm", else 1.
// canonicalFilePath is empty for a link whose target is missing, so such a link counts as 1.
int ComPortKind(const QString& devicePath) {
    // A mapping may name a stable link (udev rule) to the rfcomm node: judge by the target too.
    if (IsRfcommName(devicePath)) return 2;
    const QString target = QFileInfo(devicePath).canonicalFilePath();
    return !target.isEmpty() && IsRfcommName(target) ? 2 : 1;
}

std::vector<COMPORTINFO> EnumerateComPorts() {
    std::vector<COMPORTINFO> ports;
    // plat::ComDevicePath gives an empty path for a number with no mapping; such numbers are
    // skipped.
    for (int n = 1; n <= kMaxComPort; ++n) {
        const QString path = plat::ComDevicePath(n);
        // Only ports whose device is present, as the system lists them: a number mapped to an
        // adapter that is unplugged (or a link that leads nowhere) cannot be opened.
        if (path.isEmpty() || !QFileInfo::exists(path)) continue;
        COMPORTINFO info;
        // For example "/dev/ttyUSB0 (COM3)" for a device mapped to number 3.
        info.description = QStringLiteral("%1 (COM%2)").arg(path).arg(n);
        info.kind = ComPortKind(path);
        info.port = static_cast<uint8_t>(n);
        ports.push_back(info);
    }
    return ports;
}

// With a list, the result is the index of the first entry whose port equals `wanted`. In the
// fallback, index n-1 is COM n, so `wanted` 5 gives 4, while 0 or anything above kMaxComPort gives
// -1.
int FillComPortCombo(QComboBox& combo, const std::vector<COMPORTINFO>& ports, int wanted) {
    combo.clear();
    int sel = -1;
    if (!ports.empty()) {
        for (size_t i = 0; i < ports.size(); ++i) {
            combo.addItem(ports[i].description);
            if (sel < 0 && ports[i].port == wanted) sel = static_cast<int>(i);
        }
    } else {
        for (int n = 1; n <= kMaxComPort; ++n) combo.addItem(QStringLiteral("COM %1").arg(n));
        if (wanted >= 1 && wanted <= kMaxComPort) sel = wanted - 1;
    }
    return sel;
}

// Must be given the same `ports` that filled the combo, because the index means a list position
// there and a number minus one in the fallback. For example, fallback index 4 gives port 5 with
// kind 0.
bool ComPortOfSelection(const std::vector<COMPORTINFO>& ports, int sel, uint8_t& port, int& kind) {
    if (sel < 0) return false;
    if (!ports.empty()) {
        if (static_cast<size_t>(sel) >= ports.size()) return false;
        port = ports[static_cast<size_t>(sel)].port;
        kind = ports[static_cast<size_t>(sel)].kind;
        return true;
    }
    if (sel >= kMaxComPort) return false;
    port = static_cast<uint8_t>(sel + 1);
    kind = 0;
    return true;
}

CDialCOM::CDialCOM(QWidget* parent, std::function<void(int)> setInterfaceType)
    : plat::CDialog(IDD, parent), m_setInterfaceType(std::move(setInterfaceType)) {}

void CDialCOM::DoDataExchange(plat::DataExchange& dx) {
    plat::DDX_Control(dx, IDC_COMBO_PORT, m_comboPort);
    plat::DDX_CBIndex(dx, IDC_COMBO_PORT, m_nSel);
}

bool CDialCOM::OnInitDialog() {
    m_nSel = -1;
    plat::CDialog::OnInitDialog();
    if (auto* icon = TemplateRoot()->findChild<QLabel*>(QStringLiteral("icoInfo")))
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));

    // Only the low byte of the stored setting is taken as the COM number.
    const int wanted = CRegistryAcc::GetPort() & 0xFF;
    m_arrPorts = ListPorts();
    m_nSel = FillComPortCombo(*m_comboPort, m_arrPorts, wanted);
    // Pushes m_nSel into the combo through DDX_CBIndex.
    UpdateData(false);
    return true;
}

void CDialCOM::OnOK() {
    if (!UpdateData(true)) return;
    EndDialog(plat::IDOK);
    // A stored port that is not present: nothing chosen, nothing stored.
    uint8_t port = 0;
    int kind = 0;
    // Nothing is stored without a valid selection; a fallback number has kind 0, which Store turns
    // into interface type 4.
    if (ComPortOfSelection(m_arrPorts, m_nSel, port, kind)) Store(port, kind);
}

void CDialCOM::Store(uint8_t port, int kind) {
    g_nComPort = port;
    g_nComType = kind;
    CRegistryAcc::SetPort(port);
    CRegistryAcc::SetComType(kind);
    // The callback is optional; kind 2 becomes interface type 3, and any other kind becomes 4.
    if (m_setInterfaceType) m_setInterfaceType(InterfaceTypeOfComKind(kind));
}
