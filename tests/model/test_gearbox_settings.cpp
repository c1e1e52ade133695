// The gearbox settings the valve page uses: the type list, the values a type writes, the
// one bound every table lookup shares, the signalling-gear text and the minutes caption.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ModelTestSupport.h"
#include "model/Gearbox.h"
#include "model/GearboxSettings.h"
#include "model/SpeedCaption.h"

namespace {

// Rows made up for the test (the product list is the maker's): row 0 is the user-defined
// placeholder, the last row of each table must be as reachable as the first.
const GearboxTypeRow kMulti[] = {
    {0, "", 0, 0, 0, 0, {255, 255}},
    {5, "GM 10", 113, 29, 1200, 900, {3, 255}},
    {9, "GM 20", 250, 40, 2400, 700, {4, 3}},
};
// In kPart the last row carries 255 for both size digits, so it is offered for no size but is
// still found by its code and index.
const GearboxTypeRow kPart[] = {
    {0, "", 0, 0, 0, 0, {255, 255}},
    {12, "GS 50", 520, 75, 5000, 800, {3, 255}},
    {40, "GS 80", 1600, 150, 16000, 600, {255, 255}},
};
const GearboxTypeRow kLinear[] = {
    {0, "", 0, 0, 0, 0, {255, 255}},
    {3, "LE 25", 4, 12, 250, 500, {3, 3}},
};

// SetUp installs the three made-up tables for kinds 1 to 3; TearDown installs empty ones so other
// tests see no rows.
class GearboxSettingsTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        SetGearboxTypeTable(1, kMulti);
        SetGearboxTypeTable(2, kPart);
        SetGearboxTypeTable(3, kLinear);
    }
    void TearDown() override {
        for (int k = 1; k <= 3; ++k) SetGearboxTypeTable(k, {});
    }
};

TEST_F(GearboxSettingsTest, TypeListOffersTheRowsOfTheSizeAndMarksUnknownCodes) {
    // Packs one limit per kind: bits 16-23 for kind 1 (6), bits 8-15 for kind 2 (40) and bits 0-7
    // for kind 3 (3).
    g_ParameterSet.dwAddGearboxLimits = (6u << 16) | (40u << 8) | 3u;
    EXPECT_EQ(GearboxKindLimit(1), 6);
    EXPECT_EQ(GearboxKindLimit(2), 40);
    EXPECT_EQ(GearboxKindLimit(3), 3);

    // Size 3 matches GM 10 by its first digit and GM 20 by its second, while row 0 comes first as
    // the user-defined entry.
    const auto multi = GearboxTypeList(1, 3, GearboxKindLimit(1));
    ASSERT_EQ(multi.size(), 3u);
    EXPECT_EQ(multi[0].stringId, IDS_GEARBOX_USER_DEFINED);
    EXPECT_EQ(multi[0].code, 0);
    EXPECT_EQ(multi[0].row, 0);
    EXPECT_EQ(multi[1].text, "GM 10");
    EXPECT_EQ(multi[1].code, 5);
    EXPECT_EQ(multi[1].row, 1);
    EXPECT_EQ(multi[2].text, "GM 20*");  // code 9 above the limit 6; offered through its second digit
    EXPECT_EQ(multi[2].row, 2);

    // Size 4 matches only GM 20's first digit, so the list holds row 0 and GM 20.
    EXPECT_EQ(GearboxTypeList(1, 4, 6).size(), 2u);
    // The last part-turn row matches no size: 255 is no digit.
    const auto part = GearboxTypeList(2, 3, 40);
    ASSERT_EQ(part.size(), 2u);
    EXPECT_EQ(part[1].text, "GS 50");
    // Kinds 0 and 4 have no table, so the list holds only the none entry.
    for (int kind : {0, 4}) {
        const auto none = GearboxTypeList(kind, 3, 0);
        ASSERT_EQ(none.size(), 1u);
        EXPECT_EQ(none[0].stringId, IDS_GEARBOX_NONE);
    }
}

// Index 0 returns false and writes per-kind defaults instead of a row. Kind 0 writes nothing, so
// its max input speed stays 0.
TEST_F(GearboxSettingsTest, UserDefinedDefaultsPerKind) {
    ParameterSet& ps = g_ParameterSet;
    EXPECT_FALSE(ApplyGearboxType(1, 0));
    EXPECT_EQ(ps.nAddGearboxFactor, 100u);
    EXPECT_EQ(ps.nAddGearboxRatio, 100u);
    EXPECT_EQ(ps.wAddGearboxMaxInputSpeed, 1000);
    EXPECT_EQ(ps.nAddGearboxMaxOutput, 50000u);
    EXPECT_EQ(ps.nTurnsPerStroke, 10u);

    // The set is cleared between kinds, so a default left by one kind cannot pass for another's.
    ps = ParameterSet{};
    EXPECT_FALSE(ApplyGearboxType(2, 0));
    EXPECT_EQ(ps.nAddGearboxFactor, 10u);
    EXPECT_EQ(ps.nAddGearboxRatio, 1u);
    EXPECT_EQ(ps.wAddGearboxMaxInputSpeed, 1000);
    EXPECT_EQ(ps.nAddGearboxMaxOutput, 50000u);
    EXPECT_EQ(ps.wSwivelAngle, 90);

    ps = ParameterSet{};
    EXPECT_FALSE(ApplyGearboxType(3, 0));
    EXPECT_EQ(ps.wLinearFactor, 1000);
    EXPECT_EQ(ps.wLinearPitch, 10);
    EXPECT_EQ(ps.wLinearMaxForce, 1000);
    EXPECT_EQ(ps.wLinearStroke, 10);
    EXPECT_EQ(ps.wAddGearboxMaxInputSpeed, 1000);

    ps = ParameterSet{};
    EXPECT_FALSE(ApplyGearboxType(0, 0));
    EXPECT_EQ(ps.wAddGearboxMaxInputSpeed, 0);
}

TEST_F(GearboxSettingsTest, RowCopyPerKind) {
    ParameterSet& ps = g_ParameterSet;
    // The multi-turn values are ten times the row's: factor 400 from 40 and ratio 2500 from 250.
    // The max output is copied as 2400.
    EXPECT_TRUE(ApplyGearboxType(1, 2));  // the last row
    EXPECT_EQ(ps.nTurnsPerStroke, 10u);
    EXPECT_EQ(ps.nAddGearboxFactor, 400u);
    EXPECT_EQ(ps.nAddGearboxRatio, 2500u);
    EXPECT_EQ(ps.wAddGearboxMaxInputSpeed, 700);
    EXPECT_EQ(ps.nAddGearboxMaxOutput, 2400u);

    // Part-turn takes the factor as is (75) and divides ratio and output by ten: 520 gives 52 and
    // 5000 gives 500.
    EXPECT_TRUE(ApplyGearboxType(2, 1));
    EXPECT_EQ(ps.nAddGearboxFactor, 75u);
    EXPECT_EQ(ps.wAddGearboxMaxInputSpeed, 800);
    EXPECT_EQ(ps.nAddGearboxRatio, 52u);
    EXPECT_EQ(ps.nAddGearboxMaxOutput, 500u);
    EXPECT_EQ(ps.wSwivelAngle, 90);

    // Linear takes 12 as the factor, 4 times ten as the pitch (40) and 250 divided by ten as the
    // force (25), while the stroke keeps 10.
    EXPECT_TRUE(ApplyGearboxType(3, 1));
    EXPECT_EQ(ps.wLinearFactor, 12);
    EXPECT_EQ(ps.wLinearPitch, 40);
    EXPECT_EQ(ps.wAddGearboxMaxInputSpeed, 500);
    EXPECT_EQ(ps.wLinearMaxForce, 25);
    EXPECT_EQ(ps.wLinearStroke, 10);
}

TEST_F(GearboxSettingsTest, IndexPastTheTableCopiesNothing) {
    ParameterSet& ps = g_ParameterSet;
    // Non-zero values are set first, so a copied row or a written default would change the bytes
    // that memcmp compares.
    ps.nAddGearboxFactor = 29;
    ps.nAddGearboxRatio = 113;
    const ParameterSet before = ps;
    // Each pair is one past the last row or out of byte range in either direction, and none may
    // change the set.
    for (auto [kind, index] : std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 2}, {1, 255}, {1, -1}}) {
        EXPECT_FALSE(ApplyGearboxType(kind, index)) << kind << "/" << index;
        EXPECT_EQ(std::memcmp(&before, &ps, sizeof ps), 0) << kind << "/" << index;
    }
}

TEST_F(GearboxSettingsTest, EveryLookupUsesTheTablesOwnSize) {
    g_ParameterSet.nAddGearboxFactor = 33;
    g_ParameterSet.wLinearFactor = 44;
    // The last row of each table is found ...
    EXPECT_EQ(GearboxTypeToIndex(2, 40), 2);
    // The factor follows the row copy: 40 becomes 400 for kind 1, while kind 2 returns 150 and
    // kind 3 returns 12 as stored.
    EXPECT_EQ(GetAdditionalGearboxTorqueFactor(1, 2, u'A'), 400);
    EXPECT_EQ(GetAdditionalGearboxTorqueFactor(2, 2, u'A'), 150);
    EXPECT_EQ(GetAdditionalGearboxTorqueFactor(3, 1, u'A'), 12);
    // ... and the first index past it falls back to the set's own factor.
    EXPECT_EQ(GetAdditionalGearboxTorqueFactor(1, 3, u'A'), 33);
    EXPECT_EQ(GetAdditionalGearboxTorqueFactor(2, 3, u'A'), 33);
    EXPECT_EQ(GetAdditionalGearboxTorqueFactor(3, 2, u'A'), 44);
    // An unknown code maps to index 0. GearboxTypeRowAt gives null for the placeholder row 0 and
    // for index 3, one past the end.
    EXPECT_EQ(GearboxTypeToIndex(2, 77), 0);
    EXPECT_EQ(GearboxTypeRowAt(1, 0), nullptr);
    EXPECT_EQ(GearboxTypeRowAt(1, 3), nullptr);
    ASSERT_NE(GearboxTypeRowAt(1, 2), nullptr);
    EXPECT_EQ(GearboxTypeRowAt(1, 2)->code, 9);
}

// Up to 100 the value is printed as tenths with one decimal (35 gives 3.5, 100 gives 10.0). Above
// 100 it is the rounded whole number: 1234 gives 123 and 65535 gives 6554.
TEST(SignalGearText, OneDecimalUpToOneHundred) {
    const struct {
        unsigned value;
        const char* text;
    } cases[] = {{0, "0.0"}, {35, "3.5"}, {100, "10.0"}, {101, "10"}, {1234, "123"}, {65535, "6554"}};
    for (const auto& c : cases) EXPECT_EQ(FormatSignalGearSetting(c.value), QString::fromLatin1(c.text)) << c.value;
}

// With minutes set, the span from the first [ to the last ] becomes [min/90°]. With minutes 0, no
// brackets, or a ] before the [, the caption stays as it is. The last case shows that the span
// swallows everything between two bracket pairs.
TEST(SpeedCaptionText, MinutesReplaceTheBracketedUnit) {
    const struct {
        const char* caption;
        int minutes;
        QString expected;
    } cases[] = {
        {"Drehzahl ZU [1/min]", 1, QStringLiteral("Drehzahl ZU [min/90°]")},
        {"Stellzeit NOT AUF [s/90°]", 1, QStringLiteral("Stellzeit NOT AUF [min/90°]")},
        {"Stellzeit ZU [s/90°]", 0, QStringLiteral("Stellzeit ZU [s/90°]")},
        {"Stellzeit ohne Einheit", 1, QStringLiteral("Stellzeit ohne Einheit")},
        {"verkehrt ] herum [", 1, QStringLiteral("verkehrt ] herum [")},
        {"[a] und [b]", 1, QStringLiteral("[min/90°]")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceUnitByMinutes(QString::fromUtf8(c.caption), c.minutes), c.expected) << c.caption;
}

}  // namespace
