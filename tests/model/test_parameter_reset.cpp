// The parameter-set reset and the new document.

#include <cstddef>
#include <cstring>

#include "ModelTestSupport.h"
#include "model/ProductTable.h"

namespace {

// Runs the parameter reset, InitParameterGlobals on the fixture's document, against the globals
// g_ParameterSet, g_VariantFlags and g_DataSetDate. It checks what the reset writes, what it
// derives from the order number, what it keeps and what it clears. Each test first plants values
// that the reset must either overwrite or leave alone, then resets and reads the globals back. The
// order number is set before the reset because the reset reads it. OnNewDocument is checked to
// reset before it decodes, so the flags that the decoding derives survive.
TEST_F(ModelTest, ResetValuesByMember) {
    // The reset keeps the order number, as the szOrderNumber check below shows, so it must be in
    // place before the call.
    SetOrderNumber("8QA73015EB204AB1");
    // A nonzero plant is needed because a zero afterwards would otherwise not prove that the reset
    // cleared the member.
    g_ParameterSet.wOfs282 = 77;  // a stored member the reset clears
    doc->InitParameterGlobals();
    const ParameterSet& ps = g_ParameterSet;
    EXPECT_EQ(ps.nDataSetVersion, 318);
    EXPECT_EQ(ps.byValidMarker, 0xFF);
    EXPECT_EQ(Text(ps.szFirmwareVersion), "318211025");
    EXPECT_EQ(Text(ps.szRemarks), "--");
    EXPECT_EQ(Text(ps.szActuatorTag), "");
    EXPECT_EQ(Text(ps.szOrderNumber), "8QA73015EB204AB1");
    EXPECT_EQ(g_DataSetDate.year, 0);
    EXPECT_EQ(g_DataSetDate.hour, 100);
    EXPECT_EQ(g_DataSetDate.minute, 100);
    EXPECT_EQ(ps.wOfs282, 0);

    // Widening every member to long long lets bytes, words and double words share one table; the
    // double word 2147483648 would not fit a 32-bit int.
    struct Expect {
        const char* name;
        long long actual, expected;
    };
    const Expect values[] = {
        {"byAaOffset", ps.byAaOffset, 111},
        {"wAaSlope", ps.wAaSlope, 12356},
        {"byProcessValueOffset", ps.byProcessValueOffset, 104},
        {"wProcessValueSlope", ps.wProcessValueSlope, 25100},
        {"bySetpointOffset", ps.bySetpointOffset, 103},
        {"wSetpointSlope", ps.wSetpointSlope, 25100},
        {"byP081Right", ps.byP081Right, 100},
        {"wAdcClosed", ps.wAdcClosed, 30},
        {"wAdcOpen", ps.wAdcOpen, 994},
        {"wOfs113[1]", ps.wOfs113[1], 192},
        {"byOpMode", ps.byOpMode, 6},
        {"wParam631", ps.wParam631, 0},
        {"wSpeedClose", ps.wSpeedClose, 350},
        {"wSpeedEmergencyOpen", ps.wSpeedEmergencyOpen, 350},
        {"wParam636[9]", ps.wParam636[9], 125},
        {"byEndPositionOpen", ps.byEndPositionOpen, 98},
        {"wStructureCode1", ps.wStructureCode1, 56847},
        {"byAltControlMode", ps.byAltControlMode, 255},
        {"byIntermediateOpen", ps.byIntermediateOpen, 100},
        {"byRampTime", ps.byRampTime, 5},
        {"byProfibusAddr2", ps.byProfibusAddr2, 126},
        {"byConnectivityBt", ps.byConnectivityBt, 2},
        {"byDcsAcceptTime", ps.byDcsAcceptTime, 255},
        {"byMotorTempWarning", ps.byMotorTempWarning, 135},
        {"byOutputSignal3", ps.byOutputSignal3, 132},
        {"byOutputSignal8", ps.byOutputSignal8, 142},
        {"byPzd5", ps.byPzd5, 71},
        {"wProcCtrlResetTime", ps.wProcCtrlResetTime, 1000},
        {"nSpeedSourceRemote", ps.nSpeedSourceRemote, 1},
        {"nOfs505[1]", ps.nOfs505[1], 1},
        {"nOfs489[1]", ps.nOfs489[1], 1},
        {"nOfs684", ps.nOfs684, 1},
        {"wOfs440[4]", ps.wOfs440[4], 300},
        {"wOfs479[0]", ps.wOfs479[0], 300},
        {"wParam503[1]", ps.wParam503[1], 900},
        {"byLineBreakHigh", ps.byLineBreakHigh, 210},
        {"byParam586[0]", ps.byParam586[0], 2},
        {"wParam589[1]", ps.wParam589[1], 57854},
        {"sParam661[1]", ps.sParam661[1], 1000},
        {"wParam657", ps.wParam657, 10},
        {"bySelfHold", ps.bySelfHold, 1},
        {"byParam702", ps.byParam702, 3},
        {"byOfs452[1]", ps.byOfs452[1], 200},
        {"byOfs450[1]", ps.byOfs450[1], 100},
        {"wOfs611[3]", ps.wOfs611[3], 600},
        {"bOfs611Unset", ps.bOfs611Unset, 1},
        {"dwOfs643[1]", ps.dwOfs643[1], 2147483648LL},
        {"byModbusAddr1", ps.byModbusAddr1, 247},
        {"byModbusMonitorTime2", ps.byModbusMonitorTime2, 30},
        {"byModbusParity1", ps.byModbusParity1, 1},
        {"wModbusBaud2", ps.wModbusBaud2, 6},
        {"wPosDeadbandMin", ps.wPosDeadbandMin, 20},
        {"wPosDeadbandMax", ps.wPosDeadbandMax, 250},
        {"byPowerSupplyErrDelay", ps.byPowerSupplyErrDelay, 60},
        {"wMaintLimitMotorHours", ps.wMaintLimitMotorHours, 2500},
        {"wIntervalMotorHours", ps.wIntervalMotorHours, 2500},
        {"byAddGearboxKind", ps.byAddGearboxKind, 0},
        {"nAddGearboxRatio", ps.nAddGearboxRatio, 100},
        {"nAddGearboxFactor", ps.nAddGearboxFactor, 100},
        {"nAddGearboxMaxOutput", ps.nAddGearboxMaxOutput, 50000},
        {"wAddGearboxMaxInputSpeed", ps.wAddGearboxMaxInputSpeed, 1000},
        {"wLinearMaxForce", ps.wLinearMaxForce, 1000},
        {"wSwivelAngle", ps.wSwivelAngle, 90},
        {"wLinearFactor", ps.wLinearFactor, 10},
        {"nTurnsPerStroke", ps.nTurnsPerStroke, 10},
        {"wSignalGearSetting", ps.wSignalGearSetting, 0},
    };
    // Each failure is tagged with the member's name, since the loop alone would not say which row
    // failed.
    for (const Expect& e : values) EXPECT_EQ(e.actual, e.expected) << e.name;
    // The float members stay out of the integer table so they are compared with a float tolerance
    // instead of being truncated.
    EXPECT_FLOAT_EQ(ps.fMotorTemperature, -8000.0f);
    EXPECT_FLOAT_EQ(ps.fElectronicsTemperature, -8000.0f);
    EXPECT_FLOAT_EQ(ps.fOfs501, 1.0f);
}

// The three order numbers differ only in their fifth character (index 4): '5' gives 30000000
// cycles and 20000 torque trips, while '0' and '6' both give 100000 and 10000.
TEST_F(ModelTest, MaintenanceIntervalsFollowOrderCharacterFour) {
    struct Case {
        const char* order;
        uint32_t cycles, trips;
    };
    const Case cases[] = {{"8QA75100AA005AA1", 30000000, 20000},
                          {"8QA70100AA005AA1", 100000, 10000},
                          {"8QA76100AA005AA1", 100000, 10000}};
    for (const Case& c : cases) {
        SetOrderNumber(c.order);
        doc->InitParameterGlobals();
        // Limit and interval receive the same value, for cycles and for torque trips, so each pair
        // is checked against one column.
        EXPECT_EQ(g_ParameterSet.nMaintLimitCycles, c.cycles) << c.order;
        EXPECT_EQ(g_ParameterSet.nIntervalCycles, c.cycles) << c.order;
        EXPECT_EQ(g_ParameterSet.nMaintLimitTorqueTrips, c.trips) << c.order;
        EXPECT_EQ(g_ParameterSet.wIntervalTorqueTrips, c.trips) << c.order;
    }
}

TEST_F(ModelTest, HeldSignalOutputsSurviveTheReset) {
    // The eight output-signal members are addressed as one byte array starting at byOutputSignal1,
    // which holds only while they are declared as eight consecutive uint8_t members.
    uint8_t* outputs = &g_ParameterSet.byOutputSignal1;
    // 40 to 47 differ from every default the reset writes to these members (2, 132 and 142 among
    // them), so a kept value cannot pass for a default.
    for (int i = 0; i < 8; ++i) outputs[i] = uint8_t(40 + i);
    g_ParameterSet.bKeepOutputSetting = 1;
    // Ramp time is planted too; it is back at 5 afterwards, so the flag keeps only the outputs and
    // not the whole set.
    g_ParameterSet.byRampTime = 9;
    doc->InitParameterGlobals();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(outputs[i], 40 + i);
    EXPECT_EQ(g_ParameterSet.byRampTime, 5);
    g_ParameterSet.bKeepOutputSetting = 0;
    // With the flag cleared, the same reset writes the default, which is 2 for the first output.
    doc->InitParameterGlobals();
    EXPECT_EQ(g_ParameterSet.byOutputSignal1, 2);
}

TEST_F(ModelTest, ResetClearsTheSettingsNoFileHolds) {
    // The pages' settings that live only in the program: a new set must not inherit them from
    // the previous one.
    ParameterSet& ps = g_ParameterSet;
    // Fills every byte from the start of wPropTimeDetClose through the end of byModeInput with
    // 0xA5. The length is the offset past byModeInput minus the offset of wPropTimeDetClose, so
    // the checked members must lie inside that span in declaration order.
    std::memset(
        &ps.wPropTimeDetClose, 0xA5,
        offsetof(ParameterSet, byModeInput) + sizeof ps.byModeInput - offsetof(ParameterSet, wPropTimeDetClose));
    doc->InitParameterGlobals();
    // OR-ing the members reads zero only if each one is zero, so one check covers several members.
    EXPECT_EQ(ps.wPropTimeDetClose | ps.wPropTimeDetOpen, 0);
    EXPECT_EQ(ps.byLoginFailures | ps.byStandbyDisplay | ps.byModeInput, 0);
    EXPECT_EQ(ps.byRemoteUnit | ps.byRemoteUnitMode | ps.byRemoteUnitBaud, 0);
    EXPECT_EQ(ps.wStandbyTime, 0);
}

TEST_F(ModelTest, ResetKeepsUntouchedMembersAndClearsListedFlags) {
    ParameterSet& ps = g_ParameterSet;
    VariantFlags& vf = g_VariantFlags;
    // Twelve digits exceed 32 bits, so reading the value back unchanged also shows the member is
    // not truncated.
    ps.nWorksNumber = 123456789012ull;
    ps.wConverterClass = 150;
    ps.bySpeedStepFirst = 4;
    ps.byControlFaultReaction = 9;
    ps.dwParam945[3] = 77;
    ps.byOfs603 = 5;
    ps.wParam45 = 45;
    // The chained assignment sets six flags at once; after the reset only bRelayCard keeps its 1.
    vf.bRelayCard = vf.bProfibus = vf.bModbus = vf.bHart = vf.bPartTurnSize0 = vf.bStandardElectronics = 1;
    vf.bRotary = vf.bModulating = 1;
    ps.bNewGeneration = 1;
    g_bComBusy = g_bJobActive = g_bPendingWrite = g_bCurvePresent = 1;
    doc->InitParameterGlobals();
    EXPECT_EQ(ps.nWorksNumber, 123456789012ull);
    EXPECT_EQ(ps.wConverterClass, 150);
    EXPECT_EQ(ps.bySpeedStepFirst, 4);
    EXPECT_EQ(ps.byControlFaultReaction, 9);
    EXPECT_EQ(ps.dwParam945[3], 77u);
    EXPECT_EQ(ps.byOfs603, 5);
    EXPECT_EQ(ps.wParam45, 45);
    EXPECT_EQ(vf.bRelayCard, 1);
    // A sum of zero means each of the five flags was cleared.
    EXPECT_EQ(vf.bProfibus + vf.bModbus + vf.bHart + vf.bPartTurnSize0 + vf.bStandardElectronics, 0);
    // A sum of three means all three stayed set through the reset.
    EXPECT_EQ(vf.bRotary + vf.bModulating + ps.bNewGeneration, 3);
    // The sum of the four global flags is zero only if the reset cleared each one.
    EXPECT_EQ(g_bComBusy + g_bJobActive + g_bPendingWrite + g_bCurvePresent, 0);
    // The observer counts exactly one reset notification for the one call.
    EXPECT_EQ(observer.resets, 1);
}

TEST_F(ModelTest, NewDocumentDecodesAfterTheReset) {
    // The reset clears flags the decoding derives; decoding first would lose them.
    const ProductRow rows[] = {{u'C', u'0', -1, 0, 0, 0, 0, 250, 0, 0, 0, true}};
    SetProductTable(rows);
    SetOrderNumber("8QC70015EB204CB1");
    // ASSERT stops the test here because the checks below would otherwise read whatever the
    // globals held before.
    ASSERT_TRUE(doc->OnNewDocument());
    EXPECT_EQ(g_VariantFlags.bPartTurn, 1);
    EXPECT_EQ(g_VariantFlags.bPartTurnSize0, 1);
    EXPECT_EQ(g_VariantFlags.nNominalTorque, 250u);
    EXPECT_EQ(g_ParameterSet.nDataSetVersion, 318);
    EXPECT_EQ(g_ParameterSet.bNewGeneration, 1);  // 318211025 > 300000000
    // The new document produces exactly one spin notification.
    EXPECT_EQ(observer.spins.size(), 1u);
    // Empties the injected table so its row does not reach later tests.
    SetProductTable({});
}

}  // namespace
