#pragma once
// Tab 12, "Service" (service mode only): the actuator's factory data – correction values of
// the control electronics and of motor, gearbox and converter, raw end positions, run time,
// peak temperatures and switching rate, the first serial number, a new order number, the last
// communication error, HART and hardware identification. Resets three stored maxima in the
// actuator (job 21), writes the factory data (job 9) and opens the hardware-fault display
// through the page host.

#include <QPoint>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "pages/ParDialog.h"

class CHWFButton;

class CPageService : public CParDialog {
    Q_OBJECT
public:
    enum : unsigned {
        IDC_AA_SLOPE = 1058,
        IDC_ADC_OPEN = 1069,
        IDC_ADC_CLOSED = 1068,
        IDC_RUN_FRAMES = 1070,
        IDC_POWER = 1073,
        IDC_PV_SLOPE = 1059,
        IDC_SP_SLOPE = 1062,
        IDC_P078_LEFT = 1064,
        IDC_P078_RIGHT = 1075,
        IDC_AA_OFFSET = 1057,
        IDC_MAX_MOTOR_TEMP = 1074,
        IDC_P081_LEFT = 1066,
        IDC_P081_RIGHT = 1065,
        IDC_PV_OFFSET = 1061,
        IDC_SP_OFFSET = 1060,
        IDC_MOTOR_TEMP_OFFSET = 1067,
        IDC_RUN_TIME_CLOSE = 1077,
        IDC_RUN_TIME_OPEN = 1078,
        IDC_FIRST_SERIAL = 1347,
        IDC_NEW_ORDER = 1431,
        IDC_MIN_ELEC_TEMP = 1534,
        IDC_MAX_ELEC_TEMP = 1079,
        IDC_MAX_SWITCHING = 1080,
        IDC_ERROR_PARAM = 1552,
        IDC_ERROR_STATUS = 1553,
        IDC_HART_REVISION = 1691,
        IDC_HW_REVISION = 1776,
        IDC_HW_SERIAL = 1777,
        IDC_LOW_TEMP = 10744,
        IDC_WRITE = 1076,
        IDC_HW_FAULT = 1214,
        IDC_RESET_MOTOR_TEMP = 1434,
        IDC_RESET_ELEC_TEMP = 1435,
        IDC_RESET_SWITCHING = 1436,
        IDC_GROUP_COMMISSIONING = 1422,
    };
    static constexpr int kTemplateId = 172;
    static constexpr int kWorksNumberMaxDigits = 20;
    static constexpr unsigned kJobFactoryData = 9;
    static constexpr unsigned kJobResetMaxima = 21;
    // The button caption colour while the actuator reports a hardware fault.
    static constexpr unsigned kFaultColor = 0xAA0000;  // RGB(170, 0, 0)

    CPageService();
    ~CPageService() override;

    using plat::CDialog::Create;
    bool Create(QWidget* parent, CParDoc* doc);
    bool CreatePage(QWidget* view, CParDoc* doc) override;

    // Run time in seconds of `frames` at speed step `step` (the row index is the speed table
    // base plus the step). Empty for a row outside the table or a speed value below 3.
    static std::optional<double> RunTimeSeconds(uint32_t frames, unsigned step);

    // Where the mouse is, in page coordinates (the cursor by default; tests inject one). The
    // order-number check uses it to tell whether the click that took the focus away was on
    // "Schreiben".
    void SetCursorSource(std::function<QPoint()> source) { m_cursorSource = std::move(source); }

    // The command handlers, as the buttons and the order-number edit call them.
    void OnWriteFactoryData();
    void OnHardwareFaults();
    void OnOrderNumberKillFocus();
    void OnResetMotorTemp();
    void OnResetElectronicsTemp();
    void OnResetSwitchingRate();

protected:
    void DoUpdatePage(int bLoad) override;
    void DoDataExchange(plat::DataExchange& dx) override;
    bool OnInitDialog() override;

private:
    void ApplyEnabling();
    void LoadValues();
    // The members from the factory values (and the transmitter's end positions).
    void TakeStoredValues();
    void StoreValues();
    bool TransmitterEnds() const;
    bool OlderPotentiometer() const;
    bool ConfirmAndStart(unsigned question, int value);

    CParDoc* m_pDoc = nullptr;
    std::function<QPoint()> m_cursorSource;

    // Exchange values, in control order.
    int m_nAaSlope = 12356;
    int m_nAdcOpen = 994;
    int m_nAdcClosed = 30;
    unsigned m_dwRunFrames = 0;
    unsigned m_nPower = 0;
    int m_nPvSlope = 25100;
    int m_nSpSlope = 25100;
    int m_nP078Left = 0;
    int m_nP078Right = 0;
    int m_nAaOffset = 0;
    int m_nMaxMotorTemp = 0;
    int m_nP081Left = 0;
    int m_nP081Right = 0;
    int m_nPvOffset = 0;
    int m_nSpOffset = 0;
    int m_nMotorTempOffset = 0;
    QString m_strRunTimeClose;
    QString m_strRunTimeOpen;
    QString m_strFirstSerial;
    QString m_strNewOrder;
    int m_nMinElecTemp = 0;
    int m_nMaxElecTemp = 0;
    unsigned m_dwMaxSwitching = 0;
    QString m_strErrorParam;
    QString m_strErrorStatus;
    QString m_strHartRevision;
    QString m_strHwRevision;
    QString m_strHwSerial;
    int m_bLowTemp = 0;
};

// The program's service page (made on first use; building it clears the communication-error
// counters).
CPageService& PageService();
