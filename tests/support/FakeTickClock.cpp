/*
 * Routes the tick source and plat::Sleep to this clock while it lives; the destructor unhooks both
 * in reverse order.
 */
#include "support/FakeTickClock.h"

namespace plat {

FakeTickClock::FakeTickClock(uint32_t start) : m_now(start) {
    SetTickSource([this] { return m_now; });
    SetSleepHandler([this](uint32_t ms) { Advance(ms); });
}

FakeTickClock::~FakeTickClock() {
    SetSleepHandler(nullptr);
    SetTickSource(nullptr);
}

}  // namespace plat
