// A program that ends as COM-TORVA ends, for the exit tests against the BlueZ stand-in: one
// Bluetooth transport over the real data library, a global object as the program's link
// object is, ended by the transport's Shutdown in the exit path while the application object
// still exists. Arguments: what stands at the end ("standing", "connecting", "silent" (a
// connect to a device that never answers), "reply" or "app-deleted"), the library's path and
// the Low Energy device's address. Exit code 0 when the program came to its end as planned;
// the test reads any other outcome as a failure.
//
// "app-deleted" calls no Shutdown: the application object is deleted with the link standing
// (the library ends its thread then), and the transport ends with the other globals. In the
// other cases the application object is kept to the end, the harder case for the library.

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "bluetooth/BTComVelor.h"

namespace {
QCoreApplication* g_app = nullptr;
std::unique_ptr<BTComVelor> g_transport;

bool WaitForLink() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (g_transport->GetConnectionState() != 1) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 4) return 2;
    const QString scenario = QString::fromLocal8Bit(argv[1]);
    const QString library = QString::fromLocal8Bit(argv[2]);
    const QString address = QString::fromLocal8Bit(argv[3]).toLower();
    g_app = new QCoreApplication(argc, argv);

    BtEnvironment env;
    env.makeLibrary = [library] { return std::make_unique<BleDllApi>(library); };
    env.quitGraceMs = 0;
    g_transport = std::make_unique<BTComVelor>(env);
    if (!g_transport->IsLibraryLoaded()) return 3;
    DeviceRecord record;
    record.id = QStringLiteral("BluetoothLE#BluetoothLE00:00:00:00:00:00-") + address;
    record.address = address;
    record.name = QStringLiteral("KW LE");
    record.kind = 2;
    g_transport->OnDeviceFound(record);
    g_transport->Connect(record.id);

    if (scenario == QLatin1String("connecting")) {
        // The library is still connecting when the program ends.
        std::this_thread::sleep_for(std::chrono::milliseconds(130));
    } else if (scenario == QLatin1String("silent")) {
        // A device that never completes the connect: the library waits in it by now.
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    } else if (!WaitForLink()) {
        return 4;
    }
    if (scenario == QLatin1String("reply")) {
        // The device answers the write with a notification that is still on its way.
        const uint8_t frame[14] = {0x02, 0x01, 0x00, 0x03};
        if (!g_transport->Send(frame, sizeof frame, 0)) return 5;
    }
    if (scenario == QLatin1String("app-deleted")) {
        delete g_app;
        g_app = nullptr;
        return 0;
    }
    // The test measures the end from here.
    std::fputs("ending\n", stdout);
    std::fflush(stdout);
    g_transport->Shutdown();
    return 0;
}
