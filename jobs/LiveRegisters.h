#pragma once
// Where the measured values that the cyclic read and the flange zero adjustment fetch land:
// the live copies of the observe page (the motor temperature also in the service page's copy),
// and the binary inputs in the parameter set.
//
//   register 6        current in the DC link (motor current), A x 10
//   register 16       motor temperature, hundredths of a degree (-8000: not available)
//   register 18       raw analogue inputs: AE1 in the low word, AE2 in the high word, mA x 500
//   register 19       raw binary inputs: bits 0 ZU, 1 AUF, 2 STOPP, 3 NOT, 4 Mode
//   registers 558/559 torque-measuring flange: value and offset, Nm x 10

#include <cstdint>

// Stores `value` of register `reg`; false when the register carries none of these values.
bool StoreLiveMeasurement(uint16_t reg, uint32_t value);
