#pragma once
// Fixture parameter sets of the data-sheet tests and helpers that pick rows out of a
// recorded drawing.

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <ostream>

#include "model/Gearbox.h"
#include "model/ParameterSet.h"
#include "model/StatusChannelTable.h"
#include "model/VariantFlags.h"
#include "support/DrawContextRecording.h"

// Readable test output for texts and text lists.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace sheet_test {

template <size_t N>
void SetChars(char16_t (&dst)[N], const char* text) {
    std::fill(std::begin(dst), std::end(dst), u'\0');
    for (size_t i = 0; text[i] && i + 1 < N; ++i) dst[i] = char16_t(text[i]);
}

inline void ZeroGlobals() {
    g_ParameterSet = ParameterSet{};
    g_VariantFlags = VariantFlags{};
    g_DataSetDate = DataSetDate{};
    g_StatusChannelTable = StatusChannelTable{};
}

// Values every fixture shares.
inline void CommonValues() {
    ParameterSet& ps = g_ParameterSet;
    SetChars(ps.szActuatorTag, "AKZ-4711");
    SetChars(ps.szProjectText, "Wasserwerk Nord");
    SetChars(ps.szRemarks, "--");
    ps.nWorksNumber = 123456789012ull;  // 12 digits: printed with one leading zero
    ps.wStructureCode1 = 0;
    ps.byEmergencyPosition = 50;
    ps.byEndPositionClose = 2;
    ps.byEndPositionOpen = 98;
    ps.byIntermediateClose = 5;
    ps.byIntermediateOpen = 95;
    ps.byTorqueClose = 0;
    ps.byTorqueOpen = 2;
    ps.wSpeedClose = ps.wSpeedOpen = ps.wSpeedEmergencyClose = ps.wSpeedEmergencyOpen = 350;
    ps.byMotorTempWarning = 135;
    ps.byMoveAgainBlock = 3;
    ps.nIntervalCycles = 100000;
    ps.wIntervalTorqueTrips = 10000;
    ps.wIntervalMotorHours = 2500;
    ps.byDcBrake = 30;
    ps.byRampTime = 5;
    ps.byCustomerVariant = 7;
    ps.byPowerSupplyErrDelay = 60;
    ps.nSwitchingCycles = 4242;
    ps.wSwitchingCyclesPerHour = 12;
    ps.nTorqueTrips = 3;
    ps.nTravelTrips = 99;
    ps.wMotorHours = 17;
    ps.nElectronicsHours = 1234;
    ps.byDutyCycle = 25;
    ps.dwFaultHistory1 = (1u << 2) | (1u << 5);
    ps.byOutputSignal1 = 2;
    ps.byOutputSignal2 = 1;
    ps.byOutputSignal3 = 133;
    ps.byOutputSignal4 = 9;
    ps.byOutputSignal5 = 142;
    ps.byOutputSignal6 = 10;
    ps.byOutputSignal7 = 7;
    ps.byOutputSignal8 = 0;
    g_DataSetDate = DataSetDate{2024, 3, 7, 10, 15};
    g_VariantFlags.nNominalTorque = 60;
}

// A: basic variant, older generation, no gearbox, no field bus.
inline void BasicFixture() {
    ZeroGlobals();
    CommonValues();
    SetChars(g_ParameterSet.szOrderNumber, "8QA50015EB204AB1");
    SetChars(g_ParameterSet.szFirmwareVersion, "214000000");
    g_ParameterSet.byControlMode = 3;
    g_ParameterSet.byAltControlMode = 255;
    g_VariantFlags.bRotary = 1;
}

// B: advanced variant with a rotary additional gearbox, redundant PROFIBUS and split range.
inline void AdvancedGearboxFixture() {
    ZeroGlobals();
    CommonValues();
    ParameterSet& ps = g_ParameterSet;
    VariantFlags& vf = g_VariantFlags;
    SetChars(ps.szOrderNumber, "8QA53015EB204CB1");
    SetChars(ps.szFirmwareVersion, "305000001");
    vf.bAdvancedVariant = 1;
    vf.bRotary = 1;
    vf.bProfibus = 1;
    vf.bProfibusRedundant = 1;
    vf.bSplitRange = 1;
    ps.wStructureCode1 = (1u << 6) | (1u << 7) | (1u << 11) | (1u << 12) | (1u << 13) | (1u << 14);
    ps.byControlMode = 4;
    ps.byAltControlMode = 8;
    ps.byProfibusAddr1 = 3;
    ps.byProfibusAddr2 = 4;
    ps.byPzd3 = 11;
    ps.byPzd4 = 70;
    ps.byPzd5 = 71;
    ps.byPzd6 = 200;
    ps.byOfs450[0] = 0;  // split range point 1: 0 % at 4.0 mA
    ps.byOfs452[0] = 40;
    ps.byOfs450[1] = 100;  // point 2: 100 % at 20.0 mA
    ps.byOfs452[1] = 200;
    ps.byAddGearboxKind = 1;
    ps.byAddGearboxTypeIndex = 2;
    ps.nAddGearboxRatio = 12345;  // 123.45
    ps.nAddGearboxFactor = 350;   // 3.5
    ps.nAddGearboxMaxOutput = 4000;
    ps.wAddGearboxMaxInputSpeed = 1500;
    ps.nTurnsPerStroke = 125;  // 12.5
    ps.wSignalGearSetting = 75;
    SetChannelEntry(1, 11, 10290);
    SetChannelEntry(2, 70, 10314);
    SetChannelEntry(3, 71, 10315);
}

// C: newer generation, two-channel MODBUS, torque-measuring flange on AE2.
inline void VelorModbusFixture() {
    ZeroGlobals();
    CommonValues();
    ParameterSet& ps = g_ParameterSet;
    VariantFlags& vf = g_VariantFlags;
    SetChars(ps.szOrderNumber, "8QA73015EB204AB1");
    SetChars(ps.szFirmwareVersion, "318211025");
    ps.bNewGeneration = 1;
    vf.bAdvancedVariant = 1;
    vf.bRotary = 1;
    vf.bAnalogExtension = 1;
    vf.bModbus = 1;
    vf.bModbusTwoChannel = 1;
    vf.bBluetoothModule = 1;
    ps.wStructureCode1 = (1u << 0) | (1u << 9);
    ps.wStructureCode2 = (1u << 3) | (1u << 4) | (1u << 5);
    ps.byControlMode = 14;
    ps.byAltControlMode = 6;
    ps.byModbusAddr1 = 247;
    ps.byModbusAddr2 = 12;
    ps.wModbusBaud1 = 6;
    ps.wModbusBaud2 = 9;
    ps.byModbusParity1 = 1;
    ps.byModbusParity2 = 7;
    ps.byModbusMonitorTime1 = 30;
    ps.byModbusMonitorTime2 = 5;
    ps.byFlangeConnection = 2;  // flange on AE2
    ps.byFlangeType = 1;  // 120 Nm flange
    ps.nLcFilter = 1;  // LC filter fitted
    ps.wStatusBitsA = 1;  // device ready
    ps.byModeInput = 1;  // mode input: lock LOCAL/REMOTE
    ps.byEndPosSpeedMode = 2;
    ps.byDcsAcceptTime = 15;
    ps.byConnectivityBt = 1;
    ps.byLcdLanguage = 0;
}

// Text operations as "x y text" lines (" right" after y for right-aligned pieces).
inline QStringList TextLines(const plat::RecordingDrawContext& dc) {
    QStringList lines;
    for (const plat::DrawOp& op : dc.Texts())
        lines << QStringLiteral("%1 %2%3 %4")
                     .arg(op.x)
                     .arg(op.y)
                     .arg(op.align & plat::TA_RIGHT ? " right" : "")
                     .arg(op.text);
    return lines;
}

// `count` text lines from the first line whose text (after the coordinates) equals `text`;
// the coordinates are rebased so that line's y is 0, which keeps the expectations free of
// the blocks above.
inline QStringList Block(const plat::RecordingDrawContext& dc, const QString& text, int count) {
    const auto texts = dc.Texts();
    for (size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].text != text) continue;
        QStringList out;
        const int y0 = texts[i].y;
        for (size_t j = i; j < texts.size() && out.size() < count; ++j)
            out << QStringLiteral("%1 %2%3 %4")
                       .arg(texts[j].x)
                       .arg(texts[j].y - y0)
                       .arg(texts[j].align & plat::TA_RIGHT ? " right" : "")
                       .arg(texts[j].text);
        return out;
    }
    return {};
}

inline bool HasText(const plat::RecordingDrawContext& dc, const QString& text) {
    const auto texts = dc.Texts();
    return std::any_of(texts.begin(), texts.end(), [&](const plat::DrawOp& op) { return op.text == text; });
}

}  // namespace sheet_test
