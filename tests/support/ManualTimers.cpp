#include "support/ManualTimers.h"

#include "support/FakeTickClock.h"

namespace plat {
namespace {

// Signed distance on the wrapping 32-bit clock: negative or zero when `due` has come.
int32_t Until(uint32_t due, uint32_t now) {
    return static_cast<int32_t>(due - now);
}

}  // namespace

ManualTimers::ManualTimers() {
    EnterManualTimerMode();
}

ManualTimers::~ManualTimers() {
    LeaveManualTimerMode();
}

int ManualTimers::RunDue() {
    return FireDueTimers();
}

int ManualTimers::Advance(FakeTickClock& clock, uint32_t ms) {
    const uint32_t end = clock.Now() + ms;
    int fired = RunDue();
    for (;;) {
        // The next due time not later than the end.
        const uint32_t now = clock.Now();
        if (Until(end, now) <= 0) break;
        const std::optional<uint32_t> due = NextManualTimerDue(end);
        const uint32_t next = due.value_or(end);
        if (Until(next, now) > 0) clock.Set(next);
        const int n = RunDue();
        fired += n;
        if (!due && n == 0) break;
    }
    if (Until(end, clock.Now()) > 0) clock.Set(end);
    fired += RunDue();
    return fired;
}

int ManualTimers::Pending() const {
    return ManualTimerCount();
}

}  // namespace plat
