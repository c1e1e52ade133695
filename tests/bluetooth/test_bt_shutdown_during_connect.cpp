// The transport's end while its worker waits in a connect of the data library that a silent
// device never completes (the library would give up only after its own long time-out): the
// end tells the library to stop before it waits for the worker, so the connect returns at
// once and the end follows. The library here holds the connect until it is told to quit (or,
// so a failing test cannot hang, until a generous real-time limit), and notes which of the
// two let it go.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "bluetooth/BTComVelor.h"
#include "sim/bluetooth/BtFakes.h"
#include "support/EventWait.h"

namespace test_bt_shutdown_during_connect {

namespace {

const QString kLeAddress = QStringLiteral("00:18:da:01:02:03");
const QString kLeId = QStringLiteral("BluetoothLE#BluetoothLE00:1a:7d:da:71:13-") + kLeAddress;
const QString kClassicAddress = QStringLiteral("00:13:43:0a:0b:0c");
const QString kClassicId = QStringLiteral("Bluetooth#Bluetooth00:1a:7d:da:71:13-") + kClassicAddress;

// A connect that waits on a device that never answers: it ends when the library is told to
// quit, or after the limit (then `timedOut`).
class SilentConnect {
public:
    void Wait() {
        std::unique_lock lock(m_mutex);
        m_waiting = true;
        m_cv.notify_all();
        timedOut = !m_cv.wait_for(lock, std::chrono::seconds(20), [&] { return m_quit; });
        m_waiting = false;
    }
    // Ends the connect that waits; the library's own Quit before a connect finds none.
    void Quit() {
        std::lock_guard lock(m_mutex);
        if (!m_waiting) return;
        m_quit = true;
        m_cv.notify_all();
    }
    bool Waiting() const {
        std::lock_guard lock(m_mutex);
        return m_waiting;
    }
    std::atomic<bool> timedOut{false};

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_waiting = false;
    bool m_quit = false;
};

SilentConnect* g_silent = nullptr;
BleQuitFn g_recordQuit = nullptr;

void QuitEndsTheConnect(int code) {
    g_recordQuit(code);
    if (g_silent) g_silent->Quit();
}

TEST(BtShutdownDuringConnect, TheLibraryIsToldToStopBeforeTheWorkerIsAwaited) {
    enum class Waits { LowEnergySubscribe, SerialProfileSubscribe, Pairing };
    struct Case {
        const char* name;
        QString id;
        int kind;
        Waits waits;
    };
    const Case cases[] = {
        {"Low Energy connect", kLeId, 2, Waits::LowEnergySubscribe},
        {"serial-profile connect", kClassicId, 1, Waits::SerialProfileSubscribe},
        {"pairing before a serial-profile connect", kClassicId, 1, Waits::Pairing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir settings;
        qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
        FakeBleLibrary lib;
        SilentConnect silent;
        g_silent = &silent;
        BtEnvironment env = lib.Environment();
        env.makeLibrary = [&lib] {
            BleFunctionTable table = lib.Table();
            g_recordQuit = table.Quit;
            table.Quit = QuitEndsTheConnect;
            return std::make_unique<BleDllApi>(table);
        };
        lib.setUpPairing = [&c, &silent](FakePairing& p) {
            if (c.waits == Waits::SerialProfileSubscribe) p.pairedAddresses.insert(kClassicAddress);
            if (c.waits != Waits::Pairing) return;
            p.duringAuthenticate = [&silent](const QString&) { silent.Wait(); };
            p.onCancel = [&silent] { silent.Quit(); };
        };
        auto bt = std::make_unique<BTComVelor>(env);
        DeviceRecord record;
        record.id = c.id;
        record.address = c.id.mid(c.id.lastIndexOf(u'-') + 1);
        record.kind = c.kind;
        bt->OnDeviceFound(record);
        if (c.waits != Waits::Pairing) {
            auto lock = lib.Lock();
            lib.duringSubscribe = [&silent](const QString&) { silent.Wait(); };
        }

        bt->Connect(c.id);
        ASSERT_TRUE(plat::WaitForOtherThread([&] { return silent.Waiting(); }));
        bt->Shutdown();
        // The connect came back because it was called off, not because the device gave up.
        EXPECT_FALSE(silent.Waiting());
        EXPECT_FALSE(silent.timedOut.load());
        EXPECT_FALSE(bt->WorkerRunning());
        EXPECT_EQ(bt->GetConnectionState(), 0);
        {
            auto lock = lib.Lock();
            EXPECT_FALSE(lib.quits.empty());
            lib.duringSubscribe = nullptr;
        }
        bt.reset();
        g_silent = nullptr;
    }
}

}  // namespace

}  // namespace test_bt_shutdown_during_connect
