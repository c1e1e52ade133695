// The discovery agent with scripted watchers: the address filter, parked devices vouched for
// by an advertisement, re-enumeration until stop, the end reported once, no adapter.

#include <gtest/gtest.h>

#include <mutex>

#include "bluetooth/BTComVelor.h"
#include "bluetooth/BtDiscoveryAgent.h"
#include "sim/bluetooth/BtFakes.h"

namespace {

class Recorder : public IDiscoveryAgentCallback {
public:
    void OnDeviceFound(const DeviceRecord& record) override {
        std::lock_guard lock(mutex);
        found.push_back(record);
    }
    void OnDiscoveryRunning(bool running) override {
        std::lock_guard lock(mutex);
        runs.push_back(running);
    }
    std::mutex mutex;
    std::vector<DeviceRecord> found;
    std::vector<bool> runs;
};

QString Id(bool lowEnergy, const QString& address) {
    return (lowEnergy ? QStringLiteral("BluetoothLE#BluetoothLE00:1a:7d:da:71:13-")
                      : QStringLiteral("Bluetooth#Bluetooth00:1a:7d:da:71:13-")) +
           address;
}

Advertisement Ad(uint64_t address, bool withService = true,
                 AdvertisementType type = AdvertisementType::ConnectableUndirected) {
    Advertisement ad;
    ad.address = address;
    ad.type = type;
    ad.serviceUuids = {QStringLiteral("{0000180f-0000-1000-8000-00805f9b34fb}")};
    if (withService) ad.serviceUuids.push_back(QStringLiteral("64582145-0157-4D28-B889-3A430BE718D4"));
    return ad;
}

class BtDiscovery : public ::testing::Test {
protected:
    BtDiscovery() {
        auto d = std::make_unique<FakeDeviceWatcher>();
        auto a = std::make_unique<FakeAdvertisementWatcher>();
        devices = d.get();
        ads = a.get();
        agent = std::make_unique<BluetoothDiscoveryAgent>(BtWatcherPair{std::move(d), std::move(a)});
        agent->SetCallback(&rec);
    }
    FakeDeviceWatcher* devices;
    FakeAdvertisementWatcher* ads;
    Recorder rec;
    std::unique_ptr<BluetoothDiscoveryAgent> agent;
};

TEST_F(BtDiscovery, AddressFilter) {
    struct Case {
        bool lowEnergy;
        const char* address;
        bool reported;
    };
    const Case cases[] = {
        {true, "00:18:da:01:02:03", false},  // Low Energy side of a module: dropped
        {true, "00:13:43:01:02:03", false},  {true, "34:32:e6:01:02:03", false},
        {false, "00:18:da:01:02:03", true},                                      // classic side of the module
        {false, "34:32:e6:aa:bb:cc", true},  {true, "00:00:00:11:22:33", true},  // known prefix, not a module
        {true, "c0:ff:ee:11:22:33", false},                                      // unknown: parked
        {false, "c0:ff:ee:44:55:66", false},
    };
    agent->StartDiscovery();
    for (const Case& c : cases)
        devices->Add({Id(c.lowEnergy, QString::fromLatin1(c.address)), QStringLiteral("X"), {}, {}});
    std::vector<QString> expected;
    for (const Case& c : cases)
        if (c.reported) expected.push_back(QString::fromLatin1(c.address));
    std::vector<QString> got;
    for (const auto& r : rec.found) got.push_back(r.address);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(agent->ParkedCount(), 2u);
    // The same id again is accepted once.
    devices->Add({Id(false, QStringLiteral("00:18:da:01:02:03")), QStringLiteral("X"), {}, {}});
    EXPECT_EQ(rec.found.size(), expected.size());
}

TEST_F(BtDiscovery, ParkedDeviceIsReportedOnceAfterAnAdvertisementWithTheService) {
    agent->StartDiscovery();
    devices->Add({Id(true, QStringLiteral("c0:ff:ee:11:22:33")), QStringLiteral("Antrieb 7"), true, int16_t(-70)});
    ASSERT_TRUE(rec.found.empty());
    ads->Receive(Ad(0xC0FFEE112233ull, false));                                    // no service
    ads->Receive(Ad(0xC0FFEE112233ull, true, AdvertisementType::NonConnectable));  // wrong type
    ASSERT_TRUE(rec.found.empty());
    ads->Receive(Ad(0xC0FFEE112233ull));
    ads->Receive(Ad(0xC0FFEE112233ull, true, AdvertisementType::ScanResponse));
    ASSERT_EQ(rec.found.size(), 1u);
    EXPECT_EQ(rec.found[0].address, QStringLiteral("c0:ff:ee:11:22:33"));
    EXPECT_EQ(rec.found[0].kind, 2);
    EXPECT_EQ(rec.found[0].connection, 3);
    EXPECT_EQ(rec.found[0].signalStrength, -70);
    EXPECT_EQ(agent->ParkedCount(), 0u);
    // The vouched address stays known in the next search.
    agent->StopDiscovery();
    devices->ReportStopped();
    ads->ReportStopped();
    agent->StartDiscovery();
    devices->Add({Id(true, QStringLiteral("c0:ff:ee:11:22:33")), QStringLiteral("Antrieb 7"), {}, {}});
    EXPECT_EQ(rec.found.size(), 2u);
}

TEST_F(BtDiscovery, UpdatesRenameReconnectAndTakeTheClassicName) {
    agent->StartDiscovery();
    const QString address = QStringLiteral("00:00:00:aa:bb:cc");
    devices->Add({Id(false, address), QStringLiteral("Stellantrieb 12"), {}, {}});
    devices->Add({Id(true, address), QStringLiteral(""), {}, {}});
    devices->Update({Id(true, address), std::nullopt, true, int16_t(-55)});
    ASSERT_EQ(rec.found.size(), 3u);
    EXPECT_EQ(rec.found[2].name, QStringLiteral("Stellantrieb 12"));
    EXPECT_EQ(rec.found[2].connection, 3);
    EXPECT_EQ(rec.found[2].signalStrength, -55);
    devices->Update({Id(false, address), QStringLiteral("Neu"), std::nullopt, std::nullopt});
    EXPECT_EQ(rec.found.back().name, QStringLiteral("Neu"));
    EXPECT_EQ(rec.found.back().connection, 2);  // not reported connected: 2
    devices->Update({QStringLiteral("unknown-id"), QStringLiteral("Z"), {}, {}});
    EXPECT_EQ(rec.found.size(), 4u);
}

TEST_F(BtDiscovery, ReenumeratesUntilStopAndReportsTheEndOnce) {
    agent->StartDiscovery();
    EXPECT_EQ(devices->StartCount(), 1);
    EXPECT_EQ(ads->StartCount(), 1);
    for (int round = 0; round < 3; ++round) {
        devices->CompleteEnumeration();
        EXPECT_EQ(devices->Status(), WatcherStatus::Stopping);
        devices->ReportStopped();
        EXPECT_EQ(devices->Status(), WatcherStatus::Started);
    }
    ads->ReportStopped();  // the advertisement watcher restarts as well
    EXPECT_EQ(ads->StartCount(), 2);
    EXPECT_EQ(devices->StartCount(), 4);
    EXPECT_TRUE(agent->IsDiscovering());

    agent->StopDiscovery();
    devices->ReportStopped();
    EXPECT_FALSE(agent->IsDiscovering());
    // Late events of either watcher report nothing more and restart nothing.
    ads->ReportStopped();
    devices->FireStopped();
    ads->ReportStopped();
    EXPECT_FALSE(agent->IsDiscovering());
    EXPECT_EQ(rec.runs, std::vector<bool>({true, false}));
    EXPECT_EQ(devices->StartCount(), 4);
}

// A new search while the last one still runs, or still winds down after its stop (the
// search dialog closed and opened again at once): it starts over with an empty found list,
// the watchers enumerate afresh, and the devices in range are reported to it again.
TEST_F(BtDiscovery, StartWhileRunningStartsOverWithAnEmptyFoundList) {
    const WatchedDevice a{Id(false, QStringLiteral("00:18:da:00:00:01")), QStringLiteral("A"), false, -50};
    const WatchedDevice b{Id(true, QStringLiteral("00:00:00:00:00:02")), QStringLiteral("B"), false, -60};
    for (const bool stoppedFirst : {false, true}) {
        SCOPED_TRACE(stoppedFirst ? "stopped, end not yet reported" : "running");
        rec.found.clear();
        rec.runs.clear();
        agent->StartDiscovery();
        devices->Add(a);
        devices->Add(b);
        ASSERT_EQ(rec.found.size(), 2u);
        if (stoppedFirst) agent->StopDiscovery();  // the watchers are still stopping
        ASSERT_TRUE(agent->IsDiscovering());
        const int starts = devices->StartCount();

        agent->StartDiscovery();
        EXPECT_EQ(devices->StartCount(), starts + 1);
        EXPECT_EQ(devices->Status(), WatcherStatus::Started);
        EXPECT_EQ(ads->Status(), WatcherStatus::Started);
        devices->Add(a);
        devices->Add(b);
        ASSERT_EQ(rec.found.size(), 4u);  // reported to the new search, not dropped as found
        EXPECT_EQ(rec.found[2].id, a.id);
        EXPECT_EQ(rec.found[3].id, b.id);
        devices->Add(a);
        EXPECT_EQ(rec.found.size(), 4u);  // once per search
        // A stop event that was on its way restarts the watcher: the new search goes on.
        devices->ReportStopped();
        ads->ReportStopped();
        EXPECT_TRUE(agent->IsDiscovering());
        EXPECT_EQ(devices->Status(), WatcherStatus::Started);

        agent->StopDiscovery();
        devices->ReportStopped();
        ads->ReportStopped();
        EXPECT_FALSE(agent->IsDiscovering());
        EXPECT_EQ(rec.runs, std::vector<bool>({true, false}));  // one search as the callback sees it
    }
}

TEST_F(BtDiscovery, StopBetweenTwoEnumerationsIsNotLost) {
    agent->StartDiscovery();
    devices->CompleteEnumeration();  // the agent stops it to restart it...
    devices->MarkStopped();          // ...it has stopped, its event not yet delivered
    agent->StopDiscovery();
    devices->FireStopped();
    EXPECT_EQ(devices->StartCount(), 1);  // no restart after the stop
    ads->ReportStopped();
    EXPECT_EQ(rec.runs, std::vector<bool>({true, false}));
}

TEST(BtDiscoveryNoAdapter, SearchEndsAtOnceAndTheTransportSaysSo) {
    FakeBleLibrary lib;
    BtEnvironment env = lib.Environment();
    auto make = env.makeWatchers;
    env.makeWatchers = [&] {
        BtWatcherPair pair = make();
        lib.devices->SetAbortOnStart(true);
        lib.advertisements->SetAbortOnStart(true);
        return pair;
    };
    BTComVelor bt(env);
    bt.StartDiscovery();
    EXPECT_FALSE(bt.Agent().IsDiscovering());
    EXPECT_EQ(bt.PollDiscoveryState(), 2);
    EXPECT_EQ(lib.devices->StartCount(), 1);  // tried once, not in a loop
    bt.StopDiscovery();
    EXPECT_EQ(bt.PollDiscoveryState(), 2);
}

TEST(BtDiscoveryAddress, Helpers) {
    EXPECT_EQ(BluetoothDiscoveryAgent::AddressFromDeviceId(QStringLiteral("x-0018DA010203")),
              QStringLiteral("00:18:da:01:02:03"));
    EXPECT_EQ(BluetoothDiscoveryAgent::AddressFromDeviceId(QStringLiteral("x-00:18:DA:01:02:03")),
              QStringLiteral("00:18:da:01:02:03"));
    EXPECT_EQ(BluetoothDiscoveryAgent::AddressFromDeviceId(QStringLiteral("nodash")), QString());
    EXPECT_EQ(BluetoothDiscoveryAgent::AddressFromDeviceId(QStringLiteral("x-")), QString());
    EXPECT_EQ(BluetoothDiscoveryAgent::FormatBluetoothAddress(0x0018DA0A0B0Cull), QStringLiteral("00:18:da:0a:0b:0c"));
}

}  // namespace
