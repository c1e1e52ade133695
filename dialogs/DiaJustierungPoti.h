#pragma once
// "Endlageneinstellung - Anzeige Poti-Abweichung": while the end positions of an actuator with a
// potentiometer are set up, shows in large digits how far the potentiometer is from its
// adjustment window and, with an arrow left or right of the figure, which way to turn it. The
// figures come from the potentiometer job (job 20), which the caller starts before and stops
// after the dialog; the dialog only reads what that job leaves in g_ServiceData.

#include <QColor>
#include <cstdint>

#include "platform/Dialog.h"

class CDiaJustierungPoti : public plat::CDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 291;
    enum {
        IDC_STATIC_RIGHT = 1436,  // arrow right of the figure: turn right
        IDC_STATIC_LEFT = 1437,   // arrow left of the figure: turn left
        IDC_STATIC_VALUE = 1438,
    };
    static constexpr unsigned kTimerRefresh = 2;
    static constexpr unsigned kTimerStart = 1;
    static constexpr uint32_t kRefreshPeriodMs = 200;

    // The direction word: 0 in the window, 1 turn left, 2 turn right, 0xFFFF nothing read yet.
    static constexpr uint16_t kDirectionNone = 0;
    static constexpr uint16_t kDirectionLeft = 1;
    static constexpr uint16_t kDirectionRight = 2;
    static constexpr uint16_t kNoValue = 0xFFFF;

    static const QColor kInWindowColour;  // figure colour once no correction is needed
    static const QColor kNormalColour;

    explicit CDiaJustierungPoti(QWidget* parent = nullptr);

    // Public for tests.
    void OnTimer(unsigned id) override;
    // The colour the figure is drawn in now.
    QColor ValueColour() const;

protected:
    bool OnInitDialog() override;

private:
    void ApplyValueColour();

    int m_nDirection = 0;
    int m_bActive = 1;
    int m_nDeviation = 0;
    int m_bGreenText = 0;
};
