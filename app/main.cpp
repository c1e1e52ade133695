#include "platform/Strings.h"

#include <QApplication>
#include <QMainWindow>

#include <clocale>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Files and telegram texts always use the C number format, whatever the desktop's locale.
    std::setlocale(LC_NUMERIC, "C");
    QMainWindow frame;
    frame.setWindowTitle(plat::LoadResString(10346));
    frame.resize(1120, 770);
    frame.show();
    return app.exec();
}
