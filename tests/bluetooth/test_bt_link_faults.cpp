// The transport when the link misbehaves, against the scripted library: a reply that comes
// after its window or comes twice is never taken for the next request's reply; a link that
// falls by itself is reported as not connected at once, without waiting for a send, and a
// caller waiting for a reply stops waiting.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "bluetooth/BTComVelor.h"
#include "sim/bluetooth/BtFakes.h"
#include "support/EventWait.h"

namespace test_bt_link_faults {

namespace {

using namespace std::chrono_literals;

const QString kLeId = QStringLiteral("BluetoothLE#BluetoothLE00:1a:7d:da:71:13-00:18:da:01:02:03");

class BtLinkFaults : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
        env = lib.Environment();
        // Twice as fast as real time: a send still leaves a busy machine 250 ms to serve it.
        env.clock = std::make_shared<CallerTimeBtClock>(2.0, [this](uint32_t ms) { waited += ms; });
        bt = std::make_unique<BTComVelor>(env);
        DeviceRecord r;
        r.id = kLeId;
        r.address = kLeId.mid(kLeId.lastIndexOf(u'-') + 1);
        r.kind = 2;
        bt->OnDeviceFound(r);
        bt->Connect(kLeId);
        ASSERT_TRUE(plat::WaitForOtherThread([&] { return bt->GetConnectionState() != 0; }));
        ASSERT_EQ(bt->GetConnectionState(), 1);
    }
    // Sends one request byte and collects the two-byte reply.
    std::vector<uint8_t> Exchange(uint8_t request) {
        EXPECT_TRUE(bt->Send(&request, 1, 0));
        uint8_t reply[2] = {};
        size_t got = 0;
        bt->Receive(reply, sizeof reply, got);
        return std::vector<uint8_t>(reply, reply + got);
    }

    QTemporaryDir settings;
    FakeBleLibrary lib;
    BtEnvironment env;
    std::unique_ptr<BTComVelor> bt;
    std::atomic<uint32_t> waited{0};
};

TEST_F(BtLinkFaults, StaleRepliesAreNeverTakenForTheNextRequest) {
    struct Case {
        const char* name;
        bool late;   // the reply to the first request comes after its window
        bool twice;  // every reply comes twice
    };
    const Case cases[] = {{"late", true, false}, {"twice", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto lock = lib.Lock();
            lib.pending.clear();
            lib.chunkSize = 2;
            lib.responder = [&](const std::vector<uint8_t>& sent) {
                if (c.late && sent[0] == 1) return std::vector<uint8_t>{};
                std::vector<uint8_t> reply{0xA0, sent[0]};
                if (c.twice) reply.insert(reply.end(), {0xA0, sent[0]});
                return reply;
            };
        }
        const std::vector<uint8_t> first = Exchange(1);
        if (c.late) {
            EXPECT_TRUE(first.empty());
            auto lock = lib.Lock();
            lib.QueueReply({0xA0, 0x01});  // arrives now, after the window
        } else {
            EXPECT_EQ(first, std::vector<uint8_t>({0xA0, 0x01}));
        }
        EXPECT_EQ(Exchange(2), std::vector<uint8_t>({0xA0, 0x02}));
        EXPECT_EQ(Exchange(3), std::vector<uint8_t>({0xA0, 0x03}));
        EXPECT_EQ(bt->GetConnectionState(), 1);
    }
}

TEST_F(BtLinkFaults, FallenLinkIsNoticedAtOnce) {
    // Idle: the state drops without a send, and the library is told to end the link.
    {
        auto lock = lib.Lock();
        lib.quits.clear();
        lib.linkLost = true;
    }
    ASSERT_TRUE(plat::WaitForOtherThread([&] { return bt->GetConnectionState() == 0; }));
    {
        auto lock = lib.Lock();
        EXPECT_EQ(lib.quits, std::vector<int>({127}));
        lib.linkLost = false;
    }
    // A send afterwards is refused by the library and fails; a reconnect works again.
    {
        auto lock = lib.Lock();
        lib.sendResults = {2};
    }
    const uint8_t byte = 1;
    EXPECT_FALSE(bt->Send(&byte, 1, 0));
    bt->Connect(kLeId);
    ASSERT_TRUE(plat::WaitForOtherThread([&] { return bt->GetConnectionState() == 1; }));

    // The link falls while the worker waits for a reply: the caller's wait for it ends at once
    // instead of after its 3000 ms.
    ASSERT_TRUE(bt->Send(&byte, 1, 0));
    ASSERT_EQ(bt->CurrentCommand(), BTComVelor::kReceive);
    {
        auto lock = lib.Lock();
        lib.linkLost = true;
    }
    ASSERT_TRUE(plat::WaitForOtherThread([&] { return bt->GetConnectionState() == 0; }));
    uint8_t reply[14];
    size_t got = 99;
    waited = 0;
    EXPECT_FALSE(bt->Receive(reply, sizeof reply, got));
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(waited.load(), 0u);
    EXPECT_EQ(bt->GetConnectionState(), 0);
    EXPECT_EQ(bt->CurrentCommand(), 0);
}

}  // namespace

}  // namespace test_bt_link_faults
