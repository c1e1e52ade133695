#include "dialogs/DialCOM.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QStyle>

#include "comm/CommState.h"
#include "platform/RegistryAcc.h"
#include "platform/SerialPort.h"

namespace {

bool IsRfcommName(const QString& path) {
    return QFileInfo(path).fileName().startsWith(QLatin1String("rfcomm"));
}

}  // namespace

int ComPortKind(const QString& devicePath) {
    // A mapping may name a stable link (udev rule) to the rfcomm node: judge by the target too.
    if (IsRfcommName(devicePath)) return 2;
    const QString target = QFileInfo(devicePath).canonicalFilePath();
    return !target.isEmpty() && IsRfcommName(target) ? 2 : 1;
}

std::vector<COMPORTINFO> EnumerateComPorts() {
    std::vector<COMPORTINFO> ports;
    for (int n = 1; n <= kMaxComPort; ++n) {
        const QString path = plat::ComDevicePath(n);
        if (path.isEmpty()) continue;
        COMPORTINFO info;
        info.description = QStringLiteral("%1 (COM%2)").arg(path).arg(n);
        info.kind = ComPortKind(path);
        info.port = static_cast<uint8_t>(n);
        ports.push_back(info);
    }
    return ports;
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

    const int wanted = CRegistryAcc::GetPort() & 0xFF;
    m_arrPorts = ListPorts();
    m_comboPort->clear();
    m_nSel = -1;
    if (!m_arrPorts.empty()) {
        for (size_t i = 0; i < m_arrPorts.size(); ++i) {
            m_comboPort->addItem(m_arrPorts[i].description);
            if (m_nSel < 0 && m_arrPorts[i].port == wanted) m_nSel = static_cast<int>(i);
        }
    } else {
        // Nothing maps to a device: offer the plain numbers, so a port can be chosen before
        // its device is set up (COMTORVA_COM<n> or the setting ComDevice<n>).
        for (int n = 1; n <= kMaxComPort; ++n) m_comboPort->addItem(QStringLiteral("COM %1").arg(n));
        if (wanted >= 1 && wanted <= kMaxComPort) m_nSel = wanted - 1;
    }
    UpdateData(false);
    return true;
}

void CDialCOM::OnOK() {
    if (!UpdateData(true)) return;
    EndDialog(plat::IDOK);
    if (m_nSel < 0) return;  // a stored port that is not present: nothing chosen, nothing stored
    if (!m_arrPorts.empty()) {
        if (static_cast<size_t>(m_nSel) >= m_arrPorts.size()) return;
        Store(m_arrPorts[static_cast<size_t>(m_nSel)].port, m_arrPorts[static_cast<size_t>(m_nSel)].kind);
    } else if (m_nSel < kMaxComPort) {
        // A plain number: its device is unknown, so the kind is "other".
        Store(static_cast<uint8_t>(m_nSel + 1), 0);
    }
}

void CDialCOM::Store(uint8_t port, int kind) {
    g_nComPort = port;
    g_nComType = kind;
    CRegistryAcc::SetPort(port);
    CRegistryAcc::SetComType(kind);
    if (m_setInterfaceType) m_setInterfaceType(kind == 2 ? 3 : 4);
}
