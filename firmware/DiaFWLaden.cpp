/*
 * Drives the firmware-upload dialog. The user picks a file; OnStartUpload then runs the bootstrap
 * loader on the m_loader worker for the Nimbus types, hands a request to m_script for the Velor
 * types, and refuses every other type. The loader path reports through m_loaderReport and ends in
 * BootLoaderFinished; the script path ends in UploadFinished. m_bCancel is the flag the loader
 * reads: Abbrechen and the destructor set it, and OK does nothing while IsUploading() holds.
 */
#include "firmware/DiaFWLaden.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <algorithm>

#include "firmware/FirmwareFile.h"
#include "firmware/UploadLog.h"
#include "firmware/UploadTextIds.h"
#include "link/CommState.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/RegistryAcc.h"

CDiaFWLaden::CDiaFWLaden(QWidget* parent)
    : plat::CDialog(IDD, parent), m_strLoaderPath(CBootLoaderUpload::DefaultLoaderPath()), m_script(*this) {
    MapCommand(IDC_BUTTON_FILE, [this] { OnChooseFirmwareFile(); });
    MapCommand(IDC_BUTTON_START, [this] { OnStartUpload(); });
    MapCommand(IDC_BUTTON_DESCRIPTION, [this] { OnDescription(); });
}

CDiaFWLaden::~CDiaFWLaden() {
    // The loader thread is joined with m_loader.
    m_bCancel = 1;
}

void CDiaFWLaden::SetProgramFolder(const QString& folder) {
    m_script.SetProgramFolder(folder);
    m_strLoaderPath = folder + QStringLiteral("/BSL.B86");
}

void CDiaFWLaden::DoDataExchange(plat::DataExchange& dx) {
    plat::DDX_Text(dx, IDC_EDIT_FILE_NAME, m_strFileName);
    plat::DDX_Text(dx, IDC_EDIT_LOG, m_strLog);
}

bool CDiaFWLaden::OnInitDialog() {
    // The registry port is 1-based and kept here 0-based; StartBootLoader and OnOK add 1 back, so
    // port 3 is stored as 2.
    m_byComPort = static_cast<uint8_t>(CRegistryAcc::GetPort() - 1);
    m_strFileName.clear();
    plat::CDialog::OnInitDialog();
    ShowDlgItem(IDC_BUTTON_DESCRIPTION, CRegistryAcc::GetHelpType() == 1);
    if (auto* progress = GetDlgItemAs<QProgressBar>(IDC_PROGRESS)) {
        progress->setRange(0, kProgressRange);
        progress->setValue(0);
    }
    // Start stays disabled until a file has been chosen.
    EnableDlgItem(IDC_BUTTON_START, false);
    EnableDlgItem(plat::IDOK, true);
    return true;
}

void CDiaFWLaden::OnChooseFirmwareFile() {
    const FirmwareFileChoice choice = ChooseFirmwareFile(FirmwareFilterSet::BootSwitch, QStringLiteral("bin"));
    // An empty path means no choice was made, so the previous file stays.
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
    if (IsUploading() || m_strFirmwarePath.isEmpty()) return;
    if (m_nFileType == kFwTypeNimbusQn || m_nFileType == kFwTypeNimbusMx) {
        StartBootLoader();
        return;
    }
    if (m_nFileType != kFwTypeVelorQn && m_nFileType != kFwTypeVelorMx) {
        plat::MessageBoxRes(IDS_FW_TYPE_REFUSED);
        return;
    }
    // The script path disables Abbrechen and every choice control, unlike the loader path.
    EnableDlgItem(plat::IDCANCEL, false);
    EnableChoiceControls(false);
    m_strLog.clear();
    SetDlgItemText(IDC_EDIT_LOG, m_strLog);
    ScriptUploadRequest request;
    request.firmwarePath = m_strFirmwarePath;
    request.fileType = m_nFileType;
    m_script.Start(request);
}

void CDiaFWLaden::StartBootLoader() {
    // Abbrechen stays usable: it sets the flag the loader reads in every wait.
    EnableDlgItem(plat::IDCANCEL, true);
    EnableDlgItem(IDC_BUTTON_START, false);
    EnableDlgItem(plat::IDOK, false);
    m_bCancel = 0;
    m_strLog.clear();
    SetDlgItemText(IDC_EDIT_LOG, m_strLog);
    // The worker gets copies of these values, not the members.
    const int port = m_byComPort + 1;
    const QString firmware = m_strFirmwarePath;
    const QString loader = m_strLoaderPath;
    m_loader.Start(
        [this, port, firmware, loader] {
            // The upload object lives only inside the worker job, so its destructor clears the
            // port interrupt before the job returns.
            CBootLoaderUpload upload(m_comIo, m_loaderReport, m_bCancel);
            return upload.Run(port, firmware, loader);
        },
        [this](int status) { BootLoaderFinished(status); });
}

void CDiaFWLaden::BootLoaderFinished(int status) {
    m_nLastStatus = status;
    // Resets the bar; total 0 keeps the old range and only sets the value to 0.
    SetProgress(0, 0);
    EnableDlgItem(IDC_BUTTON_START, true);
    EnableDlgItem(plat::IDOK, true);
}

void CDiaFWLaden::SetProgress(uint64_t sent, uint64_t total) {
    auto* progress = GetDlgItemAs<QProgressBar>(IDC_PROGRESS);
    if (!progress) return;
    // Both numbers are clamped to the int range the progress bar takes.
    if (total > 0) progress->setRange(0, int(std::min<uint64_t>(total, INT32_MAX)));
    progress->setValue(int(std::min<uint64_t>(sent, INT32_MAX)));
}

void CDiaFWLaden::OnDescription() {
    // The context help exists only as the old ".hlp" file, which this program does not show.
}

void CDiaFWLaden::AppendLog(const QString& text, bool lineEnd) {
    AppendUploadLog(m_strLog, GetDlgItemAs<QPlainTextEdit>(IDC_EDIT_LOG), text, lineEnd);
}

void CDiaFWLaden::UploadFinished(int status) {
    m_nLastStatus = status;
    EnableChoiceControls(true);
}

void CDiaFWLaden::OnOK() {
    // The dialog stays open while an upload runs.
    if (IsUploading()) return;
    g_nComPort = static_cast<uint8_t>(m_byComPort + 1);
    plat::CDialog::OnOK();
}

void CDiaFWLaden::OnCancel() {
    // Only sets the flag; the dialog stays open, and the loader sees the flag in its next wait.
    m_bCancel = 1;
}
