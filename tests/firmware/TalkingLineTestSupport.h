#pragma once
// A line that keeps talking (TalkingDevice) on a pseudo-terminal, reached as a COM number.

#include <QByteArray>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "firmware/ScriptTestSupport.h"
#include "firmware/TalkingDevice.h"
#include "sim/actuator/PtySimServer.h"

namespace fw_test {

// A talking device on a pseudo-terminal, reached as COM `com` for the lifetime of the object.
class TalkingLine {
public:
    TalkingLine(int com, bool onlyOnceSpokenTo, uint8_t byte = 0x55, int periodMs = 400)
        : device(std::make_shared<TalkingDevice>(byte, periodMs, onlyOnceSpokenTo)), m_server(device) {
        m_path = m_server.Start();
        m_name = "COMTORVA_COM" + QByteArray::number(com);
        if (!m_path.empty()) m_env = std::make_unique<ScopedEnv>(m_name.constData(), QByteArray::fromStdString(m_path));
    }
    bool Ready() const { return !m_path.empty(); }
    // Waits in real time until the device has sent `bytes` bytes; false after a generous bound.
    bool WaitUntilSent(size_t bytes) const {
        QElapsedTimer t;
        t.start();
        while (device->sent.load() < bytes) {
            if (t.elapsed() > 30000) return false;
            QThread::msleep(5);
        }
        return true;
    }

    std::shared_ptr<TalkingDevice> device;

private:
    sim::PtySimServer m_server;
    std::string m_path;
    QByteArray m_name;
    std::unique_ptr<ScopedEnv> m_env;
};

}  // namespace fw_test
