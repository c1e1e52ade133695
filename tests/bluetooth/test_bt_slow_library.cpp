// A data library that takes its time never holds the caller of the transport: a write that
// is confirmed only after 3 s, one that is never confirmed, and a connect step that is still
// pairing or subscribing when the next request comes. The library's calls are held by the
// test (a gate), so what the caller sees while the library still has the call is certain,
// however busy the machine is; the transport's clock moves only by the caller's own waits.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>

#include "bluetooth/BTComVelor.h"
#include "sim/bluetooth/BtFakes.h"
#include "support/EventWait.h"

namespace test_bt_slow_library {

namespace {

const QString kLeAddress = QStringLiteral("00:18:da:01:02:03");
const QString kLeId = QStringLiteral("BluetoothLE#BluetoothLE00:1a:7d:da:71:13-") + kLeAddress;
const QString kClassicAddress = QStringLiteral("00:13:43:0a:0b:0c");
const QString kClassicId = QStringLiteral("Bluetooth#Bluetooth00:1a:7d:da:71:13-") + kClassicAddress;
const QString kOtherAddress = QStringLiteral("00:13:43:0d:0e:0f");
const QString kOtherId = QStringLiteral("Bluetooth#Bluetooth00:1a:7d:da:71:13-") + kOtherAddress;

DeviceRecord Record(const QString& id, int kind) {
    DeviceRecord r;
    r.id = id;
    r.name = QStringLiteral("Antrieb");
    r.address = id.mid(id.lastIndexOf(u'-') + 1);
    r.kind = kind;
    return r;
}

// Holds a library call until the test lets it go (or, so a failing test cannot hang, until
// a generous real-time limit passed).
class Gate {
public:
    void Hold() {
        std::unique_lock lock(m_mutex);
        ++m_entered;
        m_holding = true;
        m_cv.notify_all();
        m_cv.wait_for(lock, std::chrono::seconds(20), [&] { return m_open; });
        m_holding = false;
    }
    void Open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_cv.notify_all();
    }
    bool Holding() const {
        std::lock_guard lock(m_mutex);
        return m_holding;
    }
    int Entered() const {
        std::lock_guard lock(m_mutex);
        return m_entered;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
    bool m_holding = false;
    int m_entered = 0;
};

class BtSlowLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
        env = lib.Environment();
        clock = std::make_shared<CallerTimeBtClock>(10.0, nullptr);
        env.clock = clock;
        bt = std::make_unique<BTComVelor>(env);
        bt->OnDeviceFound(Record(kLeId, 2));
        bt->OnDeviceFound(Record(kClassicId, 1));
        bt->OnDeviceFound(Record(kOtherId, 1));
        lib.pairing->pairedAddresses.insert(kOtherAddress);
    }
    void TearDown() override {
        // Whatever a test left held goes on, so the worker can stop.
        for (auto& g : gates) g->Open();
        bt.reset();
    }
    Gate& NewGate() {
        gates.push_back(std::make_unique<Gate>());
        return *gates.back();
    }
    bool WaitForState() {
        return plat::WaitForOtherThread([&] { return bt->GetConnectionState() != 0 && bt->CurrentCommand() == 0; });
    }

    QTemporaryDir settings;
    FakeBleLibrary lib;
    BtEnvironment env;
    std::shared_ptr<CallerTimeBtClock> clock;
    std::unique_ptr<BTComVelor> bt;
    std::vector<std::unique_ptr<Gate>> gates;
};

// A write the library confirms only after 3 s, and one it never confirms (the library gives
// up with "not sent"): each Send returns after its 500 ms with "not sent" while the library
// still has the first write, and nothing withdrawn goes out late. Afterwards the link stands
// and the next send goes through.
TEST_F(BtSlowLibrary, SendReturnsWithinItsBoundWhileTheLibraryWrites) {
    struct Case {
        const char* name;
        int libraryResult;  // what the held write returns in the end
    };
    const Case cases[] = {{"confirmed after 3 s", 1}, {"never confirmed", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bt->Reset();
        bt->Connect(kLeId);
        ASSERT_TRUE(WaitForState());
        ASSERT_EQ(bt->GetConnectionState(), 1);
        Gate& gate = NewGate();
        {
            auto lock = lib.Lock();
            lib.sent.clear();
            lib.sendResults = {c.libraryResult};
            lib.duringSend = [&gate](const std::vector<uint8_t>&) { gate.Hold(); };
        }
        for (uint8_t i = 0; i < 3; ++i) {
            const uint8_t frame[14] = {0x02, 0x0C, i};
            const uint32_t start = clock->Now();
            EXPECT_FALSE(bt->Send(frame, sizeof frame, 0));
            EXPECT_LE(clock->Now() - start, 500u);
            EXPECT_EQ(bt->GetSendResult(), 0);
            EXPECT_TRUE(gate.Holding()) << "Send waited for the library";
        }
        {
            auto lock = lib.Lock();
            lib.duringSend = nullptr;
        }
        gate.Open();
        // The held write ends; the sends withdrawn meanwhile never go out.
        ASSERT_TRUE(plat::WaitForOtherThread([&] { return !gate.Holding() && bt->CurrentCommand() == 0; }));
        EXPECT_EQ(gate.Entered(), 1);
        EXPECT_EQ(bt->GetConnectionState(), 1);
        const uint8_t frame[14] = {0x02, 0x0C, 9};
        EXPECT_TRUE(bt->Send(frame, sizeof frame, 0));
        EXPECT_EQ(bt->GetSendResult(), 1);
        auto lock = lib.Lock();
        ASSERT_EQ(lib.sent.size(), 2u);
        EXPECT_EQ(lib.sent[0].data[2], 0);
        EXPECT_EQ(lib.sent[1].data[2], 9);
    }
}

// A new request while a connect step is still at work ends that step without a link: a
// second Connect (the step subscribing or pairing), a Reset ("Abbrechen") or a Disconnect.
// The link that stands at the end is the one to the device stored last, or none.
TEST_F(BtSlowLibrary, ARequestWhileAConnectRunsEndsThatConnect) {
    enum class Stage { Subscribing, Pairing };
    enum class Then { ConnectOther, Reset, Disconnect };
    struct Case {
        const char* name;
        Stage stage;
        Then then;
    };
    const Case cases[] = {
        {"connect to another while subscribing", Stage::Subscribing, Then::ConnectOther},
        {"connect to another while pairing", Stage::Pairing, Then::ConnectOther},
        {"reset while subscribing", Stage::Subscribing, Then::Reset},
        {"reset while pairing", Stage::Pairing, Then::Reset},
        {"disconnect while pairing", Stage::Pairing, Then::Disconnect},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bt = std::make_unique<BTComVelor>(env);
        bt->OnDeviceFound(Record(kClassicId, 1));
        bt->OnDeviceFound(Record(kOtherId, 1));
        lib.pairing->pairedAddresses = {kOtherAddress};
        if (c.stage == Stage::Subscribing) lib.pairing->pairedAddresses.insert(kClassicAddress);
        Gate& gate = NewGate();
        {
            auto lock = lib.Lock();
            lib.subscriptions.clear();
            lib.quits.clear();
            lib.duringSubscribe = [&gate](const QString& id) {
                if (id == kClassicId) gate.Hold();
            };
        }
        lib.pairing->duringAuthenticate = [&gate](const QString&) { gate.Hold(); };
        lib.pairing->onCancel = [&gate] { gate.Open(); };
        bt->Connect(kClassicId);
        ASSERT_TRUE(plat::WaitForOtherThread([&] { return gate.Holding(); }));
        switch (c.then) {
            case Then::ConnectOther:
                bt->Connect(kOtherId);
                break;
            case Then::Reset:
                bt->Reset();
                break;
            case Then::Disconnect:
                bt->Disconnect();
                break;
        }
        // A pairing is called off; a subscription comes back with the link made regardless.
        EXPECT_EQ(lib.pairing->cancels.load(), c.stage == Stage::Pairing ? 1 : 0);
        gate.Open();
        ASSERT_TRUE(plat::WaitForOtherThread([&] { return !gate.Holding() && bt->CurrentCommand() == 0; }));
        if (c.then == Then::ConnectOther) {
            ASSERT_TRUE(WaitForState());
            EXPECT_EQ(bt->GetConnectionState(), 1);
            EXPECT_EQ(bt->DeviceId(), kOtherId);
        } else {
            EXPECT_EQ(bt->GetConnectionState(), 0);
        }
        auto lock = lib.Lock();
        lib.duringSubscribe = nullptr;
        // The device subscribed last is the device reported; the link the first step made
        // anyway was ended at once.
        if (c.then == Then::ConnectOther) {
            ASSERT_FALSE(lib.subscriptions.empty());
            EXPECT_EQ(lib.subscriptions.back().deviceId, kOtherId);
        } else if (c.stage == Stage::Pairing) {
            EXPECT_TRUE(lib.subscriptions.empty());  // no subscription after a called-off pairing
        }
        if (c.stage == Stage::Subscribing) {
            ASSERT_FALSE(lib.subscriptions.empty());
            EXPECT_EQ(lib.subscriptions.front().deviceId, kClassicId);
            EXPECT_NE(std::find(lib.quits.begin(), lib.quits.end(), 127), lib.quits.end());
        }
        BtDeviceMap list;
        bt->GetDeviceList(list);
        EXPECT_EQ(list[kClassicAddress].connected, 0);
        lib.pairing->duringAuthenticate = nullptr;
        lib.pairing->onCancel = nullptr;
    }
}

// A thread that holds a lock the library takes (the fake library's own) while it asks the
// transport for something, 20,000 times while the worker checks the connected link: the
// worker asks the library without the transport's lock, so neither waits for the other.
TEST_F(BtSlowLibrary, AThreadHoldingTheLibrarysLockWhileItCallsTheTransportNeverDeadlocks) {
    bt->Connect(kLeId);
    ASSERT_TRUE(WaitForState());
    ASSERT_EQ(bt->GetConnectionState(), 1);
    auto caller = std::async(std::launch::async, [&] {
        for (int i = 0; i < 20000; ++i) {
            auto lock = lib.Lock();
            BtDeviceMap list;
            bt->GetDeviceList(list);
            bt->CurrentCommand();
            bt->GetSendResult();
        }
    });
    if (caller.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
        // The two threads wait for each other for good: nothing can end this program cleanly.
        std::fprintf(stderr, "deadlock: the worker and a caller that holds the library's lock\n");
        std::abort();
    }
    EXPECT_EQ(bt->GetConnectionState(), 1);
}

}  // namespace

}  // namespace test_bt_slow_library
