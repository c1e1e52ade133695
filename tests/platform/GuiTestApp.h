#pragma once
// One QApplication for all GUI tests of a test program, made on first use, with the number
// format pinned as main() pins it.

#include <QApplication>

#include "platform/Locale.h"

namespace testing_support {

inline QApplication* GuiApp() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app;
    static int argc = 1;
    static char name[] = "comtorva-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    plat::PinNumericLocale();
    return app;
}

}  // namespace testing_support
