/*
 * Routes ticks and waits through replaceable function-local hooks, falling back to steady_clock
 * and a real thread sleep when none is set.
 */
#include "platform/TickClock.h"

#include <chrono>
#include <thread>

namespace plat {
namespace {
TickSource& Source() {
    static TickSource s;
    return s;
}
SleepHandler& Sleeper() {
    static SleepHandler h;
    return h;
}
}  // namespace

void Sleep(uint32_t ms) {
    if (Sleeper()) {
        Sleeper()(ms);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SetSleepHandler(SleepHandler handler) {
    Sleeper() = std::move(handler);
}

uint32_t GetTickCount() {
    if (Source()) return Source()();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    // Truncated to 32 bits, so the count wraps about every 49.7 days; TicksSince handles the wrap.
    return static_cast<uint32_t>(ms.count());
}

void SetTickSource(TickSource source) {
    Source() = std::move(source);
}

}  // namespace plat
