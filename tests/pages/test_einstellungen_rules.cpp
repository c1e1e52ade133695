// Rules of the valve-settings page that need no window: end-position limits, speed limits and
// conversions (with their guards), captions, the torque list and the gearbox block.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

#include "model/ParameterSet.h"
#include "model/VariantFlags.h"
#include "pages/EinstellungenRules.h"

namespace einstellungen_rules_test {

using namespace einstellungen;

namespace {

// Stands for display values that cannot be formed, such as with no product rows.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(EinstellungenRules, EndPositionRangesByFirmware) {
    const struct {
        int64_t firmware;
        uint16_t closeMax, openMin;
    } cases[] = {{0, 50, 50}, {239100408, 50, 50}, {239100409, 20, 80}, {316000000, 20, 80}};
    for (const auto& c : cases) {
        const EndPositionLimits l = EndPositionLimitsFor(c.firmware);
        EXPECT_EQ(l.closeMax, c.closeMax) << c.firmware;
        EXPECT_EQ(l.openMin, c.openMin) << c.firmware;
    }
}

TEST(EinstellungenRules, EndPositionSpinsAndEditsStayInsideTheirRanges) {
    const EndPositionLimits l{20, 80};
    // With limits 20/80, the close spin stays within 2..20 and the open spin within 80..98. A step
    // past either end leaves the value where it was, e.g. 20 plus 1 stays 20.
    EXPECT_EQ(EndPosCloseSpin(2, -1, l), 2);
    EXPECT_EQ(EndPosCloseSpin(2, 1, l), 3);
    EXPECT_EQ(EndPosCloseSpin(20, 1, l), 20);
    EXPECT_EQ(EndPosOpenSpin(98, 1, l), 98);
    EXPECT_EQ(EndPosOpenSpin(80, -1, l), 80);
    EXPECT_EQ(EndPosOpenSpin(90, 5, l), 95);
    // Leaving the edits: a refused entry goes to the nearer limit, 0 and 1 become 2.
    EXPECT_EQ(EndPosCloseKillFocus(0, l), 2);
    EXPECT_EQ(EndPosCloseKillFocus(1, l), 2);
    EXPECT_EQ(EndPosCloseKillFocus(12, l), 12);
    // 60 is above closeMax 20, so it goes to 20. On the open side, 40 below openMin 80 goes to 80
    // and 99 goes to 98.
    EXPECT_EQ(EndPosCloseKillFocus(60, l), 20);
    EXPECT_EQ(EndPosCloseKillFocus(-3, l), 2);
    EXPECT_EQ(EndPosOpenKillFocus(99, l), 98);
    EXPECT_EQ(EndPosOpenKillFocus(40, l), 80);
    EXPECT_EQ(EndPosOpenKillFocus(85, l), 85);
}

TEST(EinstellungenRules, GearboxAvailability) {
    // The firmware must be strictly above 305000000, and both flags must be true.
    EXPECT_FALSE(GearboxAvailable(305000000, true, true));
    EXPECT_TRUE(GearboxAvailable(305000001, true, true));
    EXPECT_FALSE(GearboxAvailable(305000001, false, true));
    EXPECT_FALSE(GearboxAvailable(305000001, true, false));
}

TEST(EinstellungenRules, SpeedFromDisplayValue) {
    const SpeedLimits rpm{3.5, 28, 28, false};  // rotary: 125..1000 1/min shown as 3.5..28
    // Rotary: the display value scales linearly, so 14 of 28 gives 14/28 × 1000 = 500. 13.3 gives
    // 475, a multiple of 25. Out-of-range input is clamped before scaling, so 100 becomes 28
    // (1000) and 0 becomes 3.5 (125).
    EXPECT_EQ(SpeedFromDisplay(14, rpm, false), 500);
    EXPECT_EQ(SpeedFromDisplay(13.3, rpm, false), 475);  // to the nearest 25
    EXPECT_EQ(SpeedFromDisplay(100, rpm, false), 1000);  // clamped first
    EXPECT_EQ(SpeedFromDisplay(0, rpm, false), 125);
    const SpeedLimits times{8, 64, 64, true};  // part-turn: 64 s at 125, 8 s at 1000
    // Part-turn times are inverse: 16 s gives 8/16 × 1000 = 500.
    EXPECT_EQ(SpeedFromDisplay(16, times, false), 500);
    const SpeedLimits typeF{8, 64, 8, true};
    // With reference 8, 24 s gives 8/24 × 1000 = 333.3, cut to 333 rather than rounded.
    EXPECT_EQ(SpeedFromDisplay(24, typeF, true), 333);  // truncated
}

TEST(EinstellungenRules, SpeedConversionWithoutAFiniteDivisorKeepsTheSpeed) {
    // A top speed of 0, missing product rows (display values that cannot be formed) and a
    // value of 0 under a division give no speed at all; nothing infinite reaches a member.
    const SpeedLimits cases[] = {
        {3.5, 0, 28, false},       // top speed 0: upper limit 0
        {kNaN, kNaN, kNaN, true},  // type F without product rows
        {0, 0, 0, true},           // nothing known
        {8, 64, 0, true},          // reference 0
        {3.5, 28, std::numeric_limits<double>::infinity(), false},
    };
    // Each case must give no speed both without and with the last flag set.
    for (const auto& l : cases) {
        EXPECT_FALSE(SpeedFromDisplay(10, l, false).has_value()) << l.lower << " " << l.upper << " " << l.reference;
        EXPECT_FALSE(SpeedFromDisplay(10, l, true).has_value());
    }
    EXPECT_FALSE(SpeedFromDisplay(kNaN, SpeedLimits{3.5, 28, 28, false}, false).has_value());
    // A position of 0 would divide by zero and gives no speed.
    EXPECT_FALSE(TypeFSpeedOfPosition(0, SpeedLimits{8, 64, 8, true}, 0).has_value());
    EXPECT_FALSE(TypeFSpeedOfPosition(20, SpeedLimits{kNaN, kNaN, kNaN, true}, 0).has_value());
    EXPECT_EQ(TypeFSpeedOfPosition(16, SpeedLimits{8, 64, 8, true}, 0), 500);
    // The same position 16 still gives 500 when the limits are given in minutes and the last
    // argument is 1.
    EXPECT_EQ(TypeFSpeedOfPosition(16, SpeedLimits{8.0 / 60, 64.0 / 60, 8.0 / 60, true}, 1), 500);
    // The spin moves in steps of 25 within 125..top. A top of 0 freezes it, and both ends hold,
    // e.g. 125 minus 25 stays 125.
    EXPECT_EQ(SpeedSpin(500, 25, 0), 500);  // no top speed: the spin changes nothing
    EXPECT_EQ(SpeedSpin(125, -25, 1000), 125);
    EXPECT_EQ(SpeedSpin(1000, 25, 1000), 1000);
    EXPECT_EQ(SpeedSpin(700, 25, 1000), 725);
    const auto range = TypeFSpinRange(SpeedLimits{kNaN, 64, 8, true}, 1);
    EXPECT_EQ(range.first, 0);
    // With a NaN lower limit the range starts at 0. Its end, 3840, is the upper limit 64 times 60.
    EXPECT_EQ(range.second, 3840);
}

TEST(EinstellungenRules, SpeedCaptionsByKindAndMinutes) {
    const struct {
        int kind, minutes;
        const char* row0;
        const char* row3;
        const char* group;
    } cases[] = {
        {1, 0, "Drehzahl ZU [1/min]", "Drehzahl NOT AUF [1/min]", "Drehzahl Betrieb"},
        {0, 1, "Drehzahl ZU [1/min]", "Drehzahl NOT AUF [1/min]", "Drehzahl Betrieb"},
        {4, 1, "Stellgeschw. ZU [mm/min]", "Stellgeschw. NOT AUF [mm/min]", "Stellgeschwindigkeit Betrieb"},
        {2, 0, "Stellzeit ZU [s/90°]", "Stellzeit NOT AUF [s/90°]", "Stellzeit Betrieb"},
        {5, 1, "Stellzeit ZU [min/90°]", "Stellzeit NOT AUF [min/90°]", "Stellzeit Betrieb"},
        {6, 1, "Stellzeit ZU [min/90°]", "Stellzeit NOT AUF [min/90°]", "Stellzeit Betrieb"},
    };
    for (const auto& c : cases) {
        const SpeedCaptions s = SpeedCaptionsFor(c.kind, c.minutes);
        EXPECT_EQ(s.rows[0], QString::fromUtf8(c.row0)) << c.kind;
        EXPECT_EQ(s.rows[3], QString::fromUtf8(c.row3)) << c.kind;
        EXPECT_EQ(s.groupOperation, QString::fromUtf8(c.group)) << c.kind;
    }
    // Kind 4 turns the torque captions into force in kN. The second argument true adds the note
    // that the value is set at the actuator.
    EXPECT_EQ(TorqueCaptionsFor(4, false).group, "Abschaltkraft");
    EXPECT_EQ(TorqueCaptionsFor(4, false).close, " ZU [ kN ]");
    EXPECT_EQ(TorqueCaptionsFor(5, true).group, "Abschaltmoment (am Antrieb einstellbar)");
    EXPECT_EQ(TorqueCaptionsFor(1, false).open, "AUF [ Nm ]");
}

TEST(EinstellungenRules, TorqueItemsFromTheHighestToTheLowestPercent) {
    // The test starts from a reset global set with one order-number character set.
    g_ParameterSet = ParameterSet{};
    g_ParameterSet.szOrderNumber[2] = u'A';
    TorqueListInput in;
    in.maxPercent = 70;
    in.minPercent = 30;
    in.nominal = 100;
    auto items = TorqueItems(in);
    ASSERT_EQ(items.size(), 5u);
    // Items run from the highest to the lowest percent in tens. Each step is (100 − percent) / 10:
    // 70 gives 3 and 30 gives 7, five items in all.
    EXPECT_EQ(items[0].step, 3);
    EXPECT_EQ(items[0].text, "70");
    EXPECT_EQ(items[4].step, 7);
    EXPECT_EQ(items[4].text, "30");

    in.maxPercent = 100;
    in.minPercent = 50;
    items = TorqueItems(in);
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0].step, 0);
    EXPECT_EQ(items[0].text, "100");

    // With the maximum below the minimum there is no item.
    in.maxPercent = 20;  // a limit below the minimum offers nothing
    EXPECT_TRUE(TorqueItems(in).empty());

    in.typeQ = true;
    in.storedStep = 9;
    items = TorqueItems(in);
    ASSERT_EQ(items.size(), 1u);
    // Type Q offers one fixed item that carries the stored step (9), ignoring the percent limits.
    EXPECT_EQ(items[0].text, "75 - 150");
    EXPECT_EQ(items[0].step, 9);
}

TEST(EinstellungenRules, GearboxCaptionsByKind) {
    EXPECT_EQ(GearboxCaptionsFor(0).travel, "U/Hub");
    EXPECT_EQ(GearboxCaptionsFor(1).ratio, QString::fromUtf8("Untersetzungsverhältnis"));
    EXPECT_EQ(GearboxCaptionsFor(2).travel, QString::fromUtf8("Stellwinkel [°]"));
    EXPECT_EQ(GearboxCaptionsFor(3).ratio, "Spindelsteigung [mm]");
    EXPECT_EQ(GearboxCaptionsFor(3).maxOutput, "Maximale Ausgangskraft [kN]");
}

TEST(EinstellungenRules, GearboxEnablingTable) {
    // kind, user-defined, available, transmitter -> enabled controls; hidden controls
    const struct {
        int kind;
        bool user, available, transmitter;
        std::vector<unsigned> enabled;
        std::vector<unsigned> hidden;
    } cases[] = {
        {0, true, true, false, {1623, 1631, 1630, 1435}, {}},
        {1, true, true, false, {1623, 1625, 1632, 1633, 1436, 1434, 1631, 1437, 1630, 1435}, {}},
        {1, false, true, false, {1623, 1625, 1631, 1437, 1630, 1435}, {}},
        {2, true, false, false, {1631, 1630, 1435}, {}},  // not available: as kind 0
        {3, false, true, true, {1623, 1625}, {1631, 1437, 1630, 1435}},
    };
    for (const auto& c : cases) {
        std::map<unsigned, ControlState> byId;
        // Only ids the function returns are checked. If an id came twice, the later state would
        // overwrite the earlier one in the map.
        for (const ControlState& s : GearboxEnabling({c.kind, c.user, c.available, c.transmitter})) byId[s.id] = s;
        for (const auto& [id, s] : byId) {
            // A hidden control must be reported not shown, and its enabled state is then left
            // unchecked.
            const bool hidden = std::find(c.hidden.begin(), c.hidden.end(), id) != c.hidden.end();
            EXPECT_EQ(s.shown, !hidden) << "kind " << c.kind << " id " << id;
            if (hidden) continue;
            const bool enabled = std::find(c.enabled.begin(), c.enabled.end(), id) != c.enabled.end();
            EXPECT_EQ(s.enabled, enabled) << "kind " << c.kind << " user " << c.user << " id " << id;
        }
    }
}

TEST(EinstellungenRules, GearboxEditLimitsByKind) {
    const struct {
        unsigned id;
        int kind;
        double min, max;
    } cases[] = {
        {1434, 1, 1, 1000},   {1434, 3, 1, 1000}, {1633, 1, 0.1, 500}, {1633, 2, 1, 5000},  {1633, 3, 1, 100},
        {1437, 1, 0.1, 9900}, {1437, 2, 1, 360},  {1437, 3, 1, 10000}, {1436, 1, 1, 50000}, {1436, 2, 10, 500000},
        {1436, 3, 1, 1000},   {1632, 1, 1, 100},  {1632, 2, 1, 10000}, {1632, 3, 1, 100},
    };
    for (const auto& c : cases) {
        const auto l = GearboxEditLimits(c.id, c.kind);
        ASSERT_TRUE(l.has_value()) << c.id << "/" << c.kind;
        EXPECT_DOUBLE_EQ(l->min, c.min) << c.id << "/" << c.kind;
        EXPECT_DOUBLE_EQ(l->max, c.max) << c.id << "/" << c.kind;
    }
    // Kind 0 has no limits for 1434, and 1435 has none under kind 1.
    EXPECT_FALSE(GearboxEditLimits(1434, 0).has_value());
    EXPECT_FALSE(GearboxEditLimits(1435, 1).has_value());
}

TEST(EinstellungenRules, GearboxValuesGoBackRoundedNotTruncated) {
    ParameterSet& ps = g_ParameterSet;
    ps = ParameterSet{};
    ps.nAddGearboxRatio = 113;
    ps.nAddGearboxFactor = 29;
    ps.nAddGearboxMaxOutput = 1200;
    ps.nTurnsPerStroke = 7;
    ps.wAddGearboxMaxInputSpeed = 900;
    const ParameterSet before = ps;
    // Reading the set's values and storing them back under kind 1 must leave every byte of the set
    // as it was.
    StoreGearboxValues(1, GearboxValuesOfSet(1));
    EXPECT_EQ(std::memcmp(&before, &ps, sizeof ps), 0);

    GearboxValues typed;
    typed.ratio = 0.7;
    typed.factor = 1.13;
    typed.maxOutput = 1e12;  // saturates instead of wrapping
    typed.travel = 0.7;
    typed.maxInputSpeed = 70000;
    StoreGearboxValues(1, typed);
    EXPECT_EQ(ps.nAddGearboxRatio, 70u);
    // 1.13 scaled by 100 is 112.99… in floating point. Rounding gives 113, whereas truncation
    // would give 112.
    EXPECT_EQ(ps.nAddGearboxFactor, 113u);
    // Values beyond the member's width saturate: 1e12 becomes the 32-bit maximum and 70000 the
    // 16-bit maximum 65535.
    EXPECT_EQ(ps.nAddGearboxMaxOutput, 4294967295u);
    EXPECT_EQ(ps.nTurnsPerStroke, 7u);
    EXPECT_EQ(ps.wAddGearboxMaxInputSpeed, 65535);

    ps.wLinearPitch = 45;
    ps.wLinearFactor = 18;
    ps.wLinearMaxForce = 25;
    ps.wLinearStroke = 40;
    const ParameterSet linear = ps;
    StoreGearboxValues(3, GearboxValuesOfSet(3));
    // The linear fields under kind 3, and below the part-turn fields under kind 2, must likewise
    // survive a read and store unchanged.
    EXPECT_EQ(std::memcmp(&linear, &ps, sizeof ps), 0);

    ps.nAddGearboxRatio = 52;
    ps.nAddGearboxFactor = 75;
    ps.nAddGearboxMaxOutput = 500;
    ps.wSwivelAngle = 90;
    const ParameterSet part = ps;
    StoreGearboxValues(2, GearboxValuesOfSet(2));
    EXPECT_EQ(std::memcmp(&part, &ps, sizeof ps), 0);

    // No gearbox: nothing of its block changes (the fields keep their defaults).
    StoreGearboxValues(0, GearboxValues{});
    // Storing default values under kind 0 must leave the set byte for byte as after the kind-2
    // check.
    EXPECT_EQ(std::memcmp(&part, &ps, sizeof ps), 0);
}

}  // namespace

}  // namespace einstellungen_rules_test
