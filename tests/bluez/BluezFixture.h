#pragma once
// One test against the BlueZ stand-in: the private bus and a fresh mock, settings in a
// temporary folder, and the program's link object rebuilt on the real QtBluetooth watchers and
// the real BlueZ pairing. Only the data library stays a stand-in: the mock carries no RFCOMM
// or GATT data. Every log line of the program is kept, so a test can prove what it never says.

#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QTemporaryDir>
#include <mutex>

#include "bluetooth/BtPairingBlueZ.h"
#include "bluetooth/BtWatchersQt.h"
#include "bluez/BluezStandIn.h"
#include "dialogs/DiaBTDevices.h"
#include "link/ComIO.h"
#include "platform/GuiTestApp.h"
#include "platform/MessageBox.h"
#include "platform/QStringPrinter.h"
#include "platform/TickClock.h"
#include "platform/Timers.h"
#include "sim/bluetooth/BtFakes.h"
#include "support/FakeTickClock.h"
#include "support/ManualTimers.h"
#include "support/MessageRecorder.h"

namespace bluez_test {

// Every message the program logs while a test runs (all categories, debug included).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    QStringList Lines() const;

private:
    static void Handler(QtMsgType type, const QMessageLogContext& context, const QString& text);
    QtMessageHandler m_previous = nullptr;
};

class BluezFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The environment the link object is rebuilt with.
    BtEnvironment Environment();
    // Waits (bounded) until the transport lists `address` (lower case).
    bool WaitForListed(BTComVelor& bt, const QString& address);
    static QString LowerAddress(const QString& address) { return address.toLower(); }

    QTemporaryDir settings;
    BluezMock mock;
    FakeBleLibrary lib;
    std::unique_ptr<LogCapture> logs;
};

// The same with the search dialog: its timers fire by hand on a fake clock, message boxes
// are recorded.
class BluezDialogFixture : public BluezFixture {
protected:
    // Runs `script` once the dialog is up; returns the dialog's result.
    int Run(CDiaBTDevices& dlg, const std::function<void()>& script);
    void Tick() { timers.Advance(clock, 200); }
    // Waits (bounded) for `condition` while the dialog's timers keep running.
    bool WaitTicking(const std::function<bool()>& condition);
    // Column `column` of every row of the device list.
    static QStringList Rows(CDiaBTDevices& dlg, int column);
    // Selects the row of `address` (lower case); false when it is not listed.
    static bool SelectRow(CDiaBTDevices& dlg, const QString& address);

    plat::FakeTickClock clock;
    plat::ManualTimers timers;
    plat::MessageRecorder messages;
};

}  // namespace bluez_test
