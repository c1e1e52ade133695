// Reading and setting the actuator's real-time clock (registers 203..205).

#include "jobs/ClockJobs.h"
#include "jobs/JobGlobals.h"
#include "jobs/ServiceStep.h"
#include "jobs/StepExchange.h"
#include "jobs/TransferProgress.h"
#include "link/CommState.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "platform/Strings.h"

namespace {

constexpr unsigned kIdsReadClock = 10682;  // "Lese Datum und Uhrzeit aus Antrieb"
constexpr unsigned kIdsSetClock = 10683;   // "Setze Datum und Uhrzeit im Antrieb"

// Byte n of the value, with 0 the lowest. For example, Byte(0x12345678, 1) is 0x56.
uint16_t Byte(uint32_t value, int n) {
    return uint16_t((value >> (8 * n)) & 0xFF);
}

}  // namespace

ActuatorClock g_ActuatorClock;

// Year goes in the top byte, then month, day of week and day, each cut to its low 8 bits.
// SetClockDate splits the value the same way.
uint32_t ClockDateRegister(const ActuatorClock& c) {
    return uint32_t(c.year & 0xFF) << 24 | uint32_t(c.month & 0xFF) << 16 | uint32_t(c.dayOfWeek & 0xFF) << 8 |
           uint32_t(c.day & 0xFF);
}

// Hour goes in bits 16-23, minute in bits 8-15 and second in bits 0-7. The top byte is zero.
uint32_t ClockTimeRegister(const ActuatorClock& c) {
    return uint32_t(c.hour & 0xFF) << 16 | uint32_t(c.minute & 0xFF) << 8 | uint32_t(c.second & 0xFF);
}

void SetClockDate(ActuatorClock& c, uint32_t value) {
    c.year = Byte(value, 3);
    c.month = Byte(value, 2);
    c.dayOfWeek = Byte(value, 1);
    c.day = Byte(value, 0);
}

void SetClockTime(ActuatorClock& c, uint32_t value) {
    c.hour = Byte(value, 2);
    c.minute = Byte(value, 1);
    c.second = Byte(value, 0);
}

// A clock needs firmware number 304000001 or higher and device code '4'.
bool ActuatorHasClock(int64_t firmware, char16_t deviceCode) {
    return firmware >= 304000001 && deviceCode == u'4';
}

// Called once per tick, with the step kept in m_Service.nClockRead. The steps are: 0 opens the
// link, 1 writes the service access, 2 to 4 read registers 203 to 205, and later steps close the
// link. A step advances only on kStepAnswered, so an unanswered exchange repeats the same step on
// the next call.
int CParDoc::ReadDateTimeStep() {
    int& step = m_Service.nClockRead;
    StopServiceAt(step, 5);
    int r = kStepRunning;
    switch (step) {
        case 0:
            TransferWindow().Start(plat::LoadResString(kIdsReadClock), 5);
            r = StepOpenLink(*this);
            if (r == kStepAnswered) step = 1;
            if (r == kStepGivenUp) break;
            // While the link is still opening this returns 1. A given-up open goes on to
            // AfterServiceRequest.
            return 1;
        case 1:
            r = StepExchange(*this, 0x2000, 0, ServiceAccessValue());
            break;
        case 2:
            r = StepExchange(*this, 0x1000, 203, 0);
            if (r == kStepAnswered) SetClockDate(g_ActuatorClock, g_dwValue);
            break;
        case 3:
            r = StepExchange(*this, 0x1000, 204, 0);
            if (r == kStepAnswered) SetClockTime(g_ActuatorClock, g_dwValue);
            break;
        case 4:
            r = StepExchange(*this, 0x1000, 205, 0);
            // The clock counts as valid only when register 205 reads 0.
            if (r == kStepAnswered) g_ActuatorClock.bClockValid = g_dwValue == 0 ? 1 : 0;
            break;
        default:
            if (StepCloseServiceLink(*this, step, r)) return 0;
            break;
    }
    if (r == kStepAnswered) ++step;
    return AfterServiceRequest(r, step, 1);
}

// The same walk as the read, but it writes the date and time from g_ActuatorClock to 203 and 204.
// Register 205 is not written.
int CParDoc::WriteDateTimeStep() {
    int& step = m_Service.nClockWrite;
    StopServiceAt(step, 4);
    int r = kStepRunning;
    switch (step) {
        case 0:
            TransferWindow().Start(plat::LoadResString(kIdsSetClock), 4);
            r = StepOpenLink(*this);
            if (r == kStepAnswered) step = 1;
            if (r == kStepGivenUp) break;
            return 1;
        case 1:
            r = StepExchange(*this, 0x2000, 0, ServiceAccessValue());
            break;
        case 2:
            r = StepExchange(*this, 0x2000, 203, ClockDateRegister(g_ActuatorClock));
            break;
        case 3:
            r = StepExchange(*this, 0x2000, 204, ClockTimeRegister(g_ActuatorClock));
            break;
        default:
            if (StepCloseServiceLink(*this, step, r)) return 0;
            break;
    }
    if (r == kStepAnswered) ++step;
    return AfterServiceRequest(r, step, 1);
}
