#pragma once
// "Zeitsteuerung einstellen": edits the ten switching points of g_TimerControlTable, each a
// time of day (hour and minute) and a command. Only OK changes the table; the rows reach the
// actuator with the next parameter write.

#include <QDateTime>
#include <array>

#include "platform/Dialog.h"

class QTimeEdit;
class COwnComboBox;

class CDiaZeitsteuerungEinst : public plat::CDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 345;
    static constexpr int kRows = 10;
    enum {
        IDC_TIME_FIRST = 1702,     // pickers 1702..1711, rows 0..9
        IDC_COMMAND_FIRST = 1712,  // combo boxes 1712..1721, rows 0..9
    };

    explicit CDiaZeitsteuerungEinst(QWidget* parent = nullptr);

protected:
    void DoDataExchange(plat::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
    // The PC's local time (tests give a fixed one).
    virtual QDateTime CurrentLocalTime() const { return QDateTime::currentDateTime(); }

private:
    std::array<QTimeEdit*, kRows> m_pTime{};
    std::array<COwnComboBox*, kRows> m_pCommand{};
    // A row whose stored time is no time of day shows the current time instead; unless the user
    // changes that picker, OK keeps the stored values rather than the time the dialog opened.
    std::array<bool, kRows> m_bKeepStoredTime{};
};
