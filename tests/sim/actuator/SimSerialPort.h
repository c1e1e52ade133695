#pragma once
// An in-memory serial port wired to a simulated device (SimDevice): what the program writes
// reaches the device at once, the device's answers become readable under the classic time-out
// rules of plat::SerialTimeouts. Time comes from plat::GetTickCount and waiting goes through
// plat::Sleep, so under plat::FakeTickClock a read that waits only moves the fake clock.
//
// Line pacing (off by default): at a given byte rate every byte takes 1/rate seconds on the
// wire in each direction, accounted on the same clock: a request is on the wire until its
// last byte has gone (Drain waits for that), and each byte of the answer becomes readable
// one byte time after the previous one, the first one byte time after the request ended.
// Writes never time out: the output queue has no limit. With kLineRateFromLine the rate
// follows the line settings the program configures (baud over start, data, parity and stop
// bits), so a program that reopens at another baud rate is paced at that rate.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "platform/SerialPort.h"
#include "sim/actuator/SimActuator.h"
#include "sim/actuator/SimDevice.h"

namespace sim {

// 9600 baud, 8 data bits, even parity, 1 stop bit: 11 bits per byte.
constexpr double kLineRate9600_8E1 = 9600.0 / 11.0;
constexpr double kLineRateFromLine = -1.0;
// Bytes per second a line setting carries.
double LineRateOf(const plat::SerialLine& line);

class SimSerialPort : public plat::SerialPort {
public:
    explicit SimSerialPort(std::shared_ptr<SimDevice> device, double bytesPerSecond = 0.0);
    ~SimSerialPort() override;
    SimSerialPort(const SimSerialPort&) = delete;
    SimSerialPort& operator=(const SimSerialPort&) = delete;

    // Bytes per second on the wire; 0 switches pacing off.
    void SetLineRate(double bytesPerSecond);
    // Called once when the port is closed (also by the destructor).
    void SetOnClose(std::function<void()> onClose);

    const plat::SerialLine& Line() const { return m_line; }
    const plat::SerialTimeouts& Timeouts() const { return m_timeouts; }

    bool IsOpen() const override { return m_open; }
    bool Configure(const plat::SerialLine& line) override;
    bool SetTimeouts(const plat::SerialTimeouts& timeouts) override;
    bool Read(uint8_t* buffer, size_t count, size_t& received) override;
    bool Write(const uint8_t* buffer, size_t count, size_t& written) override;
    bool Purge(bool input, bool output) override;
    bool Drain() override;
    void Close() override;
    plat::SerialError LastError() const override { return m_error; }

private:
    struct RxByte {
        uint8_t byte;
        double at;  // ms since open when it has fully arrived
    };

    double Now() const;
    void Collect();
    bool Fail(int code, const char* text);

    std::shared_ptr<SimDevice> m_actuator;
    double m_byteMs = 0.0;
    bool m_followLine = false;
    bool m_open = true;
    uint32_t m_openTick = 0;
    double m_txFree = 0.0;  // the transmit line is idle from then on
    double m_rxFree = 0.0;  // the receive line is idle from then on
    std::deque<RxByte> m_rx;
    plat::SerialLine m_line;
    plat::SerialTimeouts m_timeouts;
    plat::SerialError m_error;
    std::function<void()> m_onClose;
};

// Keeps a simulated actuator on COM `comNumber` for its lifetime: while any installation is
// alive, the serial-port factory opens COM n as a SimSerialPort of the actuator installed
// for n, fails with ENOENT for other numbers (never a real device) and for a disconnected
// actuator, and with EBUSY while that COM port is already open (exclusive use). The last
// installation to go restores the factory that was in force before.
class SimPortInstallation {
public:
    SimPortInstallation(std::shared_ptr<SimDevice> device, int comNumber, double bytesPerSecond = 0.0);
    ~SimPortInstallation();
    SimPortInstallation(const SimPortInstallation&) = delete;
    SimPortInstallation& operator=(const SimPortInstallation&) = delete;

    int OpenCount() const;  // successful opens so far
    bool PortOpen() const;

    struct Entry;

private:
    int m_comNumber;
    std::shared_ptr<Entry> m_entry;
    std::shared_ptr<Entry> m_hidden;  // an earlier installation on the same number
};

[[nodiscard]] SimPortInstallation InstallSimPort(std::shared_ptr<SimDevice> device, int comNumber,
                                                 double bytesPerSecond = 0.0);

}  // namespace sim
