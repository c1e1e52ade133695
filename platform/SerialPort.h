#pragma once
// A serial port as the link classes see it: open, line settings, time-outs with the
// classic semantics, read, write, purge, drain, close. The termios implementation serves
// real devices and pseudo-terminals; tests plug in other implementations (for example an
// in-memory pipe to a simulated device) through the factory.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace plat {

constexpr uint32_t MAXDWORD = 0xFFFFFFFFu;

// Parity numbers as stored and compared by callers.
constexpr uint8_t NOPARITY = 0;
constexpr uint8_t ODDPARITY = 1;
constexpr uint8_t EVENPARITY = 2;
constexpr uint8_t MARKPARITY = 3;
constexpr uint8_t SPACEPARITY = 4;
constexpr uint8_t ONESTOPBIT = 0;
constexpr uint8_t TWOSTOPBITS = 2;

// Read and write time-outs in milliseconds, with the classic meaning:
// - readInterval MAXDWORD with readTotalMultiplier MAXDWORD and 0 < readTotalConstant < MAXDWORD:
//   a read returns at once with what is buffered, or waits up to readTotalConstant for the
//   first byte and returns what has come then;
// - readInterval MAXDWORD with both totals 0: a read returns at once with what is buffered;
// - otherwise a read waits at most readTotalMultiplier * count + readTotalConstant in total
//   (0 for both: no total limit) and at most readInterval between two bytes (0: no limit);
// - a write may take at most writeTotalMultiplier * count + writeTotalConstant (0 for both: no limit).
struct SerialTimeouts {
    uint32_t readInterval = 0;
    uint32_t readTotalMultiplier = 0;
    uint32_t readTotalConstant = 0;
    uint32_t writeTotalMultiplier = 0;
    uint32_t writeTotalConstant = 0;
};

struct SerialLine {
    uint32_t baud = 9600;
    uint8_t dataBits = 8;
    uint8_t parity = EVENPARITY;
    uint8_t stopBits = ONESTOPBIT;
    bool parityCheck = false;   // check received parity (fParity)
    bool rtsHandshake = false;  // RTS flow control (RTS_CONTROL_HANDSHAKE)
    bool dtr = true;            // DTR raised while open
};

// Error codes (errno values, or 0). The text explains them for the user.
struct SerialError {
    int code = 0;
    QString text;
};

class SerialPort {
public:
    virtual ~SerialPort() = default;

    virtual bool IsOpen() const = 0;
    // A pseudo-terminal may refuse or drop a line setting: callers must not fail an open
    // only because a setting did not stick, so implementations return false only when the
    // port itself is unusable.
    virtual bool Configure(const SerialLine& line) = 0;
    virtual bool SetTimeouts(const SerialTimeouts& timeouts) = 0;
    // Reads up to `count` bytes under the time-outs; `received` is what came. False only on
    // an error of the port (a time-out is a true result with fewer bytes).
    virtual bool Read(uint8_t* buffer, size_t count, size_t& received) = 0;
    // Writes all bytes unless the write time-out or an error stops it.
    virtual bool Write(const uint8_t* buffer, size_t count, size_t& written) = 0;
    // Drops what is waiting in the input and/or output queue.
    virtual bool Purge(bool input, bool output) = 0;
    // Waits until all written bytes have left.
    virtual bool Drain() = 0;
    // The same, for at most `timeoutMs`: false (ETIMEDOUT) when bytes are still queued then, so
    // a stalled line cannot hold the caller. Ports that cannot tell wait as Drain does.
    virtual bool DrainFor(uint32_t timeoutMs) {
        (void)timeoutMs;
        return Drain();
    }
    virtual void Close() = 0;
    virtual SerialError LastError() const = 0;
};

// Opens a device path exclusively, raw, and flushes stale input. Null on failure, with the reason.
std::unique_ptr<SerialPort> OpenSerialDevice(const QString& path, SerialError* error = nullptr);

// COM port numbers run from 1 to 255, on the command line and in the settings alike.
constexpr int kMaxComPort = 255;
inline bool IsComPortNumber(long long n) {
    return n >= 1 && n <= kMaxComPort;
}
// The port number `text` names: decimal digits with an optional "+" before them and blanks
// around them, from 1 to 255; 0 for any other text ("5.5", "12abc", "300").
int ComPortFromText(const QString& text);

// COM n: the path in COMTORVA_COM<n>, else the setting "ComDevice<n>", else the n-th of the
// serial devices found. Empty when there is none.
QString ComDevicePath(int comNumber);
// The serial devices of the machine in a stable order (ttyS, ttyUSB, ttyACM, rfcomm).
std::vector<QString> EnumerateSerialDevices();

// Opens COM n through the factory in force (by default: ComDevicePath + OpenSerialDevice).
std::unique_ptr<SerialPort> OpenComPort(int comNumber, SerialError* error = nullptr);
using SerialPortFactory = std::function<std::unique_ptr<SerialPort>(int comNumber, SerialError* error)>;
// Replaces the factory (nullptr restores the default) and returns the previous one.
SerialPortFactory SetSerialPortFactory(SerialPortFactory factory);

}  // namespace plat
