// The frame's Bluetooth command: its rule through the frame and what running it hands to the
// search dialog's entry point (a fake here: no real search runs).

#include <gtest/gtest.h>

#include <QThread>

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/ParView.h"
#include "app/test_frame_support.h"
#include "link/ComIO.h"
#include "sim/bluetooth/BtFakes.h"

namespace frame_bluetooth_test {

namespace {

using frame_test::FrameTest;

class FrameBluetooth : public FrameTest {
protected:
    void TearDown() override {
        g_ComIO.Transport().Reinitialize(BtEnvironment{});
        FrameTest::TearDown();
    }
    plat::CmdUI Query(CMainFrame& frame) {
        frame.UpdateCommandUI();
        return frame.Router().Query(ID_BLUETOOTH);
    }
    // Outlives the transport's use of it (TearDown runs first).
    FakeBleLibrary m_lib;
};

TEST_F(FrameBluetooth, RunsTheSearchWithTheViewAndTheFramesInterfaceSetter) {
    CMainFrame frame;
    QWidget* parent = nullptr;
    int calls = 0;
    frame.SetBluetoothSearch([&](QWidget* view, std::function<void(int)> setInterfaceType) {
        ++calls;
        parent = view;
        setInterfaceType(2);  // the dialog connected a classic device
        return 1;
    });
    // Not connected: enabled, no mark. The command runs the entry point once.
    EXPECT_TRUE(Query(frame).enabled);
    EXPECT_FALSE(Query(frame).checked);
    EXPECT_TRUE(frame.Router().Execute(ID_BLUETOOTH));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(parent, frame.GetParView());
    EXPECT_EQ(g_nInterfaceType, 2);
    EXPECT_EQ(frame.m_nCheckedInterface, 2);
    EXPECT_FALSE(frame.Router().Query(ID_COM_PORT).checked);
}

TEST_F(FrameBluetooth, DisabledAndMarkedWhileConnected) {
    g_ComIO.Transport().Reinitialize(m_lib.Environment(200.0));
    CMainFrame frame;
    int calls = 0;
    frame.SetBluetoothSearch([&](QWidget*, std::function<void(int)>) { return ++calls; });
    g_ComIO.Transport().Connect(QStringLiteral("BluetoothLE#BluetoothLE00:1a:7d:da:71:13-00:18:da:00:00:20"));
    for (int i = 0; i < 20000 && g_ComIO.Transport().GetConnectionState() == 0; ++i) QThread::msleep(1);
    ASSERT_EQ(g_ComIO.Transport().GetConnectionState(), 1);
    g_nInterfaceType = 1;
    EXPECT_FALSE(Query(frame).enabled);
    EXPECT_TRUE(Query(frame).checked);
    EXPECT_FALSE(frame.Router().Execute(ID_BLUETOOTH));
    EXPECT_EQ(calls, 0);
    g_ComIO.DisconnectBluetooth();
}

}  // namespace

}  // namespace frame_bluetooth_test
