#pragma once
// "Momentenkurve": picks the curve slot (the first one to begin with), asks before the actuator starts to travel,
// starts the torque-curve recording (job 13) and follows it in a status line until it reports success (green) or
// failure (red). Unlike the other service dialogs it does not poll from a timer: the start handler pumps the event
// queue itself until the job has ended, so the job's timer steps run inside it.

#include <QColor>
#include <QString>
#include <functional>

#include "platform/Dialog.h"

class CDiaKurve : public plat::CDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 237;
    enum {
        IDC_COMBO_CURVE = 1216,
        IDC_EDIT_STATUS = 1217,
        IDC_BUTTON_CANCEL_REC = 1219,
        IDC_BUTTON_START = 1330,
    };
    static constexpr unsigned kJobRecording = 13;

    explicit CDiaKurve(QWidget* parent = nullptr);

    // Dispatches pending events; true when there was something to dispatch. The default
    // serves the Qt event queue; tests let it fire their manual timers instead.
    using MessagePump = std::function<bool()>;
    void SetMessagePump(MessagePump pump) { m_pump = std::move(pump); }

    int GetCurveNumber() const { return m_nCurveNumber; }
    QString GetStatusText() const { return m_strStatus; }
    QColor GetStatusColour() const { return m_statusColour; }

    // Handlers (public for tests).
    void OnButtonStart();
    void OnButtonCancel();
    void OnSelchangeCurve();

protected:
    void DoDataExchange(plat::DataExchange& dx) override;
    bool OnInitDialog() override;

private:
    void SetStatus(unsigned textId);
    void ApplyStatusColour();
    void LoadControls();
    // One pass of the dispatch loops: the pending events, then a pause of `pauseMs`.
    void PumpAndPause(uint32_t pauseMs);
    void WaitForRecording();
    // Items of the curve list.
    int ComboCount() const;
    static QColor HighlightColour();

    QColor m_statusColour;
    int m_nCurveNumber = -1;
    QString m_strStatus;
    MessagePump m_pump;
};
