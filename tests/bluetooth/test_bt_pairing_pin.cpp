// The PIN a classic actuator's legacy pairing is answered with: the setting "BluetoothPin"
// when it holds a usable PIN, else "8413" - never an empty or cut PIN. Each row sets up the
// settings store, then pairs through a connect and reads the answer the transport gave.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "bluetooth/BTComVelor.h"
#include "platform/Settings.h"
#include "sim/bluetooth/BtFakes.h"
#include "support/EventWait.h"

namespace test_bt_pairing_pin {

namespace {

const QString kClassicAddress = QStringLiteral("00:13:43:0a:0b:0c");
const QString kClassicId = QStringLiteral("Bluetooth#Bluetooth00:1a:7d:da:71:13-") + kClassicAddress;

// Writes the INI file by hand (as a user or another tool would leave it).
void WriteIni(const QByteArray& text) {
    const QString path = plat::SettingsFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

struct PinCase {
    const char* name;
    std::function<void()> setUp;
    const char* pin;
};

TEST(BtPairingPin, LegacyPairingIsAnsweredWithAUsablePin) {
    const PinCase cases[] = {
        {"none stored", [] {}, "8413"},
        {"empty", [] { WriteIni("[General]\nBluetoothPin=\n"); }, "8413"},
        {"blanks only", [] { WriteIni("[General]\nBluetoothPin=\"   \"\n"); }, "8413"},
        {"1234", [] { ASSERT_TRUE(plat::WriteSettingString(QStringLiteral("BluetoothPin"), "1234")); }, "1234"},
        {"16 digits, the longest PIN",
         [] { ASSERT_TRUE(plat::WriteSettingString(QStringLiteral("BluetoothPin"), "1234567890123456")); },
         "1234567890123456"},
        {"20 digits: longer than a PIN can be",
         [] { ASSERT_TRUE(plat::WriteSettingString(QStringLiteral("BluetoothPin"), "12345678901234567890")); }, "8413"},
        {"not a text", [] { WriteIni("[General]\nBluetoothPin=12, 34\n"); }, "8413"},
        {"unreadable store: the settings file is a folder",
         [] { ASSERT_TRUE(QDir().mkpath(plat::SettingsFilePath())); }, "8413"},
    };
    for (const PinCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir settings;
        qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
        c.setUp();
        EXPECT_EQ(BTComVelor::PairingPin(), QString::fromLatin1(c.pin));

        // The answer to the device's PIN request while the connect step pairs it.
        FakeBleLibrary lib;
        BTComVelor bt(lib.Environment());
        DeviceRecord r;
        r.id = kClassicId;
        r.address = kClassicAddress;
        r.kind = 1;
        bt.OnDeviceFound(r);
        BtPairingResponse answer;
        lib.pairing->duringAuthenticate = [&](const QString& address) {
            answer = lib.pairing->Request({address, BtPairingRequest::Method::Legacy, 0});
        };
        bt.Connect(kClassicId);
        ASSERT_TRUE(plat::WaitForOtherThread([&] { return bt.GetConnectionState() != 0; }));
        ASSERT_EQ(lib.pairing->authenticated.size(), 1u);
        EXPECT_TRUE(answer.accept);
        EXPECT_EQ(answer.pin, QByteArray(c.pin));
    }
}

}  // namespace

}  // namespace test_bt_pairing_pin
