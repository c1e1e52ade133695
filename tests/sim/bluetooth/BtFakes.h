#pragma once
// Scripted stand-ins for the operating system's Bluetooth and the data library, for tests of
// the transport, the discovery agent and the search dialog. Each fake records what it was
// asked and answers from a script; events are fired by the test, from any thread.

#include <QString>
#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "bluetooth/BleLibrary.h"
#include "bluetooth/BtEnvironment.h"
#include "bluetooth/BtPairing.h"
#include "bluetooth/BtWatchers.h"

class FakeDeviceWatcher : public IDeviceWatcher {
public:
    void SetSink(IDeviceWatcherSink* sink) override;
    void Start() override;
    void Stop() override;
    WatcherStatus Status() const override;

    // Script: Start ends in Aborted (no adapter).
    void SetAbortOnStart(bool abort) { m_abortOnStart = abort; }
    int StartCount() const { return m_starts; }
    int StopCount() const { return m_stops; }

    // Events, as the system would send them.
    void Add(const WatchedDevice& device);
    void Update(const WatchedDeviceUpdate& update);
    void CompleteEnumeration();                                // status EnumerationCompleted, then the event
    void ReportStopped();                                      // status Stopped, then the event
    void MarkStopped() { m_status = WatcherStatus::Stopped; }  // status only, event later
    void FireStopped();                                        // the event only

private:
    IDeviceWatcherSink* SinkLocked() const;
    mutable std::mutex m_mutex;
    IDeviceWatcherSink* m_sink = nullptr;
    std::atomic<WatcherStatus> m_status{WatcherStatus::Created};
    std::atomic<int> m_starts{0};
    std::atomic<int> m_stops{0};
    bool m_abortOnStart = false;
};

class FakeAdvertisementWatcher : public IAdvertisementWatcher {
public:
    void SetSink(IAdvertisementSink* sink) override;
    void Start() override;
    void Stop() override;
    WatcherStatus Status() const override;

    void SetAbortOnStart(bool abort) { m_abortOnStart = abort; }
    int StartCount() const { return m_starts; }

    void Receive(const Advertisement& advertisement);
    void ReportStopped();

private:
    mutable std::mutex m_mutex;
    IAdvertisementSink* m_sink = nullptr;
    std::atomic<WatcherStatus> m_status{WatcherStatus::Created};
    std::atomic<int> m_starts{0};
    bool m_abortOnStart = false;
};

class FakePairing : public IBtPairing {
public:
    bool Register(Handler handler) override;
    void Unregister() override;
    std::optional<bool> FindAuthenticated(const QString& address) override;
    int AuthenticateDevice(const QString& address, const QString& name) override;
    // Counts the call and runs onCancel; the pairing under way then fails.
    void CancelAuthentication() override;
    bool HasAdapter() override { return adapter; }

    // A request as the system would make it; the transport's answer comes back.
    BtPairingResponse Request(const BtPairingRequest& request);

    // Script and record.
    bool adapter = true;
    std::set<QString> pairedAddresses;  // what FindAuthenticated reports as paired
    std::set<QString> knownAddresses;   // known but not paired
    int authenticateResult = kPaired;
    // Called during AuthenticateDevice, while the transport waits for the pairing (the
    // system's questions come in then).
    std::function<void(const QString& address)> duringAuthenticate;
    std::vector<QString> authenticated;
    bool registered = false;
    std::function<void()> onCancel;  // runs on the cancelling thread (a held pairing lets go)
    std::atomic<int> cancels{0};
    std::atomic<bool> cancelled{false};  // the pairing under way was called off

private:
    std::mutex m_mutex;
    Handler m_handler;
};

// The data library as a table of functions over one scripted state. One instance may be
// active at a time (the functions are plain C functions).
class FakeBleLibrary {
public:
    struct SentPacket {
        uint8_t kind = 0;
        uint8_t option = 0;
        std::vector<uint8_t> data;
        QString deviceId;
        QString service;
        QString characteristic;  // LE
        int32_t attribute = 0;   // classic
    };
    struct Subscription {
        QString deviceId;
        QString service;
        QString characteristicOrSpp;
        int32_t attribute = 0;
        bool lowEnergy = false;
    };

    FakeBleLibrary();
    ~FakeBleLibrary();
    FakeBleLibrary(const FakeBleLibrary&) = delete;
    FakeBleLibrary& operator=(const FakeBleLibrary&) = delete;

    // The exports, with the named ones left out (missing exports).
    BleFunctionTable Table(const std::set<std::string>& omit = {}) const;
    // An environment of this library, fresh fake watchers and pairing per transport, and a
    // clock `speed` times faster than real time (no grace time at shutdown). Ten times: its
    // shortest wait (a send, 500 ms) still leaves a busy machine 50 ms to run the worker.
    BtEnvironment Environment(double speed = 10.0);

    // The last watchers and pairing the environment made.
    FakeDeviceWatcher* devices = nullptr;
    FakeAdvertisementWatcher* advertisements = nullptr;
    FakePairing* pairing = nullptr;
    std::function<void(FakePairing&)> setUpPairing;

    // Script (under Lock()).
    std::deque<int> subscribeResults;  // then defaultSubscribe
    int defaultSubscribe = 1;
    std::deque<int> sendResults;  // then defaultSend
    int defaultSend = 1;
    // Turns each sent packet into reply bytes; they come out of PollData in chunks.
    std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)> responder;
    size_t chunkSize = 512;
    uint16_t forcedLength = 0;  // > 0: PollData reports this length (a misbehaving library)
    bool linkLost = false;      // what GetLastConnectionError reports (1: the link fell)
    // Run at the start of a subscription (device id) or a write (its data), outside the
    // library's lock: a hook that waits stands for a library that takes its time.
    std::function<void(const QString& deviceId)> duringSubscribe;
    std::function<void(const std::vector<uint8_t>& data)> duringSend;

    // Record (under Lock()).
    std::vector<Subscription> subscriptions;
    std::vector<SentPacket> sent;
    std::vector<int> quits;
    std::vector<QString> disconnects;
    int polls = 0;
    int traces = 0;
    std::deque<std::vector<uint8_t>> pending;  // chunks waiting for PollData

    std::unique_lock<std::recursive_mutex> Lock() { return std::unique_lock(m_mutex); }
    // Queues reply bytes by hand.
    void QueueReply(const std::vector<uint8_t>& bytes);

    static FakeBleLibrary* Active();

private:
    std::recursive_mutex m_mutex;
};

// A transport clock for tests whose job runs on the fake tick clock: it moves only when the
// caller of a send or receive waited without an outcome, by that wait, and hands each move on
// (to the fake tick clock), so the time a fault costs the job shows on the job's clock. Its real
// waits are `speed` times shorter than they stand for.
class CallerTimeBtClock : public BtClock {
public:
    CallerTimeBtClock(double speed, std::function<void(uint32_t ms)> advance)
        : BtClock(speed), m_advance(std::move(advance)) {}
    uint32_t Now() const override { return m_now.load(); }
    void OnCallerWaited(uint32_t ms) override {
        m_now += ms;
        if (m_advance) m_advance(ms);
    }
    // With `replyQueued` (true while the library holds an answer the worker has not fetched
    // yet), a send waits until the worker has served it, and a receive until the worker has
    // fetched an answer that is already there: only a wait for an answer that is not there
    // costs time. So a machine too busy to run the worker on time changes nothing a job sees.
    void WaitOutAnswersUnderWay(std::function<bool()> replyQueued) { m_replyQueued = std::move(replyQueued); }
    std::chrono::microseconds CallerReal(uint32_t ms, bool send) const override {
        if (m_replyQueued && (send || m_replyQueued())) return std::max(Real(ms), std::chrono::microseconds(kPatientUs));
        return Real(ms);
    }

private:
    static constexpr int64_t kPatientUs = 20'000'000;
    std::atomic<uint32_t> m_now{1000};
    std::function<void(uint32_t)> m_advance;
    std::function<bool()> m_replyQueued;
};

// A clock that records the pauses of the worker.
class RecordingBtClock : public BtClock {
public:
    using BtClock::BtClock;
    void OnPause(uint32_t ms) override;
    std::vector<uint32_t> Pauses() const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<uint32_t> m_pauses;
};
