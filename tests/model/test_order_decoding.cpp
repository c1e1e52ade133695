// Order-number decoding, option flags, firmware rules and the checks before a write.

#include <array>

#include "ModelTestSupport.h"
#include "model/OrderNumber.h"
#include "model/ProductTable.h"
#include "platform/MessageBox.h"
#include "support/MessageRecorder.h"

namespace {

// Decode sets the order number and firmware globals, then runs DecodeOrderNumber. Decode itself
// resets nothing, so each call builds on the flags left by the previous one unless the test clears
// them.
class DecodeTest : public ModelTest {
protected:
    void Decode(const char* order, const char* firmware = "318211025") {
        SetOrderNumber(order);
        SetFirmware(firmware);
        doc->DecodeOrderNumber();
    }
};

TEST_F(DecodeTest, TypeLettersSetOneFlagAndUnknownLettersKeepThePrevious) {
    const VariantFlags& vf = g_VariantFlags;
    // An unknown letter leaves all six type flags at 0 after a fresh start. Later, 'X' keeps the
    // linear flag set by 'B', and a known letter 'G' replaces it.
    Decode(Order({{2, 'D'}}).c_str());  // unknown letter after a fresh start: no type at all
    EXPECT_EQ(vf.bRotary + vf.bLinear + vf.bPartTurn + vf.bPartTurnF + vf.bSmallPartTurn + vf.bPartTurnQ, 0);
    Decode(Order({{2, 'B'}}).c_str());
    EXPECT_EQ(vf.bLinear, 1);
    Decode(Order({{2, 'X'}}).c_str());
    EXPECT_EQ(vf.bLinear, 1);
    EXPECT_EQ(vf.bRotary, 0);
    Decode(Order({{2, 'G'}}).c_str());
    EXPECT_EQ(vf.bSmallPartTurn, 1);
    EXPECT_EQ(vf.bLinear, 0);
}

// Each case gives the letter at entry 4, the firmware, the standard-electronics flag, and the
// expected modulating, positioning, subtype and minimum tripping values.
TEST_F(DecodeTest, ControlTypesAndTheModulationBoundary) {
    struct Case {
        char control;
        const char* firmware;
        int standardElectronics;
        int modulating, positioning, subtype, minimum;
    };
    // For '5', the minimum moves from 70 to 50 between firmware 259000000 and 259000001. With
    // standard electronics, '5' gives positioning instead of modulating.
    const Case cases[] = {
        {'0', "318211025", 0, 0, 0, 0, 30}, {'1', "318211025", 0, 0, 0, 1, 30}, {'3', "318211025", 0, 0, 1, 0, 30},
        {'5', "259000000", 0, 1, 0, 0, 70}, {'5', "259000001", 0, 1, 0, 0, 50}, {'6', "259000001", 0, 1, 0, 1, 50},
        {'5', "318211025", 1, 0, 1, 0, 30}, {'8', "318211025", 0, 1, 0, 0, 50},
    };
    for (const Case& c : cases) {
        // Cleared for each case, since decoding keeps flags from earlier calls.
        g_VariantFlags = VariantFlags{};
        g_VariantFlags.bStandardElectronics = c.standardElectronics;
        const std::string order = Order({{4, c.control}});
        Decode(order.c_str(), c.firmware);
        const VariantFlags& vf = g_VariantFlags;
        EXPECT_EQ(vf.bModulating, c.modulating) << order << " " << c.firmware;
        EXPECT_EQ(vf.bPositioning, c.positioning) << order;
        EXPECT_EQ(vf.bControlSubtype, c.subtype) << order;
        EXPECT_EQ(vf.nMinTrippingPercent, c.minimum) << order << " " << c.firmware;
    }
    // Read after the loop, so its value comes from the last case, '8'.
    EXPECT_EQ(g_VariantFlags.bPermanentModulationOrdered, 1);
}

TEST_F(DecodeTest, SpeedStepRangesByTypeAndLetters) {
    struct Case {
        std::string order;
        const char* firmware;
        int lo, hi, offset, top;
    };
    // At the boundaries, 'D' with '6' moves from 11/700 to 12/1000 at firmware 211000000. 'E' with
    // '1' moves the other way, from 14/1000 to 13/700, past 222000000.
    const Case cases[] = {
        {Order({{8, 'B'}}), "318211025", 2, 8, 4, 1000},
        {Order({{8, 'B'}, {5, '7'}}), "318211025", 2, 8, 6, 1000},
        {Order({{8, 'B'}, {5, '8'}}), "318211025", 2, 7, 4, 700},
        {Order({{8, 'C'}}), "318211025", 4, 10, 2, 1000},
        {Order({{8, 'C'}, {5, '7'}}), "318211025", 4, 9, 4, 700},
        {Order({{8, 'C'}, {5, '7'}, {4, '5'}}), "318211025", 4, 10, 4, 1000},
        {Order({{8, 'D'}, {5, '6'}}), "210999999", 6, 11, 0, 700},
        {Order({{8, 'D'}, {5, '6'}}), "211000000", 6, 12, 0, 1000},
        {Order({{8, 'E'}, {5, '5'}}), "318211025", 8, 13, 0, 700},
        {Order({{8, 'E'}, {5, '1'}}), "222000000", 8, 14, 0, 1000},
        {Order({{8, 'E'}, {5, '1'}}), "222000001", 8, 13, 0, 700},
        {Order({{8, 'X'}}), "318211025", 0, 6, 6, 1000},
        {Order({{8, 'C'}, {12, '3'}, {9, 'B'}}), "318211025", 4, 8, 2, 500},
        {Order({{8, 'E'}, {5, '5'}, {12, '4'}, {9, 'B'}}), "318211025", 8, 11, 0, 350},
        {Order({{2, 'B'}, {8, 'D'}}), "318211025", 6, 12, 2, 1000},
        {Order({{2, 'C'}}), "318211025", 4, 10, 2, 1000},
        {Order({{2, 'G'}}), "318211025", 0, 6, 6, 1000},
        {Order({{2, 'Q'}}), "318211025", 0, 6, 6, 1000},
    };
    for (const Case& c : cases) {
        g_VariantFlags = VariantFlags{};
        Decode(c.order.c_str(), c.firmware);
        EXPECT_EQ(g_ParameterSet.bySpeedStepFirst, c.lo) << c.order << " " << c.firmware;
        EXPECT_EQ(g_ParameterSet.bySpeedStepTop, c.hi) << c.order << " " << c.firmware;
        EXPECT_EQ(g_ParameterSet.bySpeedStepOffset, c.offset) << c.order;
        EXPECT_EQ(g_VariantFlags.nTopRelativeSpeed, c.top) << c.order << " " << c.firmware;
    }
}

TEST_F(DecodeTest, TypeFSpinRangesReachTheSettingsPage) {
    // Each type-F letter sends exactly one spin range to the settings page through the observer.
    // An empty order sends the default 125, 25, 1000.
    const std::pair<char, std::tuple<int, int, int>> cases[] = {
        {'N', {22, 4, 174}}, {'S', {45, 7, 360}}, {'A', {8, 2, 64}}};
    for (const auto& [letter, spin] : cases) {
        observer.spins.clear();
        Decode(Order({{2, 'F'}, {8, letter}}).c_str());
        ASSERT_EQ(observer.spins.size(), 1u) << letter;
        EXPECT_EQ(observer.spins[0], spin) << letter;
        EXPECT_EQ(g_VariantFlags.nMinTrippingPercent, 30);
    }
    observer.spins.clear();
    Decode(Order({}).c_str());
    EXPECT_EQ(observer.spins.at(0), std::make_tuple(125, 25, 1000));
}

TEST_F(DecodeTest, ConverterClassDefaultsAndTheSupplyRule) {
    struct Case {
        std::string order;
        const char* firmware;
        int converter;
    };
    // The default is 75, and '2' at entry 12 gives 25. 'E' at entry 9 gives 150 only from firmware
    // 200000001, and it overrides '2'.
    const Case cases[] = {
        {Order({{12, '2'}}), "318211025", 25},
        {Order({}), "318211025", 75},
        {Order({{9, 'E'}}), "200000000", 75},
        {Order({{9, 'E'}}), "200000001", 150},
        {Order({{12, '2'}, {9, 'E'}}), "318211025", 150},
    };
    for (const Case& c : cases) {
        Decode(c.order.c_str(), c.firmware);
        EXPECT_EQ(g_ParameterSet.wConverterClass, c.converter) << c.order << " " << c.firmware;
        // Without a product table, the maximum torque percent is 100 in each case.
        EXPECT_EQ(g_ParameterSet.byMaxTorquePercent, 100);
    }
}

TEST_F(DecodeTest, ProductRowsAreFoundByTypeSizeAndRefinements) {
    const ProductRow rows[] = {
        {u'C', u'5', 0, 0, 0, 259000001, 0, 1000, 0, 0, 0, false},
        {u'C', u'5', 0, 0, 0, 0, 0, 900, 80, 300, 0, false},
        {u'C', 0, -1, 0, 0, 0, 0, 60, 0, 0, 0, false},
        {u'A', u'3', -1, 0, 0, 0, 0, 120, 0, 0, 0, false},
    };
    SetProductTable(rows);
    // Firmware 259000000 skips the first row and takes the second: torque 900, percent 80,
    // converter 300.
    Decode(Order({{2, 'C'}, {5, '5'}}).c_str(), "259000000");
    EXPECT_EQ(g_VariantFlags.nNominalTorque, 900u);
    EXPECT_EQ(g_ParameterSet.byMaxTorquePercent, 80);
    EXPECT_EQ(g_ParameterSet.wConverterClass, 300);
    // From 259000001 the first row wins, and its converter field of 0 leaves the default 75.
    Decode(Order({{2, 'C'}, {5, '5'}}).c_str(), "259000001");
    EXPECT_EQ(g_VariantFlags.nNominalTorque, 1000u);
    EXPECT_EQ(g_ParameterSet.wConverterClass, 75);
    // Size '7' matches neither sized 'C' row, so the row with size 0 gives 60.
    Decode(Order({{2, 'C'}, {5, '7'}}).c_str());
    EXPECT_EQ(g_VariantFlags.nNominalTorque, 60u);
    // The gear code set beforehand is replaced by 1 when the last row matches.
    g_VariantFlags.nGearCode = 9;
    Decode(Order({{5, '3'}}).c_str());
    EXPECT_EQ(g_VariantFlags.nNominalTorque, 120u);
    EXPECT_EQ(g_VariantFlags.nGearCode, 1);
    // Restores an empty table so later tests decode without rows.
    SetProductTable({});
}

TEST_F(DecodeTest, SoftwareFunctionsStructureBitAndOptionWord) {
    const VariantFlags& vf = g_VariantFlags;
    // 'L' at entry 14 turns on three software functions and none of the other three. 'H' then
    // turns on only split range and clears the ones 'L' set.
    Decode(Order({{14, 'L'}}).c_str());
    EXPECT_EQ(vf.bPositioner + vf.bProcessController + vf.bTravelDependentTimes, 3);
    EXPECT_EQ(vf.bTravelDependentSpeed + vf.bExternalSpeedSetpoint + vf.bSplitRange, 0);
    Decode(Order({{14, 'H'}}).c_str());
    EXPECT_EQ(vf.bSplitRange, 1);
    EXPECT_EQ(vf.bPositioner + vf.bTravelDependentTimes, 0);

    // For type G, bit 0 of wStructureCode1 follows entry 11: '4' sets it and '6' clears it. Bit 4
    // (0x10) is kept either way.
    g_ParameterSet.wStructureCode1 = 0x10;
    Decode(Order({{2, 'G'}, {11, '4'}}).c_str());
    EXPECT_EQ(g_ParameterSet.wStructureCode1, 0x11);
    Decode(Order({{2, 'G'}, {11, '6'}}).c_str());
    EXPECT_EQ(g_ParameterSet.wStructureCode1, 0x10);

    // Bits 5, 7, 9 and 12 of the electronic unit word, together with the order letters, decide the
    // option flags checked below.
    g_ParameterSet.wElectronicUnit = (1 << 5) | (1 << 7) | (1 << 9) | (1 << 12);
    Decode(Order({{10, '2'}, {12, '1'}}).c_str());
    EXPECT_EQ(vf.bBluetoothModule, 1);
    EXPECT_EQ(g_ParameterSet.byOptionBits, 2);
    EXPECT_EQ(vf.bNonIntrusiveFitted, 1);
    EXPECT_EQ(vf.bHart, 1);
    EXPECT_EQ(vf.bAnalogExtension, 0);
    EXPECT_EQ(vf.bNonIntrusiveOrdered, 1);
    EXPECT_EQ(vf.bAdvancedVariant, 0);
    Decode(Order({{10, '3'}, {12, '4'}}).c_str());
    EXPECT_EQ(vf.bTravelSensingForm3, 1);
    EXPECT_EQ(vf.bAdvancedVariant, 1);
}

TEST_F(DecodeTest, RunUpTimeIsCappedUnlessModulating) {
    g_ParameterSet.byRampTime = 30;
    // Control '5' keeps a ramp time of 30, while an order without it caps the value at 10.
    Decode(Order({{4, '5'}}).c_str());
    EXPECT_EQ(g_ParameterSet.byRampTime, 30);
    Decode(Order({}).c_str());
    EXPECT_EQ(g_ParameterSet.byRampTime, 10);
}

TEST_F(DecodeTest, GenerationFlagFromOrderAndFirmware) {
    // '5' at entry 3 clears the generation flag on firmware 200000000, where the default order
    // sets it.
    Decode(Order({{3, '5'}}).c_str(), "200000000");
    EXPECT_EQ(g_ParameterSet.bNewGeneration, 0);
    Decode(Order({}).c_str(), "200000000");
    EXPECT_EQ(g_ParameterSet.bNewGeneration, 1);
    SetFirmware("300000000");
    // UpdateFirmwareGenerationFlag returns the firmware as a number. 300000000 gives flag 0 and
    // 300000001 gives flag 1.
    EXPECT_EQ(doc->UpdateFirmwareGenerationFlag(), 300000000);
    EXPECT_EQ(g_ParameterSet.bNewGeneration, 0);
    SetFirmware("300000001");
    doc->UpdateFirmwareGenerationFlag();
    EXPECT_EQ(g_ParameterSet.bNewGeneration, 1);
}

TEST_F(DecodeTest, OptionFlagsFromDeviceOrOrderLetter) {
    const VariantFlags& vf = g_VariantFlags;
    const std::pair<char, std::array<int, 7>> letters[] = {
        // relay, profibus, redundant, modbus, two channels, profinet, S2
        {'B', {1, 0, 0, 0, 0, 0, 0}}, {'C', {0, 1, 0, 0, 0, 0, 0}}, {'D', {0, 1, 1, 0, 0, 0, 0}},
        {'E', {0, 0, 0, 1, 0, 0, 0}}, {'F', {0, 0, 0, 1, 1, 0, 0}}, {'R', {0, 0, 0, 0, 0, 1, 0}},
        {'S', {0, 0, 0, 0, 0, 1, 1}}, {'A', {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& [letter, flags] : letters) {
        // Each result is compared in full, so flags from the previous letter must be gone: the
        // order letter both sets and clears flags.
        SetOrderNumber(Order({{13, letter}}).c_str());
        doc->UpdateOptionFlags();
        const std::array<int, 7> actual = {vf.bRelayCard,        vf.bProfibus, vf.bProfibusRedundant, vf.bModbus,
                                           vf.bModbusTwoChannel, vf.bProfinet, vf.bProfinetS2};
        EXPECT_EQ(actual, flags) << letter;
    }
    // The device reports: flags are only set, never cleared.
    g_VariantFlags.bModbus = 1;
    // Bit 10 of wStatusBitsB turns on redundant Profibus, and the bModbus flag set by hand stays
    // 1.
    g_ParameterSet.wStatusBitsB = 1 << 10;
    doc->UpdateOptionFlags();
    EXPECT_EQ(vf.bProfibusRedundant, 1);
    EXPECT_EQ(vf.bModbus, 1);
    // Bit 9 of wProfinetFlags sets the present and S2 bytes but not the bit-12 byte.
    g_ParameterSet.wProfinetFlags = (1 << 9);
    doc->UpdateOptionFlags();
    EXPECT_EQ(g_ParameterSet.byProfinetPresent, 1);
    EXPECT_EQ(g_ParameterSet.byProfinetS2, 1);
    EXPECT_EQ(g_ParameterSet.byProfinetStatusBit12, 0);
}

TEST_F(DecodeTest, GroupedOrderNumber) {
    // Sixteen characters are grouped 7-5-4 with dashes, exactly seven get a trailing dash, and
    // fewer stay unchanged. StripOrderNumber accepts only the fully grouped form and returns an
    // empty string otherwise.
    EXPECT_EQ(FormatOrderNumber("8QA73015EB204AB1"), "8QA7301-5EB20-4AB1");
    EXPECT_EQ(FormatOrderNumber("8QA7301"), "8QA7301-");
    EXPECT_EQ(FormatOrderNumber("8QA730"), "8QA730");
    EXPECT_EQ(StripOrderNumber("8QA7301-5EB20-4AB1"), "8QA73015EB204AB1");
    EXPECT_EQ(StripOrderNumber("8QA73015EB204AB1"), "");
    EXPECT_EQ(StripOrderNumber("8QA7301-5EB20"), "");
}

TEST_F(DecodeTest, TorqueLimitQuestionBeforeAWrite) {
    plat::MessageRecorder recorder;
    Decode(Order({{2, 'C'}, {5, '5'}}).c_str(), "258000000");
    g_ParameterSet.byTorqueClose = 1;
    g_ParameterSet.byTorqueOpen = 3;
    // The argument is the connected firmware: at 259000000 no question is asked and 1 is returned.
    EXPECT_EQ(doc->ConfirmTorqueLimit(259000000), 1);  // old actuator: no question
    EXPECT_TRUE(recorder.Shown().empty());
    recorder.QueueAnswer(plat::IDCANCEL);
    // Cancel returns 0 and leaves the close torque at 1. OK then raises it to 2 and leaves the
    // open torque at 3.
    EXPECT_EQ(doc->ConfirmTorqueLimit(259000001), 0);
    EXPECT_EQ(g_ParameterSet.byTorqueClose, 1);
    recorder.QueueAnswer(plat::IDOK);
    EXPECT_EQ(doc->ConfirmTorqueLimit(259000001), 1);
    EXPECT_EQ(g_ParameterSet.byTorqueClose, 2);
    EXPECT_EQ(g_ParameterSet.byTorqueOpen, 3);
    EXPECT_EQ(recorder.ShownIds(), (std::vector<unsigned>{10563, 10563}));
    // '4' at entry 6 removes the limit, so the close torque is left unchanged.
    Decode(Order({{2, 'C'}, {5, '5'}, {6, '4'}}).c_str(), "258000000");  // not limited
    g_ParameterSet.byTorqueClose = 1;
    EXPECT_EQ(doc->ConfirmTorqueLimit(259000001), 1);
    EXPECT_EQ(g_ParameterSet.byTorqueClose, 1);
}

TEST_F(DecodeTest, ConverterCompatibility) {
    Decode(Order({}).c_str(), "318211025");
    struct Case {
        uint16_t dataSet, connected;
        int expected;
    };
    // Each pair is data-set class and connected class. With this firmware, a smaller or equal
    // class fits a larger one except 75 on 150, and a larger class on a smaller one fails. A
    // connected class of 0 passes for 75.
    const Case newer[] = {{75, 0, 1},    {75, 75, 1},   {25, 75, 1},   {75, 150, 0}, {300, 500, 1},
                          {300, 550, 1}, {150, 300, 1}, {300, 150, 0}, {150, 75, 0}};
    for (const Case& c : newer) {
        g_ParameterSet.wConverterClass = c.dataSet;
        EXPECT_EQ(doc->IsConverterCompatible(c.connected), c.expected) << c.dataSet << " on " << c.connected;
    }
    SetFirmware("150000000");
    // With firmware 150000000 these pairs give the same results, and 75 on 150 is still refused.
    const Case older[] = {{75, 150, 0}, {75, 75, 1}, {150, 300, 1}, {300, 150, 0}, {75, 0, 1}};
    for (const Case& c : older) {
        g_ParameterSet.wConverterClass = c.dataSet;
        EXPECT_EQ(doc->IsConverterCompatible(c.connected), c.expected) << c.dataSet << " on " << c.connected;
    }
    SetFirmware("200000000");
    g_ParameterSet.wConverterClass = 300;
    // At firmware 200000000, data set 300 is accepted on 75.
    EXPECT_EQ(doc->IsConverterCompatible(75), 1);

    EXPECT_EQ(doc->IsConverterVoltageCompatible(0), 1);
    EXPECT_EQ(doc->IsConverterVoltageCompatible(75), 1);  // supply letter 'A'
    // In the voltage check, 0 and 75 pass, while 150 and 42 fail; 150 passes once bit 8 of
    // wErrors1 is set.
    EXPECT_EQ(doc->IsConverterVoltageCompatible(150), 0);
    EXPECT_EQ(doc->IsConverterVoltageCompatible(42), 0);
    g_ParameterSet.wErrors1 = 0x0100;
    EXPECT_EQ(doc->IsConverterVoltageCompatible(150), 1);
}

}  // namespace
