// Stored-or-live accessors, the generation correction and the small helpers.

#include "ModelTestSupport.h"
#include "model/Gearbox.h"

namespace {

// While g_bCyclicUpdate is 0, each accessor returns the stored parameter set. Once it is 1, the
// same accessors read g_LiveValues instead, which start cleared here, so none of the stored values
// set above may show through.
TEST_F(ModelTest, AccessorsReturnTheLiveCopyOnlyWhileTheCyclicUpdateRuns) {
    ParameterSet& ps = g_ParameterSet;
    SetOrderNumber("8QG78100AA005AA1");
    SetFirmware("316000000");
    ps.wParam631 = 350;
    ps.byParam586[0] = 1;
    ps.byParam618[0] = 2;
    ps.byParam618[1] = 3;
    ps.wStructureCode1 = 0x11;
    ps.wStructureCode2 = 0x22;
    ps.byAddGearboxKind = 2;
    ps.wLinearFactor = 15;
    ps.nAddGearboxRatio = 400;
    ps.byAddGearboxTypeIndex = 7;
    ps.wEquipmentWord = 2;
    g_VariantFlags.bAdvancedVariant = 1;
    g_VariantFlags.bSmallPartTurn = 1;

    g_bCyclicUpdate = 0;
    EXPECT_EQ(doc->GetCurrentSpeedStep(), 350);
    EXPECT_EQ(Text(doc->GetCurrentFirmwareText()), "316000000");
    // Weights 1, 10 and 100 make 321 only when the bytes come out as 1, 2 and 3, the values given
    // to byParam586[0], byParam618[0] and byParam618[1].
    EXPECT_EQ(doc->GetCurrentBusByte1() + 10 * doc->GetCurrentBusByte2() + 100 * doc->GetCurrentBusByte3(), 321);
    EXPECT_EQ(doc->GetCurrentTypeLetter(), 'G');
    EXPECT_EQ(doc->GetCurrentStatusWord1(), 0x11);
    EXPECT_EQ(doc->GetCurrentStatusWord2(), 0x22);
    EXPECT_EQ(doc->GetCurrentAddGearboxKind(), 2);
    EXPECT_EQ(doc->GetCurrentLinearUnitFactor(), 15);
    EXPECT_EQ(doc->GetCurrentGearboxRatio(), 400u);
    EXPECT_EQ(doc->GetCurrentGearboxIndex(), 7);
    EXPECT_EQ(doc->IsCurrentPermanentModulation(), 1);
    EXPECT_EQ(doc->GetCurrentFibreOpticFlag(), 1);
    EXPECT_EQ(doc->GetCurrentOptionFlag(), 1);
    EXPECT_EQ(doc->GetCurrentTypeFlag(), 1);

    // Cyclic update on, no cycle yet: the cleared live copies, not the stored values.
    g_bCyclicUpdate = 1;
    EXPECT_EQ(doc->GetCurrentSpeedStep(), 0);
    EXPECT_EQ(Text(doc->GetCurrentFirmwareText()), "");
    EXPECT_EQ(doc->GetCurrentBusByte1() + doc->GetCurrentBusByte2() + doc->GetCurrentBusByte3(), 0);
    EXPECT_EQ(doc->GetCurrentTypeLetter(), 0);
    EXPECT_EQ(doc->GetCurrentStatusWord1() + doc->GetCurrentStatusWord2(), 0);
    EXPECT_EQ(doc->GetCurrentAddGearboxKind(), 0);
    EXPECT_EQ(doc->GetCurrentGearboxIndex(), 0);
    EXPECT_EQ(doc->IsCurrentPermanentModulation() + doc->GetCurrentFibreOpticFlag(), 0);
    EXPECT_EQ(doc->GetCurrentOptionFlag() + doc->GetCurrentTypeFlag(), 0);

    g_LiveValues.wSpeedStep = 500;
    g_LiveValues.byAddGearboxKind = 1;
    g_LiveValues.byAddGearboxTypeCode = 12;
    g_LiveValues.nAddGearboxRatio = 77;
    EXPECT_EQ(doc->GetCurrentSpeedStep(), 500);
    EXPECT_EQ(doc->GetCurrentGearboxIndex(), 12);  // kind 1 reports the row itself
    EXPECT_EQ(doc->GetCurrentGearboxRatio(), 77u);
    // The flag is a global, so it is cleared again to keep it from carrying into a later test.
    g_bCyclicUpdate = 0;
}

// Firmware 300000000 puts the correction into wParam98New and clears byParam98; 200000000 does the
// reverse. At 200000001 the getter returns 0 because it now reads wParam98New, still 0 from the
// last set. So the getter follows the current firmware text, not the field written last.
TEST_F(ModelTest, GenerationCorrectionFollowsTheFirmwareBoundary) {
    ParameterSet& ps = g_ParameterSet;
    SetFirmware("300000000");
    EXPECT_EQ(SetGenerationCorrection(0xFD), 0xFD);
    EXPECT_EQ(ps.wParam98New, 253);
    EXPECT_EQ(ps.byParam98, 0);
    EXPECT_EQ(GetGenerationCorrection(), 0xFD);
    SetFirmware("200000000");
    SetGenerationCorrection(0xFD);
    EXPECT_EQ(ps.byParam98, 0xFD);
    EXPECT_EQ(ps.wParam98New, 0);
    EXPECT_EQ(GetGenerationCorrection(), 0xFD);
    SetFirmware("200000001");
    EXPECT_EQ(GetGenerationCorrection(), 0);
}

// From these cases, bits 0, 6 and 15 of wErrors1 and bit 13 of wErrors2 report a fault, while bits
// 7 to 14 of wErrors1 (0x7F80) and every other bit of wErrors2 (0xDFFF) do not.
TEST_F(ModelTest, HardwareFaultBits) {
    const std::tuple<uint16_t, uint16_t, int> cases[] = {{0, 0, 0},      {0x0001, 0, 1}, {0x0040, 0, 1}, {0x7F80, 0, 0},
                                                         {0x8000, 0, 1}, {0, 0x2000, 1}, {0, 0xDFFF, 0}};
    for (auto [w1, w2, fault] : cases) {
        g_ParameterSet.wErrors1 = w1;
        g_ParameterSet.wErrors2 = w2;
        EXPECT_EQ(HasHardwareFault(), fault) << std::hex << w1 << " " << w2;
    }
}

TEST_F(ModelTest, StatusComparisonsAndHex) {
    doc->m_wStatusPrevious = 0x0200;
    doc->m_wStatusCurrent = 0x0000;
    EXPECT_EQ(doc->StatusBitChanged(), 1);
    // The two XORs cancel and leave 0xFDFF, every bit set except bit 9. No change is reported, so
    // none of those other bits counts.
    doc->m_wStatusCurrent = 0xFDFF ^ 0x0200 ^ 0x0200;
    doc->m_wStatusPrevious = 0x0000;
    EXPECT_EQ(doc->StatusBitChanged(), 0);
    doc->m_wDoubleRead1 = 5;
    doc->m_wDoubleRead2 = 5;
    EXPECT_EQ(doc->NumbersDiffer(), 0);
    doc->m_wDoubleRead2 = 6;
    EXPECT_EQ(doc->NumbersDiffer(), 1);
    // FormatHex pads with zeros to the given digit count, in lower case after 0x, and never
    // shortens: 0x123456 with 2 digits keeps all six.
    EXPECT_EQ(FormatHex(26, 4), "0x001a");
    EXPECT_EQ(FormatHex(0xA5, 4), "0x00a5");
    EXPECT_EQ(FormatHex(0x12345, 8), "0x00012345");
    EXPECT_EQ(FormatHex(0x123456, 2), "0x123456");
}

}  // namespace
