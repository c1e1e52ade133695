/*
 * Maps factory register numbers to fields of g_ParameterSet through one table of offsets and
 * widths, so reading a register's value and storing one from the short walk both go through the
 * same field. FactoryRegisterValue reads the field at its width, and StoreShortWalkRegister writes
 * it. Registers outside the table (98, 119, 122, 166-169, 171) are handled in a switch that sets
 * their own fields and known flags.
 */
#include "jobs/FactoryRegisters.h"

#include <cstddef>
#include <cstring>

#include "jobs/ServiceJobs.h"
#include "model/FactoryValues.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"

namespace {

// Offset and width come from ParameterSet itself, so a change of a field's type changes what is
// read and stored here without touching the table.
#define FR(reg, m) \
    { uint16_t(reg), uint16_t(offsetof(ParameterSet, m)), uint8_t(sizeof(ParameterSet::m)) }

const FactoryRegister kFactoryRegisters[] = {
    FR(91, byAaOffset),       FR(92, wAaSlope),        FR(93, byProcessValueOffset), FR(94, wProcessValueSlope),
    FR(95, bySetpointOffset), FR(96, wSetpointSlope),  FR(97, byMotorTempOffset),    FR(99, byP078Right),
    FR(100, byP081Left),      FR(101, byP081Right),    FR(116, byMaxMotorTemp),      FR(117, wAdcClosed),
    FR(118, wAdcOpen),        FR(120, byRunTimeFlags), FR(121, dwRunTimeFrames),
};

#undef FR

unsigned char* FieldOf(const FactoryRegister& r) {
    return reinterpret_cast<unsigned char*>(&g_ParameterSet) + r.offset;
}

constexpr uint16_t kCorrection = 98;
constexpr uint16_t kLastFactoryRegister = 121;

}  // namespace

std::span<const FactoryRegister> FactoryRegisters() {
    return kFactoryRegisters;
}

uint32_t FactoryRegisterValue(const FactoryRegister& r) {
    const unsigned char* p = FieldOf(r);
    // Widths 1 and 2 are widened to an unsigned 32-bit value; any other width is read as 4 bytes.
    // memcpy avoids an unaligned access at the field's offset.
    switch (r.width) {
        case 1:
            return *p;
        case 2: {
            uint16_t w = 0;
            std::memcpy(&w, p, 2);
            return w;
        }
        default: {
            uint32_t d = 0;
            std::memcpy(&d, p, 4);
            return d;
        }
    }
}

bool StoreShortWalkRegister(uint16_t reg, uint32_t value) {
    ParameterSet& ps = g_ParameterSet;
    FactoryValues& fv = g_FactoryValues;
    // The table is searched first, so a register listed there never reaches the switch below;
    // register 98 is not in the table and goes to the switch.
    for (const FactoryRegister& r : kFactoryRegisters) {
        if (r.reg != reg) continue;
        // The register's value in the field's width, as the write gives it back.
        std::memcpy(FieldOf(r), &value, r.width);
        if (reg == kLastFactoryRegister) ps.bFactoryValuesKnown = 1;
        return true;
    }
    switch (reg) {
        case kCorrection:
            SetGenerationCorrection(uint8_t(value));
            ps.bCorrection98Known = 1;
            return true;
        case 119:
            ps.wSetupDone = uint16_t(value);
            ps.bSetupDoneKnown = 1;
            return true;
        case 122:
            ps.byValidMarker = uint8_t(value);
            return true;
        case 166:
            g_ServiceData.nEndPosition1 = int32_t(value);
            return true;
        case 167:
            // 0xA7 follows 0xA6 in the walk: with it both end positions are this actuator's.
            g_ServiceData.nEndPosition2 = int32_t(value);
            ps.bEndPositionsKnown = 1;
            return true;
        case 168:
            // The cast through uint8_t keeps the low byte and then reads it as signed: 0xF6
            // becomes -10.
            fv.cMinElectronicsTemp = int8_t(uint8_t(value));
            return true;
        case 169:
            fv.cMaxElectronicsTemp = int8_t(uint8_t(value));
            return true;
        case 171:
            fv.dwMaxSwitchingRate = value;
            return true;
        default:
            return false;
    }
}
