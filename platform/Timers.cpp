/*
 * Keeps every window timer in one Scheduler list of entries keyed by owner and id. At SetTimer
 * time the mode decides: outside manual mode an entry owns a QTimer that calls OnTimer, inside it
 * the entry only records a due tick that FireDueTimers checks against GetTickCount. Entries leave
 * the list on KillTimer, on the owner's destruction, or, for manual ones, on the last
 * LeaveManualTimerMode.
 */
#include "platform/Timers.h"

#include <QTimer>
#include <algorithm>
#include <vector>

#include "platform/TickClock.h"

namespace plat {
namespace {

constexpr uint32_t kMinimumPeriod = 10;

struct Entry {
    TimerOwner* owner;
    unsigned id;
    uint32_t period;
    uint32_t due;                   // manual mode
    std::unique_ptr<QTimer> timer;  // real mode
    // Restarting through SetTimer makes a new entry with a fresh serial, so FireDueTimers skips a
    // timer that an earlier handler restarted.
    uint64_t serial;                // tells a restarted timer from the one that was due
};

struct Scheduler {
    std::vector<std::unique_ptr<Entry>> entries;
    int manualDepth = 0;
    uint64_t nextSerial = 1;

    Entry* Find(const TimerOwner* owner, unsigned id) {
        for (auto& e : entries)
            if (e->owner == owner && e->id == id) return e.get();
        return nullptr;
    }
    void Remove(const TimerOwner* owner, unsigned id) {
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [&](const auto& e) { return e->owner == owner && e->id == id; }),
                      entries.end());
    }
};

Scheduler& TimerScheduler() {
    static Scheduler s;
    return s;
}

// Signed distance on the wrapping 32-bit clock: negative or zero when `due` has come.
int32_t Until(uint32_t due, uint32_t now) {
    // Example: due 0xFFFFFFF0 at now 5 gives -21, due; due 5 at now 0xFFFFFFFB gives 10, not yet.
    return static_cast<int32_t>(due - now);
}

}  // namespace

TimerOwner::~TimerOwner() {
    auto& entries = TimerScheduler().entries;
    entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const auto& e) { return e->owner == this; }),
                  entries.end());
}

unsigned TimerOwner::SetTimer(unsigned id, uint32_t elapseMs) {
    if (id == 0) return 0;
    Scheduler& s = TimerScheduler();
    // Removing first makes a repeated SetTimer a restart that replaces the period and due time.
    s.Remove(this, id);
    auto e = std::make_unique<Entry>();
    e->owner = this;
    e->id = id;
    // SetTimer(id, 0) runs every 10 ms.
    e->period = std::max(elapseMs, kMinimumPeriod);
    e->serial = s.nextSerial++;
    if (s.manualDepth > 0) {
        e->due = GetTickCount() + e->period;
    } else {
        e->timer = std::make_unique<QTimer>();
        e->timer->setTimerType(Qt::PreciseTimer);
        e->timer->setInterval(static_cast<int>(std::min<uint32_t>(e->period, 0x7FFFFFFF)));
        TimerOwner* owner = this;
        QObject::connect(e->timer.get(), &QTimer::timeout, [owner, id] { owner->OnTimer(id); });
        e->timer->start();
    }
    s.entries.push_back(std::move(e));
    return id;
}

bool TimerOwner::KillTimer(unsigned id) {
    Scheduler& s = TimerScheduler();
    if (!s.Find(this, id)) return false;
    // A timer may be killed from its own handler; the QTimer is deleted later.
    for (auto& e : s.entries)
        if (e->owner == this && e->id == id && e->timer) {
            e->timer->stop();
            e->timer.release()->deleteLater();
        }
    s.Remove(this, id);
    return true;
}

void TimerOwner::KillAllTimers() {
    std::vector<unsigned> ids;
    for (const auto& e : TimerScheduler().entries)
        if (e->owner == this) ids.push_back(e->id);
    // Ids are gathered first because KillTimer erases entries from the list being walked.
    for (unsigned id : ids) KillTimer(id);
}

bool TimerOwner::IsTimerRunning(unsigned id) const {
    return TimerScheduler().Find(this, id) != nullptr;
}

void EnterManualTimerMode() {
    ++TimerScheduler().manualDepth;
}

void LeaveManualTimerMode() {
    Scheduler& s = TimerScheduler();
    // Only the outermost leave drops manual entries; QTimer-backed entries started outside the
    // mode stay.
    if (--s.manualDepth == 0)
        s.entries.erase(std::remove_if(s.entries.begin(), s.entries.end(), [](const auto& e) { return !e->timer; }),
                        s.entries.end());
}

int FireDueTimers() {
    Scheduler& s = TimerScheduler();
    const uint32_t now = GetTickCount();
    // Collect first: handlers may start and kill timers while we fire.
    std::vector<std::pair<int32_t, uint64_t>> due;
    for (const auto& e : s.entries)
        if (!e->timer && Until(e->due, now) <= 0) due.emplace_back(Until(e->due, now), e->serial);
    // Pairs sort by how far overdue, most overdue first, then by start order through the serial.
    std::sort(due.begin(), due.end());
    int fired = 0;
    for (const auto& item : due) {
        const uint64_t serial = item.second;
        auto it = std::find_if(s.entries.begin(), s.entries.end(), [&](const auto& e) { return e->serial == serial; });
        if (it == s.entries.end()) continue;  // killed or restarted by an earlier handler
        Entry& e = **it;
        // The next due counts from now, not from the old due: period 50, due 100, fired at 230
        // gives 280, one firing instead of a burst.
        e.due = GetTickCount() + e.period;
        TimerOwner* owner = e.owner;
        const unsigned id = e.id;
        ++fired;
        owner->OnTimer(id);
    }
    return fired;
}

std::optional<uint32_t> NextManualTimerDue(uint32_t limit) {
    std::optional<uint32_t> next;
    for (const auto& e : TimerScheduler().entries)
        if (!e->timer && Until(e->due, next.value_or(limit)) < 0) next = e->due;
    return next;
}

int ManualTimerCount() {
    return static_cast<int>(std::count_if(TimerScheduler().entries.begin(), TimerScheduler().entries.end(),
                                          [](const auto& e) { return !e->timer; }));
}

}  // namespace plat
