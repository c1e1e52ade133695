#pragma once
// The job timers as a recorder for driving jobs by hand: one armed timer at a time (jobs hand
// over by arming the next one) and the period it was armed with.

#include <cstdint>

#include "jobs/JobDispatcher.h"

namespace jobtest {

class TimerRecorder : public JobTimers {
public:
    unsigned SetTimer(unsigned id, uint32_t ms) override {
        armed = id;
        period = ms;
        return id;
    }
    bool KillTimer(unsigned id) override {
        const bool was = armed == id;
        if (was) armed = 0;
        return was;
    }
    unsigned armed = 0;
    uint32_t period = 0;
};

}  // namespace jobtest
