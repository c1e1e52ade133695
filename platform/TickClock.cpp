#include "platform/TickClock.h"

#include <chrono>

namespace plat {
namespace {
TickSource& Source() {
    static TickSource s;
    return s;
}
}  // namespace

uint32_t GetTickCount() {
    if (Source()) return Source()();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<uint32_t>(ms.count());
}

void SetTickSource(TickSource source) { Source() = std::move(source); }

FakeTickClock::FakeTickClock(uint32_t start) : m_now(start) {
    SetTickSource([this] { return m_now; });
}

FakeTickClock::~FakeTickClock() { SetTickSource(nullptr); }

}  // namespace plat
