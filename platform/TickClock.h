#pragma once
// A millisecond tick count that wraps at 32 bits, like the system tick it stands in for.
// Tests install their own source so time-outs and poll periods run without sleeping.

#include <cstdint>
#include <functional>

namespace plat {

using TickSource = std::function<uint32_t()>;

uint32_t GetTickCount();
// nullptr restores the monotonic clock of the system.
void SetTickSource(TickSource source);

// Waits `ms` milliseconds; under a FakeTickClock it only moves that clock forward.
void Sleep(uint32_t ms);

// Milliseconds from `since` to `now`, correct across the 32-bit wrap.
inline uint32_t TicksSince(uint32_t since, uint32_t now) { return now - since; }

// A clock that only moves when told; installs itself for its lifetime.
class FakeTickClock {
public:
    explicit FakeTickClock(uint32_t start = 1000);
    ~FakeTickClock();
    FakeTickClock(const FakeTickClock&) = delete;
    FakeTickClock& operator=(const FakeTickClock&) = delete;

    uint32_t Now() const { return m_now; }
    void Set(uint32_t now) { m_now = now; }
    void Advance(uint32_t ms) { m_now += ms; }

private:
    uint32_t m_now;
};

}  // namespace plat
