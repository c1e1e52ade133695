#pragma once
// The actuator's real-time clock: job 26 reads it into g_ActuatorClock, job 27 sets it from
// g_ActuatorClock. Both first identify the actuator and refuse (message 10688, job failed)
// when its firmware has no clock: firmware up to 3.04 build 000000, or a device code other
// than '4'.

#include <cstdint>

class CJobDispatcher;
class CParDoc;
class JobUi;

struct ActuatorClock {
    uint16_t year = 0;       // years since 2000
    uint16_t month = 0;      // 1..12
    uint16_t day = 0;        // 1..31
    uint16_t dayOfWeek = 0;  // 0 Sunday
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    int bClockValid = 0;  // register 205 read 0
};
extern ActuatorClock g_ActuatorClock;

// Value of register 203 from the clock (bytes 3..0: year, month, day of week, day) and of
// register 204 (bytes 2..0: hour, minute, second), and back.
uint32_t ClockDateRegister(const ActuatorClock& c);
uint32_t ClockTimeRegister(const ActuatorClock& c);
void SetClockDate(ActuatorClock& c, uint32_t value);
void SetClockTime(ActuatorClock& c, uint32_t value);

// True when the identified actuator (firmware number, order-number character 13) keeps a
// clock.
bool ActuatorHasClock(int64_t firmware, char16_t deviceCode);

// Registers jobs 26 and 27 with `dispatcher`, working on `doc`.
void RegisterClockJobs(CJobDispatcher& dispatcher, CParDoc& doc, JobUi* ui);
