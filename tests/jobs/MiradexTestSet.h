#pragma once
// A parameter set and MIRADEX readings that agree, for the comparison and dialog tests: every
// switch asked off and read off, 350 1/min (step code 13 above the first code 10), torque
// steps 2 (closing) and 4 (opening). The rest of the set and the variant flags are cleared.

#include "jobs/JobGlobals.h"
#include "model/ParameterSet.h"
#include "model/VariantFlags.h"

namespace miradex_test {

inline void UseAgreeingSet() {
    g_ParameterSet = ParameterSet{};
    g_VariantFlags = VariantFlags{};
    ParameterSet& ps = g_ParameterSet;
    ps.bySpeedStepFirst = 10;
    ps.bySpeedStepTop = 16;
    g_VariantFlags.nTopRelativeSpeed = 1000;
    ps.wSpeedOpen = 350;
    ps.byTorqueClose = 2;
    ps.byTorqueOpen = 4;
    ps.wStructureCode1 = 0x0001;  // bit 0 set: switch 1 asked off
    ps.byOutputSignal3 = 0;
    ps.byControlMode = 6;
    g_MiradexReadings = {0x00, 13, 2, 4};
}

}  // namespace miradex_test
