// The search dialog and the transport agree on the device linked: a second "Verbinden" while
// a connect runs is refused (the button stays off, even a forced click changes nothing), and
// "Abbrechen" during a pairing ends that connect, so a later search and "Verbinden" link the
// device chosen then. The library's subscription and the system's pairing are held by the
// test, so the second choice always lands while the first connect is at work.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <condition_variable>
#include <mutex>

#include "dialogs/DiaBTConnect.h"
#include "dialogs/DiaBTDevices.h"
#include "link/ComIO.h"
#include "platform/GuiTestApp.h"
#include "platform/MessageBox.h"
#include "platform/TickClock.h"
#include "platform/Timers.h"
#include "sim/bluetooth/BtFakes.h"
#include "support/EventWait.h"
#include "support/FakeTickClock.h"
#include "support/ManualTimers.h"
#include "support/MessageRecorder.h"

namespace bt_connect_agreement_test {

namespace {

const QString kAdapter = QStringLiteral("00:1a:7d:da:71:13");
const QString kAddressA = QStringLiteral("00:13:43:00:00:0a");
const QString kAddressB = QStringLiteral("00:18:da:00:00:0b");

WatchedDevice Classic(const QString& address, const QString& name) {
    return {QStringLiteral("Bluetooth#Bluetooth") + kAdapter + u'-' + address, name, false, int16_t(-50)};
}

// Holds a library or pairing call until opened (a failing test is let go after a while).
class Gate {
public:
    void Hold() {
        std::unique_lock lock(m_mutex);
        m_holding = true;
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

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
    bool m_holding = false;
};

class BtConnectAgreement : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
        g_ComIO.Transport().Reinitialize(lib.Environment(200.0));
    }
    void TearDown() override {
        gate->Open();
        {
            auto lock = lib.Lock();
            lib.duringSubscribe = nullptr;
        }
        g_ComIO.Transport().Reinitialize(BtEnvironment{});
        g_nInterfaceType = 0;
    }
    int Run(CDiaBTDevices& dlg, std::function<void()> script) {
        QTimer::singleShot(0, &dlg, [&dlg, script] {
            script();
            if (dlg.isVisible()) dlg.EndDialog(-5);  // the script did not end it
        });
        return dlg.DoModal();
    }
    void Tick(uint32_t ms = 200) { timers.Advance(clock, ms); }
    // Starts the search and lists A and B.
    void SearchAndList(CDiaBTDevices& dlg) {
        Tick();
        lib.devices->Add(Classic(kAddressA, QStringLiteral("KW A")));
        lib.devices->Add(Classic(kAddressB, QStringLiteral("KW B")));
        Tick();
        ASSERT_EQ(List(dlg)->topLevelItemCount(), 2);
    }
    static QTreeWidget* List(CDiaBTDevices& dlg) { return dlg.GetDlgItemAs<QTreeWidget>(1772); }
    static void Choose(CDiaBTDevices& dlg, const QString& address) {
        QTreeWidget* list = List(dlg);
        for (int r = 0; r < list->topLevelItemCount(); ++r)
            if (list->topLevelItem(r)->text(1) == address) list->setCurrentItem(list->topLevelItem(r));
    }
    static QPushButton* Connect(CDiaBTDevices& dlg) { return dlg.GetDlgItemAs<QPushButton>(1); }
    // Ticks the connect phases until the dialog ends.
    void FinishConnect(CDiaBTDevices& dlg) {
        ASSERT_TRUE(plat::WaitForOtherThread([&] { return g_ComIO.Transport().GetConnectionState() != 0; }));
        for (int i = 0; i < 6 && dlg.isVisible(); ++i) Tick();
    }
    void ExpectLinkedTo(const QString& address, const char* name) {
        SCOPED_TRACE(name);
        BTComVelor& bt = g_ComIO.Transport();
        const QString id = Classic(address, QString()).id;
        EXPECT_EQ(bt.GetConnectionState(), 1);
        EXPECT_EQ(bt.DeviceId(), id);
        EXPECT_EQ(g_nInterfaceType, 2);
        auto lock = lib.Lock();
        ASSERT_FALSE(lib.subscriptions.empty());
        EXPECT_EQ(lib.subscriptions.back().deviceId, id);  // the device subscribed last is the one reported
    }

    QTemporaryDir settings;
    FakeBleLibrary lib;
    plat::FakeTickClock clock;
    plat::ManualTimers timers;
    plat::MessageRecorder messages;
    std::unique_ptr<Gate> gate = std::make_unique<Gate>();
};

// While A connects (its subscription or its pairing still at work), B is chosen and
// "Verbinden" pressed: refused. The dialog ends on A, the device linked.
TEST_F(BtConnectAgreement, SecondConnectWhileOneRunsIsRefused) {
    for (const bool pairing : {false, true}) {
        SCOPED_TRACE(pairing ? "A pairing" : "A subscribing");
        g_ComIO.Transport().Reinitialize(lib.Environment(200.0));
        gate = std::make_unique<Gate>();
        {
            auto lock = lib.Lock();
            lib.subscriptions.clear();
            lib.duringSubscribe = [this](const QString& id) {
                if (id.endsWith(kAddressA)) gate->Hold();
            };
        }
        lib.pairing->pairedAddresses = {kAddressB};
        if (!pairing) lib.pairing->pairedAddresses.insert(kAddressA);
        lib.pairing->duringAuthenticate = [this](const QString&) { gate->Hold(); };

        std::vector<int> types;
        CDiaBTDevices dlg(nullptr, g_ComIO, [&](int t) {
            types.push_back(t);
            g_nInterfaceType = t;
        });
        const int result = Run(dlg, [&] {
            SearchAndList(dlg);
            Choose(dlg, kAddressA);
            Connect(dlg)->click();
            ASSERT_TRUE(plat::WaitForOtherThread([&] { return gate->Holding(); }));
            Tick();  // connect phase 0
            EXPECT_TRUE(dlg.Connecting());

            Choose(dlg, kAddressB);
            EXPECT_FALSE(Connect(dlg)->isEnabled());
            Connect(dlg)->setEnabled(true);  // forced: a second press still connects nothing
            Connect(dlg)->click();
            EXPECT_EQ(g_ComIO.Transport().DeviceId(), Classic(kAddressA, QString()).id);
            EXPECT_EQ(dlg.SelectedAddress(), kAddressA);

            gate->Open();
            FinishConnect(dlg);
        });
        EXPECT_EQ(result, plat::IDOK);
        EXPECT_TRUE(messages.Shown().empty());
        EXPECT_EQ(types, std::vector<int>({2}));
        ExpectLinkedTo(kAddressA, "A");
        auto lock = lib.Lock();
        EXPECT_EQ(lib.subscriptions.size(), 1u);
        lib.duringSubscribe = nullptr;
    }
}

// "Abbrechen" while A pairs ends that connect (the pairing is called off, nothing is
// subscribed); a new search and "Verbinden" on B then link B, and only B.
TEST_F(BtConnectAgreement, CancelDuringPairingThenConnectingAnotherLinksThatOne) {
    lib.pairing->pairedAddresses = {kAddressB};
    lib.pairing->duringAuthenticate = [this](const QString&) { gate->Hold(); };
    lib.pairing->onCancel = [this] { gate->Open(); };
    {
        CDiaBTDevices dlg(nullptr, g_ComIO, [](int t) { g_nInterfaceType = t; });
        const int result = Run(dlg, [&] {
            SearchAndList(dlg);
            Choose(dlg, kAddressA);
            Connect(dlg)->click();
            ASSERT_TRUE(plat::WaitForOtherThread([&] { return gate->Holding(); }));
            dlg.GetDlgItemAs<QPushButton>(2)->click();
        });
        EXPECT_EQ(result, plat::IDCANCEL);
    }
    BTComVelor& bt = g_ComIO.Transport();
    EXPECT_EQ(lib.pairing->cancels.load(), 1);
    // The running step ends without a link and without subscribing.
    ASSERT_TRUE(plat::WaitForOtherThread([&] { return !gate->Holding() && bt.CurrentCommand() == 0; }));
    EXPECT_EQ(bt.GetConnectionState(), 0);
    {
        auto lock = lib.Lock();
        EXPECT_TRUE(lib.subscriptions.empty());
    }

    std::vector<int> types;
    CDiaBTDevices dlg(nullptr, g_ComIO, [&](int t) {
        types.push_back(t);
        g_nInterfaceType = t;
    });
    const int result = Run(dlg, [&] {
        SearchAndList(dlg);
        Choose(dlg, kAddressB);
        Connect(dlg)->click();
        FinishConnect(dlg);
    });
    EXPECT_EQ(result, plat::IDOK);
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_EQ(types, std::vector<int>({2}));
    ExpectLinkedTo(kAddressB, "B");
    auto lock = lib.Lock();
    EXPECT_EQ(lib.subscriptions.size(), 1u);
}

}  // namespace

}  // namespace bt_connect_agreement_test
