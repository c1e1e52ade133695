#pragma once
// The MIRADEX potentiometer readings (10-bit, 0..1023) as steps.

#include <cstdint>

// Speed potentiometer: the absolute speed-step code (the set's first step code included).
uint8_t SpeedStepFromPotReading(uint16_t reading);
// Torque potentiometers: step 0..7 (0 = 100 %, each step 10 % less).
uint8_t TorqueStepFromPotReading(uint16_t reading);
