#include "dialogs/DiaZeitsteuerungEinst.h"

#include <QTimeEdit>

#include "controls/OwnComboBox.h"
#include "model/TimerControlTable.h"

namespace {

constexpr unsigned IDS_DEACTIVATED = 10746;  // "Deakiviert"
constexpr unsigned IDS_CLOSE = 10091;        // "ZU"
constexpr unsigned IDS_OPEN = 10092;         // "AUF"

}  // namespace

CDiaZeitsteuerungEinst::CDiaZeitsteuerungEinst(QWidget* parent) : plat::CDialog(IDD, parent) {}

void CDiaZeitsteuerungEinst::DoDataExchange(plat::DataExchange& dx) {
    for (int i = 0; i < kRows; ++i) {
        plat::DDX_Control(dx, IDC_TIME_FIRST + i, m_pTime[i]);
        plat::DDX_Control(dx, IDC_COMMAND_FIRST + i, m_pCommand[i]);
    }
}

bool CDiaZeitsteuerungEinst::OnInitDialog() {
    plat::CDialog::OnInitDialog();
    const QTime now = CurrentLocalTime().time();
    for (int i = 0; i < kRows; ++i) {
        const TimerControlTable row = g_TimerControlTable.GetRow(i);
        QTimeEdit* picker = m_pTime[i];
        picker->setDisplayFormat(QStringLiteral("HH:mm"));
        m_bKeepStoredTime[i] = !row.HasValidTime();
        if (m_bKeepStoredTime[i]) {
            picker->setTime(now);
            picker->setStyleSheet(QStringLiteral("QTimeEdit { color: red; }"));
            picker->setToolTip(QStringLiteral("%1:%2").arg(row.byHour).arg(row.byMinute));
            // Connected after the value is set, so only the user's edit counts.
            connect(picker, &QTimeEdit::timeChanged, this, [this, i] { m_bKeepStoredTime[i] = false; });
        } else {
            // The seconds of the current time stay in the picker but are never shown or stored.
            picker->setTime(QTime(row.byHour, row.byMinute, now.second()));
        }

        COwnComboBox* combo = m_pCommand[i];
        combo->ResetItems();
        for (unsigned id : {IDS_DEACTIVATED, IDS_CLOSE, IDS_OPEN}) combo->AddResString(id);
        combo->SetCurSel(row.nCommand);  // a command outside the list selects nothing
    }
    return true;
}

void CDiaZeitsteuerungEinst::OnOK() {
    for (int i = 0; i < kRows; ++i) {
        TimerControlTable row = g_TimerControlTable.GetRow(i);
        const QTime time = m_pTime[i]->time();
        if (time.isValid() && !m_bKeepStoredTime[i]) {
            row.byHour = static_cast<uint8_t>(time.hour());
            row.byMinute = static_cast<uint8_t>(time.minute());
        }
        // A stored command the list cannot show selects nothing: it stays as it is unless the
        // user chooses one (it must not become -1, which a write would send as 0xFF).
        const int chosen = m_pCommand[i]->GetCurSel();
        if (chosen >= 0) row.nCommand = chosen;
        g_TimerControlTable.SetRow(i, row);
    }
    plat::CDialog::OnOK();
}
