#pragma once
// The service page's values that are no fields of the parameter set (the corrections, raw end
// positions, run time, peak motor temperature and the low-temperature option are:
// g_ParameterSet.byAaOffset ... dwRunTimeFrames, byLowTemperature): the converter power,
// electronics temperature extremes and switching rate, HART identification, and the two live
// temperatures the reset buttons of that page refer to. The ".ste" file does not hold them.

#include <cstdint>

struct FactoryValues {
    // Converter power in tens of watts, as the read's compatibility word reports it
    // (register 111); 0 after the reset, so a set from a file shows no power.
    uint32_t dwNominalPower = 0;
    // The short walk of a read fills these from the actuator (registers 168, 169 and 171);
    // the min/max reset sends the two temperatures back as the page set them.
    int8_t cMinElectronicsTemp = 0;  // °C
    int8_t cMaxElectronicsTemp = 0;
    uint32_t dwElectronicsTempReset = 0;
    uint32_t dwMaxSwitchingRate = 0;
    uint32_t dwHartRevision = 0;
    // Live values of the cyclic read, kNoValue (-8000) while unknown: motor temperature in
    // hundredths, electronics temperature in tenths of a degree.
    float fMotorTemp = -8000.0f;
    float fElectronicsTemp = -8000.0f;

    bool operator==(const FactoryValues&) const = default;
};

extern FactoryValues g_FactoryValues;
