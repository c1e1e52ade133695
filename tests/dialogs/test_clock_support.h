#pragma once
// Shared pieces of the real-time clock dialog tests: a fixed PC time, clicks, the visibility
// of the actuator's clock display.

#include <QAbstractButton>
#include <QDateEdit>
#include <QTimeEdit>
#include <QTimer>
#include <functional>

#include "dialogs/DiaEchtzeituhrEinstellen.h"

namespace clocktest {

using Dlg = CDiaEchtzeituhrEinstellen;

class TestClockDlg : public CDiaEchtzeituhrEinstellen {
public:
    QDateTime pcTime{QDate(2026, 3, 1), QTime(10, 20, 30)};  // a Sunday

protected:
    QDateTime CurrentLocalTime() const override { return pcTime; }
};

inline int RunDialog(plat::CDialog& dlg, std::function<void()> act) {
    QTimer::singleShot(0, &dlg, [act] { act(); });
    return dlg.DoModal();
}
inline void Click(plat::CDialog& dlg, int id) {
    dlg.GetDlgItemAs<QAbstractButton>(id)->click();
}
inline bool Shown(plat::CDialog& dlg, int id) {
    return !dlg.GetDlgItem(id)->isHidden();
}
// True when the actuator's date and time are shown, false when the note stands in their
// place; any mix of the two fails the test.
inline bool ClockShown(plat::CDialog& dlg) {
    const bool shown = Shown(dlg, Dlg::IDC_DATE_ACTUATOR);
    for (int id : {Dlg::IDC_TIME_ACTUATOR, Dlg::IDC_LABEL_DATE, Dlg::IDC_LABEL_TIME})
        EXPECT_EQ(Shown(dlg, id), shown) << id;
    EXPECT_EQ(Shown(dlg, Dlg::IDC_TEXT_NOT_READ), !shown);
    return shown;
}
inline QDateTime ActuatorShown(plat::CDialog& dlg) {
    return QDateTime(dlg.GetDlgItemAs<QDateEdit>(Dlg::IDC_DATE_ACTUATOR)->date(),
                     dlg.GetDlgItemAs<QTimeEdit>(Dlg::IDC_TIME_ACTUATOR)->time());
}
inline QDateTime SetShown(plat::CDialog& dlg) {
    return QDateTime(dlg.GetDlgItemAs<QDateEdit>(Dlg::IDC_DATE_SET)->date(),
                     dlg.GetDlgItemAs<QTimeEdit>(Dlg::IDC_TIME_SET)->time());
}

}  // namespace clocktest
