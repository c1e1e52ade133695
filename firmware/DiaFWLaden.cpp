#include "firmware/DiaFWLaden.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>

#include "comm/CommState.h"
#include "firmware/FirmwareFile.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/RegistryAcc.h"

namespace {
constexpr unsigned IDS_FW_TYPE_REFUSED = 10628;  // "Hochladen der Firmware-Datei nicht zulässig!"
}

CDiaFWLaden::CDiaFWLaden(QWidget* parent) : plat::CDialog(IDD, parent), m_script(*this) {
    MapCommand(IDC_BUTTON_FILE, [this] { OnChooseFirmwareFile(); });
    MapCommand(IDC_BUTTON_START, [this] { OnStartUpload(); });
    MapCommand(IDC_BUTTON_DESCRIPTION, [this] { OnDescription(); });
}

void CDiaFWLaden::DoDataExchange(plat::DataExchange& dx) {
    plat::DDX_Text(dx, IDC_EDIT_FILE_NAME, m_strFileName);
    plat::DDX_Text(dx, IDC_EDIT_LOG, m_strLog);
}

bool CDiaFWLaden::OnInitDialog() {
    m_byComPort = static_cast<uint8_t>(CRegistryAcc::GetPort() - 1);
    m_strFileName.clear();
    plat::CDialog::OnInitDialog();
    ShowDlgItem(IDC_BUTTON_DESCRIPTION, CRegistryAcc::GetHelpType() == 1);
    if (auto* progress = GetDlgItemAs<QProgressBar>(IDC_PROGRESS)) {
        progress->setRange(0, kProgressRange);
        progress->setValue(0);
    }
    EnableDlgItem(IDC_BUTTON_START, false);
    EnableDlgItem(plat::IDOK, true);
    return true;
}

void CDiaFWLaden::OnChooseFirmwareFile() {
    const FirmwareFileChoice choice = ChooseFirmwareFile(FirmwareFilterSet::BootSwitch, QStringLiteral("bin"));
    if (choice.path.isEmpty()) return;
    m_strFirmwarePath = choice.path;
    m_strFileName = plat::FileNameOf(choice.path);
    m_nFileType = choice.type;
    SetDlgItemText(IDC_EDIT_FILE_NAME, m_strFileName);
    EnableDlgItem(IDC_BUTTON_START, true);
}

void CDiaFWLaden::EnableChoiceControls(bool enable) {
    EnableDlgItem(IDC_BUTTON_FILE, enable);
    EnableDlgItem(IDC_BUTTON_START, enable);
    EnableDlgItem(plat::IDOK, enable);
}

void CDiaFWLaden::OnStartUpload() {
    if (m_script.IsRunning() || m_strFirmwarePath.isEmpty()) return;
    if (m_nFileType != kFwTypeVelorQn && m_nFileType != kFwTypeVelorMx) {
        // The older generation's files need the serial bootstrap loader, which is not there.
        plat::MessageBoxRes(IDS_FW_TYPE_REFUSED);
        return;
    }
    EnableDlgItem(plat::IDCANCEL, false);
    EnableChoiceControls(false);
    m_strLog.clear();
    SetDlgItemText(IDC_EDIT_LOG, m_strLog);
    ScriptUploadRequest request;
    request.firmwarePath = m_strFirmwarePath;
    request.fileType = m_nFileType;
    m_script.Start(request);
}

void CDiaFWLaden::OnDescription() {
    // The context help exists only as the old ".hlp" file, which this program does not show.
}

void CDiaFWLaden::AppendLog(const QString& text, bool lineEnd) {
    const QString piece = lineEnd ? text + u'\n' : text;
    m_strLog += piece;
    auto* log = GetDlgItemAs<QPlainTextEdit>(IDC_EDIT_LOG);
    if (!log) return;
    const QSignalBlocker block(log);
    QTextCursor end(log->document());
    end.movePosition(QTextCursor::End);
    end.insertText(piece);
    log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum());
}

void CDiaFWLaden::UploadFinished(int status) {
    m_nLastStatus = status;
    EnableChoiceControls(true);
}

void CDiaFWLaden::OnOK() {
    // The dialog stays open while the script runs.
    if (m_script.IsRunning()) return;
    g_nComPort = static_cast<uint8_t>(m_byComPort + 1);
    plat::CDialog::OnOK();
}

void CDiaFWLaden::OnCancel() {
    m_bCancel = 1;
}
