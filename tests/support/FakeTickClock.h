#pragma once
// A tick clock for tests that only moves when told.

#include <cstdint>

#include "platform/TickClock.h"

namespace plat {

// A clock that only moves when told. For its lifetime it is the tick source, and plat::Sleep
// moves it forward instead of waiting.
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
