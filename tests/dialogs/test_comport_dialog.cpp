// The COM-port dialog: which COM numbers it offers, what OK and Cancel store, and the main
// frame's command that runs it.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <array>
#include <functional>
#include <optional>

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/test_frame_support.h"
#include "dialogs/DialCOM.h"
#include "link/CommState.h"
#include "platform/RegistryAcc.h"
#include "platform/SerialPort.h"
#include "platform/Settings.h"
#include "support/TestPaths.h"

namespace comport_dialog_test {

namespace {

// Builds an entry the way enumeration describes one, for example Port(5, "/dev/rfcomm0", 2) gives
// "/dev/rfcomm0 (COM5)".
COMPORTINFO Port(int n, const char* device, int kind) {
    COMPORTINFO info;
    info.description = QStringLiteral("%1 (COM%2)").arg(QLatin1String(device)).arg(n);
    info.kind = kind;
    // The port field holds only the low 8 bits of n.
    info.port = static_cast<uint8_t>(n);
    return info;
}

// Gives the dialog a fixed port list in place of the machine's own, and passes on the
// interface-type callback so the test can record each call.
class FakeListDialCOM : public CDialCOM {
public:
    FakeListDialCOM(std::vector<COMPORTINFO> ports, std::function<void(int)> setInterfaceType)
        : CDialCOM(nullptr, std::move(setInterfaceType)), m_ports(std::move(ports)) {}

protected:
    std::vector<COMPORTINFO> ListPorts() const override { return m_ports; }

private:
    std::vector<COMPORTINFO> m_ports;
};

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    // The variable is set in the local 8-bit encoding and removed again in the destructor.
    ScopedEnv(QByteArray name, const QString& value) : m_name(std::move(name)) {
        qputenv(m_name.constData(), value.toLocal8Bit());
    }
    ~ScopedEnv() { qunsetenv(m_name.constData()); }

private:
    QByteArray m_name;
};

// The settings file the mapping reads, where the test's settings folder is now. QSettings'
// own user-scope location is fixed at its first use in the process, which may have been
// under an earlier test's folder (a file dialog saves its state as it closes).
QSettings MappingSettings() {
    return QSettings(plat::SettingsFilePath(), QSettings::IniFormat);
}

// Resets the COM globals on both sides of each test, so the sentinel values the tests write do not
// leak out.
class DialComTest : public frame_test::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        g_nComPort = 0;
        g_nComType = 0;
    }
    void TearDown() override {
        g_nComPort = 0;
        g_nComType = 0;
        FrameTest::TearDown();
    }
};

struct OkCase {
    const char* name;
    std::vector<COMPORTINFO> ports;
    int storedPort;
    // An index past the port list picks from the plain "COM n" numbers offered when the list is
    // empty.
    int pick;  // list index the user picks, -1: leaves the initial selection
    bool cancel;
    int initialSelection;
    int entries;
    // When set, the registry and the globals must hold this port and ComType, and the callback
    // must have received this interface type exactly once.
    std::optional<std::array<int, 3>> stored;  // port, ComType, interface type; none: nothing stored
};

TEST_F(DialComTest, OkStoresTheChosenPortAndCancelOrNoSelectionStoresNothing) {
    const std::vector<COMPORTINFO> ports = {Port(1, "/dev/ttyS0", 1), Port(5, "/dev/rfcomm0", 2),
                                            Port(7, "/dev/ttyUSB0", 1)};
    // With devices, the stored port preselects its entry: 5 picks index 1, and 0x105 matches
    // through its low byte 5. With no devices, kMaxComPort plain numbers appear, index 11 being
    // COM 12 and index 98 COM 99. Bluetooth entries report interface type 3, wired ones and plain
    // numbers 4. A stored 0 or 9 matches nothing, and OK then stores nothing.
    const std::vector<OkCase> cases = {
        {"stored Bluetooth port preselected", ports, 5, -1, false, 1, 3, std::array<int, 3>{5, 2, 3}},
        {"picked wired port", ports, 5, 2, false, 1, 3, std::array<int, 3>{7, 1, 4}},
        {"stored port absent", ports, 9, -1, false, -1, 3, std::nullopt},
        {"stored port matched on its low 8 bits", ports, 0x105, -1, false, 1, 3, std::array<int, 3>{5, 2, 3}},
        {"cancel after a pick", ports, 5, 0, true, 1, 3, std::nullopt},
        {"no device: plain numbers", {}, 12, -1, false, 11, kMaxComPort, std::array<int, 3>{12, 0, 4}},
        {"no device: picked number", {}, 12, 98, false, 11, kMaxComPort, std::array<int, 3>{99, 0, 4}},
        {"no device: stored number out of range", {}, 0, -1, false, -1, kMaxComPort, std::nullopt},
    };
    for (const OkCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRegistryAcc::SetPort(c.storedPort);
        // ComType 7 and port 42 are sentinels: any write by the dialog changes them, so the
        // no-store cases can prove nothing was written.
        CRegistryAcc::SetComType(7);
        g_nComPort = 42;
        g_nComType = 7;
        std::vector<int> interfaceTypes;
        FakeListDialCOM dlg(c.ports, [&](int type) { interfaceTypes.push_back(type); });
        QTimer::singleShot(0, &dlg, [&] {
            auto* combo = dlg.GetDlgItemAs<QComboBox>(CDialCOM::IDC_COMBO_PORT);
            ASSERT_NE(combo, nullptr);
            EXPECT_EQ(combo->count(), c.entries);
            EXPECT_EQ(combo->currentIndex(), c.initialSelection);
            if (c.ports.empty())
                EXPECT_EQ(combo->itemText(0), QStringLiteral("COM 1"));
            else
                EXPECT_EQ(combo->itemText(1), QStringLiteral("/dev/rfcomm0 (COM5)"));
            if (c.pick >= 0) combo->setCurrentIndex(c.pick);
            // Only the first case saves a screenshot.
            if (&c == &cases.front()) {
                const QString folder = plat::BuildPath(QStringLiteral("/screenshots"));
                QDir().mkpath(folder);
                dlg.grab().save(folder + QStringLiteral("/dialog_142.png"));
            }
            dlg.GetDlgItemAs<QAbstractButton>(c.cancel ? plat::IDCANCEL : plat::IDOK)->click();
        });
        // DoModal returns the id of the button the lambda clicked.
        EXPECT_EQ(dlg.DoModal(), c.cancel ? plat::IDCANCEL : plat::IDOK);
        if (c.stored) {
            EXPECT_EQ(CRegistryAcc::GetPort(), (*c.stored)[0]);
            EXPECT_EQ(CRegistryAcc::GetComType(), (*c.stored)[1]);
            EXPECT_EQ(g_nComPort, (*c.stored)[0]);
            EXPECT_EQ(g_nComType, (*c.stored)[1]);
            EXPECT_EQ(interfaceTypes, std::vector<int>{(*c.stored)[2]});
        } else {
            // The registry hands back only the low byte of what SetPort was given, so 0x105 reads
            // back as 5.
            EXPECT_EQ(CRegistryAcc::GetPort(), c.storedPort & 0xFF);
            EXPECT_EQ(CRegistryAcc::GetComType(), 7);
            EXPECT_EQ(g_nComPort, 42);
            EXPECT_EQ(g_nComType, 7);
            EXPECT_TRUE(interfaceTypes.empty());
        }
    }
}

TEST_F(DialComTest, ListsMappedNumbersWithTheirDevicesAndKinds) {
    QTemporaryDir devDir;
    const QString dev = devDir.path();
    // Empty files in a temporary folder stand for device nodes. ttyUSB9, rfcomm9 and anything
    // under /dev/not-this are deliberately never created.
    for (const char* name : {"ttyUSB7", "rfcomm0", "rfcomm3", "ttyACM0"}) {
        QFile f(dev + u'/' + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The link's name does not start with rfcomm, yet its entry must still be Bluetooth (kind 2)
    // because it points to an rfcomm node.
    ASSERT_TRUE(QFile::link(dev + QStringLiteral("/rfcomm3"), dev + QStringLiteral("/actuator")));

    // The environment wins over the setting; numbers past the devices found map only when set.
    ScopedEnv com40("COMTORVA_COM40", dev + QStringLiteral("/ttyUSB7"));
    ScopedEnv com41("COMTORVA_COM41", dev + QStringLiteral("/rfcomm0"));
    // Mapped, but their devices are absent (an adapter unplugged): not offered.
    ScopedEnv com44("COMTORVA_COM44", dev + QStringLiteral("/ttyUSB9"));
    {
        // The settings map ComDevice40 to a path, but the environment's mapping of 40 wins.
        // Entries 42 and 43 come only from the settings, and 45 names an absent device.
        QSettings s = MappingSettings();
        s.setValue(QStringLiteral("ComDevice40"), QStringLiteral("/dev/not-this"));
        s.setValue(QStringLiteral("ComDevice42"), dev + QStringLiteral("/actuator"));
        s.setValue(QStringLiteral("ComDevice43"), dev + QStringLiteral("/ttyACM0"));
        s.setValue(QStringLiteral("ComDevice45"), dev + QStringLiteral("/rfcomm9"));
    }
    const std::vector<COMPORTINFO> ports = EnumerateComPorts();
    {
        // The mapping keys are removed again so later tests do not enumerate them.
        QSettings s = MappingSettings();
        for (const char* key : {"ComDevice40", "ComDevice42", "ComDevice43", "ComDevice45"})
            s.remove(QLatin1String(key));
    }

    // The machine's own devices take COM 1..n; only the mapped numbers are checked here.
    const size_t machine = plat::EnumerateSerialDevices().size();
    // The machine's own devices must stay below 40 so their numbers cannot collide with the mapped
    // ones.
    ASSERT_LT(machine, 40u);
    // Exactly COM 40 to 43 are added after the machine's devices; 44 and 45 are dropped because
    // their devices are absent.
    ASSERT_EQ(ports.size(), machine + 4);
    for (size_t i = 0; i < machine; ++i) EXPECT_EQ(ports[i].port, i + 1);
    struct Expected {
        int port;
        QString device;
        int kind;
    };
    const Expected expected[] = {{40, dev + QStringLiteral("/ttyUSB7"), 1},
                                 {41, dev + QStringLiteral("/rfcomm0"), 2},
                                 {42, dev + QStringLiteral("/actuator"), 2},  // a link to an rfcomm node
                                 {43, dev + QStringLiteral("/ttyACM0"), 1}};
    for (size_t i = 0; i < 4; ++i) {
        const COMPORTINFO& p = ports[machine + i];
        EXPECT_EQ(p.port, expected[i].port);
        EXPECT_EQ(p.description, QStringLiteral("%1 (COM%2)").arg(expected[i].device).arg(expected[i].port));
        EXPECT_EQ(p.kind, expected[i].kind);
        // Mapped ports carry no manufacturer text.
        EXPECT_TRUE(p.manufacturer.isEmpty());
    }
}

TEST_F(DialComTest, FrameCommandRunsTheDialogAndMarksTheInterface) {
    QTemporaryDir devDir;
    QFile node(devDir.path() + QStringLiteral("/rfcomm9"));
    ASSERT_TRUE(node.open(QIODevice::WriteOnly));  // only a present device is listed
    // COM 60 is mapped to the node and stored as the port, so the dialog opens with it
    // preselected.
    ScopedEnv com60("COMTORVA_COM60", node.fileName());
    CRegistryAcc::SetPort(60);
    CMainFrame frame;
    // The zero-delay timer fires inside the modal loop that Execute starts, and finds the dialog
    // as the active modal widget.
    QTimer::singleShot(0, &frame, [] {
        auto* dlg = qobject_cast<CDialCOM*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        auto* combo = dlg->GetDlgItemAs<QComboBox>(CDialCOM::IDC_COMBO_PORT);
        EXPECT_TRUE(combo->currentText().endsWith(QStringLiteral("/rfcomm9 (COM60)")));
        dlg->GetDlgItemAs<QAbstractButton>(plat::IDOK)->click();
    });
    frame.UpdateCommandUI();
    ASSERT_TRUE(frame.Router().Query(ID_COM_PORT).enabled);
    // The command starts out unchecked, with g_nComPort still 0 from SetUp.
    EXPECT_FALSE(frame.Router().Query(ID_COM_PORT).checked);
    EXPECT_TRUE(frame.Router().Execute(ID_COM_PORT));
    EXPECT_EQ(g_nComPort, 60);
    // The rfcomm node makes the port kind 2, and OK stores it in both the global and the registry,
    // with interface type 3.
    EXPECT_EQ(g_nComType, 2);
    EXPECT_EQ(CRegistryAcc::GetComType(), 2);
    EXPECT_EQ(g_nInterfaceType, 3);
    frame.UpdateCommandUI();
    // After the UI update the command shows as checked, now that a port is set.
    EXPECT_TRUE(frame.Router().Query(ID_COM_PORT).checked);
}

TEST(DialComKind, RfcommNodesAreBluetoothSerialPorts) {
    const std::pair<const char*, int> cases[] = {
        {"/dev/rfcomm0", 2}, {"/dev/rfcomm12", 2}, {"/dev/ttyS0", 1},
        {"/dev/ttyUSB0", 1}, {"/dev/ttyACM3", 1},  {"/nonexistent/link", 1},
    };
    // Only rfcomm nodes are kind 2; every other path, even one that does not exist, is kind 1.
    for (const auto& [path, kind] : cases) EXPECT_EQ(ComPortKind(QLatin1String(path)), kind) << path;
}

}  // namespace

}  // namespace comport_dialog_test
