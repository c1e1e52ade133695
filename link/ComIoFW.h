#pragma once
// A plain serial byte pipe with a caller-chosen baud rate, for the firmware loaders.

#include <cstdint>

#include "link/ComIOBase.h"

class CComIoFW : public CComIOBase {
public:
    CComIoFW();
    virtual ~CComIoFW();

    // COM 1..99, 8 data bits, 1 stop bit, RTS raised without flow control, no parity check.
    int OpenComPort(uint8_t port, uint32_t baud, uint8_t parity);
    int ClosePort();
    // count > 1: the number of bytes when all came, 0 on failure; count 1: 1 only when
    // exactly one byte came.
    int Read(uint8_t* buffer, uint32_t count, uint32_t timeoutMs);
    // One write of `count` bytes; the count written is kept in the object.
    int Write(const uint8_t* buffer, uint32_t count);
    // Reads single bytes until a read returns none (about half a second of silence).
    void DrainInput();
    // Waits until the `count` bytes just written have left the port (a write returns once the
    // driver holds them, which may be seconds of line time at 9600 baud), at most as long as
    // the write time-out allows for them.
    int WaitSent(uint32_t count);

    uint32_t LastCount() const { return m_dwCount; }
    // The error of the last failed port operation (code 0: none); a read that only timed out
    // leaves it alone.
    plat::SerialError LastPortError() const { return m_hPort ? m_hPort->LastError() : plat::SerialError{}; }

private:
    uint32_t m_dwCount = 0;
};
