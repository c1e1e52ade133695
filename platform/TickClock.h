#pragma once
// A millisecond tick count that wraps at 32 bits, like the system tick it stands in for.
// Tests install their own tick source and sleep handler so time-outs and poll periods run
// without sleeping.

#include <cstdint>
#include <functional>

namespace plat {

using TickSource = std::function<uint32_t()>;
using SleepHandler = std::function<void(uint32_t ms)>;

uint32_t GetTickCount();
// nullptr restores the monotonic clock of the system.
void SetTickSource(TickSource source);

// Waits `ms` milliseconds, or hands the wait to the sleep handler when one is set.
void Sleep(uint32_t ms);
// Replaces the wait of Sleep (a clock that only moves when told moves itself forward instead);
// nullptr restores the real wait.
void SetSleepHandler(SleepHandler handler);

// Milliseconds from `since` to `now`, correct across the 32-bit wrap.
inline uint32_t TicksSince(uint32_t since, uint32_t now) {
    return now - since;
}

}  // namespace plat
