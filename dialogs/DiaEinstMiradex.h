#pragma once
// "MIRADEX DIP-Schalter / Potentiometer": the eight DIP switches and three potentiometers of
// the basic variant as read from the actuator (g_MiradexReadings), each picture marking
// whether it agrees with the parameter set, the potentiometers also as figures, and a status
// line. Until the switches have been read (g_bMiradexRead) it shows "---" and that the data
// are being read, and checks again every 200 ms.

#include <QColor>
#include <cstdint>

#include "platform/Dialog.h"

class QLabel;
class QTextEdit;

class CDiaEinstMiradex : public plat::CDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 262;
    enum {
        IDC_PICTURE_SPEED = 1352,
        IDC_PICTURE_TORQUE1 = 1353,
        IDC_PICTURE_TORQUE2 = 1354,
        IDC_LABEL_DIP = 1356,
        IDC_EDIT_TORQUE2 = 1357,
        IDC_EDIT_TORQUE1 = 1358,
        IDC_EDIT_SPEED = 1359,
        IDC_STATUS = 1362,
    };
    // The switch pictures, switch 1 first.
    static constexpr int kSwitchIds[8] = {1360, 1361, 1364, 1365, 1366, 1363, 1367, 1368};
    static constexpr unsigned kTimerRead = 1;
    static constexpr uint32_t kReadPollMs = 200;

    static const QColor kStatusBackground;
    static const QColor kStatusColour;  // waiting, or everything agrees
    static const QColor kDiffersColour;

    explicit CDiaEinstMiradex(QWidget* parent = nullptr);

    // Public for tests.
    void OnTimer(unsigned id) override;
    // The bitmap id a picture shows now (0 when none).
    int PictureOf(int id) const;

protected:
    void DoDataExchange(plat::DataExchange& dx) override;
    bool OnInitDialog() override;

private:
    void ShowSettings();
    void ShowStatus(unsigned textId, const QColor& colour);

    QTextEdit* m_pStatus = nullptr;
    QLabel* m_pPictureSpeed = nullptr;
    QLabel* m_pPictureTorque1 = nullptr;
    QLabel* m_pPictureTorque2 = nullptr;
};
