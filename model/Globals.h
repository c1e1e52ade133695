#pragma once
// Process-wide mode and job flags that the model reads or clears. The communication layer
// and the user interface set them; they are defined here because the parameter-set reset
// and the live-value accessors need them.

#include <cstdint>

extern int g_bCyclicUpdate;    // cyclic live read running: accessors return the live copies
extern int g_bLoadedFromFile;  // the set came from a ".ste" file
extern int g_bResetAfterRead;
extern int g_bComBusy;    // a communication step runs
extern int g_bJobActive;  // a communication job is active
extern int g_bPendingWrite;
extern int g_nJobStep;         // the job dispatcher's step word
extern int g_nRecordingState;  // the data recording's state word
extern int g_bCurvePresent;    // a torque curve is loaded
