// The kit's fixture sets: each builds one parameter set the page tests load and store.

#include <QAbstractButton>
#include <QDir>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>

#include "PageTestKit.h"
#include "controls/OwnControls.h"
#include "jobs/LiveJobs.h"
#include "jobs/ServiceJobs.h"
#include "link/CommState.h"
#include "model/FactoryValues.h"
#include "model/ParDoc.h"
#include "model/ProductTable.h"
#include "model/SteLayout.h"
#include "pages/ActuatorTag.h"
#include "platform/DataExchangeTyped.h"
#include "platform/DialogTemplate.h"

namespace pagekit {
namespace {

// Product rows for the kit only: one default row per type letter with round numbers, so the
// decoding runs; they stand for no real product.
const ProductRow kKitProducts[] = {
    {u'A', 0, -1, 0, 0, 0, 0, 100, 0, 0, 0, false}, {u'B', 0, -1, 0, 0, 0, 0, 1000, 0, 0, 0, false},
    {u'C', 0, -1, 0, 0, 0, 0, 100, 0, 0, 0, false}, {u'F', 0, -1, 0, 0, 0, 0, 100, 0, 0, 0, false},
    {u'G', 0, -1, 0, 0, 0, 0, 100, 0, 0, 0, false}, {u'Q', 0, -1, 0, 0, 0, 0, 100, 0, 0, 0, false},
};

// Counters, status and fault words with distinct values, so every page has something to show.
void FillCommon(uint32_t seed) {
    // Every counter is offset by the seed so that two fixtures show different numbers; seed 3, for
    // example, gives 120003 switching cycles and 45 per hour. The maintenance limits, status words
    // and fault words are the same for every seed.
    ParameterSet& ps = g_ParameterSet;
    ps.nSwitchingCycles = 120000 + seed;
    ps.wSwitchingCyclesPerHour = uint16_t(42 + seed);
    ps.nTorqueTrips = 310 + seed;
    ps.nTravelTrips = 7100 + seed;
    ps.wMotorHours = uint16_t(870 + seed);
    ps.nElectronicsHours = 15000 + seed;
    ps.byDutyCycle = uint8_t(25 + seed);
    ps.nMaintLimitCycles = 500000;
    ps.nMaintLimitTorqueTrips = 20000;
    ps.wMaintLimitMotorHours = 3000;
    ps.wStatusBitsA = 0x0031;  // ready, factory programming present, end positions set
    ps.wErrors1 = uint16_t(1u << 9);
    ps.wErrors2 = uint16_t(1u << 5);
    ps.dwFaultHistory1 = 0x00010001u;  // "38 Kein Signal AE2", "14 Netzspannung fehlt"
    ps.dwFaultHistory2 = 0x00000080u;
    ps.dwFaultHistory3 = 0;
    ps.dwFaultHistory4 = 0x00020000u;
    ps.dwFaultHistory5 = 0x40000000u;
    // A fixed data-set date, so every fixture built on FillCommon carries the same one.
    g_DataSetDate = {2025, 6, 14, 9, 30};
    // The tag carries the seed, for example "KIT-3", so sets with different seeds carry different
    // tags.
    StoreActuatorTag(QStringLiteral("KIT-%1").arg(seed));
}

// Fills the PROFINET status bytes and the packed texts: the station name in eight words of
// dwParam936, and seven texts in five-word slots of dwParam945.
void FillProfinet() {
    ParameterSet& ps = g_ParameterSet;
    ps.wProfinetFlags = 0x0C05;  // activity port 1, data exchange, ports 1 and 2 enabled
    ps.byProfinetNetState = 0x15;
    ps.byProfinetStatus = 0x0B;
    // Eight words hold up to 32 Latin-1 characters, as the odd-values note on dwParam936 says, so
    // the 17-character name fits.
    SetPackedText(ps.dwParam936, 8, "torva-actuator-17");
    const char* texts[7] = {"192.168.0.17",      "255.255.255.0",     "192.168.0.1", "00:1B:2C:3D:4E:5F",
                            "00:1B:2C:3D:4E:60", "00:1B:2C:3D:4E:61", "V2.4.1"};
    // Slot i starts at word 5 * i, so the seven texts take words 0 to 34 of dwParam945, each text
    // at most 20 characters.
    for (int i = 0; i < 7; ++i) SetPackedText(ps.dwParam945 + 5 * i, 5, texts[i]);
}

// Order number, firmware and option word, then the document's decoding as after a read.
void Decode(CParDoc& doc, const char* order, const char* firmware, uint16_t optionWord) {
    // Every input is written before the three decoding calls, which read them from g_ParameterSet.
    // After ApplyFixture's memset, decoding first would decode empty texts and a zero option word.
    SetOrderNumber(order);
    SetFirmware(firmware);
    // The option word goes into wElectronicUnit, the same field FormatDeciValue reads, so a
    // fixture's option word also decides whether deci values show.
    g_ParameterSet.wElectronicUnit = optionWord;
    doc.DecodeOrderNumber();
    doc.UpdateOptionFlags();
    doc.UpdateFirmwareGenerationFlag();
}

// Decodes with option word 0xFFFF, every bit set. It then fills fields with the largest value of
// their width, with codes that no list holds, and with texts that have data past their end.
void OddValues(CParDoc& doc) {
    Decode(doc, "8QA73015EB004SB1", "318999999", 0xFFFF);
    ParameterSet& ps = g_ParameterSet;
    // Maxima of every width, values off any display step, codes no list holds.
    ps.nSwitchingCycles = 0xFFFFFFFFu;
    ps.wSwitchingCyclesPerHour = 0xFFFF;
    ps.nTorqueTrips = 0xFFFFFFFFu;
    ps.nTravelTrips = 0x80000000u;
    ps.wMotorHours = 0xFFFF;
    ps.nElectronicsHours = 0xFFFFFFFFu;
    ps.byDutyCycle = 0xFF;
    ps.nMaintLimitCycles = 0xFFFFFFFFu;
    ps.nMaintLimitTorqueTrips = 0xFFFFFFFFu;
    ps.wMaintLimitMotorHours = 0xFFFF;
    // All status, error and structure words are 0xFFFF, every bit on at once.
    ps.wStatusBitsA = ps.wStatusBitsB = ps.wStatusWordExt = 0xFFFF;
    ps.wErrors1 = ps.wErrors2 = ps.wErrors3 = ps.wErrors4 = 0xFFFF;
    ps.wStructureCode1 = ps.wStructureCode2 = 0xFFFF;
    // Three histories have every bit set, and the last two have a single high bit each.
    ps.dwFaultHistory1 = ps.dwFaultHistory2 = ps.dwFaultHistory3 = 0xFFFFFFFFu;
    ps.dwFaultHistory4 = 0x80000000u;
    ps.dwFaultHistory5 = 0x00000200u;
    ps.wProfinetFlags = 0xFFFF;
    ps.byProfinetNetState = ps.byProfinetStatus = 0xFF;
    for (uint32_t& w : ps.dwParam936) w = 0xFFFFFFFFu;  // 32 characters, no end marker
    // Every byte holds the same nonzero value, so these texts have no end marker either.
    for (uint32_t& w : ps.dwParam945) w = 0x7E7E7E7Eu;
    // 0xFE in both torque bytes, a code no list holds; the valve-odd set does the same for
    // byTorqueOpen.
    ps.byTorqueClose = ps.byTorqueOpen = 0xFE;
    ps.fActualPosition = 12.3456f;
    // Texts with bytes after their end marker.
    StoreFixedText(ps.szRemarks, std::size(ps.szRemarks), QStringLiteral("kurz"));
    ps.szRemarks[10] = u'X';
    StoreFixedText(ps.szProjectText, std::size(ps.szProjectText), QStringLiteral("P"));
    ps.szProjectText[30] = u'Y';
    // A date at the top of every field.
    g_DataSetDate = {2099, 12, 31, 23, 59};
}

// Factory values of a measured actuator, all inside the ranges the service page keeps.
void FillFactory(uint32_t seed) {
    // All factory values stay inside the service page's ranges. The seed shifts several of them;
    // seed 11, for example, gives byAaOffset 23 and byMaxMotorTemp 101.
    ParameterSet& ps = g_ParameterSet;
    FactoryValues& fv = g_FactoryValues;
    ps.byAaOffset = uint8_t(12 + seed);
    ps.wAaSlope = uint16_t(12000 + seed);
    ps.wAdcOpen = uint16_t(900 + seed);
    ps.wAdcClosed = uint16_t(40 + seed);
    ps.dwRunTimeFrames = 5000 + seed;
    ps.byRunTimeFlags = 0x80;
    fv.dwNominalPower = 37;
    ps.byMaxMotorTemp = uint8_t(90 + seed);
    ps.byMotorTempOffset = 3;
    // uint8_t(-3) is 253 (0xFD). Which field receives it depends on the firmware text, so every
    // fixture calls FillFactory after Decode.
    SetGenerationCorrection(uint8_t(-3));
    ps.byP078Right = 4;
    ps.byP081Left = 95;
    ps.byP081Right = 110;
    ps.byProcessValueOffset = 7;
    ps.wProcessValueSlope = 25123;
    ps.bySetpointOffset = 9;
    ps.wSetpointSlope = 65535;
    ps.bFactoryValuesKnown = 1;
    fv.cMinElectronicsTemp = -20;
    fv.cMaxElectronicsTemp = 81;
    fv.dwMaxSwitchingRate = 1200 + seed;
    // A 13-digit number needs the 64-bit literal, and adding the seed keeps it distinct per set.
    g_ParameterSet.nFirstWorksNumber = 1234567890123ULL + seed;
    g_ParameterSet.byValidMarker = kValidMarker;
}

// Values of the inputs/outputs page, distinct per set and inside every range.
void FillInputsOutputs(uint16_t code1, uint16_t code2, uint8_t mode, uint8_t altMode) {
    // The structure codes and both control modes come from the caller; every other input and
    // output value is the same for all sets.
    ParameterSet& ps = g_ParameterSet;
    ps.wStructureCode1 = code1;
    ps.wStructureCode2 = code2;
    ps.byControlMode = mode;
    ps.byAltControlMode = altMode;
    ps.byControlKindSwitch = 1;
    ps.byIntermediateClose = 7;
    ps.byIntermediateOpen = 93;
    ps.byLineBreakLow = 27;    // line-break limit low, 2.7 mA
    ps.byLineBreakHigh = 213;  // line-break limit high, 21.3 mA
    ps.byModeInput = 2;
    // Bit 7 (0x80) is set on outputs 2, 4 and 7, and it selects the /RS text form (22 + 128 gives
    // "Wegende ZU/RS"). Every base code stays below 22, inside the known key codes.
    const uint8_t outputs[8] = {1, 2 | 0x80, 6, 8 | 0x80, 12, 16, 17 | 0x80, 9};
    uint8_t* bytes[8] = {&ps.byOutputSignal1, &ps.byOutputSignal2, &ps.byOutputSignal3, &ps.byOutputSignal4,
                         &ps.byOutputSignal5, &ps.byOutputSignal6, &ps.byOutputSignal7, &ps.byOutputSignal8};
    // The pointer table writes each output through its own member, so no member layout is assumed.
    for (int i = 0; i < 8; ++i) *bytes[i] = outputs[i];
}

// Software functions: a table of ten rows and ten points, distinct per set.
void FillSoftwareFunctions(uint32_t seed) {
    // Ten rising positions, each with a speed. The seed changes only wProcCtrlResetTime (120 +
    // seed), so any other difference between software-function sets comes from each fixture's own
    // edits.
    ParameterSet& ps = g_ParameterSet;
    const uint8_t positions[10] = {5, 20, 35, 50, 60, 70, 80, 90, 95, 100};
    const uint16_t speeds[10] = {125, 175, 250, 350, 500, 700, 1000, 500, 250, 125};
    for (int i = 0; i < 10; ++i) {
        ps.byOfs344[i] = positions[i];
        ps.wParam636[i] = speeds[i];
    }
    ps.nOfs505[0] = 1;
    ps.nOfs505[1] = 0;
    ps.nOfs489[0] = 0;
    ps.nOfs489[1] = 1;
    ps.nOfs489[2] = 1;
    ps.fOfs501 = 1.5f;
    ps.wProcCtrlResetTime = uint16_t(120 + seed);
    ps.sProcCtrlGain = 5;
    ps.byFixSetpoint = 29;
    ps.byOfs450[0] = 10;
    ps.byOfs450[1] = 90;
    // On the scale the split-range fixture's comments use (120 for 12 mA), 40 and 200 are 4 mA and
    // 20 mA.
    ps.byOfs452[0] = 40;
    ps.byOfs452[1] = 200;
    ps.nSpeedSourceLocal = 1;
    ps.nSpeedSourceRemote = 0;
    ps.nOfs684 = 1;
}

// Time table rows 1-10.
void SetTimeTable(std::initializer_list<int> positions, std::initializer_list<int> times) {
    // Rows 1 to 5 go to byOfs435 and wOfs440, and rows 6 to 10 go to byOfs474 and wOfs479; the
    // seventh value (r = 6), for example, lands at index 1 of the second pair. Positions are cut
    // to a byte and times to 16 bits.
    ParameterSet& ps = g_ParameterSet;
    int r = 0;
    for (int p : positions) {
        (r < 5 ? ps.byOfs435[r] : ps.byOfs474[r - 5]) = uint8_t(p);
        ++r;
    }
    r = 0;
    for (int t : times) {
        (r < 5 ? ps.wOfs440[r] : ps.wOfs479[r - 5]) = uint16_t(t);
        ++r;
    }
}

// Each fixture is a name plus a build function that ApplyFixture runs on a freshly reset set. Most
// builds call FillCommon, then Decode, then make their own edits. Seeds repeat across groups, so
// the counters alone do not tell two sets apart.
std::vector<Fixture> MakeFixtures() {
    return {
        {"advanced-3.18-profibus2-analog",
         [](CParDoc& doc) {
             FillCommon(1);
             // wStatusBitsB is written before Decode here and in the later profibus sets;
             // FillCommon leaves it untouched.
             g_ParameterSet.wStatusBitsB = 0x0600;
             Decode(doc, "8QA73015EB004DB1", "318000000", 1u << 11);
         }},
        {"profinet-3.17-s2",
         [](CParDoc& doc) {
             FillCommon(2);
             FillProfinet();
             // ORing 0x0200 into FillProfinet's 0x0C05 gives 0x0E05.
             g_ParameterSet.wProfinetFlags |= 0x0200;
             Decode(doc, "8QA73015EB004SB1", "317000000", 0);
         }},
        {"modbus2-3.16",
         [](CParDoc& doc) {
             FillCommon(3);
             Decode(doc, "8QA73015EB004FB1", "316050000", 0x0003);
         }},
        {"hart-3.15",
         [](CParDoc& doc) {
             FillCommon(4);
             Decode(doc, "8QA73015EB004AB1", "315000000", 1u << 12);
         }},
        {"basic-older-2.14",
         [](CParDoc& doc) {
             FillCommon(5);
             Decode(doc, "8QA53015EB001AB1", "214000000", 0);
         }},
        {"type-G-3.10",
         [](CParDoc& doc) {
             FillCommon(6);
             Decode(doc, "8QG73015EB004AB1", "310000000", 0);
         }},
        {"type-Q-3.12",
         [](CParDoc& doc) {
             FillCommon(7);
             Decode(doc, "8QQ73015EB204AB1", "312000000", 1u << 5);
         }},
        {"type-B-3.08",
         [](CParDoc& doc) {
             FillCommon(8);
             Decode(doc, "8QB73015EB304AB1", "308000000", 0);
         }},
        {"type-F-2.32",
         [](CParDoc& doc) {
             FillCommon(9);
             Decode(doc, "8QF53015EB004AB1", "232000001", 0);
         }},
        {"odd-values", OddValues},
        // Valve settings and safety: an advanced rotary actuator with a multi-turn gearbox
        // (ratio 1.13, factor 0.29), free speeds on type F, a small part-turn actuator on old
        // firmware, a linear actuator holding a linear unit, and a set of odd page values.
        {"valve-A-gearbox1-3.18",
         [](CParDoc& doc) {
             FillCommon(11);
             Decode(doc, "8QA73015EB004AB1", "318000000", 0);
             ParameterSet& ps = g_ParameterSet;
             ps.byAddGearboxKind = 1;
             ps.byAddGearboxTypeCode = 0;
             ps.nAddGearboxRatio = 113;
             ps.nAddGearboxFactor = 29;
             ps.nAddGearboxMaxOutput = 1200;
             ps.nTurnsPerStroke = 35;
             ps.wAddGearboxMaxInputSpeed = 900;
             ps.wSignalGearSetting = 101;
             ps.wSpeedClose = 250;
             ps.wSpeedOpen = 500;
             ps.wSpeedEmergencyClose = 700;
             ps.wSpeedEmergencyOpen = 1000;
             ps.byTorqueClose = 2;
             ps.byTorqueOpen = 4;
             ps.byEndPositionClose = 5;
             ps.byEndPositionOpen = 95;
             ps.wStructureCode1 = 0x0019;  // right-turning, tight closing, fault: emergency position
             ps.byControlFaultReaction = 1;
             ps.byMoveAgainBlock = 3;
             ps.byMotorTempWarning = 140;
             ps.byEmergencyPosition = 40;
             ps.nIntervalCycles = 250000;
             ps.wIntervalTorqueTrips = 12000;
             ps.wIntervalMotorHours = 1800;
         }},
        {"valve-F-free-speeds-3.16",
         [](CParDoc& doc) {
             FillCommon(12);
             Decode(doc, "8QF73015MB004AB1", "316000000", 0);
             ParameterSet& ps = g_ParameterSet;
             // bySpeedValueMode 1 is set in both free-speed sets, here and in sw-speed-curve-free,
             // and each has 180 and 333 among its speeds.
             ps.bySpeedValueMode = 1;
             ps.wSpeedClose = 333;
             ps.wSpeedOpen = 180;  // between two steps: kept as it is
             ps.wSpeedEmergencyClose = 1000;
             ps.wSpeedEmergencyOpen = 125;
         }},
        {"valve-G-old-2.30",
         [](CParDoc& doc) {
             FillCommon(13);
             Decode(doc, "8QG73015EB004AB1", "230000000", 0);
             g_ParameterSet.wStructureCode1 = 0x0006;
         }},
        {"valve-B-linear-unit-3.16",
         [](CParDoc& doc) {
             FillCommon(14);
             Decode(doc, "8QB73015EB004AB1", "316000000", 0);
             ParameterSet& ps = g_ParameterSet;
             ps.byAddGearboxKind = 3;
             ps.byAddGearboxTypeCode = 4;  // a row the product list does not hold
             ps.wLinearPitch = 45;
             ps.wLinearFactor = 18;
             ps.wLinearMaxForce = 25;
             ps.wLinearStroke = 40;
             ps.wAddGearboxMaxInputSpeed = 700;
         }},
        {"valve-odd-3.18",
         [](CParDoc& doc) {
             FillCommon(15);
             Decode(doc, "8QA73015EB004AB1", "300000000", 0);
             ParameterSet& ps = g_ParameterSet;
             ps.wSpeedClose = 0;    // no speed: selects nothing, stays 0
             ps.wSpeedOpen = 180;   // off the steps
             ps.byTorqueClose = 9;  // a step the list does not offer
             ps.byTorqueOpen = 0xFE;
             ps.wStructureCode1 = 0x0020;  // fault reaction 2 without the process controller
             ps.byControlFaultReaction = 2;
             ps.wIntervalTorqueTrips = 65535;
             ps.nIntervalCycles = 99999999;
             ps.byAddGearboxKind = 7;  // no such kind
             ps.byAddGearboxTypeCode = 200;
         }},
        {"service-older-poti-1.50",
         [](CParDoc& doc) {
             FillCommon(10);
             Decode(doc, "8QA53015EB001AB1", "150000000", 0);
             // FillFactory follows Decode, so the generation correction goes into the field that
             // the firmware text just written selects.
             FillFactory(10);
         }},
        {"service-velor-transmitter",
         [](CParDoc& doc) {
             FillCommon(11);
             Decode(doc, "8QA73015EB304AB1", "318000000", 0);
             FillFactory(11);
             g_ServiceData.nEndPosition1 = -5;
             g_ServiceData.nEndPosition2 = 123456;
             g_ParameterSet.bEndPositionsKnown = 1;
         }},
        {"service-hart",
         [](CParDoc& doc) {
             FillCommon(12);
             Decode(doc, "8QA73015EB004AB1", "315000001", 1u << 12);
             FillFactory(12);
             g_FactoryValues.dwHartRevision = 0x07ab;
         }},
        {"service-hw-info",
         [](CParDoc& doc) {
             FillCommon(13);
             Decode(doc, "8QA73015EB004AB1", "312000000", 0);
             FillFactory(13);
             // The service texts go in through StoreFixedText, like the order number, and
             // bServiceTextsLoaded is set alongside them.
             StoreFixedText(g_ParameterSet.szServiceText1, std::size(g_ParameterSet.szServiceText1),
                            QStringLiteral("HW-C3"));
             StoreFixedText(g_ParameterSet.szServiceText2, std::size(g_ParameterSet.szServiceText2),
                            QStringLiteral("SN0042"));
             g_ParameterSet.bServiceTextsLoaded = 1;
             // ORed onto the bit 9 that FillCommon already set in wErrors1.
             g_ParameterSet.wErrors1 |= 0x0004;  // a hardware fault
         }},
        {"io-advanced-3.16-ae2-process",
         [](CParDoc& doc) {
             FillCommon(10);
             Decode(doc, "8QA73015EB004DB1", "316000000", 0);
             // Variant flags are written after Decode here, as in io-older and io-split-range.
             g_VariantFlags.bProcessController = 1;
             g_VariantFlags.bPositioner = 1;
             g_VariantFlags.bAnalogExtension = 1;
             // AA2 process actual value, 4-20 mA; adaptation "Gleichprozentig", flow feedback.
             FillInputsOutputs(0xA6C0, 0x1138, 12, 4);
             g_ParameterSet.bKeepOutputSetting = 1;
         }},
        {"io-basic-newgen-set2",
         [](CParDoc& doc) {
             FillCommon(11);
             Decode(doc, "8QA53015EB001AB1", "315000000", 0);
             FillInputsOutputs(0x0080, 0x0000, 8, 6);
             ParameterSet& ps = g_ParameterSet;
             ps.byMessageSet = 2;
             // These five bytes equal the second preset row tested in SignalOutputPresets, {2, 1,
             // 7, 9, 142} with 14 | 0x80 = 142. FindSignalOutputPreset therefore gives 2, the same
             // number as byMessageSet.
             const uint8_t set2[5] = {2, 1, 7, 9, 14 | 0x80};
             uint8_t* bytes[5] = {&ps.byOutputSignal1, &ps.byOutputSignal2, &ps.byOutputSignal3, &ps.byOutputSignal4,
                                  &ps.byOutputSignal5};
             for (int i = 0; i < 5; ++i) *bytes[i] = set2[i];
             // FillInputsOutputs filled outputs 6 to 8; they are cleared after the preset bytes
             // are written.
             ps.byOutputSignal6 = ps.byOutputSignal7 = ps.byOutputSignal8 = 0;
         }},
        {"io-older-2.40",
         [](CParDoc& doc) {
             FillCommon(12);
             Decode(doc, "8QA73015EB004AB1", "240000000", 0);
             g_VariantFlags.bProcessController = 1;
             FillInputsOutputs(0x5E40, 0x0200, 5, 9);
         }},
        {"io-type-G-15-14",
         [](CParDoc& doc) {
             FillCommon(13);
             Decode(doc, "8QG73015EB004AB1", "312000000", 0);
             // 255 as the alternative mode is the code that ControlModeKeyText names NON_ACTIVE.
             FillInputsOutputs(0x2000, 0x0000, 6, 255);
             g_ParameterSet.byOutputSignal2 = 15;
             // 15 and 14 | 0x80 = 142 are the two codes the fixture's name refers to.
             g_ParameterSet.byOutputSignal3 = 14 | 0x80;
         }},
        {"io-split-range",
         [](CParDoc& doc) {
             FillCommon(14);
             Decode(doc, "8QA73015EB004AB1", "311000000", 0);
             g_VariantFlags.bSplitRange = 1;
             FillInputsOutputs(0x0600, 0x0000, 3, 6);
         }},
        {"io-time-control-313000001",
         [](CParDoc& doc) {
             FillCommon(15);
             Decode(doc, "8QA73015EB004DB1", "313000001", 0);
             g_VariantFlags.bPositioner = 1;
             // Mode 14 is the code that ControlModeKeyText names TIME_CONTROL.
             FillInputsOutputs(0x8200, 0x0000, 14, 3);
         }},
        // Software functions: the speed characteristic with lists and with free values, the
        // time table in both formats, split range valid and invalid, the process controller
        // at its setpoint edges, the speed input with AE1 and on older firmware, a basic set.
        {"sw-speed-curve-lists-3.18",
         [](CParDoc& doc) {
             FillCommon(16);
             Decode(doc, "8QA73015EB004AD1", "318000010", 0);
             FillSoftwareFunctions(16);
         }},
        {"sw-speed-curve-free-3.17",
         [](CParDoc& doc) {
             FillCommon(17);
             Decode(doc, "8QA73015EB004AE1", "317000010", 0);
             FillSoftwareFunctions(17);
             g_ParameterSet.bySpeedValueMode = 1;
             g_ParameterSet.wParam636[2] = 180;  // between two steps
             g_ParameterSet.wParam636[5] = 333;
         }},
        {"sw-time-one-3.16",
         [](CParDoc& doc) {
             FillCommon(18);
             Decode(doc, "8QA73015EB004AJ1", "316000010", 0x0400);
             FillSoftwareFunctions(18);
             // Positions rise in steps of 10, and times fall to 10 and rise again, filling all ten
             // rows.
             SetTimeTable({10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, {30, 25, 20, 15, 10, 10, 15, 20, 25, 30});
         }},
        {"sw-time-separate-2.70",
         [](CParDoc& doc) {
             FillCommon(19);
             Decode(doc, "8QA73015EB004AK1", "270000000", 0);
             FillSoftwareFunctions(19);
             SetTimeTable({100, 80, 50, 0, 40, 100, 0, 0, 0, 0}, {0, 20, 30, 40, 30, 20, 300, 300, 300, 300});
             g_ParameterSet.fOfs501 = 0.25f;  // off the 0.1 steps: kept as it is
         }},
        {"sw-split-valid-3.12",
         [](CParDoc& doc) {
             FillCommon(20);
             Decode(doc, "8QA73015EB004AH1", "312000010", 0);
             FillSoftwareFunctions(20);
         }},
        {"sw-split-invalid-3.11",
         [](CParDoc& doc) {
             FillCommon(21);
             Decode(doc, "8QA73015EB004AH1", "311000010", 0);
             FillSoftwareFunctions(21);
             g_ParameterSet.byOfs452[0] = 120;  // 12 mA
             g_ParameterSet.byOfs452[1] = 40;   // 4 mA
         }},
        {"sw-proc-ctrl-2.66",
         [](CParDoc& doc) {
             FillCommon(22);
             Decode(doc, "8QA73015EB004AC1", "266000001", 0);
             FillSoftwareFunctions(22);
             // uint8_t(-100) stores 156, that is 256 - 100.
             g_ParameterSet.byFixSetpoint = uint8_t(-100);  // -1.00
         }},
        {"sw-speed-input-3.04",
         [](CParDoc& doc) {
             FillCommon(23);
             Decode(doc, "8QA73015EB004AF1", "304000000", 0);
             FillSoftwareFunctions(23);
         }},
        {"sw-speed-input-old-3.02",
         [](CParDoc& doc) {
             FillCommon(24);
             Decode(doc, "8QA73015EB004AF1", "302000000", 0);
             FillSoftwareFunctions(24);
             // Unlike the other software sets, this one clears nOfs684 again after
             // FillSoftwareFunctions set it to 1.
             g_ParameterSet.nOfs684 = 0;
         }},
        {"sw-basic-3.10",
         [](CParDoc& doc) {
             FillCommon(25);
             Decode(doc, "8QA73015EB001AJ1", "310000010", 0);
             FillSoftwareFunctions(25);
             SetTimeTable({10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, {30, 25, 20, 15, 10, 10, 15, 20, 25, 30});
         }},
        // Observe page: values at their edges (a negative setpoint and position, the last
        // control-source code, both torque switches, a flange on AE1).
        {"observe-edges",
         [](CParDoc& doc) {
             FillCommon(15);
             Decode(doc, "8QQ73015EB204AB1", "318000300", 1u << 8);
             ParameterSet& ps = g_ParameterSet;
             // 65436 is 65536 - 100, which reads as -100 as a signed 16-bit value: the negative
             // setpoint.
             ps.wSetpoint = 65436;
             ps.fActualPosition = 655.0f;
             // Adds bits 9, 12 and 14 to FillCommon's 0x0031: 0x0031 | 0x0200 | 0x1000 | 0x4000 =
             // 0x5231.
             ps.wStatusBitsA = uint16_t(ps.wStatusBitsA | (1u << 9) | (1u << 12) | (1u << 14));
             ps.byOpMode = 11;
             ps.byBinaryInputs = 0x15;
             ps.wTorqueSwitches = 0x0003;
             ps.byFlangeConnection = 1;
             ps.byLocalRemote = 2;
             ps.wDcLinkVoltage = 0xFFFF;
         }},
        // Fieldbus sets: monitoring times at the edges of their widths and of the 0.1 s minimum.
        {"modbus2-times-3.09",
         [](CParDoc& doc) {
             FillCommon(10);
             Decode(doc, "8QA73015EB004FB1", "309000000", 0x0003);
             ParameterSet& ps = g_ParameterSet;
             ps.byModbusAddr1 = 17;
             // 247 is the top of the 1..247 range that the next set's comment gives.
             ps.byModbusAddr2 = 247;
             ps.byModbusMonitorTime1 = 7;
             // Monitoring times 7 and 0 here; the next set takes the byte's top, 255.
             ps.byModbusMonitorTime2 = 0;
             ps.wModbusBaud1 = 5;
             ps.wModbusBaud2 = 7;
             ps.byModbusParity1 = 2;
             ps.byModbusState1 = 2;
             ps.byModbusState2 = 7;
         }},
        {"modbus2-times-3.09b",
         [](CParDoc& doc) {
             FillCommon(11);
             Decode(doc, "8QA73015EB004FB1", "309000001", 0x0003);
             ParameterSet& ps = g_ParameterSet;
             ps.byModbusAddr1 = 1;
             ps.byModbusAddr2 = 0;  // outside 1..247, as a file may hold it
             ps.byModbusMonitorTime1 = 255;
             ps.byModbusMonitorTime2 = 0;
             ps.wModbusBaud1 = 9;
             ps.byModbusParity2 = 9;  // no list item
         }},
        {"hart-3600",
         [](CParDoc& doc) {
             FillCommon(12);
             Decode(doc, "8QA73015EB004AB1", "315000100", 1u << 12);
             g_ParameterSet.byHartAddress = 63;
             // In the 0.1 s units the group comment names, 36000 is 3600 s, the figure in the
             // fixture's name.
             g_ParameterSet.wHartMonitorTime = 36000;
             g_ParameterSet.byParam586[0] = 7;
             g_ParameterSet.byParam618[0] = 2;
             g_ParameterSet.byParam618[1] = 1;
         }},
        {"profibus2-pzd99",
         [](CParDoc& doc) {
             FillCommon(13);
             // 0x0600 | (1 << 4) = 0x0610.
             g_ParameterSet.wStatusBitsB = 0x0600 | (1u << 4);
             Decode(doc, "8QA73015EB004DB1", "318000100", 0);
             ParameterSet& ps = g_ParameterSet;
             ps.byPzd3 = 99;  // no status channel has it
             ps.byPzd4 = 10;
             ps.byPzd5 = 0xFF;
             ps.byPzd6 = 12;
             ps.byProfibusBaud1 = 7;
             ps.byProfibusBaud2 = 11;
             ps.byProfibusAddr1 = 5;
             ps.byProfibusAddr2 = 200;  // outside 0..126
             ps.wModbusBaud1 = 14;      // beyond the baud list
             ps.wModbusBaud2 = 0xFFFF;
             ps.byProfibusState1 = 3;
         }},
        {"profibus-timestamp-3.18",
         [](CParDoc& doc) {
             FillCommon(14);
             // 0x0600 | (1 << 3) = 0x0608.
             g_ParameterSet.wStatusBitsB = 0x0600 | (1u << 3);
             Decode(doc, "8QA73015EB004DB1", "318000200", 0);
             ParameterSet& ps = g_ParameterSet;
             ps.byProfibusBaud1 = ps.byProfibusBaud2 = 10;
             ps.byProfibusAddr1 = 3;
             ps.byProfibusAddr2 = 4;
             ps.byRedundancyFlags = 0x03;
             ps.wRedundancyState1 = 9;
             ps.wRedundancyState2 = 4;
             ps.wOutputHoldTime = 1500;
             // Bits 0 and 13 to 16 give 0x0001E001.
             ps.dwTsStatus1 = (1u << 0) | (1u << 13) | (1u << 14) | (1u << 15) | (1u << 16);
             ps.dwTsStatus2 = 0x2;
         }},
    };
}

}  // namespace

// The table is built on the first call through a function-local static and shared by every later
// call. The build lambdas capture nothing, so reusing them across tests carries no state.
const std::vector<Fixture>& Fixtures() {
    static const std::vector<Fixture> fixtures = MakeFixtures();
    return fixtures;
}

// Names come in table order, the same order ApplyFixture searches.
std::vector<std::string> FixtureNames() {
    std::vector<std::string> names;
    for (const Fixture& f : Fixtures()) names.push_back(f.name);
    return names;
}

// Stored as Latin-1 text in the fixed-size order-number field, bounded by its element count.
void SetOrderNumber(const char* order) {
    StoreFixedText(g_ParameterSet.szOrderNumber, std::size(g_ParameterSet.szOrderNumber), QString::fromLatin1(order));
}

// The same for the firmware text, which the firmware-dependent decoding and getters read.
void SetFirmware(const char* firmware) {
    StoreFixedText(g_ParameterSet.szFirmwareVersion, std::size(g_ParameterSet.szFirmwareVersion),
                   QString::fromLatin1(firmware));
}

// Packs the Latin-1 text into count words through the platform helper.
void SetPackedText(uint32_t* words, size_t count, const char* text) {
    plat::PackLatin1(words, count, QString::fromLatin1(text));
}

// Resets the product table and every global a fixture touches, zeroes and reinitialises the
// parameter set, then runs the build of the first fixture with that name. An unknown name records
// a non-fatal failure and leaves only the reset state, so the test goes on with that.
void ApplyFixture(CParDoc& doc, std::string_view name) {
    // The kit's rows replace the product table on every call, before any build decodes an order
    // number.
    SetProductTable(std::span<const ProductRow>(kKitProducts));
    // g_bCyclicUpdate 0 makes the Current accessors read the stored set, not the live copies.
    g_bCyclicUpdate = g_bComBusy = g_bJobActive = 0;
    g_wPcCommandWord = 0;
    g_wPcCommandAnswered = 0;
    g_nInterfaceType = 3;
    // Each global structure is reset to its value-initialised state before the parameter set is
    // cleared.
    g_VariantFlags = VariantFlags{};
    g_DataSetDate = DataSetDate{};
    g_LiveValues = LiveValues{};
    g_FactoryValues = FactoryValues{};
    g_ServiceData = ServiceData{};
    // The memset clears every byte first, and InitParameterGlobals then runs on the result; in the
    // other order, the memset would erase what the init had set.
    std::memset(&g_ParameterSet, 0, sizeof g_ParameterSet);
    doc.InitParameterGlobals();
    for (const Fixture& f : Fixtures()) {
        if (f.name == name) {
            // Only the first fixture with a matching name runs.
            f.build(doc);
            return;
        }
    }
    ADD_FAILURE() << "no fixture named " << name;
}

}  // namespace pagekit
