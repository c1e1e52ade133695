// The Bluetooth search dialog and the connect window, offscreen, over the program's link
// object whose transport runs on the scripted library and fake watchers. Timers fire by
// hand on the fake clock; screenshots go to the build folder.

#include <gtest/gtest.h>

#include <QDir>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include "dialogs/DiaBTConnect.h"
#include "dialogs/DiaBTDevices.h"
#include "link/ComIO.h"
#include "platform/GuiTestApp.h"
#include "platform/MessageBox.h"
#include "platform/Strings.h"
#include "platform/TickClock.h"
#include "platform/Timers.h"
#include "sim/bluetooth/BtFakes.h"
#include "support/FakeTickClock.h"
#include "support/ManualTimers.h"
#include "support/MessageRecorder.h"
#include "support/TestPaths.h"

namespace bt_dialogs_test {

namespace {

// Adapter part of every device id that Device builds; the device's own address follows it after a
// '-'.
const QString kAdapter = QStringLiteral("00:1a:7d:da:71:13");

// Builds a watched device whose id is the Low Energy or Classic prefix, the adapter, '-' and the
// address, so the address can be cut back out of the id after the last '-'. The name and RSSI pass
// through unchanged.
WatchedDevice Device(bool lowEnergy, const QString& address, const QString& name, int16_t rssi) {
    return {(lowEnergy ? QStringLiteral("BluetoothLE#BluetoothLE") : QStringLiteral("Bluetooth#Bluetooth")) + kAdapter +
                u'-' + address,
            name, false, rssi};
}

// Saves the widget's current look as a PNG in the build folder's screenshots directory; mkpath
// makes that folder when it is missing, so the first test to take a shot needs no setup.
void Shot(QWidget* w, const char* name) {
    const QString folder = plat::BuildPath(QStringLiteral("/screenshots"));
    QDir().mkpath(folder);
    w->grab().save(folder + u'/' + QLatin1String(name) + QStringLiteral(".png"));
}

class BtDialogs : public ::testing::Test {
protected:
    // The dialogs write their settings under XDG_CONFIG_HOME, so pointing it at the temporary
    // folder keeps every test's settings apart. The global link's transport is rebuilt on this
    // fixture's fake library before any dialog uses it.
    void SetUp() override {
        testing_support::GuiApp();
        qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
        g_ComIO.Transport().Reinitialize(lib.Environment(200.0));
    }
    // The link object is global and outlives the fixture, so it is rebuilt on an empty environment
    // to drop its hold on this fixture's library; the global interface type is reset for the next
    // test.
    void TearDown() override {
        g_ComIO.Transport().Reinitialize(BtEnvironment{});
        g_nInterfaceType = 0;
    }
    // Runs `script` once the dialog is up; returns the dialog's result.
    int Run(CDiaBTDevices& dlg, std::function<void()> script) {
        // A zero-delay timer only fires once DoModal's event loop runs, so the script acts on the
        // shown dialog. If the script returns early (a failed ASSERT leaves the lambda) the dialog
        // still ends with -5, and DoModal returns instead of hanging.
        QTimer::singleShot(0, &dlg, [&dlg, script] {
            script();
            if (dlg.isVisible()) dlg.EndDialog(-5);  // the script did not end it
        });
        return dlg.DoModal();
    }
    void Tick(uint32_t ms = 200) { timers.Advance(clock, ms); }
    // The connect runs on another thread: polls in 1 ms sleeps, at most 20000 times (about 20 s),
    // until the state leaves 0. A failed connect also leaves 0, so callers check the result
    // separately.
    bool WaitForConnect() {
        for (int i = 0; i < 20000 && g_ComIO.Transport().GetConnectionState() == 0; ++i) QThread::msleep(1);
        return g_ComIO.Transport().GetConnectionState() != 0;
    }
    // Columns 0 to 4 hold name, address, status, RSSI and kind, as the expected rows below show.
    static QStringList Row(QTreeWidget* list, int r) {
        QStringList cells;
        for (int c = 0; c < 5; ++c) cells << list->topLevelItem(r)->text(c);
        return cells;
    }

    QTemporaryDir settings;
    FakeBleLibrary lib;
    plat::FakeTickClock clock;
    plat::ManualTimers timers;
    plat::MessageRecorder messages;
    // Every interface type the dialog hands to its callback, in order.
    std::vector<int> interfaceTypes;
};

TEST_F(BtDialogs, SearchListsDevicesKeepsSelectionAndConnects) {
    CDiaBTDevices dlg(nullptr, g_ComIO, [&](int t) { interfaceTypes.push_back(t); });
    const int result = Run(dlg, [&] {
        auto* list = dlg.GetDlgItemAs<QTreeWidget>(1772);
        ASSERT_NE(list, nullptr);
        EXPECT_FALSE(dlg.GetDlgItem(1)->isEnabled());
        EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Anlagenkennzeichen"));
        EXPECT_EQ(list->headerItem()->text(3), QStringLiteral("RSSI (dBm)"));
        Tick();  // phase 1: the search starts
        EXPECT_EQ(dlg.SearchPhase(), 2);
        EXPECT_EQ(lib.devices->StartCount(), 1);
        Tick();  // nothing found yet: empty list, the bar moves
        EXPECT_EQ(list->topLevelItemCount(), 0);
        EXPECT_EQ(dlg.GetDlgItemText(1774), QStringLiteral("\"Suche läuft ... \""));

        lib.devices->Add(Device(true, QStringLiteral("00:00:00:00:00:20"), QStringLiteral("KW 20"), -61));
        lib.devices->Add(Device(false, QStringLiteral("00:18:da:00:00:30"), QStringLiteral("KW 30"), -100));
        Tick();
        ASSERT_EQ(list->topLevelItemCount(), 2);
        EXPECT_EQ(Row(list, 0), QStringList({"KW 20", "00:00:00:00:00:20", "Found", "-61", "Low Energy"}));
        // An RSSI of -100 is shown as "---", and the row with the stronger signal (-61) comes
        // first.
        EXPECT_EQ(Row(list, 1), QStringList({"KW 30", "00:18:da:00:00:30", "Found", "---", "Classic"}));

        // The user picks the Low Energy device; a rebuild in another order keeps it.
        list->setCurrentItem(list->topLevelItem(0));
        EXPECT_TRUE(dlg.GetDlgItem(1)->isEnabled());
        // With RSSI 99 the new device moves to row 0 and pushes the chosen one to row 1; the
        // selection follows the address, not the row.
        lib.devices->Add(Device(true, QStringLiteral("00:00:00:00:00:10"), QStringLiteral("KW 10"), 99));
        Tick();
        ASSERT_EQ(list->topLevelItemCount(), 3);
        EXPECT_EQ(list->topLevelItem(0)->text(3), QStringLiteral("99"));
        ASSERT_EQ(list->selectedItems().size(), 1);
        EXPECT_EQ(list->selectedItems()[0]->text(1), QStringLiteral("00:00:00:00:00:20"));
        Shot(&dlg, "bt_search_348");

        dlg.GetDlgItemAs<QPushButton>(1)->click();
        ASSERT_NE(dlg.ConnectWindow(), nullptr);
        EXPECT_TRUE(dlg.ConnectWindow()->isVisible());
        EXPECT_TRUE(dlg.ConnectWindow()->GetDlgItemText(1778).startsWith(
            QStringLiteral("Verbinde mit Antrieb: KW 20\n\nAchtung!")));
        Shot(dlg.ConnectWindow(), "bt_connect_368");
        // The callback here only records, so the global type of 1 for the Low Energy device was
        // set by the link itself by the time click returns.
        EXPECT_EQ(g_nInterfaceType, 1);
        ASSERT_TRUE(WaitForConnect());
        Tick();  // phase 0
        Tick();  // phase 1: connected
        Tick();  // phase 2: the dialog ends
    });
    EXPECT_EQ(result, plat::IDOK);
    EXPECT_EQ(g_ComIO.Transport().GetConnectionState(), 1);
    EXPECT_EQ(interfaceTypes, std::vector<int>({1}));
    EXPECT_TRUE(messages.Shown().empty());
    // The connect window is gone once the dialog ends.
    EXPECT_EQ(dlg.ConnectWindow(), nullptr);
    auto lock = lib.Lock();
    ASSERT_EQ(lib.subscriptions.size(), 1u);
    EXPECT_TRUE(lib.subscriptions[0].lowEnergy);
}

TEST_F(BtDialogs, FailedConnectIsReportedOnceAndEndsTheDialog) {
    {
        auto lock = lib.Lock();
        // The scripted library answers every subscription with 4; the test expects this to end as
        // a failed connect.
        lib.defaultSubscribe = 4;
    }
    CDiaBTDevices dlg(nullptr, g_ComIO, [&](int t) { interfaceTypes.push_back(t); });
    const int result = Run(dlg, [&] {
        Tick();
        lib.devices->Add(Device(false, QStringLiteral("00:13:43:00:00:01"), QStringLiteral("KW 1"), -50));
        Tick();
        auto* list = dlg.GetDlgItemAs<QTreeWidget>(1772);
        ASSERT_EQ(list->topLevelItemCount(), 1);
        list->setCurrentItem(list->topLevelItem(0));
        lib.pairing->pairedAddresses.insert(QStringLiteral("00:13:43:00:00:01"));
        dlg.GetDlgItemAs<QPushButton>(1)->click();
        ASSERT_TRUE(WaitForConnect());
        // At most six ticks, stopping as soon as the dialog closes, so a dialog that ends early
        // gets no further ticks.
        for (int i = 0; i < 6 && dlg.isVisible(); ++i) Tick();
    });
    EXPECT_EQ(result, plat::IDOK);
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].text, QStringLiteral("Connection with BT-device failed!!!"));
    // The Classic device's type 2 is still reported, even though its connect failed.
    EXPECT_EQ(interfaceTypes, std::vector<int>({2}));
}

TEST_F(BtDialogs, ConnectWithoutAChoiceOrCancel) {
    {
        CDiaBTDevices dlg(nullptr, g_ComIO);
        EXPECT_EQ(Run(dlg,
                      [&] {
                          Tick();
                          dlg.GetDlgItemAs<QPushButton>(1)->setEnabled(true);
                          // Nothing is chosen, so the button is enabled by force; the click ends
                          // the dialog with IDOK but, as checked below, subscribes nothing.
                          dlg.GetDlgItemAs<QPushButton>(1)->click();
                      }),
                  plat::IDOK);
    }
    auto lock = lib.Lock();
    EXPECT_TRUE(lib.subscriptions.empty());
    lib.quits.clear();
    // The library lock is released before the next dialog runs, so the dialog's work on the
    // library is not blocked by the test.
    lock.unlock();
    {
        CDiaBTDevices dlg(nullptr, g_ComIO);
        int stopsBefore = 0;
        EXPECT_EQ(Run(dlg,
                      [&] {
                          Tick();
                          ASSERT_EQ(lib.devices->Status(), WatcherStatus::Started);
                          stopsBefore = lib.devices->StopCount();
                          dlg.GetDlgItemAs<QPushButton>(2)->click();
                      }),
                  plat::IDCANCEL);
        // "Abbrechen" ends the search: the watchers are told to stop.
        EXPECT_EQ(lib.devices->StopCount(), stopsBefore + 1);
        // The fake watcher stays in Stopping after being told to stop.
        EXPECT_EQ(lib.devices->Status(), WatcherStatus::Stopping);
    }
    lock.lock();
    EXPECT_EQ(lib.quits, std::vector<int>({127}));  // "Abbrechen" resets the link
}

TEST_F(BtDialogs, SearchWithoutAdapterSaysSo) {
    auto make = lib.Environment(200.0);
    BtEnvironment env = make;
    // Wraps the library's watcher factory: each pair it makes is set to abort on start, and the
    // pairing reports no adapter, so the search can only end with the no-adapter text.
    env.makeWatchers = [&] {
        BtWatcherPair pair = make.makeWatchers();
        lib.devices->SetAbortOnStart(true);
        lib.advertisements->SetAbortOnStart(true);
        return pair;
    };
    lib.setUpPairing = [](FakePairing& p) { p.adapter = false; };
    g_ComIO.Transport().Reinitialize(env);
    CDiaBTDevices dlg(nullptr, g_ComIO);
    Run(dlg, [&] {
        Tick();
        Tick();
        Tick();
        // Three ticks carry the search through its start and the failed watchers to phase 4.
        EXPECT_EQ(dlg.SearchPhase(), 4);
        EXPECT_EQ(dlg.GetDlgItemText(1774), plat::LoadResString(60511));
        EXPECT_EQ(dlg.GetDlgItemAs<QTreeWidget>(1772)->topLevelItemCount(), 0);
        Shot(&dlg, "bt_search_no_adapter_348");
    });
}

TEST_F(BtDialogs, ConnectWindowIgnoresEscapeAndCycles) {
    CDiaBTConnect connectDlg;
    connectDlg.SetText(QStringLiteral("Verbinde"));
    // Created directly, not through the search dialog, so it is destroyed by hand at the end.
    ASSERT_TRUE(connectDlg.Create());
    connectDlg.show();
    EXPECT_EQ(connectDlg.windowTitle(), QStringLiteral("Bluetooth-Verbindung"));
    EXPECT_EQ(connectDlg.GetDlgItemText(1778), QStringLiteral("Verbinde"));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&connectDlg, &esc);
    EXPECT_TRUE(connectDlg.IsWindow());
    EXPECT_TRUE(connectDlg.isVisible());
    for (int i = 0; i < 22; ++i) timers.Advance(clock, 80);
    EXPECT_EQ(connectDlg.ProgressStep(), 1);  // 22 steps around a cycle of 21
    // A maximum of 20 gives the 21 positions 0 to 20, which is why 22 steps land on 1.
    EXPECT_EQ(connectDlg.GetDlgItemAs<QProgressBar>(1779)->maximum(), 20);
    connectDlg.DestroyWindow();
}

// "Verbinden" while the link stands to another actuator: the link ends on the chosen one (the
// old one is left first), with the chosen one's interface type. Choosing the actuator already
// connected connects nothing again.
TEST_F(BtDialogs, ConnectingToAnotherActuatorEndsOnIt) {
    const QString addressA = QStringLiteral("00:00:00:00:00:0a");
    const QString addressB = QStringLiteral("00:13:43:00:00:0b");
    const WatchedDevice a = Device(true, addressA, QStringLiteral("KW A"), -50);
    const WatchedDevice b = Device(false, addressB, QStringLiteral("KW B"), -55);
    struct Case {
        const char* name;
        const WatchedDevice& chosen;
        size_t subscriptions;  // after the one to A
        int interfaceType;
    };
    // Choosing B, the Classic device, adds one subscription and gives type 2; choosing A again
    // adds none and keeps type 1.
    const Case cases[] = {{"another actuator", b, 1, 2}, {"the same actuator", a, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts on a freshly rebuilt transport with empty records, so the counts below
        // cover that case alone.
        g_ComIO.Transport().Reinitialize(lib.Environment(200.0));
        {
            auto lock = lib.Lock();
            lib.subscriptions.clear();
            lib.disconnects.clear();
        }
        lib.pairing->pairedAddresses.insert(addressB);
        lib.devices->Add(a);
        lib.devices->Add(b);
        BTComVelor& bt = g_ComIO.Transport();
        DeviceRecord recordA;
        recordA.id = a.id;
        recordA.address = addressA;
        recordA.kind = 2;
        // A is made known to the transport and linked directly, so the dialog opens with a link
        // already standing to A.
        bt.OnDeviceFound(recordA);
        g_ComIO.ConnectBluetooth(a.id);
        ASSERT_TRUE(WaitForConnect());
        ASSERT_EQ(bt.GetConnectionState(), 1);
        ASSERT_EQ(g_nInterfaceType, 1);

        interfaceTypes.clear();
        CDiaBTDevices dlg(nullptr, g_ComIO, [&](int t) {
            interfaceTypes.push_back(t);
            g_nInterfaceType = t;
        });
        const int result = Run(dlg, [&] {
            Tick();
            // Added again after the first tick has started the dialog's search, so the list shows
            // both.
            lib.devices->Add(a);
            lib.devices->Add(b);
            Tick();
            auto* list = dlg.GetDlgItemAs<QTreeWidget>(1772);
            ASSERT_EQ(list->topLevelItemCount(), 2);
            // section(u'-', -1) keeps the text after the last '-', the address, which is matched
            // against column 1 to find the chosen row.
            const int row = list->topLevelItem(0)->text(1) == c.chosen.id.section(u'-', -1) ? 0 : 1;
            list->setCurrentItem(list->topLevelItem(row));
            dlg.GetDlgItemAs<QPushButton>(1)->click();
            // The state is already 1 from A, so this wait can end at once; the ticks after it
            // carry the dialog to its end.
            for (int i = 0; i < 20000 && bt.GetConnectionState() != 1; ++i) QThread::msleep(1);
            for (int i = 0; i < 6 && dlg.isVisible(); ++i) Tick();
        });
        EXPECT_EQ(result, plat::IDOK);
        EXPECT_TRUE(messages.Shown().empty());
        EXPECT_EQ(bt.GetConnectionState(), 1);
        EXPECT_EQ(bt.DeviceId(), c.chosen.id);
        EXPECT_EQ(g_nInterfaceType, c.interfaceType);
        // The callback runs exactly once, even when the chosen actuator was already linked.
        EXPECT_EQ(interfaceTypes, std::vector<int>({c.interfaceType}));
        auto lock = lib.Lock();
        ASSERT_EQ(lib.subscriptions.size(), 1 + c.subscriptions);
        EXPECT_EQ(lib.subscriptions.back().deviceId, c.chosen.id);
        // Leaving A before B: the library is told to drop A's link.
        EXPECT_EQ(lib.disconnects, c.subscriptions ? std::vector<QString>({a.id}) : std::vector<QString>{});
    }
}

}  // namespace

}  // namespace bt_dialogs_test
