#pragma once
// Everything the model holds about the actuator or the file the current set came from: the
// set itself, its variant flags and date, and the values kept beside it (converter power,
// factory extremes, live temperatures, the live copies, the file mark, the torque-curve mark).
// A step that may have to give the set back (a refused load, a read that breaks) takes this
// whole state, never the set alone, so no value of the other actuator or file survives the
// undo. docs/parameters.md ("State beside the set") lists what each event does to each value.

#include <cstdint>

#include "model/FactoryValues.h"
#include "model/ParameterSet.h"
#include "model/VariantFlags.h"

struct DocumentState {
    ParameterSet set{};
    VariantFlags flags{};
    DataSetDate date{};
    FactoryValues factory{};
    LiveValues live{};
    int loadedFromFile = 0;
    int curvePresent = 0;     // the reset before a read clears it; a broken read gives it back
    uint32_t linkEvents = 0;  // LinkEventCount() when the state was taken

    static DocumentState Take();
    void Restore() const;
};

// A link event took the set away from its actuator (a disconnect, a connect to another
// actuator): the set's valid marker becomes 0xFF and the event is counted. A state taken
// before the event never brings the old marker back.
void MarkSetLeftByLink();
uint32_t LinkEventCount();

// The values beside the set that describe one actuator: a new set or a loaded file starts
// without them (converter power 0, extremes 0, live temperatures "not available", live
// copies empty).
void ResetActuatorValuesBesideSet();
