#pragma once
// The service jobs: control-word exchange (10), local/remote check (12), clearing the fault
// history (16), the output simulation (18), the MIRADEX switches (19), the potentiometer
// deviation (20), the minimum/maximum reset (21), the position-transmitter exchange (22, 23)
// and the service flag (24). Each ends with the dispatcher's job-done value 1 (finished) or
// 2 (failed: given up, refused, or not supported by the connected firmware), so a dialog
// that waits never shows data that was not read.

#include <cstdint>

class CJobDispatcher;
class CParDoc;
class JobUi;

// What the service jobs read from and send to the actuator beside the parameter set.
struct ServiceData {
    // Position transmitter (jobs 22 and 23).
    uint16_t wTransmitterFlags = 0;   // register 9
    int32_t nEndPosition1 = 0;        // register 0xA6, transmitter counts
    int32_t nEndPosition2 = 0;        // register 0xA7
    int32_t nTransmitterRef = 0;      // reading the end positions refer to
    int32_t nTransmitterReading = 0;  // register 0x15 as last read
    // Potentiometer deviation (job 20): register 0x1F5, -1 while no job 20 runs; its low
    // word is the deviation (0xFFFF "Ok"), its high word the direction (0 none, 1 left,
    // 2 right; 0xFFFF no value).
    int32_t nPotDeviation = -1;
    uint16_t wPotiDeviation = 0xFFFF;
    uint16_t wPotiDirection = 0xFFFF;
    uint32_t dwServiceFlag = 0;  // register 0xD1 (job 24)
};
extern ServiceData g_ServiceData;

// The simulation dialogs set these while they are open; job 18 sends the document's
// simulation block for the open one and ends once both are clear.
extern int g_bSimuLTActive;
extern int g_bSimuPBActive;

// Moves both end positions by the difference between the new transmitter reading and the
// reading they refer to, and makes the new reading the reference (32-bit wrap-around).
void ShiftEndPositions();

// Registers jobs 10, 12, 16, 17, 18, 19, 20, 21, 22, 23 and 24 with `dispatcher`, working on
// `doc`; `ui` may be null.
void RegisterServiceJobs(CJobDispatcher& dispatcher, CParDoc& doc, JobUi* ui);
