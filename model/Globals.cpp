/*
 * Defines the mode and job flags, each starting at zero.
 */
#include "model/Globals.h"

int g_bCyclicUpdate = 0;
int g_bLoadedFromFile = 0;
int g_bResetAfterRead = 0;
int g_bComBusy = 0;
int g_bJobActive = 0;
int g_bPendingWrite = 0;
int g_nJobStep = 0;
int g_nRecordingState = 0;
int g_bCurvePresent = 0;
