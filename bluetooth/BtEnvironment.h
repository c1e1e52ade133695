#pragma once
// What a Bluetooth transport is built from: the data library, the discovery watchers, the
// system's pairing, and its clock. The program uses the real parts (the library beside the
// program, QtBluetooth watchers, BlueZ pairing over D-Bus); tests install fakes and a faster
// clock for the transports they construct.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "bluetooth/BleLibrary.h"
#include "bluetooth/BtPairing.h"
#include "bluetooth/BtWatchers.h"

// Milliseconds for the transport's waits and time-outs. A speed above 1 runs all of them
// faster in real time (tests); OnPause lets a test watch the pauses the worker makes.
class BtClock {
public:
    explicit BtClock(double speed = 1.0) : m_speed(speed > 0 ? speed : 1.0) {}
    virtual ~BtClock() = default;
    // Virtual so a test can run the transport on a clock of its own.
    virtual uint32_t Now() const;
    virtual std::chrono::microseconds Real(uint32_t ms) const;
    // How long in real time the caller of a send (`send`) or of a receive waits for the worker
    // before that wait counts as `ms` gone without an outcome. A test clock that knows the
    // answer is already on its way can wait longer, so a busy machine costs no fake time.
    virtual std::chrono::microseconds CallerReal(uint32_t ms, bool send) const {
        (void)send;
        return Real(ms);
    }
    virtual void OnPause(uint32_t ms) { (void)ms; }
    // The caller of a send or receive waited `ms` without an outcome (a test clock that only
    // moves when told moves by it).
    virtual void OnCallerWaited(uint32_t ms) { (void)ms; }

private:
    double m_speed;
};

// An event as the transport's threads use it: auto-reset (a wait consumes the signal) or
// manual-reset (stays signalled until Reset).
class BtEvent {
public:
    explicit BtEvent(bool manualReset = false) : m_manual(manualReset) {}
    void Set();
    void Reset();
    bool IsSet() const;
    // True when signalled within `timeout`.
    bool Wait(std::chrono::microseconds timeout);

private:
    bool m_manual;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_set = false;
};

struct BtEnvironment {
    std::function<std::unique_ptr<BleDllApi>()> makeLibrary;
    std::function<BtWatcherPair()> makeWatchers;
    std::function<std::unique_ptr<IBtPairing>()> makePairing;
    std::shared_ptr<BtClock> clock;
    // Time the library gets to wind down after its last Quit, at worker exit and again at
    // destruction (only when the transport has been used).
    uint32_t quitGraceMs = 2000;
};

// The real parts.
BtEnvironment DefaultBtEnvironment();
// The environment new transports take: the installed one, else the default.
BtEnvironment CurrentBtEnvironment();

// Makes transports constructed during its lifetime use `env` (tests). Not nestable.
class BtEnvironmentInstallation {
public:
    explicit BtEnvironmentInstallation(BtEnvironment env);
    ~BtEnvironmentInstallation();
    BtEnvironmentInstallation(const BtEnvironmentInstallation&) = delete;
    BtEnvironmentInstallation& operator=(const BtEnvironmentInstallation&) = delete;
};
