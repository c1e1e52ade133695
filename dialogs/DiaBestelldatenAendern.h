#pragma once
// "Bestellnummer ändern": reads the actuator's order number (job 1), lets the service technician
// type a new one, checks it against what the actuator may become and writes it (job 9, which
// hands over to a read-back). A failed write's end puts the previous number and the flags
// derived from it back (jobs/OrderNumberChange), also once the dialog has been closed. The three
// equipment check boxes only show the equipment flags: nothing writes them to the actuator.

#include <QString>

#include "platform/Dialog.h"

class CParDoc;

// Equipment that the order number does not tell, shown by the dialog's check boxes. (The
// fibre-optic bus connection is bit 1 of the parameter set's equipment word.)
extern int g_bReducedSwitchingCycles;
extern int g_bMagneticTravelSensor;

// 0 when `newNumber` (16 characters, no dashes) may replace the actuator's order number
// `actuatorNumber` (the parameter set's); otherwise the 1-based position to complain about.
// Reads the variant flags the actuator's number was decoded into.
int FindOrderNumberConflict(const QString& newNumber, const char16_t* actuatorNumber);

class CDiaBestelldatenAendern : public plat::CDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 305;
    enum {
        IDC_CHECK_REDUCED_CYCLES = 1266,
        IDC_BUTTON_WRITE = 1592,
        IDC_CHECK_MAGNETIC_SENSOR = 1593,
        IDC_CHECK_FIBRE_OPTIC = 1594,
        IDC_BUTTON_READ = 1595,
        IDC_EDIT_NEW_NUMBER = 1597,
        IDC_EDIT_ACTUATOR_NUMBER = 1599,
        IDC_LABEL_USABLE = 1646,
        IDC_TEXT_REDUCED_CYCLES = 1647,
        IDC_TEXT_MAGNETIC_SENSOR = 1648,
        IDC_TEXT_FIBRE_OPTIC = 1649,
        IDC_EDIT_USABLE = 1650,
    };
    // Timer 1 waits for the read, timer 2 for the write.
    enum { kTimerRead = 1, kTimerWrite = 2 };

    // `doc` may be null: then nothing is written.
    explicit CDiaBestelldatenAendern(CParDoc* doc, QWidget* parent = nullptr);

    const QString& ActuatorOrderNumber() const { return m_strActuatorNumber; }

protected:
    void DoDataExchange(plat::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnTimer(unsigned id) override;

private:
    void OnButtonRead();
    void OnButtonWrite();
    void ShowState();
    void EnableControls(bool enable);
    // The job (and a write's read-back) has ended; timer 0 when none was set.
    void EndWait(unsigned timerId);

    CParDoc* m_pDoc;
    QString m_strActuatorNumber;  // as last read or written
    QString m_strNewNumber;       // edit 1597, grouped 7-5-4
    bool m_bWriting = false;
};
