// A send while the transport still waits for the reply to an earlier send (a reply nobody
// collected, e.g. after a job was abandoned between request and answer): the new send ends
// that wait and goes out at once, and its own reply comes back.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "bluetooth/BTComVelor.h"
#include "sim/bluetooth/BtFakes.h"

namespace test_bt_send_replaces_receive {

namespace {

using namespace std::chrono_literals;

const QString kLeId = QStringLiteral("BluetoothLE#BluetoothLE00:1a:7d:da:71:13-00:18:da:01:02:03");

TEST(BtSendWhileAwaitingReply, NewSendEndsTheWaitAndGoesOutAtOnce) {
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
    FakeBleLibrary lib;
    BtEnvironment env = lib.Environment(0.1);  // slowed: the receive step would wait 30 s
    env.quitGraceMs = 0;
    BTComVelor bt(env);
    DeviceRecord device;
    device.id = kLeId;
    device.address = kLeId.mid(kLeId.lastIndexOf(u'-') + 1);
    device.kind = 2;
    bt.OnDeviceFound(device);
    bt.Connect(kLeId);
    for (int i = 0; i < 20000 && bt.GetConnectionState() == 0; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(bt.GetConnectionState(), 1);

    const uint8_t first = 0x01;
    ASSERT_TRUE(bt.Send(&first, 1, 0));
    ASSERT_EQ(bt.CurrentCommand(), BTComVelor::kReceive);  // its reply is never collected
    {
        auto lock = lib.Lock();
        lib.responder = [](const std::vector<uint8_t>& sent) { return std::vector<uint8_t>{0xA0, sent[0]}; };
    }
    const uint8_t second = 0x02;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(bt.Send(&second, 1, 0));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);  // waiting out the receive would take 30 s
    EXPECT_EQ(bt.GetSendResult(), 1);
    {
        auto lock = lib.Lock();
        ASSERT_EQ(lib.sent.size(), 2u);
        EXPECT_EQ(lib.sent[1].data, std::vector<uint8_t>{0x02});
    }
    uint8_t reply[2] = {};
    size_t got = 0;
    ASSERT_TRUE(bt.Receive(reply, sizeof reply, got));
    EXPECT_EQ(reply[1], 0x02);
}

}  // namespace

}  // namespace test_bt_send_replaces_receive
