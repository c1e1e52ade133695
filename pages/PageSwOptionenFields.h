#pragma once
// Where the software-functions page finds its values in the parameter set, and which controls
// make up each of its groups. The set names several of these fields by their file place only
// (docs/parameters.md gives their other names); one place, so the page reads by meaning.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "model/ParameterSet.h"
#include "pages/PageSwOptionen.h"

namespace swoptionen {

// Speed characteristic: positions (% AUF) and speeds (1/min) of points 0..9.
inline uint8_t& SpeedCurvePos(int i) {
    return g_ParameterSet.byOfs344[i];
}
inline uint16_t& SpeedCurveSpeed(int i) {
    return g_ParameterSet.wParam636[i];
}
// Speed modes of the characteristic, local and remote (pair A of the file).
inline int32_t& NModeLocal() {
    return g_ParameterSet.nOfs505[0];
}
inline int32_t& NModeRemote() {
    return g_ParameterSet.nOfs505[1];
}

// Positioning-time table, rows 0..9: rows 0-4 and 5-9 are two blocks of the file.
inline uint8_t& TimeCurvePos(int row) {
    return row < 5 ? g_ParameterSet.byOfs435[row] : g_ParameterSet.byOfs474[row - 5];
}
inline uint16_t& TimeCurveTime(int row) {
    return row < 5 ? g_ParameterSet.wOfs440[row] : g_ParameterSet.wOfs479[row - 5];
}
// Speed modes of the table, local, remote and emergency (pair B and the third value).
inline int32_t& TimeModeLocal() {
    return g_ParameterSet.nOfs489[0];
}
inline int32_t& TimeModeRemote() {
    return g_ParameterSet.nOfs489[1];
}
inline int32_t& EmergencyMode() {
    return g_ParameterSet.nOfs489[2];
}
inline float& EmergencyFactor() {
    return g_ParameterSet.fOfs501;
}

// Split range: position (% AUF) and current (tenths of a mA) of points 0 and 1.
inline uint8_t& SplitPos(int k) {
    return g_ParameterSet.byOfs450[k];
}
inline uint8_t& SplitCurrent(int k) {
    return g_ParameterSet.byOfs452[k];
}

// External speed setpoint: 1 when it comes from AE1, 0 from AE2.
inline int32_t& SpeedInputAE1() {
    return g_ParameterSet.nOfs684;
}

// Control names of the range messages.
inline constexpr const char* kSpeedPosNames[CPageSwOptionen::kPoints] = {
    "IDC__PAGE_SW_Position1", "IDC__PAGE_SW_Position2", "IDC__PAGE_SW_Position3", "IDC__PAGE_SW_Position4",
    "IDC__PAGE_SW_Position5", "IDC__PAGE_SW_Position6", "IDC__PAGE_SW_Position7", "IDC__PAGE_SW_Position8",
    "IDC__PAGE_SW_Position9", "IDC__PAGE_SW_Position10"};
inline constexpr const char* kSpeedEditNames[CPageSwOptionen::kPoints] = {
    "IDC__PAGE_SW_Drehzahl1", "IDC__PAGE_SW_Drehzahl2", "IDC__PAGE_SW_Drehzahl3", "IDC__PAGE_SW_Drehzahl4",
    "IDC__PAGE_SW_Drehzahl5", "IDC__PAGE_SW_Drehzahl6", "IDC__PAGE_SW_Drehzahl7", "IDC__PAGE_SW_Drehzahl8",
    "IDC__PAGE_SW_Drehzahl9", "IDC__PAGE_SW_Drehzahl10"};
inline constexpr const char* kRowPosNames[CPageSwOptionen::kPoints] = {
    "IDC_PAGE_SW_STELLZ_POSITION1", "IDC_PAGE_SW_STELLZ_POSITION2", "IDC_PAGE_SW_STELLZ_POSITION3",
    "IDC_PAGE_SW_STELLZ_POSITION4", "IDC_PAGE_SW_STELLZ_POSITION5", "IDC_PAGE_SW_STELLZ_POSITION6",
    "IDC_PAGE_SW_STELLZ_POSITION7", "IDC_PAGE_SW_STELLZ_POSITION8", "IDC_PAGE_SW_STELLZ_POSITION9",
    "IDC_PAGE_SW_STELLZ_POSITION10"};
inline constexpr const char* kRowTimeNames[CPageSwOptionen::kPoints] = {
    "IDC_PAGE_SW_STELLZ1", "IDC_PAGE_SW_STELLZ2", "IDC_PAGE_SW_STELLZ3", "IDC_PAGE_SW_STELLZ4", "IDC_PAGE_SW_STELLZ5",
    "IDC_PAGE_SW_STELLZ6", "IDC_PAGE_SW_STELLZ7", "IDC_PAGE_SW_STELLZ8", "IDC_PAGE_SW_STELLZ9", "IDC_PAGE_SW_STELLZ10"};

// The code lists besides the ten speed lists.
inline constexpr std::array<unsigned, 8> kListIds = {
    CPageSwOptionen::IDC_N_MODE_LOCAL,      CPageSwOptionen::IDC_N_MODE_REMOTE,
    CPageSwOptionen::IDC_T_MODE_LOCAL,      CPageSwOptionen::IDC_T_MODE_REMOTE,
    CPageSwOptionen::IDC_T_MODE_EMERGENCY,  CPageSwOptionen::IDC_INPUT_MODE_LOCAL,
    CPageSwOptionen::IDC_INPUT_MODE_REMOTE, CPageSwOptionen::IDC_SPEED_INPUT};

struct GroupMembers {
    unsigned group;  // the group frame
    std::vector<unsigned> ids;
};
// The controls of the five groups (frames not included: they stay readable and markable).
const std::vector<GroupMembers>& Groups();

}  // namespace swoptionen
