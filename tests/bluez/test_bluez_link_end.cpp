// The data library ends what it starts (the real library against the BlueZ stand-in): a close
// ends a connect still under way at once, so the next connect can start; after its Quit, and
// after the transport's Shutdown, no thread and no Qt object of the library is left; and a
// program that ends with a link standing, a connect running or a reply on its way ends with
// exit code 0. D-Bus round trips take real time; the waits only bound a failing test, except
// the bounds the library promises (a close ends a connect within 3 s, a new connect links
// within 5 s after "Abbrechen").

#include <QProcess>
#include <chrono>
#include <future>
#include <thread>

#include "bluetooth/BTComVelor.h"
#include "bluez/BluezGattFixture.h"
#include "bluez/LibraryCensus.h"
#include "support/TestPaths.h"

namespace bluez_test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class BluezLinkEnd : public BluezGattFixture {
protected:
    void SetUp() override {
        BluezGattFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(AddActuator(address, {QStringLiteral("write")}));
        mock.SetGattReply(address, QByteArray::fromHex("0281a4ff03"));
    }

    // Nothing of the library is left in the process.
    static void ExpectNothingLeft() {
        EXPECT_EQ(LibraryThreads(), 0);
        EXPECT_EQ(LibraryObjectCensus::Alive(), 0)
            << LibraryObjectCensus::AliveClasses().join(QStringLiteral(", ")).toStdString();
    }

    // A transport of the program's over the real library (loaded a second time, as another
    // link object loads it), with the device listed as a Low Energy device.
    std::unique_ptr<BTComVelor> Transport() {
        BtEnvironment env;
        env.makeLibrary = [] { return std::make_unique<BleDllApi>(DataLibraryPath()); };
        env.quitGraceMs = 0;
        auto bt = std::make_unique<BTComVelor>(env);
        DeviceRecord record;
        record.id = LowEnergyDeviceId(address);
        record.address = address.toLower();
        record.kind = 2;
        bt->OnDeviceFound(record);
        return bt;
    }

    static bool WaitForState(BTComVelor& bt, uint8_t state, std::chrono::milliseconds limit) {
        const auto deadline = Clock::now() + limit;
        while (bt.GetConnectionState() != state) {
            if (Clock::now() > deadline) return false;
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }

    const QString address = QStringLiteral("00:18:DA:00:00:31");
};

// Whatever stands when the library is told to end (Quit 127 or 0, or DisconnectDevice), its
// thread is joined and every Qt object it made is gone once the call returns.
TEST_F(BluezLinkEnd, EndingTheLinkLeavesNoThreadAndNoObjectOfTheLibrary) {
    enum class Stands { Link, ReplyOnItsWay, DroppedLink };
    enum class Close { Quit127, Quit0, DisconnectDevice };
    struct Case {
        const char* name;
        Stands stands;
        Close close;
    };
    const Case cases[] = {
        {"a standing link, Quit (127)", Stands::Link, Close::Quit127},
        {"a standing link, DisconnectDevice", Stands::Link, Close::DisconnectDevice},
        {"a reply on its way, Quit (127)", Stands::ReplyOnItsWay, Close::Quit127},
        {"a link the device dropped, Quit (0)", Stands::DroppedLink, Close::Quit0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Connect(address), 1) << mock.LogText().toStdString();
        EXPECT_EQ(LibraryThreads(), 1);
        EXPECT_GT(LibraryObjectCensus::Alive(), 0);  // the census sees the library's objects
        if (c.stands == Stands::ReplyOnItsWay) {
            ASSERT_EQ(Send(address, QByteArray::fromHex("02010003")), 1);
        }
        if (c.stands == Stands::DroppedLink) {
            mock.DropLink(address);
            ASSERT_TRUE(WaitFor([&] { return ble.lastConnectionError(nullptr) != 0; }));
        }
        switch (c.close) {
            case Close::Quit127:
                ble.quit(127);
                break;
            case Close::Quit0:
                ble.quit(0);
                break;
            case Close::DisconnectDevice:
                ble.disconnectDevice(reinterpret_cast<const char16_t*>(LowEnergyDeviceId(address).utf16()), true);
                break;
        }
        ExpectNothingLeft();
        // The library starts afresh on the next connect.
    }
}

// Each close disconnects the device before its controller goes: after 10 cycles not one D-Bus
// proxy or watcher of the library is left, and the device was told to disconnect each time.
TEST_F(BluezLinkEnd, TenConnectCloseCyclesLeaveNoObjectOfTheLibraryAlive) {
    const int madeBefore = LibraryObjectCensus::Made();
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(Connect(address), 1) << mock.LogText().toStdString();
        ble.quit(127);
        ASSERT_EQ(LibraryObjectCensus::Alive(), 0)
            << LibraryObjectCensus::AliveClasses().join(QStringLiteral(", ")).toStdString();
    }
    EXPECT_GT(LibraryObjectCensus::Made(), madeBefore);
    EXPECT_EQ(LibraryThreads(), 0);
    const QString device = QStringLiteral("/org/bluez/hci0/dev_") + QString(address).replace(u':', u'_');
    EXPECT_EQ(mock.CalledMethods(device).count(QStringLiteral("Disconnect")), 10);
}

// A close 0-60 ms into a connect ends it within 3 s: the connect returns "not connected" at
// once (or, when the close came first, links as asked), and the next connect links.
TEST_F(BluezLinkEnd, ACloseDuringAConnectEndsItWithinThreeSeconds) {
    for (int delayMs = 0; delayMs <= 60; delayMs += 10) {
        SCOPED_TRACE(delayMs);
        auto connecting = std::async(std::launch::async, [&] { return Connect(address); });
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        const auto start = Clock::now();
        ble.quit(127);
        ASSERT_EQ(connecting.wait_for(3s - (Clock::now() - start)), std::future_status::ready);
        EXPECT_LT(Clock::now() - start, 3s);
        const int result = connecting.get();
        EXPECT_TRUE(result == 1 || result == 7) << result;
        if (result == 1) ble.quit(127);
        ExpectNothingLeft();

        const auto again = Clock::now();
        ASSERT_EQ(Connect(address), 1) << mock.LogText().toStdString();
        EXPECT_LT(Clock::now() - again, 5s);
        ble.quit(127);
    }
}

// "Abbrechen" (Reset) while the transport connects, then "Verbinden" on the same actuator:
// the new connect links within 5 s instead of after the old connect's time-out.
TEST_F(BluezLinkEnd, VerbindenAfterAbbrechenLinksWithinFiveSeconds) {
    auto bt = Transport();
    ASSERT_TRUE(bt->IsLibraryLoaded());
    const QString id = LowEnergyDeviceId(address);
    // The worker pauses 100 ms before it asks the library to connect.
    for (int delayMs : {100, 110, 120, 130, 140, 160}) {
        SCOPED_TRACE(delayMs);
        bt->Connect(id);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        bt->Reset();
        const auto start = Clock::now();
        bt->Connect(id);
        EXPECT_TRUE(WaitForState(*bt, 1, 5s)) << "state " << int(bt->GetConnectionState());
        EXPECT_LT(Clock::now() - start, 5s);
        bt->Reset();
    }
    bt->Shutdown();
    ExpectNothingLeft();
}

// The transport's Shutdown ends the library's thread and objects, whatever stands.
TEST_F(BluezLinkEnd, TheTransportsShutdownLeavesNoThreadAndNoObjectOfTheLibrary) {
    enum class Stands { Link, Connecting, ReplyOnItsWay };
    const std::pair<const char*, Stands> cases[] = {
        {"a standing link", Stands::Link},
        {"a connect running", Stands::Connecting},
        {"a reply on its way", Stands::ReplyOnItsWay},
    };
    for (const auto& [name, stands] : cases) {
        SCOPED_TRACE(name);
        auto bt = Transport();
        bt->Connect(LowEnergyDeviceId(address));
        if (stands == Stands::Connecting) {
            ASSERT_TRUE(WaitFor([] { return LibraryThreads() == 1; }));
        } else {
            ASSERT_TRUE(WaitForState(*bt, 1, 30s));
        }
        if (stands == Stands::ReplyOnItsWay) {
            const uint8_t frame[14] = {0x02, 0x01, 0x00, 0x03};
            ASSERT_TRUE(bt->Send(frame, sizeof frame, 0));
        }
        const auto start = Clock::now();
        bt->Shutdown();
        EXPECT_LT(Clock::now() - start, 5s);
        ExpectNothingLeft();
    }
}

// The program's end (bluez_exit_program) with a link standing, a connect running or a reply on
// its way, and with the application object deleted while the link stands: exit code 0, and
// no controller deleted while its device was still connected.
TEST_F(BluezLinkEnd, TheProgramEndsWithExitCodeZero) {
    for (const char* scenario : {"standing", "connecting", "reply", "app-deleted"}) {
        SCOPED_TRACE(scenario);
        QProcess program;
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(plat::BuildPath(QStringLiteral("/tests/bluez_exit_program")),
                      {QString::fromLatin1(scenario), DataLibraryPath(), address});
        ASSERT_TRUE(program.waitForStarted(30000)) << program.errorString().toStdString();
        ASSERT_TRUE(WaitFor([&] { return program.state() == QProcess::NotRunning; }, 60000));
        const QString output = QString::fromLocal8Bit(program.readAll());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(program.exitCode(), 0) << output.toStdString();
        EXPECT_FALSE(output.contains(QStringLiteral("deleted while connected"))) << output.toStdString();
    }
}

}  // namespace
}  // namespace bluez_test
