/*
 * Records which Qt objects are created on threads named kLibraryThreadName and still alive, by
 * putting its own functions into QtCore's add and remove object hooks, and counts such threads
 * from /proc. Start must run before the library makes objects, or those objects are never counted.
 */
#include "bluez/LibraryCensus.h"

#include <pthread.h>

#include <QDir>
#include <QFile>
#include <QObject>
#include <cstring>
#include <mutex>
#include <unordered_set>

// QtCore's table of tool hooks (the one debugging tools use): entry 3 is called by every
// QObject constructor, entry 4 by every destructor.
extern Q_CORE_EXPORT quintptr qtHookData[];

namespace bluez_test {

namespace {

constexpr int kAddObjectHook = 3;
constexpr int kRemoveObjectHook = 4;
using ObjectHook = void (*)(QObject*);

std::mutex g_mutex;
std::unordered_set<QObject*> g_alive;
int g_made = 0;
ObjectHook g_previousAdd = nullptr;
ObjectHook g_previousRemove = nullptr;

// The buffer starts zeroed, so if the name cannot be read it stays empty and does not match.
bool OnLibraryThread() {
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return std::strcmp(name, kLibraryThreadName) == 0;
}

// The previous hook runs after ours, so other tools keep their hook.
void OnObjectAdded(QObject* object) {
    if (OnLibraryThread()) {
        std::lock_guard lock(g_mutex);
        g_alive.insert(object);
        ++g_made;
    }
    if (g_previousAdd) g_previousAdd(object);
}

// Erases on any thread, since an object can be destroyed off the thread that made it; an uncounted
// pointer erases nothing.
void OnObjectRemoved(QObject* object) {
    {
        std::lock_guard lock(g_mutex);
        g_alive.erase(object);
    }
    if (g_previousRemove) g_previousRemove(object);
}

}  // namespace

int LibraryThreads() {
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        // Each comm file ends in a newline, hence trimmed().
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == kLibraryThreadName) ++count;
    }
    return count;
}

void LibraryObjectCensus::Start() {
    static std::once_flag once;
    // Run once, so a second Start cannot save our own hooks as the previous ones.
    std::call_once(once, [] {
        g_previousAdd = reinterpret_cast<ObjectHook>(qtHookData[kAddObjectHook]);
        g_previousRemove = reinterpret_cast<ObjectHook>(qtHookData[kRemoveObjectHook]);
        qtHookData[kAddObjectHook] = reinterpret_cast<quintptr>(&OnObjectAdded);
        qtHookData[kRemoveObjectHook] = reinterpret_cast<quintptr>(&OnObjectRemoved);
    });
}

int LibraryObjectCensus::Alive() {
    std::lock_guard lock(g_mutex);
    return static_cast<int>(g_alive.size());
}

QStringList LibraryObjectCensus::AliveClasses() {
    std::lock_guard lock(g_mutex);
    QStringList names;
    for (QObject* object : g_alive) names << QString::fromLatin1(object->metaObject()->className());
    // Sorted for a stable message, since the set has no order.
    names.sort();
    return names;
}

int LibraryObjectCensus::Made() {
    std::lock_guard lock(g_mutex);
    return g_made;
}

}  // namespace bluez_test
