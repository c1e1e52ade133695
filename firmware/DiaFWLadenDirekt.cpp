/*
 * Implements the direct firmware dialog: the user picks a file, `OnStartUpload` asks `RoadFor`
 * where that file type goes, and the upload runs either on `m_worker` (boot loader or direct
 * register sequence) or on the script engine. Progress comes back through the report overrides,
 * which fill the step list, the log, the progress bar and the status line. `m_bCancel` is shared
 * with the worker and is the only way the dialog stops a running upload. The path and file type
 * come from `OnChooseFirmwareFile`, and toggling the boot switch clears them. `UploadFinished`
 * hands the controls back after every worker or script run.
 */
#include "firmware/DiaFWLadenDirekt.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTreeWidget>

#include "firmware/DirectUploadTexts.h"
#include "firmware/FirmwareFile.h"
#include "firmware/UploadLog.h"
#include "firmware/UploadTextIds.h"
#include "model/FirmwareNumber.h"
#include "model/VariantFlags.h"
#include "platform/MessageBox.h"
#include "platform/RegistryAcc.h"
#include "platform/Strings.h"

namespace {

// `StepLine` compares `textId` against these two ids so that only the version lines get their "%s"
// formatted as a firmware version.
constexpr unsigned IDS_VERSION_POSSIBLE = 10506;
constexpr unsigned IDS_VERSION_NOT_POSSIBLE = 10507;
constexpr unsigned IDS_BLUETOOTH_CAPTION = 10592;
constexpr unsigned IDS_BLUETOOTH_NOTE_1 = 10593;
constexpr unsigned IDS_BLUETOOTH_NOTE_2 = 10594;
// These are the dialog's own states (choose a file, press Start, running), shown through the same
// `StatusStringId` table as the final upload codes.
constexpr int kStatusIdle = 1;
constexpr int kStatusFileChosen = 2;
constexpr int kStatusRunning = 3;
// The icons are drawn at this size and the step list is told the same size, so icons are never
// scaled.
constexpr int kStepIconSize = 16;

// Draws the icon on a transparent square: a green tick for done, a red cross for failed, and a
// grey circle for any other value.
QPixmap DrawStepIcon(int image) {
    QPixmap pixmap(kStepIconSize, kStepIconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (image == CDiaFWLadenDirekt::kImageDone) {
        painter.setPen(QPen(QColor(0, 140, 0), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(3, 8.5);
        tick.lineTo(6.5, 12);
        tick.lineTo(13, 4);
        painter.drawPath(tick);
    } else if (image == CDiaFWLadenDirekt::kImageFailed) {
        painter.setPen(QPen(QColor(200, 0, 0), 2.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(4, 4), QPointF(12, 12));
        painter.drawLine(QPointF(12, 4), QPointF(4, 12));
    } else {
        painter.setPen(QPen(QColor(110, 110, 110), 1.5));
        painter.drawEllipse(QRectF(3.5, 3.5, 9, 9));
    }
    return pixmap;
}

// Any value that is not done or failed becomes open; for example, 5 or -1 gives `kImageOpen` (0).
// This keeps the stored step images within 0..2.
int ClampImage(int image) {
    return image == CDiaFWLadenDirekt::kImageDone || image == CDiaFWLadenDirekt::kImageFailed
               ? image
               : CDiaFWLadenDirekt::kImageOpen;
}

}  // namespace

// Any mode other than Bluetooth is taken as serial. For example, mode 0 gives `kModeSerial` with
// 38400 baud, while Bluetooth gets 9600.
CDiaFWLadenDirekt::CDiaFWLadenDirekt(int mode, QWidget* parent)
    : plat::CDialog(IDD, parent),
      m_nMode(mode == kModeBluetooth ? kModeBluetooth : kModeSerial),
      m_nBaud(m_nMode == kModeBluetooth ? 9600 : 38400),
      m_strLoaderPath(CBootLoaderUpload::DefaultLoaderPath()),
      m_script(*this) {
    MapCommand(IDC_BUTTON_FILE, [this] { OnChooseFirmwareFile(); });
    MapCommand(IDC_BUTTON_START, [this] { OnStartUpload(); });
    MapCommand(IDC_BUTTON_CANCEL_UPLOAD, [this] { OnCancelUpload(); });
    MapCommand(IDC_CHECK_BOOT_SWITCH, [this] { OnBootSwitchCheck(); });
}

CDiaFWLadenDirekt::~CDiaFWLadenDirekt() {
    // The worker thread is joined with m_worker. This thread takes no event any more, so the
    // upload must not wait for an answer from it: a forced cancel ends it without a question.
    m_bCancel = CDirectUploadSequence::kCancelForced;
}

// Sets both sources at once, so the script engine and the boot loader always read from the same
// folder.
void CDiaFWLadenDirekt::SetProgramFolder(const QString& folder) {
    m_script.SetProgramFolder(folder);
    m_strLoaderPath = folder + QStringLiteral("/BSL.B86");
}

QIcon CDiaFWLadenDirekt::StepIcon(int image) {
    return QIcon(DrawStepIcon(ClampImage(image)));
}

// Combines the update-boot mode, the stored firmware number and the advanced-variant flag into one
// answer used by the controls, the file filter and `RoadFor`.
bool CDiaFWLadenDirekt::VelorFilesAllowedHere() const {
    return VelorFilesAllowed(m_bUpdateBoot, StoredFirmwareNumber(), g_VariantFlags.bAdvancedVariant != 0);
}

void CDiaFWLadenDirekt::DoDataExchange(plat::DataExchange& dx) {
    plat::DDX_Text(dx, IDC_EDIT_PATH, m_strFirmwarePath);
    plat::DDX_Text(dx, IDC_EDIT_LOG, m_strLog);
}

bool CDiaFWLadenDirekt::OnInitDialog() {
    // The registry port is 1-based and is stored minus one; the upload starters add the one back.
    // A registry value of 0 wraps to 255, giving port 256, which `OpenLine` refuses because it
    // only accepts 1..99.
    m_byComPort = static_cast<uint8_t>(CRegistryAcc::GetPort() - 1);
    plat::CDialog::OnInitDialog();
    // Over Bluetooth, the old-generation notes are replaced by Bluetooth notes and the VELOR hints
    // are hidden.
    if (m_nMode == kModeBluetooth) {
        setWindowTitle(plat::LoadResString(IDS_BLUETOOTH_CAPTION));
        SetDlgItemText(IDC_STATIC_OLD_QN, plat::LoadResString(IDS_BLUETOOTH_NOTE_1));
        SetDlgItemText(IDC_STATIC_OLD_MX, plat::LoadResString(IDS_BLUETOOTH_NOTE_2));
        ShowDlgItem(IDC_STATIC_VELOR_MX, false);
        ShowDlgItem(IDC_STATIC_VELOR_QN, false);
    }
    UpdateControls();
    if (auto* list = GetDlgItemAs<QTreeWidget>(IDC_LIST_STEPS)) {
        list->setHeaderLabels({QStringLiteral("Status")});
        list->header()->setStretchLastSection(true);
        list->setIconSize(QSize(kStepIconSize, kStepIconSize));
    }
    return true;
}

// Resets the step list, progress, log and status before any layout change. The boot-switch layout
// shows the log and the cancel button, while the other layout shows the step list. VELOR hints
// appear only on the serial line, and with the boot switch only when VELOR files are allowed.
void CDiaFWLadenDirekt::UpdateControls() {
    ClearSteps();
    SetProgress(0, 0);
    m_strLog.clear();
    SetDlgItemText(IDC_EDIT_LOG, m_strLog);
    EnableDlgItem(IDC_BUTTON_START, false);
    EnableDlgItem(IDC_BUTTON_CANCEL_UPLOAD, false);
    ShowStatus(kStatusIdle);
    const bool serial = m_nMode != kModeBluetooth;
    const bool boot = m_bBootSwitch != 0;
    ShowDlgItem(IDC_EDIT_LOG, boot);
    ShowDlgItem(IDC_LIST_STEPS, !boot);
    ShowDlgItem(IDC_BUTTON_CANCEL_UPLOAD, boot);
    ShowDlgItem(IDC_STATIC_NIMBUS_MX, boot);
    const bool velorHints = serial && (!boot || VelorFilesAllowedHere());
    ShowDlgItem(IDC_STATIC_VELOR_MX, velorHints);
    ShowDlgItem(IDC_STATIC_VELOR_QN, velorHints);
}

// The file filters differ with and without the boot switch, so a file chosen under the other
// setting is discarded.
void CDiaFWLadenDirekt::OnBootSwitchCheck() {
    m_bBootSwitch = IsDlgButtonChecked(IDC_CHECK_BOOT_SWITCH) ? 1 : 0;
    m_strFirmwarePath.clear();
    SetDlgItemText(IDC_EDIT_PATH, m_strFirmwarePath);
    m_nFileType = kFwTypeNone;
    m_bCancel = 0;
    UpdateControls();
}

void CDiaFWLadenDirekt::OnCancelUpload() {
    m_bCancel = 1;
}

void CDiaFWLadenDirekt::OnChooseFirmwareFile() {
    // Bluetooth takes priority over the boot switch. An empty path means the chooser was closed,
    // and the previous choice is left untouched.
    FirmwareFilterSet set = FirmwareFilterSet::DirectNoBootSwitch;
    if (m_nMode == kModeBluetooth)
        set = FirmwareFilterSet::DirectBluetooth;
    else if (m_bBootSwitch)
        set = VelorFilesAllowedHere() ? FirmwareFilterSet::DirectBootSwitchVelor
                                      : FirmwareFilterSet::DirectBootSwitchNimbus;
    const FirmwareFileChoice choice = ChooseFirmwareFile(set, QStringLiteral("h86"));
    if (choice.path.isEmpty()) return;
    m_strFirmwarePath = choice.path;
    m_nFileType = choice.type;
    SetDlgItemText(IDC_EDIT_PATH, m_strFirmwarePath);
    ShowStatus(kStatusFileChosen);
    EnableDlgItem(IDC_BUTTON_START, true);
}

void CDiaFWLadenDirekt::EnableStartControls(bool enable) {
    EnableDlgItem(plat::IDOK, enable);
    EnableDlgItem(IDC_CHECK_BOOT_SWITCH, enable);
    EnableDlgItem(IDC_BUTTON_START, enable);
    EnableDlgItem(IDC_BUTTON_FILE, enable);
}

void CDiaFWLadenDirekt::OnStartUpload() {
    // Guards against a second start while one is running. `UpdateControls` clears the previous
    // run's steps and log before the start controls are locked.
    if (IsUploading() || m_strFirmwarePath.isEmpty()) return;
    UpdateControls();
    EnableStartControls(false);
    switch (RoadFor(m_nFileType, m_bBootSwitch != 0, VelorFilesAllowedHere())) {
        case Road::BootLoader:
            return RunBootLoaderUpload();
        case Road::Script:
            return RunScriptUpload();
        case Road::DirectClassic:
            return RunDirectUpload(true, false);
        case Road::DirectVelorPlain:
            return RunDirectUpload(false, false);
        case Road::DirectVelorMasked:
            return RunDirectUpload(false, true);
        case Road::Refused:
            break;
    }
    // Only the refused road gets here. It reports the problem and unlocks the controls, because no
    // finish callback will come.
    plat::MessageBoxRes(IDS_FW_TYPE_REFUSED);
    EnableStartControls(true);
}

// With the boot switch, older-generation QN and MX files take the boot loader, and any other known
// type takes the script road only if VELOR files are allowed. Without the boot switch there is no
// case for MX older-generation files, so `kFwTypeNimbusMx` is refused.
CDiaFWLadenDirekt::Road CDiaFWLadenDirekt::RoadFor(int type, bool bootSwitch, bool velorFilesAllowed) {
    if (bootSwitch) {
        if (type == kFwTypeNimbusQn || type == kFwTypeNimbusMx) return Road::BootLoader;
        return type != kFwTypeNone && velorFilesAllowed ? Road::Script : Road::Refused;
    }
    switch (type) {
        case kFwTypeVelorQn:
        case kFwTypeVelorMx:
            return Road::DirectVelorPlain;
        case kFwTypeNimbusQn:
            return Road::DirectClassic;
        case kFwTypeVelorQnVlr:
        case kFwTypeVelorMxVlr:
            return Road::DirectVelorMasked;
        default:
            return Road::Refused;
    }
}

void CDiaFWLadenDirekt::RunBootLoaderUpload() {
    m_bCancel = 0;
    ShowStatus(kStatusRunning);
    EnableCancel(true);
    const int port = m_byComPort + 1;
    const QString firmware = m_strFirmwarePath;
    const QString loader = m_strLoaderPath;
    // The port and both paths are captured by value, so the worker never reads dialog members that
    // the user can change. The second lambda is the finish callback.
    m_worker.Start(
        [this, port, firmware, loader] {
            CBootLoaderUpload upload(m_comIo, m_loaderReport, m_bCancel);
            return upload.Run(port, firmware, loader);
        },
        [this](int status) { UploadFinished(status); });
}

// The script road neither resets `m_bCancel` nor enables cancel here. It unmasks only the two VLR
// container types.
void CDiaFWLadenDirekt::RunScriptUpload() {
    ShowStatus(kStatusRunning);
    ScriptUploadRequest request;
    request.firmwarePath = m_strFirmwarePath;
    request.fileType = m_nFileType;
    request.unmaskVlr = m_nFileType == kFwTypeVelorQnVlr || m_nFileType == kFwTypeVelorMxVlr;
    m_script.Start(request);
}

void CDiaFWLadenDirekt::RunDirectUpload(bool classic, bool masked) {
    // Every direct upload starts with a plain connection.
    m_protocol.ResetConnection();
    m_bCancel = 0;
    ShowStatus(kStatusRunning);
    const int port = m_byComPort + 1;
    const int mode = m_nMode;
    const QString firmware = m_strFirmwarePath;
    m_worker.Start(
        [this, classic, masked, port, mode, firmware] {
            CDirectUploadSequence sequence(m_comIo, m_directReport, m_bCancel);
            return classic ? sequence.RunClassic(port, mode, firmware)
                           : sequence.RunVelor(port, mode, masked, firmware);
        },
        [this](int status) { UploadFinished(status); });
}

void CDiaFWLadenDirekt::UploadFinished(int status) {
    m_nLastStatus = status;
    // Clearing the flag here keeps a late click on cancel from ending the next upload at once.
    m_bCancel = 0;
    ShowStatus(status);
    EnableCancel(false);
    EnableStartControls(true);
}

void CDiaFWLadenDirekt::ClearSteps() {
    // An index of -1 makes `SetStepState` do nothing until the next `AddStepText`.
    m_nStepIndex = -1;
    if (auto* list = GetDlgItemAs<QTreeWidget>(IDC_LIST_STEPS)) list->clear();
}

void CDiaFWLadenDirekt::AddStep(unsigned textId) {
    AddStepText(textId, QString(), kImageOpen);
}

// For example, string 10506 "%s -> Hochladen möglich" gets the version text formatted for
// `fileType`. Both placeholders receive the same text, because block numbers arrive already as
// text.
QString CDiaFWLadenDirekt::StepLine(unsigned textId, const QString& text, int fileType) {
    const bool version = textId == IDS_VERSION_POSSIBLE || textId == IDS_VERSION_NOT_POSSIBLE;
    // Block lines carry a number ("%d"), the others text ("%s"); both arrive as text.
    return plat::LoadResString(textId)
        .replace(QLatin1String("%s"), version ? FormatFirmwareVersionText(text, fileType) : text)
        .replace(QLatin1String("%d"), text);
}

void CDiaFWLadenDirekt::AddStepText(unsigned textId, const QString& text, int image) {
    const QString line = StepLine(textId, text, m_nFileType);
    auto* list = GetDlgItemAs<QTreeWidget>(IDC_LIST_STEPS);
    if (!list) return;
    // The new line always becomes the current step. It starts with role data -1, which
    // `SetStepState` then replaces with a clamped image.
    auto* item = new QTreeWidgetItem(list, QStringList{line});
    m_nStepIndex = list->topLevelItemCount() - 1;
    item->setData(0, Qt::UserRole, -1);
    SetStepState(image);
    list->scrollToItem(item);
}

void CDiaFWLadenDirekt::SetStepState(int image) {
    auto* list = GetDlgItemAs<QTreeWidget>(IDC_LIST_STEPS);
    if (!list || m_nStepIndex < 0) return;
    QTreeWidgetItem* item = list->topLevelItem(m_nStepIndex);
    if (!item) return;
    image = ClampImage(image);
    item->setData(0, Qt::UserRole, image);
    item->setIcon(0, StepIcon(image));
}

// Returns -1 when the list or the item does not exist, the same value a line carries before its
// image is set.
int CDiaFWLadenDirekt::StepImage(int index) const {
    auto* list = GetDlgItemAs<QTreeWidget>(IDC_LIST_STEPS);
    QTreeWidgetItem* item = list ? list->topLevelItem(index) : nullptr;
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

QString CDiaFWLadenDirekt::StepText(int index) const {
    auto* list = GetDlgItemAs<QTreeWidget>(IDC_LIST_STEPS);
    QTreeWidgetItem* item = list ? list->topLevelItem(index) : nullptr;
    return item ? item->text(0) : QString();
}

void CDiaFWLadenDirekt::SetProgress(uint64_t part, uint64_t whole) {
    const int percent = ProgressPercent(part, whole);
    SetDlgItemText(IDC_STATIC_PERCENT, QStringLiteral("%1 %").arg(percent));
    if (auto* progress = GetDlgItemAs<QProgressBar>(IDC_PROGRESS)) {
        // The range is always 0..100, because the bar shows the computed percent and not the raw
        // byte counts.
        progress->setRange(0, 100);
        progress->setValue(percent);
    }
}

// Codes 1..3 are the dialog's own states; the rest are final codes from the uploads. Any code not
// listed, such as 5, 6, 13 or a negative value, shows the generic upload error.
unsigned CDiaFWLadenDirekt::StatusStringId(int code) {
    switch (code) {
        case 0:
            return 10513;  // "Erfolgreich beendet"
        case 1:
            return 10508;  // "Firmware-Datei auswählen"
        case 2:
            return 10509;  // "Firmware hochladen mit 'Start' beginnen"
        case 3:
            return 10510;  // "Firmware hochladen läuft"
        case 4:
            return 10626;  // "Übertragung erfolgreich beendet. ..."
        case 7:
            return 10512;  // "Abbruch durch Anwender"
        case 8:
            return 10621;  // "Fehler beim Einlesen der FW-Datei"
        case 9:
            return 10622;  // "Der Stellantrieb ist nicht mehr erreichbar"
        case 10:
            return 10623;  // "Timeout im Antrieb während Transfer"
        case 11:
            return 10624;  // "CRC-Fehler beim Übertragen der FW-Daten"
        case 12:
            return 10669;  // "Antrieb nicht im Boot-Modus."
        case 15:
            return 10689;  // "Fehler: Antrieb kann nicht erreicht werden."
        case 16:
            return 151;  // "Gewählter Dateityp (QN/MX) falsch!"
        case 17:
            return 163;  // "Ansteuerung ist nicht auf ..."
        case 18:
            return 10757;  // "Aus Securitygründen gesperrt ..."
        default:
            return 10511;  // "Fehler beim Ausführen des FW-Hochladens"
    }
}

void CDiaFWLadenDirekt::ShowStatus(int code) {
    SetDlgItemText(IDC_EDIT_STATUS, plat::LoadResString(StatusStringId(code)));
}

void CDiaFWLadenDirekt::EnableCancel(bool enable) {
    EnableDlgItem(IDC_BUTTON_CANCEL_UPLOAD, enable);
    // The layout without the box has no "Abbrechen" while idle; a running direct upload shows
    // it, so that it can be cancelled.
    if (!m_bBootSwitch) ShowDlgItem(IDC_BUTTON_CANCEL_UPLOAD, enable);
}

// Only an explicit Yes returns true; closing the box counts as No.
bool CDiaFWLadenDirekt::AskYesNo(unsigned textId) {
    return plat::MessageBoxRes(textId, 0, plat::MB_YESNO | plat::MB_ICONQUESTION) == plat::IDYES;
}

// `AppendUploadLog` keeps `m_strLog` and the edit control in step; the edit may be absent.
void CDiaFWLadenDirekt::AppendLog(const QString& text, bool lineEnd) {
    AppendUploadLog(m_strLog, GetDlgItemAs<QPlainTextEdit>(IDC_EDIT_LOG), text, lineEnd);
}

// Uses the dialog's own protocol object, separate from the one each direct sequence creates.
int CDiaFWLadenDirekt::ProtocolTransaction(uint16_t reg, uint32_t& value, uint16_t kind, uint32_t timeoutMs) {
    return m_protocol.ProtocolTransaction(reg, value, kind, timeoutMs);
}

void CDiaFWLadenDirekt::OnOK() {
    // The dialog stays open while an upload runs.
    if (IsUploading()) return;
    plat::CDialog::OnOK();
}

void CDiaFWLadenDirekt::OnCancel() {
    // A close during an upload sets the user cancel (1), not the forced one. After the erase, the
    // sequence therefore still asks before stopping.
    if (IsUploading()) {
        m_bCancel = 1;
        return;
    }
    plat::CDialog::OnCancel();
}
