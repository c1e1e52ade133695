#pragma once
// A plain serial byte pipe with a caller-chosen baud rate, for the firmware loaders.
//
// Every read and drain is bounded by bytes and by time (plat::GetTickCount), so a line that
// keeps talking (a wrong device, a chatty adapter, noise) cannot hold a loader, and an
// interrupt (the loader's cancel) ends them between two reads of the port, each of which waits
// at most about half a second. Writes are bounded by the write time-outs only: a write cut
// short would leave half a telegram or record on the line.

#include <cstdint>
#include <functional>

#include "link/ComIOBase.h"

class CComIoFW : public CComIOBase {
public:
    // A drain takes at most this many bytes, or this long: input beyond that is no stale
    // input but a line that talks on.
    static constexpr uint32_t kDrainMaxBytes = 4096;
    static constexpr uint32_t kDrainMaxMs = 2000;
    // A read of n bytes ends at most this much per byte after its time-out, even while bytes
    // keep trickling in (a reply of 14 bytes takes 16 ms at 9600 baud).
    static constexpr uint32_t kReadMsPerByte = 50;

    CComIoFW();
    virtual ~CComIoFW();

    // COM 1..99, 8 data bits, 1 stop bit, RTS raised without flow control, no parity check.
    int OpenComPort(uint8_t port, uint32_t baud, uint8_t parity);
    int ClosePort();
    // count > 1: the number of bytes when all came, 0 on failure; count 1: 1 only when
    // exactly one byte came. The time-out runs from the last byte, within the bound above.
    int Read(uint8_t* buffer, uint32_t count, uint32_t timeoutMs);
    // One write of `count` bytes; the count written is kept in the object.
    int Write(const uint8_t* buffer, uint32_t count);
    // Reads single bytes until a read returns none (about half a second of silence), within
    // the drain's bounds.
    void DrainInput();
    // Waits until the `count` bytes just written have left the port (a write returns once the
    // driver holds them, which may be seconds of line time at 9600 baud), at most as long as
    // the write time-out allows for them.
    int WaitSent(uint32_t count);

    // While `interrupt` returns true every read and drain ends at once (a read then fails);
    // an empty function: none. Called on the thread that uses the pipe.
    void SetInterrupt(std::function<bool()> interrupt) { m_interrupt = std::move(interrupt); }
    // The last read or drain (since the last write) was ended by the interrupt.
    bool Interrupted() const { return m_bInterrupted; }

    uint32_t LastCount() const { return m_dwCount; }
    // The error of the last failed port operation (code 0: none); a read that only timed out
    // leaves it alone.
    plat::SerialError LastPortError() const { return m_hPort ? m_hPort->LastError() : plat::SerialError{}; }

private:
    // True (and noted) when the interrupt asks to stop.
    bool StopRequested();
    // Reads until `count` bytes came, the line was silent for `timeoutMs`, the read's bound
    // passed or the interrupt asked; true only when all came.
    bool ReadBounded(uint8_t* buffer, uint32_t count, uint32_t& received, uint32_t timeoutMs);

    uint32_t m_dwCount = 0;
    std::function<bool()> m_interrupt;
    bool m_bInterrupted = false;
};
