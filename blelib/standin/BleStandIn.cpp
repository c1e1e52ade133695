// Stand-in of the Bluetooth data library for tests: a simulated actuator sits behind every
// connection. Low Energy replies come out in 20-byte notifications, serial-profile replies
// whole, as a real link tends to deliver them. Extra exports let a test set the scene and
// switch on a fault of the link (StandInSetFault).

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "blelib/BleExports.h"
#include "sim/actuator/SimActuator.h"
#include "sim/actuator/SimDevice.h"

#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Faults of the link, as StandInSetFault numbers them.
enum Fault : int {
    kNoFault = 0,
    kDropAfter = 1,         // the send numbered `param` goes out, then the link falls
    kLate = 2,              // every reply comes only after the receive window was given up
    kTwice = 3,             // every reply comes twice
    kRefuseWrite = 4,       // every write is refused (not sent, the link stands)
    kNoWriteResponse = 5,   // writes are not confirmed; replies follow `param` empty polls later
    kSilence = 6,           // writes go out, nothing ever comes back
    kSlowWrite = 7,         // a write is confirmed only `param` ms (real time) after it began
    kWriteUnconfirmed = 8,  // a write waits `param` ms (real time) for a confirmation, then fails (0)
};

struct State {
    std::mutex mutex;
    std::condition_variable faultChanged;  // ends a slow write's wait when the fault changes
    sim::SimActuator actuator;
    sim::SimDevice* route = nullptr;  // StandInRoute: the device behind the link instead
    bool connected = false;
    bool lowEnergy = false;
    bool linkLost = false;
    int subscribeResult = 1;
    int subscribes = 0;
    int sends = 0;
    int fault = kNoFault;
    int faultParam = 0;
    int faultSends = 0;
    int holdPolls = 0;  // empty polls still to come before held replies show
    std::vector<int> quits;
    std::deque<std::vector<uint8_t>> rx;
    std::deque<std::vector<uint8_t>> held;  // replies not yet arrived
};

State& S() {
    static State s;
    return s;
}

// What answers behind the link: the routed device, else the stand-in's own actuator.
sim::SimDevice& Behind(State& s) {
    return s.route ? *s.route : static_cast<sim::SimDevice&>(s.actuator);
}

void Collect(State& s) {
    uint8_t buffer[512];
    const size_t chunk = s.lowEnergy ? 20 : sizeof buffer;
    std::deque<std::vector<uint8_t>> replies;
    for (size_t n; (n = Behind(s).Take(buffer, chunk)) > 0;) replies.emplace_back(buffer, buffer + n);
    if (replies.empty()) return;
    switch (s.fault) {
        case kSilence:
            if (s.faultSends > s.faultParam) return;
            break;
        case kLate:
        case kNoWriteResponse:
            s.held.insert(s.held.end(), replies.begin(), replies.end());
            s.holdPolls = s.faultParam;
            return;
        case kTwice:
            s.rx.insert(s.rx.end(), replies.begin(), replies.end());
            break;
        default:
            break;
    }
    s.rx.insert(s.rx.end(), replies.begin(), replies.end());
}

void Release(State& s) {
    s.rx.insert(s.rx.end(), s.held.begin(), s.held.end());
    s.held.clear();
}

int Subscribe(bool lowEnergy) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    ++s.subscribes;
    if (s.subscribeResult != 1 || Behind(s).Disconnected()) return s.subscribeResult == 1 ? 7 : s.subscribeResult;
    if (s.fault == kDropAfter && s.linkLost) return 5;  // the actuator is gone
    s.connected = true;
    s.linkLost = false;
    s.lowEnergy = lowEnergy;
    s.rx.clear();
    s.held.clear();
    return 1;
}

}  // namespace

STANDIN_EXPORT void StartDeviceScan() {}
STANDIN_EXPORT void StopDeviceScan() {}
STANDIN_EXPORT int PollDevice(void*, bool) {
    return 2;
}
STANDIN_EXPORT void ScanServices(const char16_t*, bool) {}
STANDIN_EXPORT int PollService(const char16_t*, void*, bool) {
    return 5;
}
STANDIN_EXPORT bool ScanSpecService(const char16_t*, const char16_t*, bool) {
    return false;
}
STANDIN_EXPORT void ScanCharacteristics(const char16_t*, const char16_t*) {}
STANDIN_EXPORT int PollCharacteristic(void*, bool) {
    return 2;
}

STANDIN_EXPORT int SubscribeCharacteristic(const char16_t*, const char16_t*, const char16_t*, bool) {
    return Subscribe(true);
}

STANDIN_EXPORT int SubscribeBTSPPAttribute(const char16_t*, const char16_t*, int32_t, bool) {
    return Subscribe(false);
}

STANDIN_EXPORT bool PairDevice(const char16_t*) {
    return true;
}

STANDIN_EXPORT void DisconnectDevice(const char16_t*, bool) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.connected = false;
}

STANDIN_EXPORT int GetError(void*) {
    return 0;
}
STANDIN_EXPORT void GetTrace(char* buffer) {
    std::strcpy(buffer, "stand-in");
}
STANDIN_EXPORT int GetLastConnectionError(void*) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.linkLost ? 1 : 0;
}

STANDIN_EXPORT void Quit(int code) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.quits.push_back(code);
    if (code == 127 || code == 0) s.connected = false;
    // The receive window was given up: a late reply arrives now, too late for its request.
    if (code == 16 && s.fault == kLate) Release(s);
}

#ifndef STANDIN_WITHOUT_SENDDATA
STANDIN_EXPORT int SendData(BleDataPacket* packet, bool) {
    State& s = S();
    std::unique_lock lock(s.mutex);
    ++s.sends;
    if (!s.connected || Behind(s).Disconnected()) return 2;
    if (s.fault == kRefuseWrite) return 0;
    if (s.fault == kSlowWrite || s.fault == kWriteUnconfirmed) {
        // The library waits for the write's confirmation; a change of the fault ends the wait.
        const int fault = s.fault;
        s.faultChanged.wait_for(lock, std::chrono::milliseconds(s.faultParam), [&] { return s.fault != fault; });
        if (s.fault == fault && fault == kWriteUnconfirmed) return 0;
        if (!s.connected) return 2;
    }
    Behind(s).Receive(packet->data, std::min<uint16_t>(packet->length, 512));
    ++s.faultSends;
    if (s.fault == kDropAfter && s.faultSends >= s.faultParam) {
        // Sent, and then the actuator is switched off before it answers.
        uint8_t discard[512];
        while (Behind(s).Take(discard, sizeof discard) > 0) {
        }
        s.connected = false;
        s.linkLost = true;
        s.rx.clear();
        return 1;
    }
    Collect(s);
    return 1;
}
#endif

STANDIN_EXPORT bool PollData(BleDataPacket* packet, bool) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    Collect(s);
    if (s.rx.empty() && !s.held.empty() && s.fault == kNoWriteResponse && s.holdPolls-- <= 0) Release(s);
    if (s.rx.empty()) return false;
    const std::vector<uint8_t> chunk = s.rx.front();
    s.rx.pop_front();
    std::memcpy(packet->data, chunk.data(), chunk.size());
    packet->length = static_cast<uint16_t>(chunk.size());
    return true;
}

// --- for tests ---

// Result the next connects get (1 connects).
STANDIN_EXPORT void StandInSetSubscribeResult(int result) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.subscribeResult = result;
}

// The simulated actuator behind the link; the caller must be built from the same sources.
STANDIN_EXPORT sim::SimActuator* StandInActuator() {
    return &S().actuator;
}

// Puts `device` behind the link in place of the stand-in's actuator (nullptr: the actuator
// again): every send reaches it and its replies come back as the actuator's would. The device
// is called on the transport's worker thread, under the stand-in's lock.
STANDIN_EXPORT void StandInRoute(sim::SimDevice* device) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.route = device;
    s.rx.clear();
    s.held.clear();
}

// True while an answer waits for the transport's next poll.
STANDIN_EXPORT int StandInReplyQueued() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.rx.empty() ? 0 : 1;
}

STANDIN_EXPORT int StandInSubscribeCount() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.subscribes;
}

STANDIN_EXPORT int StandInSendCount() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.sends;
}

// Switches a fault of the link on (kNoFault: off); clears what is under way.
STANDIN_EXPORT void StandInSetFault(int fault, int param) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.fault = fault;
    s.faultParam = param;
    s.faultSends = 0;
    s.holdPolls = 0;
    s.linkLost = false;
    s.rx.clear();
    s.held.clear();
    s.faultChanged.notify_all();
}

STANDIN_EXPORT int StandInConnected() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.connected ? (s.lowEnergy ? 1 : 2) : 0;
}
