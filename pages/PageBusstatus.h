#pragma once
// Tab 6, "Feldbus": the fieldbus settings (MODBUS addresses, baud rates, parities and
// monitoring times of two channels; PROFIBUS addresses and the process-data assignment
// PZD3..PZD6; HART address and monitoring time) on the left, the fieldbus state (active
// channel, baud rates and states, DP-V2 redundancy, time stamping with its lamps, or the HART
// state) on the right, and a button that starts and stops the cyclic live update.
//
// The live jobs reload only the state half (RefreshLive), so an entry typed during the cyclic
// update survives until the view stores the page. Monitoring times are limited on their way
// into the set as at kill focus (0.1 s steps, MODBUS from the minimum to 25.5 s, HART up to
// 3600 s); a time the user did not touch is stored as loaded. Lists without a selection keep
// the stored code.

#include <QString>
#include <cstdint>

#include "pages/ParDialog.h"

class COwnStatic;
class QComboBox;
class QLineEdit;
namespace plat {
class CSpinButtonCtrl;
struct NMUPDOWN;
}  // namespace plat

// The least MODBUS monitoring time in seconds: 0.1 up to firmware 3.09, else 0. Set at every
// load of the fieldbus page.
extern float g_fMinModbusMonitorTime;

class CPageBusstatus : public CParDialog {
    Q_OBJECT
public:
    enum : unsigned {
        IDC_MODBUS_ADDR1 = 1109,
        IDC_MODBUS_ADDR2 = 1115,
        IDC_MODBUS_BAUD1 = 1315,
        IDC_MODBUS_BAUD2 = 1316,
        IDC_MODBUS_PARITY1 = 1317,
        IDC_MODBUS_PARITY2 = 1318,
        IDC_MODBUS_TIME1 = 1120,
        IDC_MODBUS_TIME2 = 1121,
        IDC_MODBUS_SPIN1 = 1116,
        IDC_MODBUS_SPIN2 = 1117,
        IDC_PROFIBUS_ADDR1 = 1108,
        IDC_PROFIBUS_ADDR2 = 1092,
        IDC_PZD3 = 1152,  // 1152..1155: PZD3..PZD6
        IDC_HART_ADDR = 1110,
        IDC_HART_TIME = 1122,
        IDC_HART_SPIN = 1118,
        IDC_ACTIVE_CHANNEL = 1402,
        IDC_BAUD1 = 1407,
        IDC_BAUD2 = 1420,
        IDC_KBIT1 = 1405,
        IDC_KBIT2 = 1406,
        IDC_PB_STATE1 = 1408,
        IDC_PB_STATE2 = 1409,
        IDC_MB_STATE1 = 1410,
        IDC_MB_STATE2 = 1411,
        IDC_GROUP_STATUS = 1412,
        IDC_REDUNDANCY_KIND = 1413,
        IDC_REDUNDANCY_STATE1 = 1415,
        IDC_REDUNDANCY_STATE2 = 1416,
        IDC_HOLD_TIME = 1417,
        IDC_TS_STATUS1 = 1418,
        IDC_TS_STATUS2 = 1419,
        IDC_TS_CAPTION = 1421,
        IDC_LAMP_TS_OK = 1414,  // and 1009..1014
        IDC_HART_TYPE = 1422,
        IDC_HART_COMM = 1423,
        IDC_HART_WIRELESS = 1424,
        IDC_GROUP_REDUNDANCY = 1497,
        IDC_GROUP_TS = 1498,
        IDC_GROUP_HART = 1499,
        IDC_GROUP_MODBUS = 1479,
        IDC_GROUP_PROFIBUS = 1480,
        IDC_CYCLIC = 1551,
    };
    static constexpr int kTemplateId = 287;
    static constexpr unsigned kJobLiveRead = 3;
    static constexpr unsigned kLamps[7] = {1414, 1009, 1010, 1011, 1012, 1013, 1014};

    CPageBusstatus();
    ~CPageBusstatus() override;

    bool Create(QWidget* parent) override;
    bool CreatePage(QWidget* view, CParDoc* doc) override;
    // The state half only: settings fields and lists keep what the user typed.
    void RefreshLive() override;

    // The PZD list: every status channel (rows 8 and 9 above firmware 2.30), each item
    // carrying its code; a code no row has gets a "ParNr<code>" entry without a code.
    static void FillStatusChannelList(QComboBox* list, uint8_t code, int64_t firmware);
    // The selected item's code, `fallback` without a selection or for a "ParNr" entry.
    static uint8_t ReadStatusChannelList(const QComboBox* list, uint8_t fallback);
    // 8 MODBUS baud rates, 10 above firmware 3.00, item codes = stored index.
    static void FillBaudRateList(QComboBox* list, uint16_t index, int64_t firmware);
    static QString RedundancyStateText(unsigned code, int64_t firmware);
    // PROFIBUS baud code as kbit/s (0 for an unknown code).
    static float ProfibusBaudKbit(uint8_t code);
    // A monitoring time as the kill-focus handler limits it, in 0.1 s.
    static int LimitTenths(double seconds, int minTenths, int maxTenths);

    void OnCyclic();
    void OnAddressKillFocus(unsigned id);
    void OnModbusTimeKillFocus(int channel);
    void OnHartTimeKillFocus();
    bool OnModbusSpin(int channel, plat::NMUPDOWN& nm);
    bool OnHartSpin(plat::NMUPDOWN& nm);

protected:
    void DoUpdatePage(int bLoad) override;
    void DoDataExchange(plat::DataExchange& dx) override;
    bool OnInitDialog() override;

private:
    void ApplyShowRules(int64_t firmware);
    void LoadStateMembers(int64_t firmware);
    void ShowState();
    void ExchangeState(plat::DataExchange& dx);
    void ExchangeSettings(plat::DataExchange& dx);
    // The exchange of one setting field, which its leave handler also runs alone.
    void ExchangeSetting(plat::DataExchange& dx, unsigned id);
    void StoreSettings();
    void MarkSettingsLoaded();
    void SetReadOnly(unsigned id, bool readOnly);
    plat::CSpinButtonCtrl* Spin(unsigned id);

    CParDoc* m_pDoc = nullptr;
    bool m_bLoaded = false;
    // State half.
    uint8_t m_byActiveChannel = 0;
    float m_fBaud1 = 0, m_fBaud2 = 0;
    QString m_strPbState1, m_strPbState2, m_strMbState1, m_strMbState2;
    int m_nHoldTime = 0;
    QString m_strRedundancyKind, m_strRedundancyState1, m_strRedundancyState2;
    uint32_t m_dwTsStatus1 = 0, m_dwTsStatus2 = 0;
    QString m_strHartType, m_strHartWireless, m_strHartComm;
    // Settings half.
    int m_nModbusAddr1 = 0, m_nModbusAddr2 = 0;
    float m_fModbusTime1 = 0, m_fModbusTime2 = 0;
    int m_nProfibusAddr1 = 126, m_nProfibusAddr2 = 126;
    int m_nHartAddr = 0;
    float m_fHartTime = 0;
    COwnStatic* m_ctlGroupStatus = nullptr;
    COwnStatic* m_ctlGroupTs = nullptr;
    COwnStatic* m_ctlGroupRedundancy = nullptr;
    COwnStatic* m_ctlGroupProfibus = nullptr;
    COwnStatic* m_ctlGroupModbus = nullptr;
};

// The program's fieldbus page (made on first use).
CPageBusstatus& PageBusstatus();
