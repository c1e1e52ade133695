// Ctrl+F (command 1016) opens the boot-switch firmware dialog, and "Firmware laden..." (command
// 32831) the direct-upload dialog in its serial form, when no job runs and a wired COM port is
// the interface; otherwise both do nothing.

#include <QApplication>
#include <QTimer>
#include <QWindow>

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/test_frame_support.h"
#include "firmware/DiaFWLaden.h"
#include "firmware/DiaFWLadenDirekt.h"

// The window system's key entry that Qt's own test library uses: shortcuts see the key first.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString& text = QString(), bool autorep = false, ushort count = 1);

namespace {

using frame_test::FrameTest;

class FirmwareCommandTest : public FrameTest {
protected:
    // Presses Ctrl+F on the frame and reports whether the firmware dialog came up (and closes it).
    bool CtrlFOpensTheDialog(CMainFrame& frame) {
        bool opened = false;
        QTimer::singleShot(0, [&] {
            if (auto* dlg = qobject_cast<CDiaFWLaden*>(QApplication::activeModalWidget())) {
                opened = dlg->windowTitle() == QStringLiteral("Firmware hochladen");
                dlg->EndDialog(plat::IDOK);
            }
        });
        qt_handleKeyEvent(frame.windowHandle(), QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier);
        qt_handleKeyEvent(frame.windowHandle(), QEvent::KeyRelease, Qt::Key_F, Qt::ControlModifier);
        QCoreApplication::processEvents();
        return opened;
    }
    // Runs command 32831 and reports whether the direct-upload dialog came up in mode 1.
    bool LoadCommandOpensTheDialog(CMainFrame& frame) {
        bool opened = false;
        QTimer::singleShot(0, [&] {
            if (auto* dlg = qobject_cast<CDiaFWLadenDirekt*>(QApplication::activeModalWidget())) {
                opened = dlg->windowTitle() == QStringLiteral("Firmware laden") &&
                         dlg->Mode() == CDiaFWLadenDirekt::kModeSerial;
                dlg->EndDialog(plat::IDOK);
            }
        });
        frame.Router().Execute(ID_FIRMWARE_LOAD);
        QCoreApplication::processEvents();
        return opened;
    }
};

TEST_F(FirmwareCommandTest, FirmwareDialogsOpenOnlyWhenIdleOnAWiredPort) {
    CMainFrame frame;
    frame.show();
    frame.activateWindow();
    QCoreApplication::processEvents();
    const struct {
        const char* name;
        int interfaceType;
        int comBusy, jobActive;
        bool opens;
    } cases[] = {
        {"idle, wired COM port", 4, 0, 0, true},   {"step running", 4, 1, 0, false}, {"job active", 4, 0, 1, false},
        {"Bluetooth serial port", 3, 0, 0, false}, {"Bluetooth LE", 1, 0, 0, false}, {"no interface", 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        // The interface is chosen while no job runs (a running job keeps the one it has).
        g_bComBusy = g_bJobActive = 0;
        frame.SetInterfaceType(c.interfaceType);
        g_bComBusy = c.comBusy;
        g_bJobActive = c.jobActive;
        frame.UpdateCommandUI();
        EXPECT_EQ(frame.Router().Query(ID_FIRMWARE_BOOT).enabled, c.opens) << c.name;
        EXPECT_EQ(CtrlFOpensTheDialog(frame), c.opens) << c.name;
        EXPECT_EQ(frame.Router().Query(ID_FIRMWARE_LOAD).enabled, c.opens) << c.name;
        EXPECT_EQ(LoadCommandOpensTheDialog(frame), c.opens) << c.name;
    }
    g_bComBusy = g_bJobActive = 0;
    frame.close();
}

}  // namespace
