/*
 * Serial-only link for the firmware loader. The constructor forces the serial transport and
 * replaces the base time-outs. ReadBounded limits a read in two ways: the silence since the last
 * byte, and a total bound that grows with the byte count. A stop callback is checked before each
 * read, so a stop ends reads and DrainInput with m_bInterrupted set. Read, Write and DrainInput
 * clear that flag first, so it describes only the latest call.
 */
#include "link/ComIoFW.h"

#include <algorithm>
#include <cstdint>

#include "platform/TickClock.h"

CComIoFW::CComIoFW() {
    m_Timeouts = {20, 3, 500, 14, 500};
    m_bSerialOnly = true;
}

CComIoFW::~CComIoFW() = default;

int CComIoFW::OpenComPort(uint8_t port, uint32_t baud, uint8_t parity) {
    // Port 0 or any port above 99 closes an open port and returns 0.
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

bool CComIoFW::StopRequested() {
    // Without a callback, no stop is ever requested.
    if (!m_interrupt || !m_interrupt()) return false;
    m_bInterrupted = true;
    return true;
}

bool CComIoFW::ReadBounded(uint8_t* buffer, uint32_t count, uint32_t& received, uint32_t timeoutMs) {
    received = 0;
    if (!m_hPort) return false;
    const uint32_t start = plat::GetTickCount();
    uint32_t lastByte = start;
    // The bound is computed in 64 bits. For timeoutMs 500 and count 100 it is 500 plus 100 times
    // kReadMsPerByte.
    const uint64_t bound = uint64_t(timeoutMs) + uint64_t(count) * kReadMsPerByte;
    while (received < count) {
        if (StopRequested()) return false;
        size_t got = 0;
        if (!m_hPort->Read(buffer + received, count - received, got)) return false;
        const uint32_t now = plat::GetTickCount();
        if (got > 0) {
            // The time-out runs from the last byte; the bound from the start, so bytes that
            // trickle in cannot stretch the read for ever.
            received += static_cast<uint32_t>(got);
            lastByte = now;
            // The bound is checked only while bytes are still missing, so a read completed past
            // the bound still succeeds.
            if (received < count && plat::TicksSince(start, now) > bound) return false;
            continue;
        }
        // A silent poll fails the read once the gap since the last byte exceeds timeoutMs, or the
        // total time exceeds the bound.
        if (plat::TicksSince(lastByte, now) > timeoutMs || plat::TicksSince(start, now) > bound) return false;
        plat::Sleep(1);
    }
    m_hPort->Drain();
    return true;
}

int CComIoFW::Read(uint8_t* buffer, uint32_t count, uint32_t timeoutMs) {
    m_bInterrupted = false;
    uint32_t received = 0;
    const bool ok = ReadBounded(buffer, count, received, timeoutMs);
    // A one-byte read gives 1 or 0. A longer read gives the full count, or 0 when only part came.
    if (count == 1) return received == 1 ? 1 : 0;
    return ok ? static_cast<int>(received) : 0;
}

int CComIoFW::Write(const uint8_t* buffer, uint32_t count) {
    m_dwCount = 0;
    m_bInterrupted = false;
    if (!m_hPort) return 0;
    size_t written = 0;
    const bool ok = m_hPort->Write(buffer, count, written);
    // m_dwCount records what went out even on failure. A success does not check that all count
    // bytes were written.
    m_dwCount = static_cast<uint32_t>(written);
    return ok ? 1 : 0;
}

void CComIoFW::DrainInput() {
    m_bInterrupted = false;
    if (!m_hPort) return;
    const uint32_t start = plat::GetTickCount();
    for (uint32_t drained = 0; drained < kDrainMaxBytes;) {
        if (StopRequested()) return;
        uint8_t byte = 0;
        size_t got = 0;
        // Draining stops at the first empty or failed read, at kDrainMaxBytes, at kDrainMaxMs, or
        // on a stop request.
        if (!m_hPort->Read(&byte, 1, got) || got == 0) return;
        drained += static_cast<uint32_t>(got);
        if (plat::TicksSince(start, plat::GetTickCount()) >= kDrainMaxMs) return;
    }
}

int CComIoFW::WaitSent(uint32_t count) {
    // The limit is the write multiplier times count plus the write constant, clamped to 32 bits.
    // Without a port the result is 0.
    const uint64_t limit = uint64_t(m_Timeouts.writeTotalMultiplier) * count + m_Timeouts.writeTotalConstant;
    return m_hPort && m_hPort->DrainFor(uint32_t(std::min<uint64_t>(limit, UINT32_MAX))) ? 1 : 0;
}
