/*
 * Shows the MIRADEX switch and potentiometer settings read from the actuator. On init, every label
 * whose template names a bitmap gets that bitmap, the three figures show "---", and the status
 * field turns read-only and grey with the reading text. A 200 ms timer then waits for
 * g_bMiradexRead. Once it is set, ShowSettings draws the switches and potentiometers from
 * g_MiradexReadings and marks each one CompareMiradexSettings reports as different. Each label's
 * "bitmap" property records the picture it shows, and PictureOf reads that property back.
 */
#include "dialogs/DiaEinstMiradex.h"

#include <QLabel>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

#include "dialogs/MiradexBitmaps.h"
#include "jobs/JobGlobals.h"
#include "jobs/MiradexSettingsDiffer.h"
#include "model/ParameterSet.h"
#include "platform/Strings.h"

namespace {

constexpr unsigned kIdsReading = 10491;    // "Daten werden aus dem Antrieb gelesen."
constexpr unsigned kIdsDiffer = 10492;     // "Achtung!\nGespeicherte und eingestellte Werte ..."
constexpr unsigned kIdsIdentical = 10493;  // "Gespeicherte und eingestellte Werte sind identisch."

// The template names each picture's first bitmap in this property.
const char* const kBitmapProperty = "bitmap";

// The id goes into the property as well as the pixmap, because PictureOf reads the property back.
// A null label, meaning the control is absent, is skipped.
void SetPicture(QLabel* label, int bitmap) {
    if (!label) return;
    label->setPixmap(MiradexBitmap(bitmap));
    label->setProperty(kBitmapProperty, bitmap);
}

// There are four switch pictures: on or off, each with a variant for a switch that disagrees with
// the parameter set.
int SwitchBitmap(bool on, bool differs) {
    if (on) return differs ? IDB_MIRADEX_SWITCH_ON_DIFFERS : IDB_MIRADEX_SWITCH_ON;
    return differs ? IDB_MIRADEX_SWITCH_OFF_DIFFERS : IDB_MIRADEX_SWITCH_OFF;
}

}  // namespace

const QColor CDiaEinstMiradex::kStatusBackground = QColor(225, 225, 225);
const QColor CDiaEinstMiradex::kStatusColour = QColor(10, 10, 100);
const QColor CDiaEinstMiradex::kDiffersColour = QColor(200, 0, 0);

CDiaEinstMiradex::CDiaEinstMiradex(QWidget* parent) : plat::CDialog(IDD, parent) {}

void CDiaEinstMiradex::DoDataExchange(plat::DataExchange& dx) {
    plat::DDX_Control(dx, IDC_STATUS, m_pStatus);
    plat::DDX_Control(dx, IDC_PICTURE_TORQUE1, m_pPictureTorque1);
    plat::DDX_Control(dx, IDC_PICTURE_TORQUE2, m_pPictureTorque2);
    plat::DDX_Control(dx, IDC_PICTURE_SPEED, m_pPictureSpeed);
}

bool CDiaEinstMiradex::OnInitDialog() {
    plat::CDialog::OnInitDialog();
    // Every picture starts with the bitmap its template names.
    if (QWidget* root = TemplateRoot()) {
        for (QLabel* label : root->findChildren<QLabel*>()) {
            const QVariant bitmap = label->property(kBitmapProperty);
            if (bitmap.isValid()) SetPicture(label, bitmap.toInt());
        }
    }
    for (int id : {IDC_EDIT_SPEED, IDC_EDIT_TORQUE1, IDC_EDIT_TORQUE2}) SetDlgItemText(id, QStringLiteral("---"));
    if (m_pStatus) {
        // The status is for reading only; its grey field sets it apart from the edits.
        m_pStatus->setReadOnly(true);
        QPalette palette = m_pStatus->palette();
        palette.setColor(QPalette::Base, kStatusBackground);
        m_pStatus->setPalette(palette);
    }
    ShowStatus(kIdsReading, kStatusColour);
    SetTimer(kTimerRead, kReadPollMs);
    return true;
}

void CDiaEinstMiradex::OnTimer(unsigned id) {
    // The timer keeps firing until the flag is set. Other timer ids are ignored.
    if (id != kTimerRead || !g_bMiradexRead) return;
    // The timer is killed first, so the settings are drawn only once.
    KillTimer(kTimerRead);
    ShowSettings();
}

void CDiaEinstMiradex::ShowSettings() {
    const MiradexReadings& m = g_MiradexReadings;
    const MiradexComparison c = CompareMiradexSettings();
    for (int i = 0; i < 8; ++i) {
        // Bit i of the DIP word is switch i+1. For example, a word of 0x05 shows switches 1 and 3
        // on.
        const bool on = (m.nMiradexDipSwitches >> i) & 1;
        const bool differs = (c.switchesDiffer >> i) & 1;
        SetPicture(GetDlgItemAs<QLabel>(kSwitchIds[i]), SwitchBitmap(on, differs));
    }
    // The speed as the position on the dial (1 = the first step), the torques as the limit in
    // percent (step 0 is 100 %, each step 10 % less).
    SetDlgItemText(IDC_EDIT_SPEED, QString::number(int(m.nMiradexSpeedStep) - g_ParameterSet.bySpeedStepFirst + 1));
    SetDlgItemText(IDC_EDIT_TORQUE1, QString::number(100 - 10 * int(m.nMiradexTorqueStep1)));
    SetDlgItemText(IDC_EDIT_TORQUE2, QString::number(100 - 10 * int(m.nMiradexTorqueStep2)));
    // A potentiometer picture changes only when that value differs; otherwise it keeps the bitmap
    // set at init.
    if (c.speedDiffers) SetPicture(m_pPictureSpeed, IDB_MIRADEX_POT_SPEED_DIFFERS);
    if (c.torque1Differs) SetPicture(m_pPictureTorque1, IDB_MIRADEX_POT_TORQUE_DIFFERS);
    if (c.torque2Differs) SetPicture(m_pPictureTorque2, IDB_MIRADEX_POT_TORQUE_DIFFERS);
    if (c.Any())
        ShowStatus(kIdsDiffer, kDiffersColour);
    else
        ShowStatus(kIdsIdentical, kStatusColour);
}

void CDiaEinstMiradex::ShowStatus(unsigned textId, const QColor& colour) {
    if (!m_pStatus) return;
    // The field is cleared and the text inserted with the format, so all of it takes the given
    // colour.
    m_pStatus->clear();
    QTextCharFormat format;
    format.setForeground(colour);
    QTextCursor cursor(m_pStatus->document());
    cursor.insertText(plat::LoadResString(textId), format);
}

int CDiaEinstMiradex::PictureOf(int id) const {
    const QWidget* w = GetDlgItem(id);
    // A missing control, or a label without the property, gives 0.
    return w ? w->property(kBitmapProperty).toInt() : 0;
}
