/*
 * Describes the byte layout of a .ste file as one constant table. Each row places a run of values
 * at a file offset with an encoding, a version number, flags, the member it fills, a conversion
 * rule, a parameter number, an export key and a printed name. A member is located by owner
 * (parameter set, variant flags, data-set date or none), byte offset, element width and stride.
 * SteMemberAddress turns these into an address in the globals or in any set handed in. The
 * shorthand macros that build the table are undefined after use.
 */
#include "model/SteLayout.h"

#include <type_traits>

#include "model/ParameterSet.h"
#include "model/VariantFlags.h"

namespace {

// Width of one innermost element of a member's declared type: an array of char16_t gives 2, a
// two-level byte array gives 1 and a scalar gives its own size. decltype on a member keeps the
// array type, and remove_all_extents strips every level. Width and stride of a PS or PSE row
// therefore describe single elements, not whole arrays, and element i sits i widths past the
// member's start.
template <typename T>
constexpr uint8_t kElem = uint8_t(sizeof(std::remove_all_extents_t<T>));

// Owner, member offset, element width and stride of a member (element i of an array).
#define PS(m)                                                                             \
    SteOwner::Set, uint16_t(offsetof(ParameterSet, m)), kElem<decltype(ParameterSet::m)>, \
        kElem<decltype(ParameterSet::m)>
// PSE moves the offset on by i elements so a row can start inside an array. The order number is
// split into rows for elements 0..1, 2 and 3..15 at file offsets 68, 70 and 71, 16 characters in
// all. Element j of the last row is szOrderNumber[3 + j].
#define PSE(m, i)                                                                              \
    SteOwner::Set, uint16_t(offsetof(ParameterSet, m) + (i)*kElem<decltype(ParameterSet::m)>), \
        kElem<decltype(ParameterSet::m)>, kElem<decltype(ParameterSet::m)>
// VF takes width and stride from sizeof of the whole member rather than an innermost element. Its
// offset is measured inside VariantFlags, which is why these rows print with the g_VariantFlags
// prefix in the name column.
#define VF(m)                                                                                 \
    SteOwner::Variant, uint16_t(offsetof(VariantFlags, m)), uint8_t(sizeof(VariantFlags::m)), \
        uint8_t(sizeof(VariantFlags::m))
// DT fixes width and stride at two bytes. The date rows all use E::U16: year, month and day at 62,
// 64 and 66, and hour and minute at 431 and 433, each with a date rule and a g_DataSetDate name.
#define DT(m) SteOwner::Date, uint16_t(offsetof(DataSetDate, m)), uint8_t(2), uint8_t(2)
// TC addresses one column of byTimeControl, with width 1 but stride 8. Element r therefore lies 8
// × r + col bytes past the array's start, which the name column writes as byTimeControl[r][col].
// The rows at 926, 936 and 946 hold columns 4, 0 and 1 in that order, 10 elements each. For
// example, element 3 of the row at 936 is byte 24 of the array.
#define TC(col) SteOwner::Set, uint16_t(offsetof(ParameterSet, byTimeControl) + (col)), uint8_t(1), uint8_t(8)
// NONE gives owner None with zero offset, width and stride. Only the legacy word row at 227 uses
// it, and SteMemberAddress returns null for it, so that row has no member to read into or write
// from.
#define NONE SteOwner::None, uint16_t(0), uint8_t(0), uint8_t(0)

using E = SteEnc;
using R = SteRule;
// T flags the tail, every row from offset 620 on, and every tail row has version 0. Main-part rows
// have version 0 or a version from 130 to 217. From 344 to 619 the version never falls as the
// offset rises, for example 204 at 344, 213 at 454 and 217 at 607 to 619.
constexpr uint8_t T = kSteTail;
// K marks rows in both parts. In the main part it stands alone on the order number, converter
// class, works numbers, speed-step codes, maximum torque percent and a few others; in the tail it
// appears as T | K. The param column holds a parameter number or 0: the speeds carry 632 to 635 in
// both their readings, and the tail's additional-gearbox rows carry 561 to 574. The export key is
// null for rows that are not exported. Of each works-number pair only the first row (210, 454) has
// a key.
constexpr uint8_t K = kSteKeepOnReset;

// clang-format off
const SteField kFields[] = {
    // offset, count, enc, version, flags, member, rule, param, export key, name
    {0, 20, E::Char8, 0, 0, PS(szActuatorTag), R::HeaderText, 0, "ACTUATOR_TAG________AKZ", "szActuatorTag"},
    {20, 20, E::Char8, 0, 0, PS(szHeaderText2), R::HeaderText, 0, nullptr, "szHeaderText2"},
    {40, 20, E::Char8, 0, 0, PS(szHeaderText3), R::HeaderText, 0, nullptr, "szHeaderText3"},
    {60, 1, E::U16, 0, 0, PS(nDataSetVersion), R::None, 0, "COM-TORVA_______VERSION", "nDataSetVersion"},
    {62, 1, E::U16, 130, 0, DT(year), R::DateYMD, 0, nullptr, "g_DataSetDate.year"},
    {64, 1, E::U16, 130, 0, DT(month), R::DateYMD, 0, nullptr, "g_DataSetDate.month"},
    {66, 1, E::U16, 130, 0, DT(day), R::DateYMD, 0, nullptr, "g_DataSetDate.day"},
    {68, 2, E::Char8, 0, K, PSE(szOrderNumber, 0), R::None, 0, "ORDER_NO__BESTELLNUMMER", "szOrderNumber[0..1]"},
    {70, 1, E::Char8, 0, K, PSE(szOrderNumber, 2), R::None, 0, nullptr, "szOrderNumber[2]"},
    {71, 13, E::Char8, 0, K, PSE(szOrderNumber, 3), R::None, 0, nullptr, "szOrderNumber[3..15]"},
    {84, 1, E::U8, 0, 0, PS(byAaOffset), R::None, 0, nullptr, "byAaOffset"},
    {85, 1, E::U16, 0, 0, PS(wAaSlope), R::None, 0, nullptr, "wAaSlope"},
    {87, 1, E::U8, 0, 0, PS(byProcessValueOffset), R::None, 0, nullptr, "byProcessValueOffset"},
    {88, 1, E::U16, 0, 0, PS(wProcessValueSlope), R::None, 0, nullptr, "wProcessValueSlope"},
    {90, 1, E::U8, 0, 0, PS(bySetpointOffset), R::None, 0, nullptr, "bySetpointOffset"},
    {91, 1, E::U16, 0, 0, PS(wSetpointSlope), R::None, 0, nullptr, "wSetpointSlope"},
    {93, 1, E::U8, 0, 0, PS(byMotorTempOffset), R::None, 0, nullptr, "byMotorTempOffset"},
    {94, 1, E::U8, 0, 0, PS(byParam98), R::Correction98, 98, nullptr, "byParam98"},
    {95, 1, E::U8, 0, 0, PS(byP078Right), R::None, 0, nullptr, "byP078Right"},
    {96, 1, E::U8, 0, 0, PS(byP081Left), R::None, 0, nullptr, "byP081Left"},
    {97, 1, E::U8, 0, 0, PS(byP081Right), R::None, 0, nullptr, "byP081Right"},
    {98, 1, E::U8, 0, 0, PS(byMaxMotorTemp), R::None, 0, nullptr, "byMaxMotorTemp"},
    {99, 1, E::U16, 0, 0, PS(wAdcClosed), R::None, 0, nullptr, "wAdcClosed"},
    {101, 1, E::U16, 0, 0, PS(wAdcOpen), R::None, 0, nullptr, "wAdcOpen"},
    {103, 1, E::U8, 0, 0, PS(byRunTimeFlags), R::None, 0, nullptr, "byRunTimeFlags"},
    {104, 1, E::U32, 0, 0, PS(dwRunTimeFrames), R::None, 0, nullptr, "dwRunTimeFrames"},
    {108, 1, E::U8, 0, 0, PS(byValidMarker), R::None, 0, nullptr, "byValidMarker"},
    {109, 1, E::U16, 0, K, PS(wConverterClass), R::None, 0, nullptr, "wConverterClass"},
    {111, 1, E::U16, 0, 0, PS(wSetpoint), R::None, 0, "SETPOINT_______SOLLWERT", "wSetpoint"},
    {113, 2, E::U16, 0, 0, PS(wOfs113), R::None, 0, nullptr, "wOfs113"},
    {117, 1, E::U8, 0, 0, PS(byOpMode), R::None, 0, "OP_MODE_____BETRIEBSART", "byOpMode"},
    {118, 1, E::F32, 0, 0, PS(fActualPosition), R::None, 0, "ACTUAL_VALUE____ISTWERT", "fActualPosition"},
    {122, 1, E::F32, 0, 0, PS(fOfs122), R::None, 0, nullptr, "fOfs122"},
    {126, 1, E::I16, 210, 0, PS(sAnalogIn1), R::None, 0, nullptr, "sAnalogIn1"},
    {128, 1, E::I16, 210, 0, PS(sAnalogIn2), R::None, 0, nullptr, "sAnalogIn2"},
    {130, 1, E::U8, 210, 0, PS(byBinaryInputs), R::None, 0, nullptr, "byBinaryInputs"},
    {131, 1, E::F32, 210, 0, PS(fMotorTemperature), R::None, 0, nullptr, "fMotorTemperature"},
    {135, 1, E::U8, 0, 0, PS(wParam631), R::StepCode, 631, nullptr, "wParam631"},
    {136, 1, E::U16, 0, 0, PS(wDcLinkVoltage), R::None, 0, "DC_LINK_VOLT_____ZK_SPG", "wDcLinkVoltage"},
    {138, 1, E::U8, 0, 0, PS(byProfibusBaud1), R::None, 0, "BAUDRATE______________1", "byProfibusBaud1"},
    {139, 1, E::U8, 0, 0, PS(byProfibusBaud2), R::None, 0, "BAUDRATE______________2", "byProfibusBaud2"},
    {140, 1, E::U16, 0, 0, PS(wSwitchingCyclesPerHour), R::None, 0, "CYCLES_H_____SCHALTSP_H", "wSwitchingCyclesPerHour"},
    {142, 1, E::U8, 0, 0, PS(byDutyCycle), R::None, 0, "REL_CYCL_EINSCHALTDAUER", "byDutyCycle"},
    {143, 1, E::U32, 0, 0, PS(nSwitchingCycles), R::None, 0, "NO_CYCLES__ANZ_SCHALTSP", "nSwitchingCycles"},
    {147, 1, E::U16, 0, 0, PS(nTravelTrips), R::None, 0, "NO_TRAV_CUT_OFF__ANZ_WE", "nTravelTrips"},
    {149, 1, E::U16, 0, 0, PS(nTorqueTrips), R::None, 0, "NO_TORQ_CU_TOFF__ANZ_DE", "nTorqueTrips"},
    {151, 1, E::U32, 0, 0, PS(nElectronicsHours), R::None, 0, "NO_EL_OP_ANZ_EL_BETRSTD", "nElectronicsHours"},
    {155, 1, E::U16, 0, 0, PS(wMotorHours), R::None, 0, "NO_MOT_OP_ANZ_MOT_BETRS", "wMotorHours"},
    {157, 1, E::U32, 0, 0, PS(nMaintLimitCycles), R::None, 50, "MAINT_CYCL__WART_SCH_SP", "nMaintLimitCycles"},
    {161, 1, E::U16, 0, 0, PS(nMaintLimitTorqueTrips), R::None, 51, "MAINT_TO_CUTOFF_WART_DE", "nMaintLimitTorqueTrips"},
    {163, 1, E::U16, 0, 0, PS(wMaintLimitMotorHours), R::None, 0, "MAIN_MOT_OP__WART_MOT_H", "wMaintLimitMotorHours"},
    {165, 1, E::U16, 0, 0, PS(wErrors1), R::None, 0, "ERRORS1_STOERMELDUNGEN1", "wErrors1"},
    {167, 1, E::U16, 0, 0, PS(wErrors2), R::None, 0, "ERRORS2_STOERMELDUNGEN2", "wErrors2"},
    {169, 1, E::U16, 0, 0, PS(wOfs169), R::None, 0, nullptr, "wOfs169"},
    {171, 1, E::U8, 0, 0, PS(wSpeedClose), R::StepCode, 632, "SPEED_CLOSE_DREHZAHL_ZU", "wSpeedClose"},
    {172, 1, E::U8, 0, 0, PS(wSpeedOpen), R::StepCode, 633, "SPEED_OPEN_DREHZAHL_AUF", "wSpeedOpen"},
    {173, 1, E::U8, 0, 0, PS(wSpeedEmergencyClose), R::StepCode, 634, "EM_SP_CL___NOT_DREHZ_ZU", "wSpeedEmergencyClose"},
    {174, 1, E::U8, 0, 0, PS(wSpeedEmergencyOpen), R::StepCode, 635, "EM_SP_OP__NOT_DREHZ_AUF", "wSpeedEmergencyOpen"},
    {175, 1, E::U8, 0, 0, PS(byTorqueClose), R::TorqueByte, 0, "TORQ_CLOSE__ABSCHMOM_ZU", "byTorqueClose"},
    {176, 1, E::U8, 0, 0, PS(byTorqueOpen), R::TorqueByte, 0, "TORQ_OPEN__ABSCHMOM_AUF", "byTorqueOpen"},
    {177, 1, E::U8, 0, 0, PS(byEndPositionClose), R::None, 0, "ENDPOS_CL____ENDLAGE_ZU", "byEndPositionClose"},
    {178, 1, E::U8, 0, 0, PS(byEndPositionOpen), R::None, 0, "ENDPOS_OP___ENDLAGE_AUF", "byEndPositionOpen"},
    {179, 1, E::U16, 0, 0, PS(wStructureCode1), R::None, 0, "STRUC_CODE_STRUKT_CODE1", "wStructureCode1"},
    {181, 1, E::U16, 0, 0, PS(wStructureCode2), R::None, 0, "STRUC_CODE_STRUKT_CODE2", "wStructureCode2"},
    {183, 1, E::U8, 0, 0, PS(byControlMode), R::None, 0, "MODE_OP_____BETRIEBSART", "byControlMode"},
    {184, 1, E::U8, 0, 0, PS(byAltControlMode), R::None, 0, "MODE_OP___BETRIEBSART_2", "byAltControlMode"},
    {185, 1, E::U8, 0, 0, PS(byEmergencyPosition), R::None, 0, "EM_POS______NOTPOSITION", "byEmergencyPosition"},
    {186, 1, E::U8, 0, 0, PS(byIntermediateClose), R::None, 0, "INTER_POS_CL_____WZU_ZU", "byIntermediateClose"},
    {187, 1, E::U8, 0, 0, PS(byIntermediateOpen), R::None, 0, "INTER_POS_OP____WZU_AUF", "byIntermediateOpen"},
    {188, 1, E::U8, 0, 0, PS(byRampTime), R::None, 0, "RAMP_TIME__HOCHLAUFZEIT", "byRampTime"},
    {189, 1, E::U8, 0, 0, PS(byDcBrake), R::None, 0, "DC_BRAKE_____BREMSKRAFT", "byDcBrake"},
    {190, 1, E::U8, 0, 0, PS(byProfibusAddr1), R::None, 0, "PROFIBUS__________ADR_1", "byProfibusAddr1"},
    {191, 1, E::U8, 0, 0, PS(byProfibusAddr2), R::None, 0, "PROFIBUS__________ADR_2", "byProfibusAddr2"},
    {192, 1, E::U8, 0, 0, PS(byOutputSignal1), R::SignalOutput, 0, "BIN_OUTPUT_BIN_AUSGANG1", "byOutputSignal1"},
    {193, 1, E::U8, 0, 0, PS(byOutputSignal2), R::SignalOutput, 0, "BIN_OUTPUT_BIN_AUSGANG2", "byOutputSignal2"},
    {194, 1, E::U8, 0, 0, PS(byOutputSignal3), R::SignalOutput, 0, "BIN_OUTPUT_BIN_AUSGANG3", "byOutputSignal3"},
    {195, 1, E::U8, 0, 0, PS(byOutputSignal4), R::SignalOutput, 0, "BIN_OUTPUT_BIN_AUSGANG4", "byOutputSignal4"},
    {196, 1, E::U8, 0, 0, PS(byOutputSignal5), R::SignalOutput, 0, "BIN_OUTPUT_BIN_AUSGANG5", "byOutputSignal5"},
    {197, 1, E::U8, 0, 0, PS(byOutputSignal6), R::SignalOutput, 0, "BIN_OUTPUT_BIN_AUSGANG6", "byOutputSignal6"},
    {198, 1, E::U8, 0, 0, PS(byOutputSignal7), R::SignalOutput, 0, "BIN_OUTPUT_BIN_AUSGANG7", "byOutputSignal7"},
    {199, 1, E::U8, 0, 0, PS(byOutputSignal8), R::SignalOutput, 0, "BIN_OUTPUT_BIN_AUSGANG8", "byOutputSignal8"},
    {200, 1, E::U8, 0, 0, PS(byMotorTempWarning), R::None, 0, "WARN_MOTOR___TEMPERATUR", "byMotorTempWarning"},
    {201, 1, E::U8, 0, 0, PS(byLcdLanguage), R::None, 0, "LANGUAGE_LCD_SPRACHELCD", "byLcdLanguage"},
    {202, 1, E::U32, 0, 0, PS(nIntervalCycles), R::None, 0, "INTERV_SW_CYC__SCHALTSP", "nIntervalCycles"},
    {206, 1, E::U16, 0, 0, PS(wIntervalTorqueTrips), R::None, 0, "INTERV_TORQ_CUTOFF___DE", "wIntervalTorqueTrips"},
    {208, 1, E::U16, 0, 0, PS(wIntervalMotorHours), R::None, 0, "INTERV_MOT_OP__MOTORSTD", "wIntervalMotorHours"},
    {210, 1, E::U32, 0, K, PS(nWorksNumber), R::WorksHigh, 0, "WORKS_NO____WERKSNUMMER", "nWorksNumber"},
    {214, 1, E::U32, 0, K, PS(nWorksNumber), R::WorksLow, 0, nullptr, "nWorksNumber"},
    {218, 9, E::Char8, 0, 0, PS(szFirmwareVersion), R::None, 0, "FIRMWARE________VERSION", "szFirmwareVersion"},
    {227, 1, E::U16, 0, 0, NONE, R::LegacyWord, 0, nullptr, "(legacy word)"},
    {227, 1, E::I32, 0, 0, VF(bAdvancedVariant), R::None, 0, nullptr, "g_VariantFlags.bAdvancedVariant"},
    {231, 1, E::I32, 0, 0, VF(bControlSubtype), R::None, 0, nullptr, "g_VariantFlags.bControlSubtype"},
    {235, 1, E::I32, 0, 0, VF(bPositioner), R::None, 0, nullptr, "g_VariantFlags.bPositioner"},
    {239, 1, E::I32, 0, 0, VF(bProcessController), R::None, 0, nullptr, "g_VariantFlags.bProcessController"},
    {243, 1, E::U8, 0, K, PS(byMaxTorquePercent), R::None, 0, nullptr, "byMaxTorquePercent"},
    {244, 1, E::U32, 0, 0, VF(nNominalTorque), R::None, 0, nullptr, "g_VariantFlags.nNominalTorque"},
    {248, 1, E::U16, 0, 0, VF(nMinTrippingPercent), R::None, 0, nullptr, "g_VariantFlags.nMinTrippingPercent"},
    {250, 1, E::U8, 0, K, PS(bySpeedStepFirst), R::None, 0, nullptr, "bySpeedStepFirst"},
    {251, 1, E::U8, 0, K, PS(bySpeedStepTop), R::None, 0, nullptr, "bySpeedStepTop"},
    {252, 1, E::I32, 0, 0, VF(bModulating), R::None, 0, nullptr, "g_VariantFlags.bModulating"},
    {256, 1, E::I32, 0, 0, VF(bRotary), R::None, 0, nullptr, "g_VariantFlags.bRotary"},
    {260, 1, E::I32, 0, 0, VF(bLinear), R::None, 0, nullptr, "g_VariantFlags.bLinear"},
    {264, 1, E::U16, 0, 0, VF(nGearCode), R::GearCode, 0, nullptr, "g_VariantFlags.nGearCode"},
    {266, 1, E::I32, 0, 0, VF(bPartTurnSize0), R::None, 0, nullptr, "g_VariantFlags.bPartTurnSize0"},
    {270, 1, E::I32, 0, 0, VF(bProfibus), R::None, 0, nullptr, "g_VariantFlags.bProfibus"},
    {274, 1, E::I32, 0, 0, VF(bProfibusRedundant), R::None, 0, nullptr, "g_VariantFlags.bProfibusRedundant"},
    {278, 1, E::I32, 0, 0, VF(bRelayCard), R::None, 0, nullptr, "g_VariantFlags.bRelayCard"},
    {282, 1, E::U16, 0, 0, PS(wOfs282), R::None, 0, nullptr, "wOfs282"},
    {284, 60, E::Char8, 0, 0, PS(szRemarks), R::Text, 0, "REMARKS_____ANMERKUNGEN", "szRemarks"},
    {344, 10, E::U8, 204, 0, PS(byOfs344), R::None, 0, nullptr, "byOfs344"},
    {354, 10, E::U8, 204, 0, PS(wParam636), R::StepCode, 636, nullptr, "wParam636"},
    {364, 2, E::I32, 204, 0, PS(nOfs505), R::PairA, 0, nullptr, "nOfs505 (pair A)"},
    {364, 2, E::I32, 204, 0, PS(nOfs489), R::PairB, 0, nullptr, "nOfs489[0..1] (pair B)"},
    {372, 1, E::U8, 204, 0, PS(byMoveAgainBlock), R::None, 0, "MOVE_AGAIN_BLOCK_UEBERW", "byMoveAgainBlock"},
    {373, 1, E::U32, 205, 0, PS(dwFaultHistory1), R::None, 0, "FORMER_ERR___STOERHIST1", "dwFaultHistory1"},
    {377, 1, E::U32, 205, 0, PS(dwFaultHistory2), R::None, 0, "FORMER_ERR___STOERHIST2", "dwFaultHistory2"},
    {381, 1, E::U32, 205, 0, PS(dwFaultHistory3), R::None, 0, "FORMER_ERR___STOERHIST3", "dwFaultHistory3"},
    {385, 1, E::U32, 205, 0, PS(dwFaultHistory4), R::None, 0, "FORMER_ERR___STOERHIST4", "dwFaultHistory4"},
    {389, 1, E::U32, 205, 0, PS(dwFaultHistory5), R::None, 0, "FORMER_ERR___STOERHIST5", "dwFaultHistory5"},
    {393, 1, E::U32, 205, 0, PS(dwOfs393), R::None, 0, nullptr, "dwOfs393"},
    {397, 1, E::I32, 206, 0, PS(nSpeedSourceLocal), R::None, 0, "SPEED_SRC_LOC_DREHZ_ORT", "nSpeedSourceLocal"},
    {401, 1, E::I32, 206, 0, PS(nSpeedSourceRemote), R::None, 0, "SPEED_SRC_REM_DREHZ_FER", "nSpeedSourceRemote"},
    {405, 1, E::U8, 207, 0, PS(byPzd3), R::ProcessData, 0, "PROCESS_DATA_______PZD3", "byPzd3"},
    {406, 1, E::U8, 207, 0, PS(byPzd4), R::ProcessData, 0, "PROCESS_DATA_______PZD4", "byPzd4"},
    {407, 1, E::U8, 207, 0, PS(byPzd5), R::ProcessData, 0, "PROCESS_DATA_______PZD5", "byPzd5"},
    {408, 1, E::U8, 207, 0, PS(byPzd6), R::ProcessData, 0, "PROCESS_DATA_______PZD6", "byPzd6"},
    {409, 1, E::U16, 208, 0, PS(wProfibusIdent), R::None, 0, "PROFIBUS_IDENT_______NR", "wProfibusIdent"},
    {411, 1, E::U8, 208, 0, PS(byCustomerVariant), R::None, 0, "CUSTOMER_KUNDEN_VARIANT", "byCustomerVariant"},
    {412, 1, E::U16, 208, 0, PS(wProcCtrlResetTime), R::None, 0, "TN_PROC_CONTR___PROZREG", "wProcCtrlResetTime"},
    {414, 1, E::I16, 208, 0, PS(sProcCtrlGain), R::None, 0, "VP_PROC_CONTR___PROZREG", "sProcCtrlGain"},
    {416, 1, E::U8, 208, 0, PS(byFixSetpoint), R::None, 0, "FIX_SETPOINT__FESTSOLLW", "byFixSetpoint"},
    {417, 1, E::U8, 208, 0, PS(byProfibusState1), R::None, 0, "PROFIBUS_STATE________1", "byProfibusState1"},
    {418, 1, E::U8, 208, 0, PS(byProfibusState2), R::None, 0, "PROFIBUS_STATE________2", "byProfibusState2"},
    {419, 1, E::I32, 208, 0, VF(bStandardElectronics), R::None, 0, nullptr, "g_VariantFlags.bStandardElectronics"},
    {423, 1, E::U32, 209, 0, PS(dwOfs423), R::None, 0, nullptr, "dwOfs423"},
    {427, 1, E::U32, 211, 0, PS(nSignalGearSetting), R::None, 0, "SIGN_GEAR_MELDEGETRIEBE", "nSignalGearSetting"},
    {431, 1, E::U16, 212, 0, DT(hour), R::DateHM, 0, nullptr, "g_DataSetDate.hour"},
    {433, 1, E::U16, 212, 0, DT(minute), R::DateHM, 0, nullptr, "g_DataSetDate.minute"},
    {435, 5, E::U8, 212, 0, PS(byOfs435), R::None, 0, nullptr, "byOfs435"},
    {440, 5, E::U16, 212, 0, PS(wOfs440), R::Zero300, 0, nullptr, "wOfs440"},
    {450, 2, E::U8, 212, 0, PS(byOfs450), R::None, 0, nullptr, "byOfs450"},
    {452, 2, E::U8, 212, 0, PS(byOfs452), R::None, 0, nullptr, "byOfs452"},
    {454, 1, E::U32, 213, K, PS(nFirstWorksNumber), R::WorksHigh, 0, "ORG_WORKS_NO_UR_WERKSNR", "nFirstWorksNumber"},
    {458, 1, E::U32, 213, K, PS(nFirstWorksNumber), R::WorksLow, 0, nullptr, "nFirstWorksNumber"},
    {462, 2, E::I32, 213, 0, PS(nOfs462), R::FlagNorm, 0, nullptr, "nOfs462"},
    {470, 1, E::I32, 213, 0, PS(nOfs470), R::FlagNorm, 0, nullptr, "nOfs470"},
    {474, 5, E::U8, 213, 0, PS(byOfs474), R::None, 0, nullptr, "byOfs474"},
    {479, 5, E::U16, 213, 0, PS(wOfs479), R::None, 0, nullptr, "wOfs479"},
    {489, 3, E::I32, 213, 0, PS(nOfs489), R::None, 0, nullptr, "nOfs489"},
    {501, 1, E::F32, 213, 0, PS(fOfs501), R::None, 0, nullptr, "fOfs501"},
    {505, 2, E::I32, 213, 0, PS(nOfs505), R::None, 0, nullptr, "nOfs505"},
    {513, 1, E::I32, 213, 0, VF(bModbus), R::None, 0, nullptr, "g_VariantFlags.bModbus"},
    {517, 1, E::I32, 213, 0, VF(bModbusTwoChannel), R::None, 0, nullptr, "g_VariantFlags.bModbusTwoChannel"},
    {521, 1, E::U8, 213, 0, PS(byModbusAddr1), R::None, 0, "MODBUS_(MB)_______ADR_1", "byModbusAddr1"},
    {522, 1, E::U8, 213, 0, PS(byModbusAddr2), R::None, 0, "MODBUS_(MB)_______ADR_2", "byModbusAddr2"},
    {523, 1, E::U8, 213, 0, PS(byModbusMonitorTime1), R::None, 0, "MONI_TIME__UEBERWZEIT_1", "byModbusMonitorTime1"},
    {524, 1, E::U8, 213, 0, PS(byModbusMonitorTime2), R::None, 0, "MONI_TIME__UEBERWZEIT_2", "byModbusMonitorTime2"},
    {525, 1, E::U8, 213, 0, PS(byModbusState1), R::None, 0, "MODBUS_STATE_ZUSTAND__1", "byModbusState1"},
    {526, 1, E::U8, 213, 0, PS(byModbusState2), R::None, 0, "MODBUS_STATE_ZUSTAND__2", "byModbusState2"},
    {527, 1, E::U8, 213, 0, PS(byOfs527), R::None, 0, nullptr, "byOfs527"},
    {528, 1, E::U8, 213, 0, PS(byModbusParity1), R::None, 0, "MB_PARITY____PARITAET_1", "byModbusParity1"},
    {529, 1, E::U8, 213, 0, PS(byModbusParity2), R::None, 0, "MB_PARITY____PARITAET_2", "byModbusParity2"},
    {530, 1, E::U16, 213, 0, PS(wModbusBaud1), R::None, 0, "MB___________BAUDRATE_1", "wModbusBaud1"},
    {532, 1, E::U16, 213, 0, PS(wModbusBaud2), R::None, 0, "MB___________BAUDRATE_2", "wModbusBaud2"},
    {534, 60, E::Char8, 213, 0, PS(szProjectText), R::Text, 0, "PROJECT_________PROJEKT", "szProjectText"},
    {594, 1, E::U16, 214, 0, PS(wPosDeadbandMin), R::None, 0, "POS_DEADB_MIN__TOTZ_MIN", "wPosDeadbandMin"},
    {596, 1, E::U16, 214, 0, PS(wPosDeadbandMax), R::None, 0, "POS_DEADB_MAX__TOTZ_MAX", "wPosDeadbandMax"},
    {598, 1, E::U8, 214, 0, PS(byPowerSupplyErrDelay), R::None, 0, "DEL_TIME_POW_SUPPLY_ERR", "byPowerSupplyErrDelay"},
    {599, 1, E::I32, 216, 0, PS(nOfs599), R::None, 0, nullptr, "nOfs599"},
    {603, 1, E::U8, 216, K, PS(byOfs603), R::None, 0, nullptr, "byOfs603"},
    {604, 3, E::U8, 216, K, PS(byOfs604), R::None, 0, nullptr, "byOfs604"},
    {607, 1, E::I32, 217, K, VF(bBluetoothModule), R::None, 0, nullptr, "g_VariantFlags.bBluetoothModule"},
    {611, 4, E::U16, 217, 0, PS(wOfs611), R::Ofs611, 0, nullptr, "wOfs611"},
    {619, 1, E::U8, 217, 0, PS(byOptionBits), R::OptionByte, 0, nullptr, "byOptionBits"},
    // tail
    {620, 1, E::U8, 0, T, PS(byOfs620), R::None, 0, nullptr, "byOfs620"},
    {621, 3, E::U16, 0, T, PS(wOfs621), R::None, 0, nullptr, "wOfs621"},
    {627, 2, E::U32, 0, T, PS(dwOfs627), R::None, 0, nullptr, "dwOfs627"},
    {635, 1, E::U16, 0, T, PS(wElectronicUnit), R::None, 0, "ELECTRONIC_UNIT_VER_NIP", "wElectronicUnit"},
    {637, 1, E::F32, 0, T, PS(fElectronicsTemperature), R::None, 0, nullptr, "fElectronicsTemperature"},
    {641, 1, E::Char8, 0, T, PS(chOfs641), R::None, 0, nullptr, "chOfs641"},
    {642, 1, E::Char8, 0, T, PS(chOfs642), R::None, 0, nullptr, "chOfs642"},
    {643, 2, E::U32, 0, T, PS(dwOfs643), R::None, 0, nullptr, "dwOfs643"},
    {651, 1, E::U16, 0, T, PS(wOfs651), R::None, 0, nullptr, "wOfs651"},
    {653, 1, E::U16, 0, T, PS(wOfs653), R::None, 0, nullptr, "wOfs653"},
    {655, 4, E::U16, 0, T, PS(wCustomerParam), R::None, 0, nullptr, "wCustomerParam"},
    {663, 1, E::I32, 0, T, PS(nLcFilter), R::None, 0, nullptr, "nLcFilter"},
    {667, 1, E::U32, 0, T, PS(dwOfs667), R::None, 0, nullptr, "dwOfs667"},
    {671, 1, E::U8, 0, T, PS(byMessageSet), R::None, 0, nullptr, "byMessageSet"},
    {672, 2, E::I32, 0, T, PS(nOfs672), R::None, 0, nullptr, "nOfs672"},
    {680, 1, E::I32, 0, T, PS(nOfs680), R::None, 0, nullptr, "nOfs680"},
    {684, 1, E::I32, 0, T, PS(nOfs684), R::None, 0, nullptr, "nOfs684"},
    {688, 1, E::U16, 0, T, PS(wErrors3), R::None, 0, "ERRORS3_STOERMELDUNGEN3", "wErrors3"},
    {690, 1, E::U16, 0, T, PS(wErrors4), R::None, 0, "ERRORS4_STOERMELDUNGEN4", "wErrors4"},
    {692, 1, E::U16, 0, T, PS(wOfs692), R::None, 0, nullptr, "wOfs692"},
    {694, 1, E::U16, 0, T, PS(wOfs694), R::None, 0, nullptr, "wOfs694"},
    {696, 1, E::U8, 0, T, PS(byDisplayOrientation), R::None, 0, nullptr, "byDisplayOrientation"},
    {697, 1, E::U8, 0, T, PS(byConnectivityBt), R::None, 0, "CONNECTIVITY_BT___KONBT", "byConnectivityBt"},
    {698, 1, E::U8, 0, T, PS(byOfs698), R::None, 0, nullptr, "byOfs698"},
    {699, 1, E::U8, 0, T, PS(byEndPosSpeedMode), R::None, 0, "ENDPOS_SPE_ENDLAGENVERH", "byEndPosSpeedMode"},
    {700, 1, E::U8, 0, T, PS(byDcsAcceptTime), R::None, 0, "DCS_ACCEPTT_AKZEPT_ZEIT", "byDcsAcceptTime"},
    {701, 1, E::U8, 0, T, PS(byFlangeConnection), R::None, 0, nullptr, "byFlangeConnection"},
    {702, 2, E::I16, 0, T, PS(sOfs702), R::None, 0, nullptr, "sOfs702"},
    {706, 1, E::U8, 0, T, PS(byAddGearboxKind), R::None, 561, nullptr, "byAddGearboxKind"},
    {707, 1, E::U32, 0, T, PS(dwAddGearboxLimits), R::None, 562, nullptr, "dwAddGearboxLimits"},
    {711, 1, E::U8, 0, T, PS(byAddGearboxTypeCode), R::None, 563, nullptr, "byAddGearboxTypeCode"},
    {712, 1, E::U32, 0, T, PS(nAddGearboxRatio), R::None, 564, nullptr, "nAddGearboxRatio"},
    {716, 1, E::U32, 0, T, PS(nAddGearboxFactor), R::None, 565, nullptr, "nAddGearboxFactor"},
    {720, 1, E::U32, 0, T, PS(nAddGearboxMaxOutput), R::None, 566, nullptr, "nAddGearboxMaxOutput"},
    {724, 1, E::U16, 0, T, PS(wAddGearboxMaxInputSpeed), R::None, 567, nullptr, "wAddGearboxMaxInputSpeed"},
    {726, 1, E::U16, 0, T, PS(wLinearFactor), R::None, 568, nullptr, "wLinearFactor"},
    {728, 1, E::U16, 0, T, PS(wLinearPitch), R::None, 569, nullptr, "wLinearPitch"},
    {730, 1, E::U16, 0, T, PS(wLinearMaxForce), R::None, 570, nullptr, "wLinearMaxForce"},
    {732, 1, E::U16, 0, T, PS(wSwivelAngle), R::None, 571, nullptr, "wSwivelAngle"},
    {734, 1, E::U16, 0, T, PS(wLinearStroke), R::None, 572, nullptr, "wLinearStroke"},
    {736, 1, E::U32, 0, T, PS(nTurnsPerStroke), R::None, 573, nullptr, "nTurnsPerStroke"},
    {740, 1, E::U16, 0, T, PS(wSignalGearSetting), R::None, 574, nullptr, "wSignalGearSetting"},
    {742, 1, E::U16, 0, T, PS(wMonitorFlags), R::None, 500, nullptr, "wMonitorFlags"},
    {744, 1, E::U8, 0, T, PS(byParam530), R::None, 530, nullptr, "byParam530"},
    {745, 1, E::U8, 0, T, PS(byLineBreakLow), R::None, 534, nullptr, "byLineBreakLow"},
    {746, 1, E::U8, 0, T, PS(byLineBreakHigh), R::None, 535, nullptr, "byLineBreakHigh"},
    {747, 1, E::U8, 0, T, PS(byParam502), R::None, 502, nullptr, "byParam502"},
    {748, 4, E::U16, 0, T, PS(wParam503), R::None, 503, nullptr, "wParam503"},
    {756, 1, E::U8, 0, T, PS(byParam620), R::None, 620, nullptr, "byParam620"},
    {757, 1, E::U8, 0, T, PS(byParam630), R::None, 630, nullptr, "byParam630"},
    {758, 1, E::U16, 0, T, PS(wParam631), R::None, 631, nullptr, "wParam631"},
    {760, 1, E::U16, 0, T, PS(wSpeedClose), R::None, 632, "SPEED_CLOSE_DREHZAHL_ZU", "wSpeedClose"},
    {762, 1, E::U16, 0, T, PS(wSpeedOpen), R::None, 633, "SPEED_OPEN_DREHZAHL_AUF", "wSpeedOpen"},
    {764, 1, E::U16, 0, T, PS(wSpeedEmergencyClose), R::None, 634, "EM_SP_CL___NOT_DREHZ_ZU", "wSpeedEmergencyClose"},
    {766, 1, E::U16, 0, T, PS(wSpeedEmergencyOpen), R::None, 635, "EM_SP_OP__NOT_DREHZ_AUF", "wSpeedEmergencyOpen"},
    {768, 10, E::U16, 0, T, PS(wParam636), R::None, 636, nullptr, "wParam636"},
    {788, 2, E::U8, 0, T, PS(byParam583), R::None, 583, nullptr, "byParam583"},
    {790, 1, E::U16, 0, T, PS(wParam585), R::None, 585, nullptr, "wParam585"},
    {792, 2, E::U8, 0, T, PS(byParam586), R::None, 586, nullptr, "byParam586"},
    {794, 1, E::U8, 0, T, PS(byParam588), R::None, 588, nullptr, "byParam588"},
    {795, 2, E::U16, 0, T, PS(wParam589), R::None, 589, nullptr, "wParam589"},
    {799, 2, E::U32, 0, T, PS(dwParam591), R::None, 591, nullptr, "dwParam591"},
    {807, 2, E::U16, 0, T, PS(wParam593), R::None, 593, nullptr, "wParam593"},
    {811, 23, E::U32, 0, T, PS(dwParam595), R::None, 595, nullptr, "dwParam595"},
    {903, 2, E::U8, 0, T, PS(byParam618), R::None, 618, nullptr, "byParam618"},
    {905, 2, E::I32, 0, T | K, PS(nOfs905), R::None, 0, nullptr, "nOfs905"},
    {913, 1, E::U8, 0, T | K, PS(byParam651), R::None, 651, nullptr, "byParam651"},
    {914, 1, E::U8, 0, T | K, PS(byParam653), R::None, 653, nullptr, "byParam653"},
    {915, 1, E::U8, 0, T | K, PS(byParam652), R::None, 652, nullptr, "byParam652"},
    {916, 1, E::U8, 0, T | K, PS(byLowTemperature), R::None, 656, nullptr, "byLowTemperature"},
    {917, 1, E::U8, 0, T | K, PS(byControlFaultReaction), R::None, 119, nullptr, "byControlFaultReaction"},
    {918, 1, E::U16, 0, T, PS(wParam657), R::None, 657, nullptr, "wParam657"},
    {920, 1, E::U8, 0, T, PS(byFlangeType), R::None, 660, nullptr, "byFlangeType"},
    {921, 2, E::I16, 0, T, PS(sParam661), R::None, 661, nullptr, "sParam661"},
    {925, 1, E::U8, 0, T, PS(bySelfHold), R::None, 663, nullptr, "bySelfHold"},
    {926, 10, E::U8, 0, T, TC(4), R::None, 670, nullptr, "byTimeControl[r][4]"},
    {936, 10, E::U8, 0, T, TC(0), R::None, 680, nullptr, "byTimeControl[r][0]"},
    {946, 10, E::U8, 0, T, TC(1), R::None, 690, nullptr, "byTimeControl[r][1]"},
    {956, 1, E::U8, 0, T, PS(byControlKindSwitch), R::None, 700, nullptr, "byControlKindSwitch"},
    {957, 2, E::U8, 0, T | K, PS(byParam665), R::None, 665, nullptr, "byParam665"},
    {959, 2, E::U8, 0, T | K, PS(byParam667), R::None, 667, nullptr, "byParam667"},
    {961, 1, E::U8, 0, T | K, PS(byParam701), R::None, 701, nullptr, "byParam701"},
    {962, 1, E::U8, 0, T, PS(byOfs962), R::None, 0, nullptr, "byOfs962"},
    {963, 1, E::U8, 0, T, PS(byOfs963), R::None, 0, nullptr, "byOfs963"},
    {964, 1, E::U8, 0, T | K, PS(byProfinetStatus), R::None, 935, nullptr, "byProfinetStatus"},
    {965, 1, E::U8, 0, T | K, PS(byProfinetNetState), R::None, 934, nullptr, "byProfinetNetState"},
    {966, 1, E::U8, 0, T | K, PS(byOfs966), R::None, 0, nullptr, "byOfs966"},
    {967, 8, E::U32, 0, T | K, PS(dwParam936), R::None, 936, nullptr, "dwParam936"},
    {999, 35, E::U32, 0, T | K, PS(dwParam945), R::None, 945, nullptr, "dwParam945"},
    {1139, 1, E::U16, 0, T | K, PS(wProfinetFlags), R::None, 933, nullptr, "wProfinetFlags"},
    {1141, 1, E::U8, 0, T, PS(byParam702), R::None, 702, nullptr, "byParam702"},
    {1142, 1, E::U32, 0, T | K, PS(dwParam704), R::None, 704, nullptr, "dwParam704"},
    {1146, 20, E::Char8, 0, T, PS(szServiceText1), R::ServiceText, 0, nullptr, "szServiceText1"},
    {1166, 20, E::Char8, 0, T, PS(szServiceText2), R::ServiceText, 0, nullptr, "szServiceText2"},
    {1186, 1, E::U32, 0, T, PS(nTravelTrips), R::FullCounter, 0, "NO_TRAV_CUT_OFF__ANZ_WE", "nTravelTrips"},
    {1190, 1, E::U32, 0, T, PS(nTorqueTrips), R::FullCounter, 0, "NO_TORQ_CU_TOFF__ANZ_DE", "nTorqueTrips"},
    {1194, 1, E::U32, 0, T, PS(nMaintLimitTorqueTrips), R::FullCounter, 51, "MAINT_TO_CUTOFF_WART_DE", "nMaintLimitTorqueTrips"},
};
// clang-format on

}  // namespace

// Rows come in ascending offset order. Apart from the shared offsets 227 and 364, each row's
// offset plus count times its encoded width gives the next row's offset, from 0 to the end at
// 1198. Char8 takes one byte per character: the remarks run from 284 to 344, and 811 + 23 × 4 =
// 903. Offset 227 is read either as a U16 legacy word or as the I32 flag bAdvancedVariant. Offset
// 364 is read as pair A into nOfs505 or pair B into nOfs489. The rule tells each pair of readings
// apart.
std::span<const SteField> SteFields() {
    return kFields;
}

// Resolves a row against g_ParameterSet, g_VariantFlags and g_DataSetDate, the globals of the open
// document.
void* SteMemberAddress(const SteField& field, int element) {
    // The shared overload does the arithmetic. The cast only removes the const that overload puts
    // on its result, so the caller can write through it.
    return const_cast<void*>(SteMemberAddress(field, element, g_ParameterSet, g_VariantFlags, g_DataSetDate));
}

// Set, flags and date are passed separately because a row's owner picks one of them. A caller with
// its own copies passes them here, and the globals are not read.
const void* SteMemberAddress(const SteField& field, int element, const ParameterSet& set, const VariantFlags& flags,
                             const DataSetDate& date) {
    // The base is a byte pointer so the offsets and strides from offsetof and sizeof add up
    // directly.
    const unsigned char* base = nullptr;
    // The owner chooses the object the offset is measured from, so one row addresses the open
    // document or any copy of the same three types.
    switch (field.owner) {
        // Some members have rows in both file parts, and both lead to the same address because
        // stride comes from the member, not the encoding. Examples are the four speeds (U8 step
        // codes at 171 to 174, U16 at 760 to 766), wParam631, wParam636 and the trip counters (U16
        // at 147 and 149, U32 full counters at 1186 and 1190). nWorksNumber is split over a
        // high-rule row at 210 and a low-rule row at 214.
        case SteOwner::Set:
            base = reinterpret_cast<const unsigned char*>(&set);
            break;
        case SteOwner::Variant:
            base = reinterpret_cast<const unsigned char*>(&flags);
            break;
        case SteOwner::Date:
            base = reinterpret_cast<const unsigned char*>(&date);
            break;
        // Returns before any arithmetic, so element is ignored and null tells the caller that the
        // row has no member.
        case SteOwner::None:
            return nullptr;
    }
    // Element i of a row lies i strides past the member offset. The 10-element wParam636 rows
    // reach their last element 9 strides in, whether the file encodes it as U8 at 354 or as U16 at
    // 768. A TC row steps by 8 although its width is 1. For a PSE row the offset already includes
    // the starting element, so element 0 is the first element that row covers.
    return base + field.memberOffset + size_t(element) * field.memberStride;
}

// The table's shorthands end with this file: in a unity build the next file must not see them.
#undef PS
#undef PSE
#undef VF
#undef DT
#undef TC
#undef NONE
