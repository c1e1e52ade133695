// The search dialog over the real QtBluetooth watchers against the BlueZ stand-in: which
// devices the filter lets into the list and in what order, a device that turns up during the
// search, a machine without an adapter, and an adapter that goes away mid-search. The dialog's
// timers fire by hand; D-Bus events are waited for with a bounded wait.

#include <QPushButton>

#include "bluez/BluezFixture.h"
#include "platform/Strings.h"

namespace bluez_test {
namespace {

using BluezSearch = BluezDialogFixture;

TEST_F(BluezSearch, ListsTheDevicesTheFilterAcceptsInAddressOrder) {
    ASSERT_FALSE(mock.AddAdapter().isEmpty()) << mock.LastError().toStdString();
    struct Device {
        const char* address;
        const char* name;
        bool classic;
        bool advertisesService;
    };
    // Added out of order; the list is ordered by address.
    const Device devices[] = {
        {"34:32:E6:00:00:03", "KW 3", true, false},       // classic side of a module
        {"00:00:00:00:00:02", "KW 2", false, false},      // known prefix, Low Energy
        {"00:18:DA:00:00:01", "KW 1", true, false},       // module, classic, paired below
        {"00:18:DA:00:00:09", "KW 1 LE", false, false},   // Low Energy side of a module: dropped
        {"C0:FF:EE:00:00:05", "Fremd", true, false},      // unknown address, nothing vouches
        {"C0:FF:EE:00:00:04", "KW 4", false, true},       // unknown, vouched for by its service
        {"C0:FF:EE:00:00:06", "Fremd LE", false, false},  // unknown Low Energy without the service
    };
    for (const Device& d : devices) {
        const QStringList uuids =
            d.advertisesService ? QStringList{QString::fromLatin1(kActuatorService)} : QStringList{};
        ASSERT_FALSE(mock.AddDeviceOfKind(QString::fromLatin1(d.address), QString::fromLatin1(d.name),
                                          d.classic ? kClassicDeviceClass : 0, uuids)
                         .isEmpty())
            << mock.LastError().toStdString();
    }
    mock.PairDevice(QStringLiteral("00:18:DA:00:00:01"));

    CDiaBTDevices dlg(nullptr, g_ComIO);
    Run(dlg, [&] {
        ASSERT_TRUE(WaitTicking([&] { return Rows(dlg, 1).size() == 4; })) << Rows(dlg, 1).join(u' ').toStdString();
        EXPECT_EQ(dlg.SearchPhase(), 2);
        EXPECT_EQ(Rows(dlg, 1),
                  QStringList({"00:00:00:00:00:02", "00:18:da:00:00:01", "34:32:e6:00:00:03", "c0:ff:ee:00:00:04"}));
        EXPECT_EQ(Rows(dlg, 0), QStringList({"KW 2", "KW 1", "KW 3", "KW 4"}));
        EXPECT_EQ(Rows(dlg, 4), QStringList({"Low Energy", "Classic", "Classic", "Low Energy"}));
        EXPECT_EQ(Rows(dlg, 2), QStringList({"Found", "Found", "Found", "Found"}));
        EXPECT_EQ(Rows(dlg, 3), QStringList({"-79", "-79", "-79", "-79"}));

        // During the search: a device the filter drops, then one it accepts. Events arrive in
        // order, so once the second is listed the first has been judged.
        mock.AddDeviceOfKind(QStringLiteral("00:13:43:00:00:08"), QStringLiteral("KW 8 LE"), 0);
        mock.AddDeviceOfKind(QStringLiteral("00:13:43:00:00:00"), QStringLiteral("KW 0"), kClassicDeviceClass);
        ASSERT_TRUE(WaitTicking([&] { return Rows(dlg, 1).size() == 5; }));
        EXPECT_EQ(Rows(dlg, 1), QStringList({"00:00:00:00:00:02", "00:13:43:00:00:00", "00:18:da:00:00:01",
                                             "34:32:e6:00:00:03", "c0:ff:ee:00:00:04"}));
        EXPECT_EQ(dlg.GetDlgItemText(1774), plat::LoadResString(10761));
    });
}

// Search, "Abbrechen", and at once a new search: the actuators in range are listed again
// (the old search's found list does not swallow them), and the adapter stops scanning once
// the dialog that searched has closed.
TEST_F(BluezSearch, ASearchAfterCancelListsTheActuatorsAgain) {
    const QString adapter = mock.AddAdapter();
    ASSERT_FALSE(adapter.isEmpty()) << mock.LastError().toStdString();
    ASSERT_FALSE(mock.AddDeviceOfKind(QStringLiteral("00:18:DA:00:00:01"), QStringLiteral("KW 1"), kClassicDeviceClass)
                     .isEmpty());
    ASSERT_FALSE(mock.AddDeviceOfKind(QStringLiteral("00:00:00:00:00:02"), QStringLiteral("KW 2"), 0).isEmpty());
    const QStringList listed = {"00:00:00:00:00:02", "00:18:da:00:00:01"};
    // The adapter is asked to scan once for any number of searches in the process (QtBluetooth
    // counts them): every StartDiscovery it got must be matched by a StopDiscovery.
    auto calls = [&](const char* method) { return mock.CalledMethods(adapter).count(QLatin1String(method)); };

    for (int search = 0; search < 2; ++search) {
        SCOPED_TRACE(search == 0 ? "first search" : "search after cancel");
        CDiaBTDevices dlg(nullptr, g_ComIO);
        const int result = Run(dlg, [&] {
            ASSERT_TRUE(WaitTicking([&] { return Rows(dlg, 1) == listed; })) << Rows(dlg, 1).join(u' ').toStdString();
            EXPECT_EQ(dlg.SearchPhase(), 2);
            dlg.GetDlgItemAs<QPushButton>(2)->click();
        });
        EXPECT_EQ(result, plat::IDCANCEL);
        if (search == 0) continue;  // the next search opens at once, the stop still on its way
        EXPECT_TRUE(WaitFor([&] {
            return !g_ComIO.Transport().Agent().IsDiscovering() && calls("StartDiscovery") == calls("StopDiscovery");
        })) << mock.CalledMethods(adapter).join(u' ').toStdString();
    }

    // The same on the transport, the new search started before the stop reached the watchers:
    // the scan runs on, and what it found is reported to the new search.
    BTComVelor& bt = g_ComIO.Transport();
    auto bothListed = [&] {
        BtDeviceMap devices;
        bt.GetDeviceList(devices);
        return devices.count(listed[0]) && devices.count(listed[1]);
    };
    bt.StartDiscovery();
    ASSERT_TRUE(WaitFor(bothListed));
    bt.StopDiscovery();
    bt.StartDiscovery();
    EXPECT_FALSE(bothListed());  // a new search starts from an empty list
    // Well before the scan's own round of 10 s ends and starts over.
    EXPECT_TRUE(WaitFor(bothListed, 8000));
    bt.StopDiscovery();
    EXPECT_TRUE(WaitFor([&] { return !bt.Agent().IsDiscovering(); }));
    EXPECT_TRUE(messages.Shown().empty());
}

// "St." shows what the system knows: a device another program (or an earlier run) holds a
// link to shows as connected although this program never connected it.
TEST_F(BluezSearch, TheStateColumnShowsTheSystemsConnections) {
    ASSERT_FALSE(mock.AddAdapter().isEmpty()) << mock.LastError().toStdString();
    mock.AddDeviceOfKind(QStringLiteral("00:18:DA:00:00:01"), QStringLiteral("KW 1"), kClassicDeviceClass);
    mock.AddDeviceOfKind(QStringLiteral("00:18:DA:00:00:03"), QStringLiteral("KW 3"), kClassicDeviceClass);
    mock.ConnectDevice(QStringLiteral("00:18:DA:00:00:03"));
    CDiaBTDevices dlg(nullptr, g_ComIO);
    Run(dlg, [&] {
        ASSERT_TRUE(WaitTicking([&] {
            return Rows(dlg, 2) == QStringList({"Found", "Connected"});
        })) << Rows(dlg, 2).join(u' ').toStdString();
        EXPECT_EQ(Rows(dlg, 1), QStringList({"00:18:da:00:00:01", "00:18:da:00:00:03"}));
    });
}

TEST_F(BluezSearch, WithoutAnAdapterTheSearchEndsAndSaysSo) {
    CDiaBTDevices dlg(nullptr, g_ComIO);
    Run(dlg, [&] {
        ASSERT_TRUE(WaitTicking([&] { return dlg.SearchPhase() == 4; }));
        EXPECT_EQ(dlg.GetDlgItemText(1774), plat::LoadResString(60511));
        EXPECT_TRUE(Rows(dlg, 1).isEmpty());
        EXPECT_FALSE(g_ComIO.Transport().Agent().IsDiscovering());
    });
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(BluezSearch, AnAdapterRemovedMidSearchEndsTheSearchCleanly) {
    ASSERT_FALSE(mock.AddAdapter().isEmpty());
    mock.AddDeviceOfKind(QStringLiteral("00:18:DA:00:00:01"), QStringLiteral("KW 1"), kClassicDeviceClass);
    CDiaBTDevices dlg(nullptr, g_ComIO);
    const int result = Run(dlg, [&] {
        ASSERT_TRUE(WaitTicking([&] { return Rows(dlg, 1).size() == 1; }));
        ASSERT_EQ(dlg.SearchPhase(), 2);
        mock.RemoveAdapter();
        ASSERT_TRUE(WaitTicking([&] { return dlg.SearchPhase() == 4; }));
        EXPECT_FALSE(g_ComIO.Transport().Agent().IsDiscovering());
        EXPECT_EQ(dlg.GetDlgItemText(1774), plat::LoadResString(60511));
        EXPECT_EQ(Rows(dlg, 1), QStringList({"00:18:da:00:00:01"}));  // what was found stays listed
        // The dialog still works: "Abbrechen" closes it and resets the link.
        dlg.GetDlgItemAs<QPushButton>(2)->click();
    });
    EXPECT_EQ(result, plat::IDCANCEL);
    EXPECT_TRUE(messages.Shown().empty());
    auto lock = lib.Lock();
    EXPECT_TRUE(lib.subscriptions.empty());
}

}  // namespace
}  // namespace bluez_test
