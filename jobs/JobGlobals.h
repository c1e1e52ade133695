#pragma once
// Process-wide state of the communication jobs that pages, dialogs and the start-up read.

#include <cstdint>

// g_nPollPeriod, g_nJobStartTick and g_bReadFromActuator live with the dispatcher.
#include "jobs/JobDispatcher.h"

extern int g_bAbortRequested;           // Cancel of the progress window: the running job stops
extern uint16_t g_nRecordingMinutes;    // data recording: duration, 1..1000
extern int g_bRecordingActive;          // data recording: cleared when the job has ended
extern int g_bMiradexRead;              // the MIRADEX switches were read
extern uint16_t g_wWriteCompatibility;  // low word of the actuator's compatibility register
extern int g_bCyclicFullWalk;           // the next cyclic read begins with a complete walk

// The MIRADEX switch byte and the three potentiometer steps read from the actuator.
struct MiradexReadings {
    uint8_t nMiradexDipSwitches = 0;
    uint8_t nMiradexSpeedStep = 0;
    uint8_t nMiradexTorqueStep1 = 0;
    uint8_t nMiradexTorqueStep2 = 0;
};
extern MiradexReadings g_MiradexReadings;

// What the version read found on the connected actuator.
struct ConnectedActuator {
    char16_t szFirmwareVersion[10] = {};
    char16_t szOrderTail[5] = {};  // order-number characters 13..16
};
extern ConnectedActuator g_ConnectedActuator;
// Its firmware number (0 before a version read).
int64_t ConnectedFirmwareNumber();

// The request mailbox of the fieldbus read: the fieldbus side answers a posted register
// with its value before the next timer tick.
struct ProfibusMailbox {
    int bRequest = 0;
    uint16_t nRegister = 0;
    uint32_t dwValue = 0;
};
extern ProfibusMailbox g_ProfibusMailbox;
// Called a tick after posting: true when the request is still posted, i.e. nobody served it
// and the mailbox holds no answer. The request is then withdrawn, the progress window closed
// and the connection message shown.
bool MailboxUnanswered();

// A job holds the link: a job step or an active job, the live update or a data recording.
// Until it ends the link is neither switched, ended nor chosen anew.
bool LinkHeldByJob();
// For a command that would change the link: when a job holds it, says so in a message box and
// returns true (the caller then does nothing).
bool RefuseLinkChangeDuringJob();

// Access value of the service registers: 67 when the firmware number `connected` (or, when it
// is 0, none was identified) is above 2.29, or the set's firmware lies above 1.54 and below
// 2.00; 38 otherwise.
uint8_t TargetAccessValue(int64_t connected, int64_t stored);
