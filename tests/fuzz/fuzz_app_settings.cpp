// The settings file as the program reads it at start and on its commands: the input is the
// INI file itself, and the harness asks every value the program parses from it: window
// placement and state, splitter widths, COM port, port type and the device a COM number
// stands for, the folders (test bench, files, text export, torque curves, firmware, the
// folder history) and the ".ste" file name pattern. Values the parsers accept must be usable.

#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QRect>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "FuzzApp.h"
#include "app/OwnSplitterWnd.h"
#include "app/WindowPlacement.h"
#include "model/SteFileName.h"
#include "platform/Paths.h"
#include "platform/RegistryAcc.h"
#include "platform/SerialPort.h"
#include "platform/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::EnsureApplication();
    static QTemporaryDir home;
    static const bool once = [] {
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        qunsetenv("COMTORVA_COM1");
        qunsetenv("COMTORVA_COM3");
        return QDir().mkpath(QFileInfo(plat::SettingsFilePath()).path());
    }();
    (void)once;
    {
        QFile f(plat::SettingsFilePath());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }

    QRect rect(10, 20, 30, 40);
    if (ParseWindowPos(CRegistryAcc::GetWindowPos(), rect) &&
        (rect.width() <= kMinStoredWidth || rect.height() <= kMinStoredHeight))
        std::abort();
    bool restoreMaximized = false;
    (void)ShowCommandFor(CRegistryAcc::GetIsIconized(), CRegistryAcc::GetIsMaximized(), &restoreMaximized);
    for (int bit = 0; bit < 3; ++bit) (void)CRegistryAcc::GetViewState(bit);

    int w0 = -1, w1 = -1;
    if (COwnSplitterWnd::ParseSizes(CRegistryAcc::GetWindowSplitSize(), w0, w1) && (w0 > 9999 || w1 > 9999))
        std::abort();

    (void)CRegistryAcc::GetPort();
    (void)CRegistryAcc::GetComType();
    for (int com : {1, 3, 255}) (void)plat::ComDevicePath(com);
    (void)CRegistryAcc::GetLanId();

    for (const QString& folder :
         {CRegistryAcc::GetPruefstandPfad(), CRegistryAcc::GetPruefstandPfad2(), CRegistryAcc::GetPath(),
          CRegistryAcc::GetTextfilePath(), CRegistryAcc::GetPathMomKurve(), CRegistryAcc::GetPathFW(),
          CRegistryAcc::GetFolder(0), CRegistryAcc::GetFolder(1)})
        (void)plat::LocalPath(folder);
    (void)ProposeSteFileName(QDate(2024, 5, 3));
    return 0;
}
