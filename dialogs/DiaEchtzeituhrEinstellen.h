#pragma once
// "Echtzeituhr einstellen": reads the actuator's real-time clock (job 26) and shows its date,
// time and valid flag; sets it (job 27) to a picked date and time or to the PC's local time.
// Both travel through g_ActuatorClock.

#include <QDateTime>

#include "platform/Dialog.h"

class QDateEdit;
class QTimeEdit;

class CDiaEchtzeituhrEinstellen : public plat::CDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 306;
    enum {
        IDC_BUTTON_READ = 1214,
        IDC_CHECK_PC_TIME = 1266,
        IDC_CHECK_CLOCK_VALID = 1613,
        IDC_BUTTON_SET = 1614,
        IDC_DATE_SET = 1615,
        IDC_TIME_SET = 1616,
        IDC_DATE_ACTUATOR = 1617,
        IDC_TIME_ACTUATOR = 1618,
        IDC_TEXT_NOT_READ = 1619,
        IDC_LABEL_TIME = 1620,
        IDC_LABEL_DATE = 1621,
    };
    // Timer 1 keeps the set pickers on the PC clock; timer 2 waits for the read.
    enum { kTimerPcTime = 1, kTimerRead = 2 };

    explicit CDiaEchtzeituhrEinstellen(QWidget* parent = nullptr);

    int m_bPcTime = 1;  // the time to set follows the PC clock

protected:
    void DoDataExchange(plat::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnTimer(unsigned id) override;
    // The PC's local time (tests give a fixed one).
    virtual QDateTime CurrentLocalTime() const { return QDateTime::currentDateTime(); }

private:
    void OnButtonRead();
    void OnButtonSet();
    void OnCheckPcTime();
    void ShowActuatorClock(bool show);
    void ShowReadClock();

    QDateEdit* m_pDateActuator = nullptr;
    QTimeEdit* m_pTimeActuator = nullptr;
    QDateEdit* m_pDateSet = nullptr;
    QTimeEdit* m_pTimeSet = nullptr;
    QString m_strNotRead;  // the note shown while nothing was read
};
