#pragma once
// Tab 5, "SW-Funktionen": the actuator's optional software functions, one group each – the
// travel-dependent speed characteristic (ten points of position and speed), the process
// controller (Kp, Tn, fixed setpoint), the travel-dependent positioning-time table (ten rows,
// one characteristic or separate ones, speed choices and the emergency factor, a button that
// draws the table), the split-range points and the external analogue speed setpoint.
//
// Which groups are usable follows the variant flags of the order number and the firmware.
// Inconsistent characteristics and split points are only coloured red; the page never talks
// to the actuator. Changes the page makes on its own: speeds below 125 are raised on load,
// and a set without software functions gets the default time table.

#include <QColor>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "pages/ParDialog.h"
#include "platform/DrawContext.h"

class COwnComboBox;

namespace plat {
struct NMUPDOWN;
class DataExchange;
}  // namespace plat

class CPageSwOptionen : public CParDialog {
    Q_OBJECT
public:
    enum : unsigned {
        IDC_GROUP_SPEED_CURVE = 1200,
        IDC_GROUP_PROC_CTRL = 1487,
        IDC_GROUP_SPLIT = 1488,
        IDC_GROUP_SPEED_INPUT = 1489,
        IDC_GROUP_TIME_TABLE = 1490,
        IDC_SPEED_POS_1 = 1190,   // points 1..10: 1190..1199
        IDC_SPEED_LIST_1 = 1180,  // points 1..10: 1180..1189
        IDC_SPEED_CAPTION = 1201,
        IDC_N_MODE_LOCAL = 1203,
        IDC_N_MODE_REMOTE = 1204,
        IDC_SETPOINT = 1205,
        IDC_RESET_TIME = 1206,
        IDC_SETPOINT_SPIN = 1207,
        IDC_RESET_TIME_SPIN = 1208,
        IDC_GAIN = 1209,
        IDC_GAIN_SPIN = 1210,
        IDC_SPLIT_POS_1 = 1211,
        IDC_SPLIT_CURRENT_1 = 1212,
        IDC_SPLIT_POS_2 = 1213,
        IDC_SPLIT_CURRENT_2 = 1214,
        IDC_INPUT_MODE_LOCAL = 1217,
        IDC_INPUT_MODE_REMOTE = 1218,
        IDC_SPEED_INPUT = 1564,
        IDC_TOTAL_1 = 1289,  // rows 1..10: 1289..1298
        IDC_START_POS = 1299,
        IDC_START_TIME = 1300,
        IDC_FORMAT_ONE = 1513,
        IDC_FORMAT_SEPARATE = 1514,
        IDC_VALID_IN_ACTUATOR = 1266,
        IDC_T_MODE_LOCAL = 1324,
        IDC_T_MODE_REMOTE = 1325,
        IDC_T_MODE_EMERGENCY = 1326,
        IDC_FACTOR = 1327,
        IDC_FACTOR_SPIN = 1328,
        IDC_CHARACTERISTIC = 1512,
    };
    static constexpr int kTemplateId = 236;
    static constexpr int kPoints = 10;
    static constexpr int kColorCount = 45;
    static constexpr std::array<unsigned, kPoints> kSpeedEditIds = {1665, 1671, 1673, 1675, 1677,
                                                                    1679, 1681, 1683, 1687, 1689};
    static constexpr std::array<unsigned, kPoints> kSpeedSpinIds = {1666, 1672, 1674, 1676, 1678,
                                                                    1680, 1682, 1684, 1688, 1690};
    static constexpr std::array<unsigned, kPoints> kRowPosIds = {1286, 1287, 1119, 1120, 1121,
                                                                 1126, 1128, 1130, 1132, 1134};
    static constexpr std::array<unsigned, kPoints> kRowTimeIds = {1288, 1122, 1123, 1124, 1125,
                                                                  1127, 1129, 1131, 1133, 1135};
    static constexpr plat::COLORREF kRed = plat::RGB(255, 0, 0);
    static constexpr plat::COLORREF kBlack = plat::RGB(0, 0, 0);

    CPageSwOptionen();
    ~CPageSwOptionen() override;

    using plat::CDialog::Create;
    bool Create(QWidget* parent, CParDoc* doc);
    bool CreatePage(QWidget* view, CParDoc* doc) override;

    // The text colour of a control (black for every control without an entry of its own).
    plat::COLORREF TextColorOf(unsigned id) const;
    // 0: one characteristic for both directions, 100: separate characteristics.
    int StartPosition() const { return m_nStartPos; }

    // ---- checks, as pure functions of the values ----
    // Index of the first point whose position is not above its predecessor; kPoints when none.
    static int FirstInvalidSpeedPoint(std::span<const int> positions);
    // Which rows of the time table are valid, and the running totals of the valid ones (0 for
    // an invalid row).
    struct TableCheck {
        std::array<bool, kPoints> valid{};
        std::array<int, kPoints> totals{};
    };
    static TableCheck CheckTimeTable(int startPosition, std::span<const int> positions, std::span<const int> times);
    // Writes the default time table of a format into the parameter set.
    static void ResetTimeTable(int startPosition);
    // Kp x 2, Kp kept in 0..100 and cut to a multiple of 0.5.
    static int16_t GainHalfSteps(double kp);

    // ---- handlers, as the controls call them ----
    void OnSpeedPosKillFocus(int point);
    void OnSpeedEditKillFocus(int point);
    bool OnSpeedSpin(int point, plat::NMUPDOWN& nm);
    void OnGainKillFocus();
    void OnResetTimeKillFocus();
    void OnSetpointKillFocus();
    void OnSplitPosKillFocus(unsigned id);
    void OnSplitCurrentKillFocus(unsigned id);
    void OnFactorKillFocus();
    void OnEmergencyModeChanged();
    void OnTableKillFocus(unsigned id);
    void OnFormat(unsigned radio);
    void OnCharacteristic();

protected:
    void DoUpdatePage(int bLoad) override;
    void DoDataExchange(plat::DataExchange& dx) override;
    bool OnInitDialog() override;

private:
    COwnComboBox* Combo(unsigned id);
    void LoadEmpty();
    void LoadValues();
    void FillSpeedLists();
    void ShowSpeeds();
    void ApplyEnabling();
    void EnableTimeTable(bool on);
    void StoreValues();
    // The store's exchange: split values the store would not take (currents not rising,
    // positions equal) are refused with their message, and the page shows the set's at once.
    void RefuseSplitOutOfOrder(plat::DataExchange& dx);
    void ShowSplit();
    void TakeTimeTable();
    void ShowTimeTable();
    void ShowNumber(unsigned id, const QString& text);
    void ShowSpeedValue(int point);

    void CheckSpeedCurve();
    void CheckSplit();
    void CheckTable();
    void ApplyColors();
    void SetColor(unsigned id, plat::COLORREF color);

    bool OnGainSpin(plat::NMUPDOWN& nm);
    bool OnResetTimeSpin(plat::NMUPDOWN& nm);
    bool OnSetpointSpin(plat::NMUPDOWN& nm);
    bool OnFactorSpin(plat::NMUPDOWN& nm);
    void ShowGain();
    void ShowResetTime();
    void ShowSetpoint();
    void ShowFactor();
    bool RowOneLocked() const;
    void ExchangeController(plat::DataExchange& dx);

    CParDoc* m_pDoc = nullptr;
    int64_t m_nFirmware = 0;
    bool m_bAdvanced = false;
    bool m_bTimeTableOn = false;
    bool m_bStoring = false;  // the exchange is the store's

    // Exchange values.
    std::array<uint8_t, kPoints> m_abySpeedPos{};
    std::array<uint8_t, kPoints> m_abyRowPos{};
    std::array<uint16_t, kPoints> m_awRowTime{};
    int16_t m_sGain = 0;             // Kp x 2
    uint16_t m_wResetTime = 0;       // Tn x 10
    int16_t m_sSetpoint = 0;         // setpoint x 100
    int m_nLowerSetpoint = 0;        // 0, or -100 from firmware 2.66
    int m_nFactorTenths = 10;        // emergency factor x 10 as shown
    int m_nFactorTenthsLoaded = 10;  // ... as loaded: an unchanged factor keeps its float
    std::array<uint8_t, 2> m_abySplitPos{};
    std::array<uint8_t, 2> m_abySplitCurrent{};  // tenths of a mA
    int m_nStartPos = 0;
    int m_nStartTime = 0;
    int32_t m_nModeLocalN = 0, m_nModeRemoteN = 0;
    int32_t m_nModeLocalT = 0, m_nModeRemoteT = 0, m_nModeEmergencyT = 0;
    int32_t m_nModeLocalInput = 0, m_nModeRemoteInput = 0, m_nSpeedInputAE1 = 0;

    // Speed lists: the row of the set's speed at the last load (an untouched list keeps its
    // speed, also one between two steps).
    std::array<int, kPoints> m_anLoadedSpeedIndex{};
    // Speed edits: the value each edit shows, in the display unit.
    std::array<double, kPoints> m_adSpeedShown{};

    std::array<plat::COLORREF, kColorCount> m_crText{};
    QColor m_crListDefault{10, 10, 100};  // the speed lists' own selection colour
};

// The program's software-functions page (made on first use).
CPageSwOptionen& PageSwOptionen();
