#pragma once
// "Störungen Hardware": nine hardware-fault bits of the actuator's fault words shown as lamps.
// A lamp is a push button whose icon has a lit image for the enabled state and a dark one for
// the disabled state, so a lamp is switched by enabling or disabling its button. The service
// page keeps one object and calls UpdateLeds from its load update while the window exists, so
// the lamps follow the cyclic reads.

#include <cstdint>

#include "platform/Dialog.h"

class CDiaHWFehler : public plat::CDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 254;
    static constexpr int kLampCount = 9;
    enum {
        IDC_LED_PBASIC = 1291,
        IDC_LED_EPROM = 1292,
        IDC_LED_RAM = 1293,
        IDC_LED_EEPROM = 1294,
        IDC_LED_VOLTAGE = 1295,
        IDC_LED_WATCHDOG = 1296,
        IDC_LED_I2C = 1297,
        IDC_LED_CONVERTER = 1298,
        IDC_LED_OVERCURRENT = 1299,
    };

    explicit CDiaHWFehler(QWidget* parent = nullptr);

    // Sets the lamps again from the current fault words; does nothing while the window is closed.
    void UpdateLeds();

    // Whether lamp i (0..8, ids 1291 + i) is lit for these fault words.
    static bool IsLampLit(int lamp, uint16_t wErrors1, uint16_t wErrors2);

protected:
    bool OnInitDialog() override;
};
