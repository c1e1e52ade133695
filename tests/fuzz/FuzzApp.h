#pragma once
// The application object fuzz targets that use Qt's file and resource machinery need; made
// once, on the first input.

#include <QCoreApplication>

namespace fuzzing {

inline void EnsureApplication() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

}  // namespace fuzzing
