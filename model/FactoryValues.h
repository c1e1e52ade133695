#pragma once
// The actuator's factory values edited on the service page (correction values of the control
// electronics and of motor, gearbox and converter, raw end positions of a potentiometer
// actuator, run time, peak temperatures and switching rate, HART and hardware identification)
// and the two live temperatures the reset buttons of that page refer to. The ".ste" file does
// not hold them; the parameter set's own fields (order number, first serial number, speeds,
// fault words) stay in g_ParameterSet.

#include <QString>
#include <cstdint>

struct FactoryValues {
    uint8_t byAaOffset = 0;  // analog output offset
    uint16_t wAaSlope = 12356;
    uint16_t wAdcOpen = 994;  // potentiometer counts of the end positions
    uint16_t wAdcClosed = 30;
    uint32_t dwRunTimeFrames = 0;
    uint8_t byRunTimeFlags = 0;  // bit 7: the run time was measured
    uint8_t bySpeedTableBase = 0;
    uint32_t dwNominalPower = 0;  // tens of watts
    uint8_t byMaxMotorTemp = 0;
    uint8_t byMotorTempOffset = 0;
    int8_t cP078Left = 0;
    int8_t cP078Right = 0;
    uint8_t byP081Left = 0;
    uint8_t byP081Right = 0;
    uint8_t byProcessValueOffset = 0;
    uint16_t wProcessValueSlope = 25100;
    uint8_t bySetpointOffset = 0;
    uint16_t wSetpointSlope = 25100;
    uint8_t byLowTemperature = 0;
    int8_t cMinElectronicsTemp = 0;  // °C
    int8_t cMaxElectronicsTemp = 0;
    uint32_t dwElectronicsTempReset = 0;
    uint32_t dwMaxSwitchingRate = 0;
    uint32_t dwHartRevision = 0;
    int bHwInfoValid = 0;
    QString szHwRevision;
    QString szHwSerial;
    // Live values of the cyclic read, kNoValue (-8000) while unknown: motor temperature in
    // hundredths, electronics temperature in tenths of a degree.
    float fMotorTemp = -8000.0f;
    float fElectronicsTemp = -8000.0f;

    bool operator==(const FactoryValues&) const = default;
};

extern FactoryValues g_FactoryValues;
