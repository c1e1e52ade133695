#pragma once
// The register walk of the parameter write: which register follows which, by firmware number
// and device variant, and the value each register is written with.

#include <cstdint>

struct WriteWalkContext {
    int64_t fw = 0;  // firmware number of the set being written
    bool advanced = false;
    bool basicForAdvanced = false;  // a basic set goes into an advanced actuator
    bool processData = false;       // the four process-data bytes are valid
    bool smallPartTurn = false;
    bool partTurnQ = false;
    bool splitRange = false;
    bool travelDependentSpeed = false;
    bool travelDependentTimes = false;
    bool externalSpeedSetpoint = false;
};

// Register 0 ends pass 1 (the walk writes 0 into register 0 there).
constexpr uint16_t kWriteWalkEndMark = 561;
// Register after the last one of pass 2.
constexpr uint16_t kWriteWalkPass2End = 62;

// From the parameter set and the variant flags.
WriteWalkContext CurrentWriteWalkContext(bool basicForAdvanced);

// First register after register 0 echoed `echo` (211 starts pass 1, other non-zero values
// lead to pass 2 at register 60). Echo 0 is the walk's end and is decided by the walk.
uint16_t WriteWalkStart(uint32_t echo, const WriteWalkContext& c);
// The register after `reg` in pass 1 or 2. `deadBand` is the flag that reorders 280-282
// after a refused 280; the jump from 280 clears it.
uint16_t WriteWalkNext(uint16_t reg, const WriteWalkContext& c, int& deadBand);
// The one software-function block a set carries.
uint16_t WriteFunctionRule(const WriteWalkContext& c);

// The next index of the fieldbus write walk after `idx`.
uint16_t ProfibusWriteNext(uint16_t idx, const WriteWalkContext& c);
// Its first index.
uint16_t ProfibusWriteStart(const WriteWalkContext& c);

// The 32-bit value register `reg` is written with, from the parameter set (register 0 and
// registers without a source give 0).
uint32_t WriteWalkValue(uint16_t reg);
