#include "dialogs/DialogPruefstand.h"

#include <QComboBox>
#include <QFileInfo>

#include "controls/XFolderDialog.h"
#include "link/CommState.h"
#include "model/DeliveryCopies.h"
#include "platform/Paths.h"
#include "platform/RegistryAcc.h"
#include "platform/Strings.h"

CDialogPruefstand::CDialogPruefstand(QWidget* parent) : plat::CDialog(IDD, parent) {
    MapCommand(IDC_BROWSE_FOLDER1, [this] { OnBrowseFolder1(); });
    MapCommand(IDC_BROWSE_FOLDER2, [this] { OnBrowseFolder2(); });
}

void CDialogPruefstand::DoDataExchange(plat::DataExchange& dx) {
    plat::DDX_Text(dx, IDC_EDIT_FOLDER1, m_strFolder1);
    plat::DDX_Text(dx, IDC_EDIT_FOLDER2, m_strFolder2);
    plat::DDX_CBIndex(dx, IDC_COMBO_BT_PORT, m_nBtPortSel);
}

bool CDialogPruefstand::OnInitDialog() {
    SetDlgItemText(IDC_STATIC_BT_PORT, plat::LoadResString(IDS_BT_PORT));
    m_arrPorts = ListPorts();
    m_nBtPortSel = -1;
    if (auto* combo = GetDlgItemAs<QComboBox>(IDC_COMBO_BT_PORT))
        m_nBtPortSel = FillComPortCombo(*combo, m_arrPorts, g_nTestBenchBtComPort);
    return plat::CDialog::OnInitDialog();
}

bool CDialogPruefstand::BrowseFolder(const QString& start, QString& chosen) {
    CXFolderDialog dlg(start, 0, nullptr);
    dlg.SetTitle(plat::LoadResString(IDS_BROWSE_TITLE));
    dlg.SetLayoutMode(1);
    if (dlg.DoModal() != plat::IDOK) return false;
    chosen = dlg.GetPath();
    return true;
}

void CDialogPruefstand::Browse(int editId, QString& folder, QString& browsed) {
    // Start where the edit points now, typed or not.
    QString chosen;
    if (!BrowseFolder(GetDlgItemText(editId), chosen)) return;
    folder = chosen;
    browsed = chosen;
    SetDlgItemText(editId, chosen);
}

void CDialogPruefstand::OnBrowseFolder1() {
    Browse(IDC_EDIT_FOLDER1, m_strFolder1, m_strBrowsedFolder1);
}

void CDialogPruefstand::OnBrowseFolder2() {
    Browse(IDC_EDIT_FOLDER2, m_strFolder2, m_strBrowsedFolder2);
}

bool CDialogPruefstand::IsUsableFolder(const QString& folder) {
    // The delivery writer refuses what is too long, holds control characters or is relative
    // (it would depend on where the program was started); beyond that the folder must exist
    // now and be one that can be entered. Checked by looking, never by entering it: the
    // program's working folder stays.
    if (folder.isEmpty() || DeliveryFolderProblem(folder) != 0) return false;
    const QFileInfo info(plat::LocalPath(folder));
    return info.isDir() && info.isExecutable();
}

void CDialogPruefstand::OnOK() {
    if (!UpdateData(true)) return;
    const bool valid1 = IsUsableFolder(m_strFolder1);
    if (!valid1)
        plat::MessageBoxRes(IDS_INVALID_FOLDER1, 0, plat::MB_OK);
    else if (!m_strBrowsedFolder1.isEmpty())
        CRegistryAcc::SetPruefstandPfad(m_strBrowsedFolder1);

    if (!IsUsableFolder(m_strFolder2)) {
        plat::MessageBoxRes(IDS_INVALID_FOLDER2, 0, plat::MB_OK);
        return;
    }
    if (!m_strBrowsedFolder2.isEmpty()) CRegistryAcc::SetPruefstandPfad2(m_strBrowsedFolder2);

    if (!valid1) return;
    // No port chosen (the one stored is not present now) keeps the one stored.
    uint8_t port = 0;
    int kind = 0;
    if (ComPortOfSelection(m_arrPorts, m_nBtPortSel, port, kind)) {
        g_nTestBenchBtComPort = port;
        CRegistryAcc::SetPortBT(port);
    }
    EndDialog(plat::IDOK);
}
