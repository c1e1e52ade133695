// The MIRADEX potentiometer readings as steps, and the comparison of the switches and
// potentiometers read with the parameter set.

#include <gtest/gtest.h>

#include <functional>

#include "jobs/JobGlobals.h"
#include "jobs/MiradexSettingsDiffer.h"
#include "jobs/MiradexTestSet.h"
#include "model/ParameterSet.h"
#include "model/PotReading.h"
#include "model/VariantFlags.h"

namespace {

class MiradexSettings : public ::testing::Test {
protected:
    void SetUp() override {
        m_set = g_ParameterSet;
        m_flags = g_VariantFlags;
        m_readings = g_MiradexReadings;
        g_ParameterSet = ParameterSet{};
        g_VariantFlags = VariantFlags{};
        g_MiradexReadings = MiradexReadings{};
    }
    void TearDown() override {
        g_ParameterSet = m_set;
        g_VariantFlags = m_flags;
        g_MiradexReadings = m_readings;
    }

    ParameterSet m_set{};
    VariantFlags m_flags{};
    MiradexReadings m_readings{};
};

// The expected step is the interval plus bySpeedStepFirst, so with base 10 a reading of 250 must
// give 11 and 251 must give 12; the table lists each interval's lowest and highest reading, so a
// boundary that moves by one fails.
TEST_F(MiradexSettings, SpeedReadingsFallInTheirIntervalsAboveTheFirstStepCode) {
    // Reading -> interval, at both ends of every interval; 92 is inside the margin of the first
    // bound and readings beyond the 10-bit range fall in the last interval.
    const struct {
        uint16_t reading;
        int interval;
    } cases[] = {
        {0, 0},   {92, 0},  {96, 0},  {97, 1},  {147, 1}, {250, 1}, {251, 2},  {424, 2},  {425, 3},
        {598, 3}, {599, 4}, {773, 4}, {774, 5}, {931, 5}, {932, 6}, {1023, 6}, {1024, 6}, {65535, 6},
    };
    // Each row is checked under both base codes, which shows that the function adds the base
    // instead of returning a fixed step.
    for (const uint8_t first : {uint8_t(0), uint8_t(10)}) {
        g_ParameterSet.bySpeedStepFirst = first;
        for (const auto& c : cases)
            EXPECT_EQ(SpeedStepFromPotReading(c.reading), c.interval + first)
                << "reading " << c.reading << ", first step " << int(first);
    }
    // The step code is a byte: a first code near the top wraps, as the device's does.
    g_ParameterSet.bySpeedStepFirst = 250;
    // Reading 1023 lies in interval 6, and 250 + 6 = 256, which wraps to 0 in a byte.
    EXPECT_EQ(SpeedStepFromPotReading(1023), 0);
}

// Readings map to torque steps in falling order: 0 to 30 give 7 and 989 upward give 0. The
// modulating column is capped at 3 (reading 0 gives 3, not 7) and agrees with the plain column
// from reading 672 on.
TEST_F(MiradexSettings, TorqueReadingsGiveStepsByVariant) {
    const struct {
        uint16_t reading;
        int step, modulating;
    } cases[] = {
        {0, 7, 3},   {30, 7, 3},  {31, 6, 3},  {168, 6, 3},  {169, 5, 3},  {342, 5, 3},   {343, 4, 3},
        {506, 4, 3}, {507, 3, 3}, {671, 3, 3}, {672, 2, 2},  {848, 2, 2},  {849, 1, 1},   {988, 1, 1},
        {989, 0, 0}, {993, 0, 0}, {994, 0, 0}, {1023, 0, 0}, {1024, 0, 0}, {65535, 0, 0},
    };
    for (const auto& c : cases) {
        // The flags are reset for each row and then set one after another, so the small part-turn
        // check runs with bModulating still set; the expected 0 shows that the small part-turn
        // rule takes precedence.
        g_VariantFlags = VariantFlags{};
        EXPECT_EQ(TorqueStepFromPotReading(c.reading), c.step) << "reading " << c.reading;
        g_VariantFlags.bModulating = 1;
        EXPECT_EQ(TorqueStepFromPotReading(c.reading), c.modulating) << "modulating, reading " << c.reading;
        // A small part-turn actuator has no torque setting: always step 0 (100 %).
        g_VariantFlags.bSmallPartTurn = 1;
        EXPECT_EQ(TorqueStepFromPotReading(c.reading), 0) << "small part-turn, reading " << c.reading;
    }
}

// expectedOn is the mask of switches the parameter set asks to be on, and differ is the mask where
// that ask and the read switches disagree. For example, code 6 asks for switch 5 (0x10); if switch
// 4 (0x08) is read on and switch 5 off, both bits differ, giving 0x18.
TEST_F(MiradexSettings, EachSwitchAndPotentiometerIsComparedByItsRule) {
    ParameterSet& ps = g_ParameterSet;
    MiradexReadings& m = g_MiradexReadings;
    const struct {
        const char* name;
        std::function<void()> change;
        uint8_t expectedOn, differ;
        // Expected values of the speed and the two torque comparisons, checked against the
        // matching MiradexComparison fields.
        bool speed, torque1, torque2;
    } cases[] = {
        {"all equal", [] {}, 0x00, 0x00, false, false, false},
        {"switch 1 asked on by a clear structure bit 0", [&] { ps.wStructureCode1 = 0; }, 0x01, 0x01, false, false,
         false},
        {"switch 1 on as asked",
         [&] {
             // A clear structure bit 0 asks for switch 1, and the reading 0x01 matches it, so
             // nothing differs.
             ps.wStructureCode1 = 0;
             m.nMiradexDipSwitches = 0x01;
         },
         0x01, 0x00, false, false, false},
        {"switch 1 on though not asked", [&] { m.nMiradexDipSwitches = 0x01; }, 0x00, 0x01, false, false, false},
        {"switch 2 by structure bit 1", [&] { ps.wStructureCode1 = 0x0003; }, 0x02, 0x02, false, false, false},
        {"switch 3 by structure bit 2", [&] { ps.wStructureCode1 = 0x0005; }, 0x04, 0x04, false, false, false},
        {"switches 2 and 3 on as asked",
         [&] {
             // 0x0007 sets bits 1 and 2, which ask for switches 2 and 3 (0x06), and keeps bit 0
             // set, so switch 1 is not asked for; the reading 0x06 then matches.
             ps.wStructureCode1 = 0x0007;
             m.nMiradexDipSwitches = 0x06;
         },
         0x06, 0x00, false, false, false},
        {"code 6: switch 5", [&] { ps.byOutputSignal3 = 6; }, 0x10, 0x10, false, false, false},
        {"code 7: switch 4", [&] { ps.byOutputSignal3 = 7; }, 0x08, 0x08, false, false, false},
        {"code 9: switches 4 and 5", [&] { ps.byOutputSignal3 = 9; }, 0x18, 0x18, false, false, false},
        {"code 9 with bit 7: only the low 7 bits count",
         [&] {
             // Masking 0x89 to its low 7 bits leaves code 9, which asks for switches 4 and 5
             // (0x18), the same as the reading.
             ps.byOutputSignal3 = 0x89;
             m.nMiradexDipSwitches = 0x18;
         },
         0x18, 0x00, false, false, false},
        {"code 8: neither", [&] { ps.byOutputSignal3 = 8; }, 0x00, 0x00, false, false, false},
        {"message set 1 (output 3: 5 RS): neither", [&] { ps.byOutputSignal3 = 0x85; }, 0x00, 0x00, false, false,
         false},
        {"message set 3 (output 3: 6 RS): switch 5", [&] { ps.byOutputSignal3 = 0x86; }, 0x10, 0x10, false, false,
         false},
        {"switch 4 on with code 6",
         [&] {
             ps.byOutputSignal3 = 6;
             m.nMiradexDipSwitches = 0x08;
         },
         0x10, 0x18, false, false, false},
        {"switch 6 by control mode 8", [&] { ps.byControlMode = 8; }, 0x20, 0x20, false, false, false},
        {"switch 6 on with control mode 9",
         [&] {
             // Control mode 9 does not ask for switch 6, so switch 6 read on counts as a
             // difference.
             ps.byControlMode = 9;
             m.nMiradexDipSwitches = 0x20;
         },
         0x00, 0x20, false, false, false},
        {"switch 7 on always differs", [&] { m.nMiradexDipSwitches = 0x40; }, 0x00, 0x40, false, false, false},
        {"switch 8 on always differs", [&] { m.nMiradexDipSwitches = 0x80; }, 0x00, 0x80, false, false, false},
        {"speed 500 1/min is another step", [&] { ps.wSpeedOpen = 500; }, 0x00, 0x00, true, false, false},
        {"speed 500 1/min read as its step",
         [&] {
             // wSpeedOpen 500 alone makes the speed differ; a read step of 14 clears that
             // difference, while the case with a read step of 3 still differs.
             ps.wSpeedOpen = 500;
             m.nMiradexSpeedStep = 14;
         },
         0x00, 0x00, false, false, false},
        {"speed step read without the base", [&] { m.nMiradexSpeedStep = 3; }, 0x00, 0x00, true, false, false},
        {"torque closing", [&] { m.nMiradexTorqueStep1 = 3; }, 0x00, 0x00, false, true, false},
        {"torque opening", [&] { ps.byTorqueOpen = 0; }, 0x00, 0x00, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The agreeing set is restored for every case, so each change is measured on its own.
        miradex_test::UseAgreeingSet();
        c.change();
        const MiradexComparison r = CompareMiradexSettings();
        EXPECT_EQ(r.switchesExpectedOn, c.expectedOn);
        EXPECT_EQ(MiradexSwitchesExpectedOn(), c.expectedOn);
        EXPECT_EQ(r.switchesDiffer, c.differ);
        EXPECT_EQ(r.speedDiffers, c.speed);
        EXPECT_EQ(r.torque1Differs, c.torque1);
        EXPECT_EQ(r.torque2Differs, c.torque2);
        // Any() must be exactly the OR of the switch mask and the three step flags, and
        // MiradexSettingsDiffer must return that as 1 or 0.
        const bool any = c.differ || c.speed || c.torque1 || c.torque2;
        EXPECT_EQ(r.Any(), any);
        EXPECT_EQ(MiradexSettingsDiffer(), any ? 1 : 0);
    }
}

}  // namespace
