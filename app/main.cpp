#include <QApplication>

#include "app/ParApp.h"
#include "link/ComIO.h"
#include "platform/Locale.h"
#include "platform/Settings.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QString::fromLatin1(plat::kSettingsOrganization));
    QCoreApplication::setApplicationName(QString::fromLatin1(plat::kSettingsApplication));
    // The application object has just applied the desktop's locale to the C library.
    plat::PinNumericLocale();

    // The arguments behind the program name, without the options Qt took for itself.
    QStringList arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty()) arguments.removeFirst();

    const int code = theApp.InitInstance(arguments) ? theApp.Run() : theApp.ExitCode();
    theApp.ExitInstance();
    // The Bluetooth link and the data library's thread end while the application object still
    // exists; the library's D-Bus objects must not outlive it.
    g_ComIO.Transport().Shutdown();
    return code;
}
