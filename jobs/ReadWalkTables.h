#pragma once
// The register walk of the parameter read: which register follows which, by firmware number
// and device variant, and where each register's value goes in the parameter set.

#include <cstdint>

struct WalkContext {
    int64_t fw = 0;  // firmware number of the set as read so far
    bool advanced = false;
    bool splitRange = false;
    bool travelDependentTimes = false;
    bool sign11 = false;       // bit 15 of register 11
    bool firstPass11 = false;  // register 11 has been read once
};

// The walk's jump after `reg` in the main walk (downwards): the register a, whose
// predecessor a - 1 comes next, or -1 when the walk just goes on with reg - 1.
// Registers 0, 11 and 137 have side effects and are decided by the walk itself.
int MainWalkJump(uint16_t reg, const WalkContext& c);
// The next register of the main walk after `reg`, with jump a applied (-1: none).
uint16_t MainWalkNext(uint16_t reg, int a, const WalkContext& c);
// The next register of the short walk (upwards) after `reg`.
uint16_t ShortWalkNext(uint16_t reg, const WalkContext& c);

// Stores a value of the main walk (registers other than the identity texts and numbers,
// which the walk assembles itself). False when the register has no field. Every register the
// write walk sends is stored as the exact inverse of how it is sent.
bool StoreWalkRegister(uint16_t reg, uint32_t value);
