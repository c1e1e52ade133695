// The end of the program while the data library connects to a device that never completes the
// connect (a Low Energy device whose services never resolve: the library would wait out its
// own 15 s): the transport tells the library to stop before it waits for its worker, so the
// end comes within 3 s, in the transport's Shutdown and in a program that ends as COM-TORVA
// does (bluez_exit_program). D-Bus round trips take real time; the 3 s are the bound promised.

#include <QProcess>
#include <chrono>
#include <thread>

#include "bluetooth/BTComVelor.h"
#include "bluez/BluezGattFixture.h"
#include "bluez/LibraryCensus.h"
#include "support/TestPaths.h"

namespace bluez_test::silent_connect_test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class BluezSilentConnect : public BluezGattFixture {
protected:
    void SetUp() override {
        BluezGattFixture::SetUp();
        // Advertises the actuator's service, takes the connect, never resolves its services.
        ASSERT_FALSE(mock.AddDeviceOfKind(address, QStringLiteral("KW LE"), 0, {QString::fromLatin1(kActuatorService)})
                         .isEmpty())
            << mock.LastError().toStdString();
    }

    const QString address = QStringLiteral("00:18:DA:00:00:41");
};

TEST_F(BluezSilentConnect, TheTransportsShutdownEndsAConnectToASilentDeviceWithinThreeSeconds) {
    BtEnvironment env;
    env.makeLibrary = [] { return std::make_unique<BleDllApi>(DataLibraryPath()); };
    env.quitGraceMs = 0;
    auto bt = std::make_unique<BTComVelor>(env);
    DeviceRecord record;
    record.id = LowEnergyDeviceId(address);
    record.address = address.toLower();
    record.kind = 2;
    bt->OnDeviceFound(record);
    bt->Connect(record.id);
    ASSERT_TRUE(WaitFor([] { return LibraryThreads() == 1; }));
    // The device is silent: a second later the connect still waits.
    std::this_thread::sleep_for(1s);
    ASSERT_EQ(bt->GetConnectionState(), 0);
    ASSERT_EQ(bt->CurrentCommand(), BTComVelor::kConnect);

    const auto start = Clock::now();
    bt->Shutdown();
    EXPECT_LT(Clock::now() - start, 3s);
    EXPECT_EQ(LibraryThreads(), 0);
    EXPECT_EQ(LibraryObjectCensus::Alive(), 0)
        << LibraryObjectCensus::AliveClasses().join(QStringLiteral(", ")).toStdString();
}

TEST_F(BluezSilentConnect, TheProgramEndsWithinThreeSecondsWhileItConnectsToASilentDevice) {
    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(plat::BuildPath(QStringLiteral("/tests/bluez_exit_program")),
                  {QStringLiteral("silent"), DataLibraryPath(), address});
    ASSERT_TRUE(program.waitForStarted(30000)) << program.errorString().toStdString();
    QByteArray output;
    ASSERT_TRUE(WaitFor([&] {
        output += program.readAll();
        return output.contains("ending") || program.state() == QProcess::NotRunning;
    }));
    ASSERT_TRUE(output.contains("ending")) << output.toStdString();
    const auto ending = Clock::now();
    ASSERT_TRUE(WaitFor([&] { return program.state() == QProcess::NotRunning; }, 60000));
    EXPECT_LT(Clock::now() - ending, 3s);
    output += program.readAll();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << output.toStdString();
}

}  // namespace
}  // namespace bluez_test::silent_connect_test
