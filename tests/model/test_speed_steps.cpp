// Speed-step codes and the additional-gearbox values.

#include "ModelTestSupport.h"
#include "model/Gearbox.h"
#include "model/SpeedSteps.h"

namespace {

// Checks SpeedToStep and StepToSpeed, which map a speed to a step code and back through seven
// speeds (125, 175, 250, 350, 500, 700 and 1000) placed on the codes from bySpeedStepFirst up to
// bySpeedStepTop, with code 15 meaning no speed. The fixture puts codes 4 to 10 and a top relative
// speed of 1000 in the globals before each test. The remaining tests check the additional-gearbox
// values, which scale parameter-set members by gearbox kind, and the gearbox-type lookups on
// tables injected with SetGearboxTypeTable.
class SpeedStepTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        g_ParameterSet.bySpeedStepFirst = 4;
        g_ParameterSet.bySpeedStepTop = 10;
        g_VariantFlags.nTopRelativeSpeed = 1000;
    }
};

TEST_F(SpeedStepTest, SpeedToStepAtRowsMidpointsAndEdges) {
    struct Case {
        unsigned speed;
        int relative;
        uint8_t code;
    };
    // With relative 1 the result counts rows from the first code; with 0 it is the code itself, so
    // 125 gives 0 or 4. A speed between rows goes to the nearer one, and an exact midpoint rounds
    // down: 212 is below 212.5 and gives 1, while 213 gives 2. Speeds above 1000 stay on the last
    // row.
    const Case cases[] = {
        {0, 1, 15},  {0, 0, 15},                                          // none, never first + 15
        {1, 1, 0},   {125, 1, 0}, {125, 0, 4}, {150, 1, 0}, {151, 1, 1},  // midpoint of 125 and 175 goes down
        {175, 1, 1}, {212, 1, 1}, {213, 1, 2}, {300, 1, 2}, {301, 1, 3},  {425, 1, 3},   {426, 1, 4},
        {600, 1, 4}, {601, 1, 5}, {850, 1, 5}, {851, 1, 6}, {999, 0, 10}, {1000, 0, 10}, {5000, 1, 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SpeedToStep(c.speed, c.relative), c.code) << "speed " << c.speed << " relative " << c.relative;
    }
}

TEST_F(SpeedStepTest, TopSpeedBelowTableEndMapsToTopCode) {
    g_ParameterSet.bySpeedStepTop = 9;
    g_VariantFlags.nTopRelativeSpeed = 700;
    // 700 is code 9; relative 1000 stops at 5, the row count up to the top code; 600, the midpoint
    // of 500 and 700, rounds down to code 8.
    EXPECT_EQ(SpeedToStep(700, 0), 9);
    EXPECT_EQ(SpeedToStep(1000, 1), 5);
    EXPECT_EQ(SpeedToStep(600, 0), 8);
}

TEST_F(SpeedStepTest, UpsideDownRangeNeverWrapsBelowFirstCode) {
    g_ParameterSet.bySpeedStepFirst = 10;
    g_ParameterSet.bySpeedStepTop = 4;
    // With the range upside down, the result stays at the first code, 10.
    EXPECT_EQ(SpeedToStep(1000, 0), 10);
}

TEST_F(SpeedStepTest, StepToSpeedAtRowsAndOutOfRangeCodes) {
    // Codes below the first give the first speed, 125; codes above the top stay at 1000; code 15
    // gives 0.
    const std::pair<uint8_t, uint16_t> cases[] = {
        {15, 0}, {0, 125}, {4, 125}, {5, 175}, {6, 250}, {7, 350}, {8, 500}, {9, 700}, {10, 1000}, {14, 1000},
    };
    for (auto [code, speed] : cases) EXPECT_EQ(StepToSpeed(code), speed) << "code " << int(code);
}

TEST_F(SpeedStepTest, CodeFifteenIsNoSpeedEvenInsideTheRange) {
    g_ParameterSet.bySpeedStepFirst = 10;
    g_ParameterSet.bySpeedStepTop = 16;
    EXPECT_EQ(StepToSpeed(15), 0);
}

TEST_F(SpeedStepTest, RangeWiderThanTableGivesNoSpeedPastTheTable) {
    // Only a damaged range from a file can be this wide.
    g_ParameterSet.bySpeedStepFirst = 0;
    g_ParameterSet.bySpeedStepTop = 12;
    // With first 0, codes 0 to 6 cover the seven rows; 7 to 11 run past the table and give 0,
    // while the top code 12 gives 1000.
    EXPECT_EQ(StepToSpeed(6), 1000);
    EXPECT_EQ(StepToSpeed(7), 0);
    EXPECT_EQ(StepToSpeed(11), 0);
    EXPECT_EQ(StepToSpeed(12), 1000);
}

TEST_F(ModelTest, GearboxValuesByKind) {
    ParameterSet& ps = g_ParameterSet;
    ps.nTurnsPerStroke = 125;
    ps.wSwivelAngle = 90;
    ps.wLinearStroke = 40;
    ps.nAddGearboxMaxOutput = 600;
    ps.wLinearMaxForce = 25;
    ps.nAddGearboxRatio = 350;
    ps.wLinearPitch = 45;
    ps.nAddGearboxFactor = 275;
    ps.wLinearFactor = 18;
    // Travel: kind 1 divides the turns by 10 (125 gives 12.5), kind 2 takes the swivel angle and
    // kind 3 the linear stroke.
    EXPECT_DOUBLE_EQ(GetAdditionalGearboxTravel(1), 12.5);
    EXPECT_DOUBLE_EQ(GetAdditionalGearboxTravel(2), 90);
    EXPECT_DOUBLE_EQ(GetAdditionalGearboxTravel(3), 40);
    // Maximum output: kind 1 as stored, kind 2 times 10 (600 gives 6000), kind 3 the linear force.
    EXPECT_DOUBLE_EQ(GetAdditionalGearboxMaxOutput(1), 600);
    EXPECT_DOUBLE_EQ(GetAdditionalGearboxMaxOutput(2), 6000);
    EXPECT_DOUBLE_EQ(GetAdditionalGearboxMaxOutput(3), 25);
    // Ratio: kind 1 divides by 100 (350 gives 3.5), kind 2 as stored, kind 3 the pitch divided by
    // 10 (45 gives 4.5).
    EXPECT_DOUBLE_EQ(GetAdditionalGearboxRatio(1), 3.5);
    EXPECT_DOUBLE_EQ(GetAdditionalGearboxRatio(2), 350);
    EXPECT_DOUBLE_EQ(GetAdditionalGearboxRatio(3), 4.5);
    // Factor: kind 1 divides by 100, kind 2 by 10, and kind 3 divides the linear factor by 10.
    EXPECT_DOUBLE_EQ(GetAdditionalGearboxFactor(1), 2.75);
    EXPECT_DOUBLE_EQ(GetAdditionalGearboxFactor(2), 27.5);
    EXPECT_DOUBLE_EQ(GetAdditionalGearboxFactor(3), 1.8);
    // Any other kind gives 0.
    for (uint8_t kind : {0, 4, 255}) {
        EXPECT_EQ(GetAdditionalGearboxTravel(kind), 0.0);
        EXPECT_EQ(GetAdditionalGearboxRatio(kind), 0.0);
    }
}

TEST_F(ModelTest, GearboxTypeLookupsWithInjectedRows) {
    const GearboxTypeRow partTurn[] = {
        {0, "", 0, 0, 0, 0, {255, 255}},
        {17, "row one", 100, 35, 500, 1000, {1, 2}},
        {42, "row two", 200, 48, 900, 1000, {3, 255}},
    };
    const GearboxTypeRow multiTurn[] = {
        {0, "", 0, 0, 0, 0, {255, 255}},
        {1, "row one", 100, 16, 500, 1000, {1, 2}},
    };
    SetGearboxTypeTable(2, partTurn);
    SetGearboxTypeTable(1, multiTurn);
    g_ParameterSet.nAddGearboxFactor = 123;
    g_ParameterSet.wLinearFactor = 7;

    // Part-turn codes are found by search and an absent code gives 0; multi-turn and linear return
    // the code unchanged, and kind 0 gives 0.
    EXPECT_EQ(GearboxTypeToIndex(2, 42), 2);
    EXPECT_EQ(GearboxTypeToIndex(2, 99), 0);  // absent: user-defined
    EXPECT_EQ(GearboxTypeToIndex(1, 99), 99);
    EXPECT_EQ(GearboxTypeToIndex(3, 5), 5);
    EXPECT_EQ(GearboxTypeToIndex(0, 5), 0);

    // The part-turn factor 48 is used as stored, while the multi-turn row's 16 comes back as 160.
    // Missing or user-defined rows fall back to nAddGearboxFactor, linear to wLinearFactor, and
    // type B or kind 0 give 10.
    EXPECT_EQ(GetAdditionalGearboxTorqueFactor(2, 2, u'A'), 48);
    EXPECT_EQ(GetAdditionalGearboxTorqueFactor(1, 1, u'A'), 160);
    EXPECT_EQ(GetAdditionalGearboxTorqueFactor(1, 2, u'A'), 123);  // row the list lacks
    EXPECT_EQ(GetAdditionalGearboxTorqueFactor(2, 0, u'A'), 123);  // user-defined
    EXPECT_EQ(GetAdditionalGearboxTorqueFactor(3, 0, u'A'), 7);
    EXPECT_EQ(GetAdditionalGearboxTorqueFactor(2, 2, u'B'), 10);  // not rotary
    EXPECT_EQ(GetAdditionalGearboxTorqueFactor(0, 2, u'A'), 10);
    // Empty tables undo the injection so later tests do not see these rows; the lookup of 42 then
    // gives 0.
    SetGearboxTypeTable(2, {});
    SetGearboxTypeTable(1, {});
    EXPECT_EQ(GearboxTypeToIndex(2, 42), 0);
}

}  // namespace
