#include <QApplication>

#include "app/ParApp.h"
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
    return code;
}
