#include "jobs/LiveRegisters.h"

#include "model/FactoryValues.h"
#include "model/ParameterSet.h"
#include "model/VariantFlags.h"

namespace {

// The signed values travel as 16-bit words; the upper half of the register carries no sign of
// its own.
int16_t Signed16(uint32_t value) {
    return int16_t(uint16_t(value));
}

}  // namespace

bool StoreStatusRegister(uint16_t reg, uint32_t value) {
    ParameterSet& ps = g_ParameterSet;
    LiveValues& live = g_LiveValues;
    switch (reg) {
        case 6:
            live.wMotorCurrent = uint16_t(value);
            return true;
        case 9:
            // The option word: the fitted hardware the decoder and the pages go by.
            ps.wElectronicUnit = uint16_t(value);
            return true;
        case 10:
            // The first status word (bit 0 ready), as every live reply carries it as well.
            ps.wStatusBitsA = uint16_t(value);
            return true;
        case 14:
            ps.fOfs122 = float(value) / 100.0f;
            return true;
        case 16:
            ps.fMotorTemperature = float(Signed16(value));
            // The service page's reset of the peak motor temperature takes the same reading.
            g_FactoryValues.fMotorTemp = ps.fMotorTemperature;
            return true;
        case 18:
            ps.sAnalogIn1 = Signed16(value);
            ps.sAnalogIn2 = Signed16(value >> 16);
            return true;
        case 19:
            ps.byBinaryInputs = uint8_t(value);
            return true;
        case 28:
            // Six flags; the fibre-optic lamp follows the register as just read.
            ps.wEquipmentWord = uint16_t(value & 0x3F);
            g_VariantFlags.bStandardElectronics = int32_t(value & 1);
            live.bFibreOptic = int32_t((value >> 1) & 1);
            return true;
        case 29:
            ps.fElectronicsTemperature = float(Signed16(value));
            // Likewise for the reset of the electronics-temperature extremes.
            g_FactoryValues.fElectronicsTemp = ps.fElectronicsTemperature;
            return true;
        case 558:
            live.sFlangeTorque = Signed16(value);
            return true;
        case 559:
            live.sFlangeOffset = Signed16(value);
            return true;
        default:
            return false;
    }
}
