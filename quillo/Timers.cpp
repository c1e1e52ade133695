// The ten timers, sleeping and the hex dump of written blocks.
#include <optional>

#include "quillo/Protocol.h"

namespace quillo {

namespace {
std::optional<uint64_t> g_timers[10];
}

double localTimerExt(int kind, int index, const char* format, std::string* text) {
    if (index < 0 || index > 9) {
        std::fprintf(stderr, "Internal error: invalid timer specified (%d)\n", index);
        throw QuilloExit{-1};
    }
    auto& t = g_timers[index];
    if (kind == kTimerStart) {
        t = clock().nowUs();
        return 0;
    }
    if (kind == kTimerStop) {
        t.reset();
        return 0;
    }
    const uint64_t elapsed = t ? clock().nowUs() - *t : 0;
    if (kind == kTimerSeconds) return double(elapsed) / 1e6;
    const std::string s = formatText("%ld.%06d", long(elapsed / 1000000u), int(elapsed % 1000000u));
    if (kind == kTimerText) {
        if (text) *text = s;
    } else if (kind == kTimerPrint) {
        if (format) {
            std::fprintf(stderr, format, s.c_str());
        } else {
            std::fprintf(stderr, "Timer %d: %s\n", index, s.c_str());
        }
    }
    return double(elapsed) / 1e6;
}

void localSleep(uint64_t microseconds) {
    // Both settings sleep; the precise one rests on the monotonic clock's nanosleep rather
    // than on a busy loop, so long delays never keep a core busy.
    if (microseconds == 0) return;
    debug_print("Sleeping");
    clock().sleepUs(microseconds);
    debug_print("Wake");
}

void dumpBuffer(const uint8_t* data, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (i % 16 == 0) std::fprintf(stderr, "\n0x%08x: ", unsigned(i));
        std::fprintf(stderr, "%02x ", data[i]);
    }
    std::fprintf(stderr, "\n");
}

}  // namespace quillo
