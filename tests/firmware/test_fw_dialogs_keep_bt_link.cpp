// The firmware dialogs carry link objects of their own (serial lines): opening and closing
// them must leave the program's standing Bluetooth link alone. The data library keeps one link
// for the whole program, so a link object that ended "its" link on the way out would drop it.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "firmware/DiaFWLaden.h"
#include "firmware/DiaFWLadenDirekt.h"
#include "link/ComIO.h"
#include "platform/GuiTestApp.h"
#include "platform/MessageBox.h"
#include "platform/RegistryAcc.h"
#include "sim/bluetooth/BtFakes.h"

namespace {

TEST(FirmwareDialogsAndBluetooth, ClosingADialogKeepsTheStandingLink) {
    testing_support::GuiApp();
    QTemporaryDir profile;
    qputenv("XDG_CONFIG_HOME", profile.path().toUtf8());
    CRegistryAcc::SetPort(5);
    FakeBleLibrary lib;
    const BtEnvironment env = lib.Environment(200.0);
    g_ComIO.Transport().Reinitialize(env);
    BtEnvironmentInstallation installed(env);  // the dialogs' link objects get the same library

    const QString id = QStringLiteral("BluetoothLE#BluetoothLE00:1a:7d:da:71:13-00:18:da:01:02:03");
    DeviceRecord r;
    r.id = id;
    r.address = QStringLiteral("00:18:da:01:02:03");
    r.kind = 2;
    g_ComIO.Transport().OnDeviceFound(r);
    g_ComIO.ConnectBluetooth(id);
    for (int i = 0; i < 20000 && g_ComIO.Transport().GetConnectionState() == 0; ++i) QThread::msleep(1);
    ASSERT_EQ(g_ComIO.Transport().GetConnectionState(), 1);
    {
        auto lock = lib.Lock();
        lib.quits.clear();
    }

    auto close = [](plat::CDialog& dlg) {
        QTimer::singleShot(0, &dlg, [&dlg] { dlg.EndDialog(plat::IDCANCEL); });
        return dlg.DoModal();
    };
    for (const int mode : {1, 2}) {
        CDiaFWLadenDirekt direct(mode);
        EXPECT_EQ(close(direct), plat::IDCANCEL);
    }
    {
        CDiaFWLaden scripts;
        EXPECT_EQ(close(scripts), plat::IDCANCEL);
    }

    EXPECT_EQ(g_ComIO.Transport().GetConnectionState(), 1);
    EXPECT_EQ(g_nInterfaceType, 1);
    {
        auto lock = lib.Lock();
        EXPECT_TRUE(lib.quits.empty());
        EXPECT_TRUE(lib.disconnects.empty());
    }
    g_ComIO.Transport().Reinitialize(BtEnvironment{});
    g_nInterfaceType = 0;
}

}  // namespace
