#pragma once
// Timers by id on a window, as the classic window timer: SetTimer(id, ms) starts or restarts
// timer `id` of its owner, KillTimer(id) stops it, and every period OnTimer(id) runs on the
// user-interface thread. A late timer fires once, never in a burst to catch up.
//
// Normally every timer is a QTimer. Under ManualTimers (tests) no QTimer is used: timers fall
// due on plat::GetTickCount, and the test moves a FakeTickClock forward and lets the due ones
// fire, so poll periods and time-outs are tested without sleeping.

#include <cstdint>
#include <map>
#include <memory>

namespace plat {

class FakeTickClock;

class TimerOwner {
public:
    TimerOwner() = default;
    virtual ~TimerOwner();
    TimerOwner(const TimerOwner&) = delete;
    TimerOwner& operator=(const TimerOwner&) = delete;

    // Starts (or restarts with the new period) timer `id`; returns id, or 0 for id 0.
    // Periods below 10 ms are raised to 10 ms.
    unsigned SetTimer(unsigned id, uint32_t elapseMs);
    // False when the timer was not running.
    bool KillTimer(unsigned id);
    bool IsTimerRunning(unsigned id) const;
    // Stops every timer of this owner (a window does when it is destroyed).
    void KillAllTimers();

    virtual void OnTimer(unsigned id) { (void)id; }
};

// Switches every timer started during its lifetime to manual firing.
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
