/*
 * Supplies the transport's clock, its event and the environment that new transports take.
 * CurrentBtEnvironment hands out a copy of the installed environment, or else builds fresh default
 * parts on each call. A BtEnvironmentInstallation puts its environment in place for its lifetime
 * and clears it at destruction. Both sides work under one mutex.
 */
#include "bluetooth/BtEnvironment.h"

#include <optional>

#include "bluetooth/BtPairingBlueZ.h"
#include "bluetooth/BtWatchersQt.h"

uint32_t BtClock::Now() const {
    const auto us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch());
    // Steady-clock microseconds are scaled by the speed and divided by 1000, so at speed 4 one
    // real second reads as 4000 ms. The narrowing to uint32_t keeps the value modulo 2^32.
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<double>(us.count()) * m_speed / 1000.0));
}

std::chrono::microseconds BtClock::Real(uint32_t ms) const {
    // The inverse of Now's scaling: at speed 4, 1000 ms maps to 250000 real microseconds.
    return std::chrono::microseconds(static_cast<int64_t>(static_cast<double>(ms) * 1000.0 / m_speed));
}

void BtEvent::Set() {
    {
        std::lock_guard lock(m_mutex);
        m_set = true;
    }
    m_cv.notify_all();
}

void BtEvent::Reset() {
    std::lock_guard lock(m_mutex);
    m_set = false;
}

bool BtEvent::IsSet() const {
    std::lock_guard lock(m_mutex);
    return m_set;
}

bool BtEvent::Wait(std::chrono::microseconds timeout) {
    std::unique_lock lock(m_mutex);
    const bool signalled = m_cv.wait_for(lock, timeout, [this] { return m_set; });
    // In auto-reset mode the first waiter to wake takes the signal; other waiters woken by
    // notify_all find m_set false and keep waiting.
    if (signalled && !m_manual) m_set = false;
    return signalled;
}

namespace {
std::mutex& EnvMutex() {
    static std::mutex m;
    return m;
}
std::optional<BtEnvironment>& Installed() {
    // Built on first use, so it exists whatever the order of static initialisation.
    static std::optional<BtEnvironment> env;
    return env;
}
}  // namespace

BtEnvironment DefaultBtEnvironment() {
    BtEnvironment env;
    env.makeLibrary = [] { return std::make_unique<BleDllApi>(BleDllApi::DefaultPath()); };
    env.makeWatchers = [] { return MakeQtBluetoothWatchers(); };
    env.makePairing = [] { return std::make_unique<BtPairingBlueZ>(); };
    env.clock = std::make_shared<BtClock>();
    return env;
}

BtEnvironment CurrentBtEnvironment() {
    std::lock_guard lock(EnvMutex());
    // Returns a copy, so every copy shares the installed clock through its shared_ptr.
    if (Installed()) return *Installed();
    return DefaultBtEnvironment();
}

BtEnvironmentInstallation::BtEnvironmentInstallation(BtEnvironment env) {
    std::lock_guard lock(EnvMutex());
    Installed() = std::move(env);
}

BtEnvironmentInstallation::~BtEnvironmentInstallation() {
    std::lock_guard lock(EnvMutex());
    Installed().reset();
}
