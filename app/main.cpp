#include <QApplication>

#include "app/MainFrame.h"
#include "platform/Locale.h"
#include "platform/Settings.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QString::fromLatin1(plat::kSettingsOrganization));
    QCoreApplication::setApplicationName(QString::fromLatin1(plat::kSettingsApplication));
    // The application object has just applied the desktop's locale to the C library.
    plat::PinNumericLocale();

    CMainFrame frame;
    frame.show();
    return app.exec();
}
