#pragma once
// What every link object needs: serial time-outs, the port, the Bluetooth transport, and
// the shared read loop.

#include <cstdint>
#include <memory>

#include "bluetooth/BTComVelor.h"
#include "platform/SerialPort.h"

class CComIOBase {
public:
    CComIOBase();
    ~CComIOBase();
    CComIOBase(const CComIOBase&) = delete;
    CComIOBase& operator=(const CComIOBase&) = delete;

    // Reads until `count` bytes came or the line stayed silent for `timeoutMs` since the
    // last byte (doubled on Bluetooth). `received` reports what came either way.
    int ReadWithTimeout(uint8_t* buffer, uint32_t count, uint32_t& received, uint32_t timeoutMs);
    // Drops what waits in the input queue.
    int PurgeInput();
    // New baud rate and parity on the open port (8 data bits, 1 stop bit, no parity check).
    int SetLineParameters(uint32_t baud, uint8_t parity);

    BTComVelor& Transport() { return m_BT; }
    bool HasPort() const { return m_hPort != nullptr; }
    // Why the last open failed (device missing, no permission, in use), for the user.
    const plat::SerialError& LastOpenError() const { return m_LastOpenError; }

protected:
    enum class Path { None, Bluetooth, Serial };
    // The transport every operation takes, from g_nInterfaceType.
    Path CurrentPath() const;
    // One open attempt of COM `port`; the reason of a failure is kept.
    bool OpenPort(uint8_t port);
    // Applies a line setting and the object's time-outs to the open port.
    bool SetUpPort(const plat::SerialLine& line);

    uint8_t m_nPort = 0xFF;
    int m_nReserved = 0;
    plat::SerialTimeouts m_Timeouts{100, 14, 100, plat::MAXDWORD, plat::MAXDWORD};
    std::unique_ptr<plat::SerialPort> m_hPort;
    BTComVelor m_BT;
    bool m_bSerialOnly = false;  // the firmware loader's pipe is always a serial line
    plat::SerialError m_LastOpenError;
};
