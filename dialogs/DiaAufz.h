#pragma once
// "Datenaufzeichnung": sets how many minutes the actuator's position, DC link current and
// torque are recorded, shows where the data-log file goes, and starts the recording job. The
// dialog stays open while the job runs and unlocks its controls once the job has ended.

#include "platform/Dialog.h"

class CDiaAufz : public plat::CDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 103;
    enum {
        IDC_BUTTON_START = 1694,
        IDC_EDIT_DURATION = 1695,
        IDC_STATIC_VALUES = 1698,
        IDC_EDIT_FOLDER = 1699,
        IDC_EDIT_FILE = 1701,
    };
    static constexpr unsigned kJobRecording = 28;
    static constexpr unsigned kTimerWait = 1;
    static constexpr uint32_t kWaitPeriodMs = 200;
    static constexpr int kMaxMinutes = 1000;

    explicit CDiaAufz(QWidget* parent = nullptr);

    int GetDuration() const { return m_nDuration; }

    // Handlers (public for tests).
    void OnButtonStart();
    void OnChangeDuration();
    void OnTimer(unsigned id) override;

protected:
    void DoDataExchange(plat::DataExchange& dx) override;
    bool OnInitDialog() override;

private:
    void EnableControls(bool enable);

    int m_nDuration = 1;  // minutes, 1..1000
};
