#include "jobs/LiveRegisters.h"

#include "model/FactoryValues.h"
#include "model/ParameterSet.h"

bool StoreLiveMeasurement(uint16_t reg, uint32_t value) {
    LiveValues& live = g_LiveValues;
    // The signed values travel as 16-bit words; the upper half of the register carries no
    // sign of its own.
    switch (reg) {
        case 6:
            live.wMotorCurrent = uint16_t(value);
            return true;
        case 16:
            live.fMotorTemperature = float(int16_t(uint16_t(value)));
            // The service page's reset of the peak motor temperature takes the same reading.
            g_FactoryValues.fMotorTemp = live.fMotorTemperature;
            return true;
        case 18:
            live.sAnalogIn1 = int16_t(uint16_t(value));
            live.sAnalogIn2 = int16_t(uint16_t(value >> 16));
            return true;
        case 19:
            g_ParameterSet.byBinaryInputs = uint8_t(value);
            return true;
        case 558:
            live.sFlangeTorque = int16_t(uint16_t(value));
            return true;
        case 559:
            live.sFlangeOffset = int16_t(uint16_t(value));
            return true;
        default:
            return false;
    }
}
