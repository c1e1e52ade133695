#pragma once
// Window timers fired by hand in tests, on a clock that only moves when told.

#include <cstdint>

#include "platform/Timers.h"

namespace plat {

class FakeTickClock;

// Switches every timer started during its lifetime to manual firing: timers fall due on
// plat::GetTickCount, and the test moves a FakeTickClock forward and lets the due ones fire.
class ManualTimers {
public:
    ManualTimers();
    ~ManualTimers();
    ManualTimers(const ManualTimers&) = delete;
    ManualTimers& operator=(const ManualTimers&) = delete;

    // Fires every timer due at the current tick count (each once, earliest first). Returns
    // how many fired.
    int RunDue();
    // Moves `clock` forward by `ms` in steps to each timer's due time, firing timers as they
    // fall due (a handler may move the clock further, start or kill timers). Returns how many fired.
    int Advance(FakeTickClock& clock, uint32_t ms);
    // Number of running timers.
    int Pending() const;
};

}  // namespace plat
