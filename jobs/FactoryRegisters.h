#pragma once
// The factory data that the short walk of a read takes from the actuator (under the service
// access code) and the factory write sends back: one table, so both directions use the same
// register, field and width.
//
//   registers 91-97, 99-101   corrections of the control electronics, motor, gearbox, converter
//   register 98               the factory correction (kept by firmware generation)
//   registers 116-118         peak motor temperature, raw end positions CLOSED and OPEN
//   register 119              the "parametrisation OK" mark (not in the file)
//   registers 120, 121        run-time flags and run time in frames
//   registers 166, 167        transmitter end positions (not in the file; the factory write
//                             sends them back only after a read filled them)
//   registers 168, 169, 171   electronics temperature extremes and peak switching rate (not in
//                             the file, not written back)

#include <cstdint>
#include <span>

struct FactoryRegister {
    uint16_t reg;
    uint16_t offset;  // of the field in ParameterSet
    uint8_t width;    // bytes
};

// The factory registers kept in parameter-set fields that the ".ste" file stores and the
// factory write sends (98 is not among them: it has its own generation rule).
std::span<const FactoryRegister> FactoryRegisters();

// The value of a factory register as the set holds it.
uint32_t FactoryRegisterValue(const FactoryRegister& r);

// Stores a register of the short walk; false when the register carries nothing the program
// keeps. Register 121, the last factory register, marks the factory data as known.
bool StoreShortWalkRegister(uint16_t reg, uint32_t value);
