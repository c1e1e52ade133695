// Rules of the safety page that need no window: the retry setting by firmware, the items of the
// control-source fault list, where the fault code is stored, the basic variant's fixed values.

#include <gtest/gtest.h>

#include "pages/SicherheitRules.h"

namespace sicherheit_rules_test {

using namespace sicherheit;

namespace {

// The cases sit on each boundary: false just below 150000000, true up to 199999999, false from
// 200000000 through 214000000, and true again from 214000001.
TEST(SicherheitRules, RetriesByFirmware) {
    const struct {
        int64_t firmware;
        bool available;
    } cases[] = {{149000000, false}, {150000000, true}, {199999999, true}, {200000000, false},
                 {214000000, false}, {214000001, true}, {316000000, true}};
    for (const auto& c : cases) EXPECT_EQ(RetriesAvailable(c.firmware), c.available) << c.firmware;
}

// Reduces a list to its string ids so a whole list is compared in one expectation.
std::vector<unsigned> Ids(const FaultList& l) {
    std::vector<unsigned> ids;
    for (const FaultItem& i : l.items) ids.push_back(i.stringId);
    return ids;
}

// Each case fixes variant, firmware text, controller flag, first structure code and stored fault
// byte. It then expects the shown items, whether the list is enabled, and the data of the selected
// item. For example, "137999999" on the basic variant gives a single disabled item, while
// "138000000" gives two items and enables the list.
TEST(SicherheitRules, FaultReactionItemsByVariantAndFirmware) {
    const struct {
        bool advanced;
        const char* firmware;
        bool processController;
        uint16_t code1;
        uint8_t byte;
        std::vector<unsigned> ids;
        bool enabled;
        int selected;
    } cases[] = {
        {true, "250000000", true, 0x10, 0, {10146, 10147}, true, 1},
        {true, "260000001", true, 0x30, 0, {10146, 10147, 10576, 10577}, true, 3},
        {true, "260000001", false, 0x20, 0, {10146, 10147}, true, 0},  // bit 5 alone: no item
        {true, "310000000", true, 0x20, 4, {10146, 10147, 10576, 10577}, true, 2},
        {true, "310000001", true, 0x00, 4, {10146, 10147, 10576, 10577, 143}, true, 4},
        {true, "316000000", false, 0x00, 2, {10146, 10147, 143}, true, 2},  // selects nothing
        {false, "137999999", false, 0x10, 1, {10146}, false, 0},
        {false, "138000000", false, 0x10, 1, {10146, 10147}, true, 1},
        {false, "309999999", false, 0x10, 4, {10146, 10147}, true, 1},
        // The text's first three characters decide: at exactly 3.10 the item is shown and
        // selected, although the store keeps the byte as it is.
        {false, "310000000", false, 0x10, 4, {10146, 10147, 143}, true, 4},
        {false, "310000001", false, 0x00, 4, {10146, 10147, 143}, true, 4},
    };
    for (const auto& c : cases) {
        FaultListInput in;
        in.advanced = c.advanced;
        in.firmwareText = QString::fromLatin1(c.firmware);
        // Both firmware inputs come from one string, so no case can hand the rules disagreeing
        // numbers.
        in.firmware = in.firmwareText.toLongLong();
        in.processController = c.processController;
        in.structureCode1 = c.code1;
        in.faultReaction = c.byte;
        const FaultList l = FaultReactionList(in);
        EXPECT_EQ(Ids(l), c.ids) << c.firmware << " advanced " << c.advanced;
        EXPECT_EQ(l.enabled, c.enabled) << c.firmware;
        EXPECT_EQ(l.selectedData, c.selected) << c.firmware << " advanced " << c.advanced;
    }
}

// At 310000001 with value 4 only the byte is written. At 310000000 with value 3 both the byte and
// the bits are written. At 300000000 with value 4 neither is written.
TEST(SicherheitRules, FaultReactionStorePlace) {
    EXPECT_TRUE(FaultReactionStore(310000001, 4).storeByte);
    EXPECT_FALSE(FaultReactionStore(310000001, 4).storeBits);
    EXPECT_TRUE(FaultReactionStore(310000000, 3).storeBits);
    EXPECT_TRUE(FaultReactionStore(310000000, 3).storeByte);
    EXPECT_FALSE(FaultReactionStore(300000000, 4).storeByte);
    EXPECT_FALSE(FaultReactionStore(300000000, 4).storeBits);
}

// The two calls yield different fixed counts: 30000000 cycles and 20000 cutoffs with true, and
// 100000 cycles, 10000 cutoffs and 2500 hours with false.
TEST(SicherheitRules, BasicVariantFixedValues) {
    EXPECT_EQ(BasicMaintenance(true).cycles, 30000000u);
    EXPECT_EQ(BasicMaintenance(true).cutoffs, 20000u);
    EXPECT_EQ(BasicMaintenance(false).cycles, 100000u);
    EXPECT_EQ(BasicMaintenance(false).cutoffs, 10000u);
    EXPECT_EQ(BasicMaintenance(false).hours, 2500u);
}

// Spinning past an end stays at that end: 155 up one step stays 155, and 0 down stays 0. ClampInto
// pulls 0 up to 1 and 70000 down to 65535.
TEST(SicherheitRules, SpinsAndClamps) {
    EXPECT_EQ(SpinClamp(155, 1, kWarnTempMin, kWarnTempMax), 155);
    EXPECT_EQ(SpinClamp(0, -1, kEmergencyMin, kEmergencyMax), 0);
    // A spin from step 5 up by one, multiplied by the cycles per step, must come out at 6000.
    EXPECT_EQ(SpinClamp(5, 1, 1, int(kCyclesMax / kCyclesPerSpinStep)) * int(kCyclesPerSpinStep), 6000);
    EXPECT_EQ(SpinClamp(65535, 1, int(kCutoffsMin), int(kCutoffsMax)), 65535);
    EXPECT_EQ(ClampInto(0, kHoursMin, kHoursMax), 1);
    EXPECT_EQ(ClampInto(70000, kCutoffsMin, kCutoffsMax), 65535);
    EXPECT_EQ(ClampInto(300, kWarnTempMin, kWarnTempMax), 155);
}

}  // namespace

}  // namespace sicherheit_rules_test
