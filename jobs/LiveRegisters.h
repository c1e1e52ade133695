#pragma once
// The status and measured registers that the parameter read and the cyclic read both fetch.
// Both walks store them here, so a register lands in the same field whichever walk read it:
//
//   register 6        current in the DC link (motor current), A x 10        live copy
//   register 9        option word (fitted hardware)                        wElectronicUnit
//   register 10       first status word (bit 0 ready)                      wStatusBitsA
//   register 14       hundredths                                           fOfs122
//   register 16       motor temperature, hundredths of a degree            fMotorTemperature
//   register 18       raw analogue inputs: AE1 low word, AE2 high word     sAnalogIn1, sAnalogIn2
//   register 19       raw binary inputs: bits 0 ZU, 1 AUF, 2 STOPP, 3 NOT  byBinaryInputs
//   register 28       equipment word: bit 0 standard electronics, bit 1    wEquipmentWord
//                     fibre-optic bus
//   register 29       electronics temperature, tenths of a degree          fElectronicsTemperature
//   registers 558/559 torque-measuring flange: value and offset, Nm x 10   live copies
//
// The temperatures arrive as signed 16-bit values; -8000 says the actuator has none.

#include <cstdint>

// Stores `value` of register `reg`; false when the register is none of the above.
bool StoreStatusRegister(uint16_t reg, uint32_t value);
