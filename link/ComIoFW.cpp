#include "link/ComIoFW.h"

#include <algorithm>
#include <cstdint>

CComIoFW::CComIoFW() {
    m_Timeouts = {20, 3, 500, 14, 500};
    m_bSerialOnly = true;
}

CComIoFW::~CComIoFW() = default;

int CComIoFW::OpenComPort(uint8_t port, uint32_t baud, uint8_t parity) {
    if (port < 1 || port > 99) {
        if (m_hPort) m_hPort->Close();
        m_hPort.reset();
        return 0;
    }
    plat::SerialLine line;
    line.baud = baud;
    line.parity = parity;
    line.dataBits = 8;
    line.stopBits = plat::ONESTOPBIT;
    line.parityCheck = false;
    // RTS is raised with the open and stays up; output must not wait for CTS, which a
    // loader cable may not carry (flow control would stall every write there).
    line.rtsHandshake = false;
    return OpenPort(port) && SetUpPort(line) ? 1 : 0;
}

int CComIoFW::ClosePort() {
    if (!m_hPort) return 0;
    m_hPort->Close();
    m_hPort.reset();
    return 1;
}

int CComIoFW::Read(uint8_t* buffer, uint32_t count, uint32_t timeoutMs) {
    uint32_t received = 0;
    const int ok = ReadWithTimeout(buffer, count, received, timeoutMs);
    if (count == 1) return received == 1 ? 1 : 0;
    return ok ? static_cast<int>(received) : 0;
}

int CComIoFW::Write(const uint8_t* buffer, uint32_t count) {
    m_dwCount = 0;
    if (!m_hPort) return 0;
    size_t written = 0;
    const bool ok = m_hPort->Write(buffer, count, written);
    m_dwCount = static_cast<uint32_t>(written);
    return ok ? 1 : 0;
}

void CComIoFW::DrainInput() {
    if (!m_hPort) return;
    for (;;) {
        uint8_t byte = 0;
        size_t got = 0;
        if (!m_hPort->Read(&byte, 1, got) || got == 0) return;
    }
}

int CComIoFW::WaitSent(uint32_t count) {
    const uint64_t limit = uint64_t(m_Timeouts.writeTotalMultiplier) * count + m_Timeouts.writeTotalConstant;
    return m_hPort && m_hPort->DrainFor(uint32_t(std::min<uint64_t>(limit, UINT32_MAX))) ? 1 : 0;
}
