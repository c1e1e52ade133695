#pragma once
// What the Bluetooth data library leaves in the process: the threads named after its own
// ("comtorva-ble", read from /proc/self/task) and the Qt objects that were made on such a
// thread and are still alive (counted through QtCore's object hooks, installed once per
// test program before the library is first used).

#include <QStringList>

namespace bluez_test {

inline constexpr const char* kLibraryThreadName = "comtorva-ble";

// Threads of this process named kLibraryThreadName.
int LibraryThreads();

class LibraryObjectCensus {
public:
    // Installs the hooks (once per process).
    static void Start();
    // Objects made on a library thread that are alive now.
    static int Alive();
    // Class names of those objects.
    static QStringList AliveClasses();
    // Objects made on a library thread since Start.
    static int Made();
};

}  // namespace bluez_test
