#pragma once
// The program's one link object over the stand-in data library, for job tests on the fake
// clock: the transport's time moves the job's clock (a fault's waits show in the job's time),
// and the stand-in's faults are switched from the test.

#include <dlfcn.h>

#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <memory>
#include <thread>

#include "bluetooth/BTComVelor.h"
#include "link/ComIO.h"
#include "link/CommState.h"
#include "sim/bluetooth/BtFakes.h"
#include "support/FakeTickClock.h"
#include "support/TestPaths.h"

namespace standin {

// The stand-in's fault numbers (StandInSetFault).
enum Fault {
    kNoFault = 0,
    kDropAfter = 1,
    kLate = 2,
    kTwice = 3,
    kRefuseWrite = 4,
    kNoWriteResponse = 5,
    kSilence = 6,
    kSlowWrite = 7,
    kWriteUnconfirmed = 8
};

inline QString Path() {
    return plat::BuildPath(QStringLiteral("/tests/standin/libcomtorva_ble_standin_full.so"));
}

class StandInLink {
public:
    // False when the stand-in is not built or lacks its test exports.
    bool Install(plat::FakeTickClock& jobClock) {
        if (!QFileInfo::exists(Path())) return false;
        BtEnvironment env = m_lib.Environment();
        env.makeLibrary = [] { return std::make_unique<BleDllApi>(Path()); };
        env.clock = std::make_shared<CallerTimeBtClock>(10.0, [&jobClock](uint32_t ms) { jobClock.Advance(ms); });
        g_ComIO.Transport().Reinitialize(env);
        m_api = std::make_unique<BleDllApi>(Path());  // keeps the module for the look-ups below
        void* module = dlopen(QFile::encodeName(Path()).constData(), RTLD_NOW | RTLD_NOLOAD);
        if (!module) return false;
        m_setFault = reinterpret_cast<void (*)(int, int)>(dlsym(module, "StandInSetFault"));
        dlclose(module);
        if (!m_setFault) return false;
        m_setFault(kNoFault, 0);
        return true;
    }
    void Remove() {
        if (m_setFault) m_setFault(kNoFault, 0);
        g_ComIO.Transport().Reinitialize(BtEnvironment{});
        g_nInterfaceType = 0;
    }
    void SetFault(int fault, int param = 0) { m_setFault(fault, param); }
    // Connects the link object to the simulated actuator; true once connected.
    bool Connect(bool lowEnergy = true) {
        DeviceRecord r;
        r.address = QStringLiteral("00:18:da:10:20:30");
        r.id = (lowEnergy ? QStringLiteral("BluetoothLE#BluetoothLE00:1a:7d:da:71:13-")
                          : QStringLiteral("Bluetooth#Bluetooth00:1a:7d:da:71:13-")) +
               r.address;
        r.kind = lowEnergy ? 2 : 1;
        g_ComIO.Transport().OnDeviceFound(r);
        g_ComIO.ConnectBluetooth(r.id);
        for (int i = 0; i < 20000 && g_ComIO.Transport().GetConnectionState() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return g_ComIO.Transport().GetConnectionState() == 1;
    }

private:
    FakeBleLibrary m_lib;
    std::unique_ptr<BleDllApi> m_api;
    void (*m_setFault)(int, int) = nullptr;
};

}  // namespace standin
