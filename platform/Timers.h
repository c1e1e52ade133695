#pragma once
// Timers by id on a window, as the classic window timer: SetTimer(id, ms) starts or restarts
// timer `id` of its owner, KillTimer(id) stops it, and every period OnTimer(id) runs on the
// user-interface thread. A late timer fires once, never in a burst to catch up.
//
// Normally every timer is a QTimer. In manual mode (the hook below for driving timers by hand)
// no QTimer is used: timers fall due on plat::GetTickCount and fire only when FireDueTimers is
// called, so a caller that controls the tick source tests poll periods and time-outs without
// sleeping.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace plat {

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

// The hook for driving timers by hand. Between EnterManualTimerMode and LeaveManualTimerMode
// every timer started uses no QTimer. The mode nests; the last leave drops the manual timers
// still running.
void EnterManualTimerMode();
void LeaveManualTimerMode();
// Fires every manual timer due at the current tick count (each once, earliest first; a
// handler may start or kill timers). Returns how many fired.
int FireDueTimers();
// The earliest due time of the running manual timers that lies before `limit` on the wrapping
// tick count; nothing when none does.
std::optional<uint32_t> NextManualTimerDue(uint32_t limit);
// Number of running manual timers.
int ManualTimerCount();

}  // namespace plat
