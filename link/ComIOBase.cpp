/*
 * Picks the transport, opens and sets up the COM port, and reads a fixed number of bytes over
 * either transport. OpenPort closes any previous port before it tries again. SetUpPort then
 * applies the line setting and the object's own time-outs, so a subclass changes the time-outs
 * only through m_Timeouts. ReadWithTimeout restarts its silence timer at every byte.
 */
#include "link/ComIOBase.h"

#include "link/CommState.h"
#include "platform/TickClock.h"

CComIOBase::CComIOBase() = default;

CComIOBase::~CComIOBase() {
    if (m_hPort) m_hPort->Close();
}

CComIOBase::Path CComIOBase::CurrentPath() const {
    // The serial-only flag wins over g_nInterfaceType. Otherwise 0 gives no transport, 1 or 2
    // gives Bluetooth, and any other value, such as 3, gives the serial line.
    if (m_bSerialOnly) return Path::Serial;
    if (g_nInterfaceType == 0) return Path::None;
    if (g_nInterfaceType == 1 || g_nInterfaceType == 2) return Path::Bluetooth;
    return Path::Serial;
}

bool CComIOBase::OpenPort(uint8_t port) {
    if (m_hPort) m_hPort->Close();
    m_hPort.reset();
    plat::SerialError error;
    m_hPort = plat::OpenComPort(port, &error);
    // A success clears the kept error, so LastOpenError always describes the latest attempt.
    m_LastOpenError = m_hPort ? plat::SerialError{} : error;
    return m_hPort != nullptr;
}

bool CComIOBase::SetUpPort(const plat::SerialLine& line) {
    if (!m_hPort) return false;
    // Both steps run even when the first one fails. The result is true only if both succeed.
    const bool configured = m_hPort->Configure(line);
    const bool timed = m_hPort->SetTimeouts(m_Timeouts);
    return configured && timed;
}

int CComIOBase::ReadWithTimeout(uint8_t* buffer, uint32_t count, uint32_t& received, uint32_t timeoutMs) {
    received = 0;
    const Path path = CurrentPath();
    if (path == Path::None) return 0;
    // For example, 2000 ms becomes 4000 ms on Bluetooth.
    if (path == Path::Bluetooth) timeoutMs *= 2;
    uint32_t start = plat::GetTickCount();
    int failures = 0;
    while (received < count) {
        size_t got = 0;
        if (path == Path::Serial) {
            // A failed serial read ends the read at once. Bluetooth tolerates up to 120 empty
            // receives in a row.
            if (!m_hPort || !m_hPort->Read(buffer + received, count - received, got)) return 0;
        } else if (!m_BT.Receive(buffer + received, count - received, got) && got == 0) {
            // A receive that timed out with some bytes still delivered them: they count
            // (a recording stream ends that way); only a receive without any byte fails.
            if (++failures >= 120) return 0;
        }
        if (got > 0) {
            // The time-out runs from the last byte, so a slow but steady stream never ends.
            start = plat::GetTickCount();
            failures = 0;
            received += static_cast<uint32_t>(got);
            continue;
        }
        // The start is reset at each byte, so this measures silence since the last byte.
        if (plat::TicksSince(start, plat::GetTickCount()) > timeoutMs) {
            if (path == Path::Bluetooth) m_BT.AbortReceive();
            return 0;
        }
        plat::Sleep(1);
    }
    if (path == Path::Serial) m_hPort->Drain();
    return 1;
}

int CComIOBase::PurgeInput() {
    if (!m_hPort) return 0;
    return m_hPort->Purge(true, false) ? 1 : 0;
}

int CComIOBase::SetLineParameters(uint32_t baud, uint8_t parity) {
    if (!m_hPort) return 0;
    // Both queues are purged before the new setting is applied.
    m_hPort->Purge(true, true);
    plat::SerialLine line;
    line.baud = baud;
    line.parity = parity;
    line.dataBits = 8;
    line.stopBits = plat::ONESTOPBIT;
    line.parityCheck = false;
    return SetUpPort(line) ? 1 : 0;
}
