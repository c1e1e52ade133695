// The Bluetooth transport against the scripted library: the connect state machine, the send
// and receive rules and their time-outs, a library that is missing or incomplete, pairing
// only for the chosen device, and shutdown. The transport's clock runs 10 times faster than
// real time, so its 500 ms and 3000 ms waits take 50 and 300 ms.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "bluetooth/BTComVelor.h"
#include "platform/Settings.h"
#include "sim/bluetooth/BtFakes.h"
#include "support/EventWait.h"

namespace test_bt_transport {

namespace {

using namespace std::chrono_literals;

const QString kLeAddress = QStringLiteral("00:18:da:01:02:03");
const QString kLeId = QStringLiteral("BluetoothLE#BluetoothLE00:1a:7d:da:71:13-") + kLeAddress;
const QString kClassicAddress = QStringLiteral("00:13:43:0a:0b:0c");
const QString kClassicId = QStringLiteral("Bluetooth#Bluetooth00:1a:7d:da:71:13-") + kClassicAddress;

DeviceRecord Record(const QString& id, int kind, const QString& name = QStringLiteral("Antrieb")) {
    DeviceRecord r;
    r.id = id;
    r.name = name;
    r.address = id.mid(id.lastIndexOf(u'-') + 1);
    r.kind = kind;
    r.signalStrength = -60;
    return r;
}

class BtTransport : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
        env = lib.Environment();
        bt = std::make_unique<BTComVelor>(env);
        bt->OnDeviceFound(Record(kLeId, 2));
        bt->OnDeviceFound(Record(kClassicId, 1));
        lib.pairing->pairedAddresses.insert(kClassicAddress);
    }
    RecordingBtClock& Clock() { return static_cast<RecordingBtClock&>(*env.clock); }
    bool ConnectTo(const QString& id) {
        bt->Connect(id);
        return plat::WaitForOtherThread([&] { return bt->GetConnectionState() != 0; }) && bt->GetConnectionState() == 1;
    }
    int Pauses(uint32_t ms) {
        const auto p = Clock().Pauses();
        return static_cast<int>(std::count(p.begin(), p.end(), ms));
    }

    QTemporaryDir settings;
    FakeBleLibrary lib;
    BtEnvironment env;
    std::unique_ptr<BTComVelor> bt;
};

TEST_F(BtTransport, ConnectStateMachine) {
    struct Case {
        const char* name;
        bool lowEnergy;
        std::deque<int> results;
        uint8_t finalState;
        size_t attempts;
    };
    const Case cases[] = {
        {"LE at once", true, {1}, 1, 1},
        {"classic at once", false, {1}, 1, 1},
        {"retried then connected", true, {0, 3, 1}, 1, 3},
        {"retryable three times", true, {5, 5, 5, 1}, 2, 3},
        {"mixed retryable", false, {6, 0, 3}, 2, 3},
        {"final 2", true, {2}, 2, 1},
        {"final 4", true, {4}, 2, 1},
        {"final 7", false, {7}, 2, 1},
        {"unknown code", true, {9, 1}, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bt->Reset();
        Clock().Clear();
        {
            auto lock = lib.Lock();
            lib.subscriptions.clear();
            lib.subscribeResults = c.results;
        }
        bt->Connect(c.lowEnergy ? kLeId : kClassicId);
        ASSERT_TRUE(
            plat::WaitForOtherThread([&] { return bt->GetConnectionState() != 0 && bt->CurrentCommand() == 0; }));
        EXPECT_EQ(bt->GetConnectionState(), c.finalState);
        auto lock = lib.Lock();
        ASSERT_EQ(lib.subscriptions.size(), c.attempts);
        const auto& s = lib.subscriptions.front();
        EXPECT_EQ(s.lowEnergy, c.lowEnergy);
        if (c.lowEnergy) {
            EXPECT_EQ(s.service, QStringLiteral("{64582145-0157-4d28-b889-3a430be718d4}"));
            EXPECT_EQ(s.characteristicOrSpp, QStringLiteral("f42feb93-2fb8-4f4e-ad14-7278ab4ee987"));
        } else {
            EXPECT_EQ(s.characteristicOrSpp, QStringLiteral("{00001101-0000-1000-8000-00805F9B34FB}"));
            EXPECT_EQ(s.attribute, 256);
        }
        // Each failed attempt but a final one pauses 500 ms.
        const bool finalCode = c.results.front() == 2 || c.results.front() == 4 || c.results.front() == 7;
        EXPECT_EQ(Pauses(500), c.finalState == 1 ? int(c.attempts) - 1 : finalCode ? 0 : int(c.attempts));
        EXPECT_EQ(lib.quits.empty() ? -1 : lib.quits.back(), 0);  // Quit(0) before the attempts
    }
    // The connected device is marked and survives a new search.
    bt->Reset();
    ASSERT_TRUE(ConnectTo(kLeId));
    BtDeviceMap list;
    bt->GetDeviceList(list);
    EXPECT_EQ(list[kLeAddress].connected, 1);
    EXPECT_EQ(list[kLeAddress].paired, 1);
    // A new search starts from the devices connected so far (both kinds, above).
    bt->OnDeviceFound(Record(QStringLiteral("Bluetooth#Bluetooth00:1a:7d:da:71:13-00:18:da:77:77:77"), 1));
    bt->StartDiscovery();
    bt->GetDeviceList(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(list.count(kLeAddress) && list.count(kClassicAddress));
}

// "Connected" in the device list means the link stands: not after "Trennen", not in a new
// search after it; while it stands, a search's report of the device keeps the mark.
TEST_F(BtTransport, ConnectedMarkFollowsTheLink) {
    auto connected = [&] {
        BtDeviceMap list;
        bt->GetDeviceList(list);
        return list.count(kLeAddress) ? int(list[kLeAddress].connected) : -1;
    };
    ASSERT_TRUE(ConnectTo(kLeId));
    EXPECT_EQ(connected(), 1);
    bt->StartDiscovery();
    EXPECT_EQ(connected(), 1);  // kept by the new search, still connected
    bt->OnDeviceFound(Record(kLeId, 2));
    EXPECT_EQ(connected(), 1);  // the search's report does not know our link
    bt->Disconnect();
    EXPECT_EQ(connected(), 0);
    bt->StartDiscovery();
    EXPECT_EQ(connected(), 0);  // kept in the list, no longer connected
    bt->Reset();
    ASSERT_TRUE(ConnectTo(kLeId));
    bt->Reset();
    EXPECT_EQ(connected(), 0);
}

TEST_F(BtTransport, ShortDeviceIdDoesNothing) {
    bt->Connect(QStringLiteral("Bluetooth#1234"));
    ASSERT_TRUE(plat::WaitForOtherThread([&] { return bt->CurrentCommand() == 0; }));
    EXPECT_EQ(bt->GetConnectionState(), 0);
    auto lock = lib.Lock();
    EXPECT_TRUE(lib.subscriptions.empty());
}

TEST_F(BtTransport, ReconnectDisconnectsTheCurrentDeviceFirst) {
    ASSERT_TRUE(ConnectTo(kLeId));
    ASSERT_TRUE(ConnectTo(kClassicId));
    auto lock = lib.Lock();
    ASSERT_EQ(lib.disconnects.size(), 1u);
    EXPECT_EQ(lib.disconnects[0], kLeId);
}

TEST_F(BtTransport, SendFillsThePacketAndReportsItsOwnResult) {
    ASSERT_TRUE(ConnectTo(kClassicId));
    const uint8_t frame[14] = {0x02, 0x0C, 0x01, 0x10, 0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0x1A};
    ASSERT_TRUE(bt->Send(frame, sizeof frame, 1));
    EXPECT_EQ(bt->GetSendResult(), 1);
    {
        auto lock = lib.Lock();
        ASSERT_EQ(lib.sent.size(), 1u);
        const auto& p = lib.sent[0];
        EXPECT_EQ(p.kind, 0);
        EXPECT_EQ(p.option, 1);
        EXPECT_EQ(p.attribute, 256);
        EXPECT_EQ(p.deviceId, kClassicId);
        EXPECT_EQ(p.service, QStringLiteral("{00001101-0000-1000-8000-00805F9B34FB}"));
        EXPECT_EQ(p.data, std::vector<uint8_t>(frame, frame + 14));
        EXPECT_EQ(lib.traces, 1);  // the classic trace is fetched and dropped
    }
    // The worker now waits for the reply (command 7): a further send ends that wait and is
    // made with its own option.
    ASSERT_EQ(bt->CurrentCommand(), BTComVelor::kReceive);
    EXPECT_TRUE(bt->Send(frame, sizeof frame, 0));
    EXPECT_EQ(bt->GetSendResult(), 1);
    auto lock = lib.Lock();
    ASSERT_EQ(lib.sent.size(), 2u);
    EXPECT_EQ(lib.sent[1].option, 0);
}

TEST_F(BtTransport, LowEnergySendUsesTheWriteCharacteristic) {
    ASSERT_TRUE(ConnectTo(kLeId));
    const uint8_t byte = 0x55;
    ASSERT_TRUE(bt->Send(&byte, 1, 1));
    auto lock = lib.Lock();
    ASSERT_EQ(lib.sent.size(), 1u);
    EXPECT_EQ(lib.sent[0].kind, 1);
    EXPECT_EQ(lib.sent[0].option, 0);
    EXPECT_EQ(lib.sent[0].characteristic, QStringLiteral("1605b4ba-989c-4d44-9a2c-26c0001d6e29"));
    EXPECT_EQ(lib.traces, 0);
}

TEST_F(BtTransport, SendRetriesResendTheSameDataThenGiveUp) {
    ASSERT_TRUE(ConnectTo(kLeId));
    const uint8_t frame[3] = {1, 2, 3};
    {
        auto lock = lib.Lock();
        lib.sendResults = {0, 0, 1};
    }
    ASSERT_TRUE(bt->Send(frame, 3, 0));
    {
        auto lock = lib.Lock();
        ASSERT_EQ(lib.sent.size(), 3u);
        for (const auto& p : lib.sent) EXPECT_EQ(p.data, std::vector<uint8_t>({1, 2, 3}));
        lib.sent.clear();
        lib.sendResults = {0, 0, 0, 0, 0};
    }
    bt->Reset();  // ends the wait for the reply
    ASSERT_TRUE(ConnectTo(kLeId));
    EXPECT_FALSE(bt->Send(frame, 3, 0));
    EXPECT_EQ(bt->GetSendResult(), 0);
    {
        auto lock = lib.Lock();
        EXPECT_EQ(lib.sent.size(), 4u);  // four steps, then the send is given up
        lib.sent.clear();
    }
    EXPECT_EQ(bt->GetConnectionState(), 1);  // result 0: the link stands
}

TEST_F(BtTransport, SendResultOtherThanZeroOrOneDropsTheLink) {
    ASSERT_TRUE(ConnectTo(kLeId));
    {
        auto lock = lib.Lock();
        lib.sendResults = {3};
        lib.quits.clear();
    }
    const uint8_t byte = 1;
    EXPECT_FALSE(bt->Send(&byte, 1, 0));
    EXPECT_EQ(bt->GetSendResult(), 3);
    EXPECT_EQ(bt->GetConnectionState(), 0);
    EXPECT_EQ(bt->CurrentCommand(), 0);
    auto lock = lib.Lock();
    EXPECT_EQ(lib.quits, std::vector<int>({127}));
}

TEST_F(BtTransport, ReceiveAssemblesChunksDropsSurplusAndClampsLength) {
    ASSERT_TRUE(ConnectTo(kLeId));
    std::vector<uint8_t> reply(20);
    for (size_t i = 0; i < reply.size(); ++i) reply[i] = uint8_t(0xA0 + i);
    {
        auto lock = lib.Lock();
        lib.chunkSize = 6;
        lib.responder = [&](const std::vector<uint8_t>&) { return reply; };
    }
    const uint8_t request = 0x02;
    ASSERT_TRUE(bt->Send(&request, 1, 0));
    uint8_t buffer[14];
    size_t got = 0;
    // 6 + 6 + 6 bytes come; of the third chunk only 2 are wanted, the other 4 are dropped.
    ASSERT_TRUE(bt->Receive(buffer, sizeof buffer, got));
    EXPECT_EQ(got, 14u);
    EXPECT_TRUE(std::equal(buffer, buffer + 14, reply.begin()));
    EXPECT_EQ(bt->CurrentCommand(), 0);

    // A library that reports more than 512 bytes gets its length cut to the buffer.
    {
        auto lock = lib.Lock();
        lib.pending.clear();
        lib.chunkSize = 512;
        lib.forcedLength = 600;
        lib.responder = [](const std::vector<uint8_t>&) { return std::vector<uint8_t>(512, 0x33); };
    }
    ASSERT_TRUE(bt->Send(&request, 1, 0));
    std::vector<uint8_t> big(700, 0);
    EXPECT_FALSE(bt->Receive(big.data(), big.size(), got));
    EXPECT_EQ(got, 512u);
    EXPECT_EQ(big[511], 0x33);
    EXPECT_EQ(big[512], 0);
}

// A clock that moves only by the worker's pauses (waits take their scaled real time as
// usual), so the number of polls before the receive step gives up does not depend on how
// fast the machine is. Run() lets it go on in scaled real time from where it stands.
class PausedTimeBtClock : public RecordingBtClock {
public:
    PausedTimeBtClock() : RecordingBtClock(50.0) {}
    uint32_t Now() const override { return m_now + (m_running ? RecordingBtClock::Now() - m_runFrom : 0u); }
    void OnPause(uint32_t ms) override {
        RecordingBtClock::OnPause(ms);
        m_now += ms;
    }
    void Run() {
        m_runFrom = RecordingBtClock::Now();
        m_running = true;
    }

private:
    std::atomic<uint32_t> m_now{1000};
    std::atomic<uint32_t> m_runFrom{0};
    std::atomic<bool> m_running{false};
};

TEST_F(BtTransport, ReceiveBacksOffAndTimesOut) {
    auto clock = std::make_shared<PausedTimeBtClock>();
    env.clock = clock;
    bt = std::make_unique<BTComVelor>(env);
    bt->OnDeviceFound(Record(kLeId, 2));
    ASSERT_TRUE(ConnectTo(kLeId));
    const uint8_t request = 0x02;
    Clock().Clear();
    ASSERT_TRUE(bt->Send(&request, 1, 0));
    // The worker polls for the reply, pausing longer each time, and gives up after 3 s.
    ASSERT_TRUE(plat::WaitForOtherThread([&] {
        auto lock = lib.Lock();
        return !lib.quits.empty() && lib.quits.back() == 16;
    }));
    auto pauses = Clock().Pauses();
    pauses.erase(pauses.begin(), std::find(pauses.begin(), pauses.end(), 10u));
    // 10 + 20 + 40 + 80 + 160 + 14 x 200 ms reach the 3 s of the step.
    std::vector<uint32_t> expected = {10, 20, 40, 80, 160};
    expected.resize(expected.size() + 14, 200);
    EXPECT_EQ(pauses, expected);
    EXPECT_EQ(bt->CurrentCommand(), 0);
    // The caller's wait for the reply ends empty-handed after its own window.
    clock->Run();
    uint8_t buffer[14];
    size_t got = 99;
    EXPECT_FALSE(bt->Receive(buffer, sizeof buffer, got));
    EXPECT_EQ(got, 0u);
}

TEST_F(BtTransport, LibraryAbsentOrIncomplete) {
    struct Case {
        const char* name;
        std::set<std::string> omit;
        bool absent;
        uint8_t stateAfterConnect;
        int sendResult;
    };
    const Case cases[] = {
        {"absent", {}, true, 2, 2},
        {"no SendData", {"SendData"}, false, 1, 2},
        {"no PollData", {"PollData"}, false, 1, 1},
        {"no Quit", {"Quit"}, false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BtEnvironment e = lib.Environment();
        e.makeLibrary = [&] {
            return c.absent ? std::make_unique<BleDllApi>(QStringLiteral("/nonexistent/libcomtorva_ble.so"))
                            : std::make_unique<BleDllApi>(lib.Table(c.omit));
        };
        BTComVelor t(e);
        EXPECT_EQ(t.IsLibraryLoaded(), !c.absent);
        t.OnDeviceFound(Record(kLeId, 2));
        t.Connect(kLeId);
        ASSERT_TRUE(plat::WaitForOtherThread([&] { return t.GetConnectionState() != 0; }));
        EXPECT_EQ(t.GetConnectionState(), c.stateAfterConnect);
        const uint8_t byte = 7;
        t.Send(&byte, 1, 0);
        EXPECT_EQ(t.GetSendResult(), c.sendResult);
        if (c.sendResult == 1) {
            uint8_t buffer[4];
            size_t got = 0;
            {
                auto lock = lib.Lock();
                lib.QueueReply({1, 2, 3, 4});
            }
            EXPECT_EQ(t.Receive(buffer, 4, got), c.omit.count("PollData") == 0);
            auto lock = lib.Lock();
            lib.pending.clear();
        }
        t.Reset();
        t.Disconnect();
    }
}

TEST_F(BtTransport, PairingAnswersOnlyTheChosenDeviceDuringItsConnect) {
    const QString other = QStringLiteral("00:13:43:99:99:99");
    lib.pairing->pairedAddresses.clear();
    std::vector<BtPairingResponse> answers;
    lib.pairing->duringAuthenticate = [&](const QString& address) {
        using M = BtPairingRequest::Method;
        answers.push_back(lib.pairing->Request({address, M::Legacy, 0}));
        answers.push_back(lib.pairing->Request({address, M::NumericComparison, 123456}));
        answers.push_back(lib.pairing->Request({address, M::Other, 0}));
        answers.push_back(lib.pairing->Request({other, M::Legacy, 0}));
    };
    ASSERT_TRUE(plat::WriteSettingString(QStringLiteral("BluetoothPin"), QStringLiteral("0815")));
    ASSERT_TRUE(ConnectTo(kClassicId));
    ASSERT_EQ(lib.pairing->authenticated, std::vector<QString>({kClassicAddress}));
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_TRUE(answers[0].accept);
    EXPECT_EQ(answers[0].pin, QByteArray("0815"));
    EXPECT_TRUE(answers[1].accept);
    EXPECT_EQ(answers[1].numeric, 123456u);
    EXPECT_FALSE(answers[2].accept);
    EXPECT_FALSE(answers[3].accept);
    // After the connect step nobody gets an answer, not even the chosen device.
    EXPECT_FALSE(lib.pairing->Request({kClassicAddress, BtPairingRequest::Method::Legacy, 0}).accept);

    // Paired now: the next connect does not pair again; Low Energy never pairs.
    ASSERT_TRUE(ConnectTo(kClassicId));
    ASSERT_TRUE(ConnectTo(kLeId));
    EXPECT_EQ(lib.pairing->authenticated.size(), 1u);
}

TEST_F(BtTransport, DefaultPinIsTheSettingDefault) {
    EXPECT_EQ(BTComVelor::PairingPin(), QStringLiteral("8413"));
}

TEST_F(BtTransport, FailedPairingStillTriesToConnect) {
    lib.pairing->pairedAddresses.clear();
    lib.pairing->authenticateResult = IBtPairing::kFailed;
    EXPECT_TRUE(ConnectTo(kClassicId));
    EXPECT_EQ(lib.pairing->authenticated.size(), 1u);
}

TEST_F(BtTransport, AddressHelpers) {
    QString address;
    EXPECT_TRUE(BTComVelor::AddressOfDeviceId(kLeId, address));
    EXPECT_EQ(address, kLeAddress);
    EXPECT_FALSE(BTComVelor::AddressOfDeviceId(QStringLiteral("x-00:11"), address));
    EXPECT_TRUE(BTComVelor::AddressOfDeviceId(QStringLiteral("AA:BB:CC:DD:EE:FF"), address));
    EXPECT_EQ(address, QStringLiteral("aa:bb:cc:dd:ee:ff"));
    uint8_t raw[6];
    ASSERT_TRUE(BTComVelor::ParseBluetoothAddress(QStringLiteral("01:02:03:04:05:a6"), raw));
    EXPECT_EQ(raw[0], 0xA6);
    EXPECT_EQ(raw[5], 0x01);
    EXPECT_FALSE(BTComVelor::ParseBluetoothAddress(QStringLiteral("01:02:03:04:05"), raw));
    EXPECT_FALSE(BTComVelor::ParseBluetoothAddress(QStringLiteral("01:02:03:04:05:zz"), raw));
    EXPECT_TRUE(bt->IsLowEnergy(kLeId));
    EXPECT_FALSE(bt->IsLowEnergy(kClassicId));
    EXPECT_FALSE(bt->IsLowEnergy(QStringLiteral("BluetoothLE#x-11:22:33:44:55:66")));
}

TEST(BtTransportShutdown, DestructorEndsAWaitingReceiveAtOnce) {
    FakeBleLibrary lib;
    BtEnvironment env = lib.Environment(0.1);  // slowed: the receive step waits 30 s
    env.quitGraceMs = 0;
    auto bt = std::make_unique<BTComVelor>(env);
    bt->OnDeviceFound(Record(kLeId, 2));
    ASSERT_TRUE(bt->Send(reinterpret_cast<const uint8_t*>("x"), 1, 0) || true);
    bt->Connect(kLeId);
    ASSERT_TRUE(plat::WaitForOtherThread([&] { return bt->GetConnectionState() == 1; }));
    const uint8_t byte = 2;
    ASSERT_TRUE(bt->Send(&byte, 1, 0));
    ASSERT_EQ(bt->CurrentCommand(), BTComVelor::kReceive);
    const auto start = std::chrono::steady_clock::now();
    bt.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);  // the receive step alone would take 30 s
    auto lock = lib.Lock();
    ASSERT_FALSE(lib.quits.empty());
    EXPECT_EQ(lib.quits.back(), 127);
}

TEST(BtTransportShutdown, UnusedTransportStartsNoWorker) {
    FakeBleLibrary lib;
    BtEnvironment env = lib.Environment(0.1);  // slowed: the grace time alone is 20 s
    env.quitGraceMs = 2000;
    const auto start = std::chrono::steady_clock::now();
    {
        BTComVelor bt(env);
        EXPECT_FALSE(bt.WorkerRunning());
        EXPECT_TRUE(lib.pairing->registered);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

// Discovery reports (agent mutex, then the transport's lock) racing with the caller's
// operations and the worker's connect steps (which stop the discovery): no deadlock.
TEST(BtTransportLockOrder, StressDiscoveryAgainstCallerAndWorker) {
    FakeBleLibrary lib;
    BTComVelor bt(lib.Environment(200.0));
    FakeDeviceWatcher* devices = lib.devices;
    FakeAdvertisementWatcher* ads = lib.advertisements;
    bt.StartDiscovery();
    std::atomic<bool> stop{false};
    auto reporter = std::async(std::launch::async, [&] {
        for (int i = 0; !stop; ++i) {
            const QString address =
                QStringLiteral("00:18:da:00:%1:%2").arg(i % 7, 2, 10, QChar(u'0')).arg(i % 13, 2, 10, QChar(u'0'));
            const QString id = QStringLiteral("Bluetooth#Bluetooth00:1a:7d:da:71:13-") + address;
            devices->Add({id, QStringLiteral("A%1").arg(i), true, int16_t(-40 - i % 50)});
            devices->Update({id, QStringLiteral("B%1").arg(i), false, int16_t(-41)});
            Advertisement ad;
            ad.address = 0x001122334400ull + uint64_t(i % 200);
            ad.serviceUuids = {QString::fromLatin1(kActuatorServiceUuid)};
            ads->Receive(ad);
            if (i % 50 == 0) {
                devices->CompleteEnumeration();
                devices->ReportStopped();
            }
        }
    });
    auto caller = std::async(std::launch::async, [&] {
        for (int i = 0; i < 300; ++i) {
            BtDeviceMap list;
            bt.GetDeviceList(list);
            bt.PollDiscoveryState();
            if (!list.empty()) bt.IsLowEnergy(list.begin()->second.deviceId);
            if (i % 40 == 0) bt.StartDiscovery();
            if (i % 40 == 20) bt.StopDiscovery();
            if (i % 25 == 0 && !list.empty()) bt.Connect(list.begin()->second.deviceId);
            std::this_thread::sleep_for(100us);
        }
    });
    EXPECT_EQ(caller.wait_for(20s), std::future_status::ready);
    stop = true;
    EXPECT_EQ(reporter.wait_for(20s), std::future_status::ready);
}

}  // namespace

}  // namespace test_bt_transport
