#include "platform/TickClock.h"

#include <chrono>
#include <thread>

namespace plat {
namespace {
TickSource& Source() {
    static TickSource s;
    return s;
}
FakeTickClock*& Fake() {
    static FakeTickClock* f = nullptr;
    return f;
}
}  // namespace

void Sleep(uint32_t ms) {
    if (Fake()) {
        Fake()->Advance(ms);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

uint32_t GetTickCount() {
    if (Source()) return Source()();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<uint32_t>(ms.count());
}

void SetTickSource(TickSource source) { Source() = std::move(source); }

FakeTickClock::FakeTickClock(uint32_t start) : m_now(start) {
    SetTickSource([this] { return m_now; });
    Fake() = this;
}

FakeTickClock::~FakeTickClock() {
    Fake() = nullptr;
    SetTickSource(nullptr);
}

}  // namespace plat
