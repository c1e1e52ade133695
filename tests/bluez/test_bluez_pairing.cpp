// Pairing through BlueZ's Device1.Pair against the stand-in, which asks the program's agent
// for the PIN as the real daemon does: the agent is on the bus only while the connect step
// pairs the chosen device, answers with the PIN of the setting for that device only, and is
// gone afterwards whatever the outcome. The PIN never shows in a log line; the tests compare
// it without printing it: an agent's answer is never put into a failure message.

#include <QPushButton>

#include "bluez/BluezFixture.h"
#include "platform/Settings.h"

namespace bluez_test {
namespace {

const QString kChosen = QStringLiteral("00:18:DA:00:00:01");
const QString kNeighbour = QStringLiteral("00:18:DA:00:00:02");
const QString kLowEnergy = QStringLiteral("00:00:00:00:00:03");
const QString kAgentPath = QStringLiteral("/com/torvakalmet/comtorva/agent");
// Not the default PIN, so only the setting can have supplied it.
const QString kPin = QStringLiteral("27182818");

class BluezPairing : public BluezDialogFixture {
protected:
    void SetUp() override {
        BluezDialogFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(plat::WriteSettingString(QStringLiteral("BluetoothPin"), kPin));
        ASSERT_FALSE(mock.AddAdapter().isEmpty()) << mock.LastError().toStdString();
        mock.AddDeviceOfKind(kChosen, QStringLiteral("KW 1"), kClassicDeviceClass);
        mock.AddDeviceOfKind(kNeighbour, QStringLiteral("KW 2"), kClassicDeviceClass);
        mock.AddDeviceOfKind(kLowEnergy, QStringLiteral("KW 3"), 0);
    }
    void TearDown() override {
        ExpectPinNeverLogged();
        BluezDialogFixture::TearDown();
    }

    BTComVelor& Bt() { return g_ComIO.Transport(); }
    // Runs a search until `address` is listed, and ends it.
    void Discover(const QString& address) {
        Bt().StartDiscovery();
        ASSERT_TRUE(WaitForListed(Bt(), address));
        Bt().StopDiscovery();
    }
    QString IdOf(const QString& address) {
        BtDeviceMap devices;
        Bt().GetDeviceList(devices);
        return devices[address.toLower()].deviceId;
    }
    // Waits until the connect step has ended (the worker idle with an outcome).
    bool WaitForConnectStep() {
        return WaitFor([&] { return Bt().GetConnectionState() != 0 && Bt().CurrentCommand() == BTComVelor::kIdle; });
    }
    bool WaitForRequests(size_t n) {
        return WaitFor([&] { return mock.AgentRequests().size() >= n; });
    }
    QStringList AgentCalls() {
        QStringList calls = mock.CalledMethods(QStringLiteral("/org/bluez"));
        calls = calls.filter(QStringLiteral("Agent"));
        return calls;
    }
    bool PairedInBlueZ(const QString& address) { return BtPairingBlueZ().FindAuthenticated(address).value_or(false); }
    void ExpectPinNeverLogged() {
        if (!logs) return;
        for (const QString& line : logs->Lines()) EXPECT_FALSE(line.contains(kPin)) << "a log line carries the PIN";
        EXPECT_FALSE(mock.LogText().contains(kPin)) << "the stand-in's log carries the PIN";
    }
};

struct Outcome {
    const char* mode;  // the stand-in's pairing script
    bool paired;
    friend void PrintTo(const Outcome& o, std::ostream* os) { *os << o.mode; }
};

class BluezPairingOutcome : public BluezPairing, public ::testing::WithParamInterface<Outcome> {};

// Whatever the pairing's outcome, the agent was registered for it and is gone after it.
TEST_P(BluezPairingOutcome, AgentServesOnlyTheChosenDevicesPairing) {
    Discover(kChosen);
    mock.SetPairingMode(kChosen, QString::fromLatin1(GetParam().mode));
    EXPECT_TRUE(mock.Agents().isEmpty());  // nothing registered before the connect step

    g_ComIO.ConnectBluetooth(IdOf(kChosen));
    ASSERT_TRUE(WaitForConnectStep());
    const auto requests = mock.AgentRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].address, kChosen);
    EXPECT_TRUE(requests[0].result == QStringLiteral("pin:") + kPin) << "the agent did not answer the setting's PIN";
    EXPECT_EQ(AgentCalls(), QStringList({"RegisterAgent", "UnregisterAgent"}));
    EXPECT_TRUE(mock.Agents().isEmpty());
    EXPECT_EQ(PairedInBlueZ(kChosen), GetParam().paired);
    // A failed pairing does not stop the connect step: it goes on to the data link.
    EXPECT_EQ(Bt().GetConnectionState(), 1);
    auto lock = lib.Lock();
    ASSERT_EQ(lib.subscriptions.size(), 1u);
    EXPECT_FALSE(lib.subscriptions[0].lowEnergy);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, BluezPairingOutcome,
                         ::testing::Values(Outcome{"accept", true}, Outcome{"fail", false}, Outcome{"cancel", false}),
                         [](const ::testing::TestParamInfo<Outcome>& info) { return std::string(info.param.mode); });

TEST_F(BluezPairing, ARequestForAnotherDeviceIsRefused) {
    Discover(kChosen);
    mock.SetPairingMode(kChosen, QStringLiteral("hold"));
    g_ComIO.ConnectBluetooth(IdOf(kChosen));
    ASSERT_TRUE(WaitForRequests(1));
    EXPECT_EQ(mock.Agents(), QStringList({kAgentPath}));

    // While the chosen device pairs, a neighbour asks too, in every way the daemon can ask:
    // the agent refuses each. The chosen device's own confirmation is accepted.
    const char* methods[] = {"RequestPinCode", "RequestConfirmation", "RequestAuthorization", "AuthorizeService"};
    size_t asked = 1;
    for (const char* method : methods) {
        SCOPED_TRACE(method);
        mock.AskAgent(kNeighbour, QString::fromLatin1(method));
        ASSERT_TRUE(WaitForRequests(++asked));
        const auto requests = mock.AgentRequests();
        EXPECT_EQ(requests.back().address, kNeighbour);
        EXPECT_TRUE(requests.back().result == QStringLiteral("error:org.bluez.Error.Rejected"))
            << "the agent did not refuse another device";
    }
    mock.AskAgent(kChosen, QStringLiteral("RequestConfirmation"));
    ASSERT_TRUE(WaitForRequests(++asked));
    EXPECT_TRUE(mock.AgentRequests().back().result == QStringLiteral("ok"))
        << "the agent refused the chosen device's confirmation";

    ASSERT_TRUE(mock.FinishPairing(kChosen, QStringLiteral("accept")));
    ASSERT_TRUE(WaitForConnectStep());
    EXPECT_TRUE(PairedInBlueZ(kChosen));
    EXPECT_FALSE(PairedInBlueZ(kNeighbour));
    EXPECT_TRUE(mock.Agents().isEmpty());

    // Afterwards nobody answers at all.
    mock.AskAgent(kNeighbour);
    ASSERT_TRUE(WaitForRequests(++asked));
    EXPECT_TRUE(mock.AgentRequests().back().result == QStringLiteral("error:no-agent"))
        << "an agent is still registered";
}

// A device that needs no pairing brings no agent onto the bus.
TEST_F(BluezPairing, NoAgentWhenNothingIsPaired) {
    struct Case {
        const QString address;
        bool lowEnergy;
    };
    const Case cases[] = {{kChosen, false}, {kLowEnergy, true}};
    mock.PairDevice(kChosen);  // known to the system and paired already
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        Discover(c.address);
        g_ComIO.ConnectBluetooth(IdOf(c.address));
        ASSERT_TRUE(WaitForConnectStep());
        EXPECT_EQ(Bt().GetConnectionState(), 1);
        EXPECT_EQ(g_nInterfaceType, c.lowEnergy ? 1 : 2);
        g_ComIO.DisconnectBluetooth();
    }
    EXPECT_TRUE(AgentCalls().isEmpty());
    EXPECT_TRUE(mock.AgentRequests().empty());
    EXPECT_FALSE(mock.CalledMethods(QStringLiteral("/org/bluez/hci0/dev_00_18_DA_00_00_01")).contains("Pair"));
}

// "Abbrechen" while the chosen device pairs: the dialog ends at once and calls the pairing
// off; the connect step ends without a link and the agent goes with the pairing.
TEST_F(BluezPairing, CancelInTheSearchDialogWhilePairing) {
    mock.SetPairingMode(kChosen, QStringLiteral("hold"));
    CDiaBTDevices dlg(nullptr, g_ComIO);
    const int result = Run(dlg, [&] {
        ASSERT_TRUE(WaitTicking([&] { return Rows(dlg, 1).contains(kChosen.toLower()); }));
        ASSERT_TRUE(SelectRow(dlg, kChosen.toLower()));
        dlg.GetDlgItemAs<QPushButton>(1)->click();
        ASSERT_TRUE(WaitTicking([&] { return !mock.AgentRequests().empty(); }));
        EXPECT_EQ(mock.Agents(), QStringList({kAgentPath}));
        dlg.GetDlgItemAs<QPushButton>(2)->click();
    });
    EXPECT_EQ(result, plat::IDCANCEL);
    // No one finishes the held pairing: the cancel alone ends it.
    ASSERT_TRUE(WaitFor([&] { return mock.Agents().isEmpty() && Bt().CurrentCommand() == BTComVelor::kIdle; }));
    EXPECT_TRUE(mock.CalledMethods(QStringLiteral("/org/bluez/hci0/dev_00_18_DA_00_00_01")).contains("CancelPairing"));
    EXPECT_FALSE(mock.FinishPairing(kChosen, QStringLiteral("accept")));  // nothing held any more
    EXPECT_EQ(AgentCalls(), QStringList({"RegisterAgent", "UnregisterAgent"}));
    EXPECT_FALSE(PairedInBlueZ(kChosen));
    EXPECT_EQ(Bt().GetConnectionState(), 0);
    {
        auto lock = lib.Lock();
        EXPECT_TRUE(lib.subscriptions.empty());  // the step ended without subscribing
    }
    const auto requests = mock.AgentRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].result == QStringLiteral("pin:") + kPin) << "the agent did not answer the setting's PIN";
}

}  // namespace
}  // namespace bluez_test
