// The frame's Bluetooth command: its rule through the frame and what running it hands to the
// search dialog's entry point (a fake here: no real search runs).

#include <gtest/gtest.h>

#include <QThread>
#include <iterator>

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/ParView.h"
#include "app/test_frame_support.h"
#include "link/ComIO.h"
#include "link/CommState.h"
#include "model/Globals.h"
#include "model/ParameterSet.h"
#include "model/VariantFlags.h"
#include "pages/ActuatorTag.h"
#include "pages/PageKurvenaufnahmeRule.h"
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

// The curve commands need a link that carries the transfer. From firmware 3.18 a Bluetooth
// link does, but only while it stands: a failed connect or a dropped link leaves the interface
// type at 1 or 2.
TEST_F(FrameBluetooth, CurveCommandsOnlyWhileTheBluetoothLinkStands) {
    const int readBefore = g_bReadFromActuator;
    StoreFixedText(g_ParameterSet.szOrderNumber, std::size(g_ParameterSet.szOrderNumber),
                   QStringLiteral("8QA73015EB204AB1"));
    StoreFixedText(g_ParameterSet.szFirmwareVersion, std::size(g_ParameterSet.szFirmwareVersion),
                   QStringLiteral("318000000"));
    g_VariantFlags.bAdvancedVariant = 1;
    g_bReadFromActuator = 1;
    g_ComIO.Transport().Reinitialize(m_lib.Environment(200.0));
    CMainFrame frame;
    auto enabled = [&](unsigned id) {
        frame.UpdateCommandUI();
        return frame.Router().Query(id).enabled;
    };
    auto waitForOutcome = [] {
        for (int i = 0; i < 20000 && g_ComIO.Transport().GetConnectionState() == 0; ++i) QThread::msleep(1);
        return g_ComIO.Transport().GetConnectionState();
    };
    const QString first = QStringLiteral("BluetoothLE#BluetoothLE00:1a:7d:da:71:13-00:18:da:00:00:20");
    const QString second = QStringLiteral("BluetoothLE#BluetoothLE00:1a:7d:da:71:13-00:18:da:00:00:21");

    g_ComIO.ConnectBluetooth(first);
    ASSERT_EQ(waitForOutcome(), 1);
    g_bReadFromActuator = 1;  // the set was read over this link
    EXPECT_NE(g_nInterfaceType, 0);
    EXPECT_TRUE(CanRecordTorqueCurve());
    EXPECT_TRUE(enabled(ID_CURVE_RECORD));
    EXPECT_TRUE(enabled(ID_CURVE_READ));

    // "Verbinden" on another actuator that cannot be reached: the type stays, the link is gone.
    {
        auto lock = m_lib.Lock();
        m_lib.defaultSubscribe = 2;
    }
    g_ComIO.ConnectBluetooth(second);
    ASSERT_EQ(waitForOutcome(), 2);
    g_bReadFromActuator = 1;
    EXPECT_NE(g_nInterfaceType, 0);
    EXPECT_FALSE(CanRecordTorqueCurve());
    EXPECT_FALSE(enabled(ID_CURVE_RECORD));
    EXPECT_FALSE(enabled(ID_CURVE_READ));

    // A wired port carries it whatever the Bluetooth transport says.
    g_nInterfaceType = 4;
    EXPECT_TRUE(CanRecordTorqueCurve());
    g_ComIO.DisconnectBluetooth();
    g_bReadFromActuator = readBefore;
}

}  // namespace

}  // namespace frame_bluetooth_test
