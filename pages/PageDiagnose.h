#pragma once
// Tab 10, "Diagnose": the actuator's operating counters, the maintenance limits for the valve
// and whether maintenance is due, with a button that acknowledges the maintenance. Every field
// is read-only: storing writes nothing. The live jobs reload the page, so the counters follow
// the cyclic read.
//
// "Wartung bestätigen" sets bit 4 of the PC command word and starts one live cycle (job 3);
// "Wartung bestätigt" is shown once the live read has sent the bit. A refused start, or a job
// that ends before sending it, takes the bit back and shows nothing (the job reports its own
// failure).

#include <QString>
#include <cstdint>

#include "pages/ParDialog.h"
#include "pages/PcCommandPulse.h"

class COwnStatic;

class CPageDiagnose : public CParDialog {
    Q_OBJECT
public:
    enum : unsigned {
        IDC_SWITCHING_CYCLES = 1004,
        IDC_CYCLES_PER_HOUR = 1005,
        IDC_TORQUE_TRIPS = 1006,
        IDC_TRAVEL_TRIPS = 1007,
        IDC_MOTOR_HOURS = 1008,
        IDC_ELECTRONICS_HOURS = 1009,
        IDC_DUTY_CYCLE = 1010,
        IDC_MAINTENANCE = 1011,
        IDC_LIMIT_CYCLES = 1012,
        IDC_LIMIT_TORQUE_TRIPS = 1013,
        IDC_LIMIT_MOTOR_HOURS = 1014,
        IDC_ACKNOWLEDGE = 1039,
        IDC_ACKNOWLEDGE_BUS = 1040,
        IDC_GROUP_OPERATION = 1494,
        IDC_GROUP_LIMITS = 1495,
        IDC_GROUP_MAINTENANCE = 1496,
    };
    static constexpr int kTemplateId = 132;
    static constexpr unsigned IDS_MAINTENANCE_DUE = 10101;
    static constexpr unsigned IDS_MAINTENANCE_NOT_DUE = 10102;
    static constexpr unsigned IDS_ACKNOWLEDGED = 10016;
    static constexpr uint16_t kAcknowledgeBit = 0x10;
    static constexpr unsigned kPulseTimer = 1;
    static constexpr uint32_t kPulsePollMs = 50;

    CPageDiagnose();
    ~CPageDiagnose() override;

    using plat::CDialog::Create;
    bool Create(QWidget* parent, CParDoc* doc);
    bool CreatePage(QWidget* view, CParDoc* doc) override { return Create(view, doc); }

    // Button 1039.
    void OnAcknowledge();
    void OnTimer(unsigned id) override;

protected:
    void DoUpdatePage(int bLoad) override;
    void DoDataExchange(plat::DataExchange& dx) override;
    bool OnInitDialog() override;

private:
    CParDoc* m_pDoc = nullptr;
    uint32_t m_nSwitchingCycles = 0;
    uint32_t m_nCyclesPerHour = 0;
    uint32_t m_nTorqueTrips = 0;
    uint32_t m_nTravelTrips = 0;
    uint32_t m_nMotorHours = 0;
    uint32_t m_nElectronicsHours = 0;
    uint32_t m_nDutyCycle = 0;
    uint32_t m_nLimitCycles = 0;
    uint32_t m_nLimitTorqueTrips = 0;
    uint32_t m_nLimitMotorHours = 0;
    QString m_strMaintenance;
    COwnStatic* m_ctlGroupOperation = nullptr;
    COwnStatic* m_ctlGroupLimits = nullptr;
    COwnStatic* m_ctlGroupMaintenance = nullptr;
    PcCommandPulse m_pulse;
};

// The program's diagnosis page (made on first use).
CPageDiagnose& PageDiagnose();
