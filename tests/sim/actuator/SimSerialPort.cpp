/*
 * Gives the program a serial port whose far end is a simulated device, and makes the platform's
 * serial-port factory open such ports by COM number. Write hands the bytes to the device at once
 * and then calls Collect, which stamps each answer byte with the time it would fully arrive on a
 * paced line. Read hands over only bytes whose time has passed, sleeping through plat::Sleep under
 * the time-out rules. Installations share one process-wide registry under a mutex: the first
 * installation swaps the factory in, the last one restores it, and each entry's open flag enforces
 * exclusive use until the port's close callback clears it.
 */
#include "sim/actuator/SimSerialPort.h"

#include <QString>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>

#include "platform/TickClock.h"

namespace sim {
namespace {

// A read without any time limit still ends after this much silence, so a test cannot hang.
constexpr double kUnlimitedReadGiveUpMs = 60000.0;

}  // namespace

SimSerialPort::SimSerialPort(std::shared_ptr<SimDevice> device, double bytesPerSecond)
    : m_actuator(std::move(device)), m_openTick(plat::GetTickCount()) {
    // A negative rate (kLineRateFromLine) leaves pacing off until Configure brings a baud rate
    // above zero.
    SetLineRate(bytesPerSecond);
    m_actuator->PortOpened();
}

SimSerialPort::~SimSerialPort() {
    // The m_open guard makes a second Close a no-op, so PortClosed and the close callback run
    // once.
    Close();
}

double LineRateOf(const plat::SerialLine& line) {
    // Start bit, data bits, parity bit if any, and stop bits, where any setting other than
    // TWOSTOPBITS counts as one: 8E1 gives 1+8+1+1 = 11 bits, so 9600 baud carries about 872.7
    // bytes/s.
    const double bits =
        1.0 + line.dataBits + (line.parity != plat::NOPARITY ? 1 : 0) + (line.stopBits == plat::TWOSTOPBITS ? 2 : 1);
    return line.baud / bits;
}

void SimSerialPort::SetLineRate(double bytesPerSecond) {
    m_followLine = bytesPerSecond < 0;
    // At 872.7 bytes/s one byte takes about 1.146 ms; a rate of 0 gives 0 ms, and bytes become
    // readable as soon as they are collected.
    m_byteMs = bytesPerSecond > 0 ? 1000.0 / bytesPerSecond : 0;
}

void SimSerialPort::SetOnClose(std::function<void()> onClose) {
    m_onClose = std::move(onClose);
}

double SimSerialPort::Now() const {
    return plat::TicksSince(m_openTick, plat::GetTickCount());
}

bool SimSerialPort::Fail(int code, const char* text) {
    m_error.code = code;
    m_error.text = QString::fromUtf8(text);
    return false;
}

bool SimSerialPort::Configure(const plat::SerialLine& line) {
    if (!m_open) return Fail(EBADF, "port is closed");
    m_line = line;
    // A baud of 0 keeps the byte time already in force.
    if (m_followLine && line.baud > 0) m_byteMs = 1000.0 / LineRateOf(line);
    m_actuator->LineConfigured(line);
    return true;
}

bool SimSerialPort::SetTimeouts(const plat::SerialTimeouts& timeouts) {
    if (!m_open) return Fail(EBADF, "port is closed");
    m_timeouts = timeouts;
    return true;
}

// Takes what the device has answered and puts it on the receive line behind the request.
void SimSerialPort::Collect() {
    uint8_t buf[512];
    for (;;) {
        const size_t n = m_actuator->Take(buf, sizeof buf);
        if (n == 0) break;
        const double now = Now();
        for (size_t i = 0; i < n; ++i) {
            // A byte starts no earlier than the end of the request and of the previous answer
            // byte. With 1 ms per byte and a 14-byte request written at 0, the first answer byte
            // arrives at 15 and the second at 16.
            const double start = std::max({now, m_txFree, m_rxFree});
            m_rxFree = start + m_byteMs;
            m_rx.push_back({buf[i], m_byteMs > 0 ? m_rxFree : now});
        }
    }
}

bool SimSerialPort::Read(uint8_t* buffer, size_t count, size_t& received) {
    received = 0;
    if (!m_open) return Fail(EBADF, "port is closed");
    if (count == 0) return true;
    const plat::SerialTimeouts& t = m_timeouts;
    constexpr uint32_t kMax = plat::MAXDWORD;
    // atOnce returns whatever has arrived without waiting; firstByte waits up to the constant for
    // the first byte and returns as soon as any byte has come.
    const bool atOnce = t.readInterval == kMax && t.readTotalMultiplier == 0 && t.readTotalConstant == 0;
    const bool firstByte = t.readInterval == kMax && t.readTotalMultiplier == kMax && t.readTotalConstant > 0 &&
                           t.readTotalConstant < kMax;
    constexpr double kNone = std::numeric_limits<double>::infinity();
    double total = kNone;
    if (firstByte) {
        total = t.readTotalConstant;
    } else if (!atOnce && (t.readTotalMultiplier != 0 || t.readTotalConstant != 0)) {
        // Total limit: multiplier 2, constant 100 and count 14 give 128 ms.
        total = static_cast<double>(t.readTotalMultiplier) * static_cast<double>(count) + t.readTotalConstant;
    }
    const double interval =
        (!firstByte && !atOnce && t.readInterval != 0 && t.readInterval != kMax) ? t.readInterval : kNone;

    const double start = Now();
    double lastByte = start;
    for (;;) {
        // Checked on every pass, so a hang-up during a wait ends the read with EIO.
        if (m_actuator->Disconnected()) return Fail(EIO, "device disconnected");
        Collect();
        const double now = Now();
        const size_t before = received;
        while (received < count && !m_rx.empty() && m_rx.front().at <= now) {
            buffer[received++] = m_rx.front().byte;
            m_rx.pop_front();
        }
        if (received != before) lastByte = now;
        // A time-out below still returns true, with `received` smaller than `count`.
        if (received == count || atOnce || (firstByte && received > 0)) return true;

        double deadline = start + total;
        // The gap limit runs from the pass that last picked up bytes, not from the bytes' arrival
        // times.
        if (received > 0) deadline = std::min(deadline, lastByte + interval);
        if (std::isinf(deadline)) deadline = lastByte + kUnlimitedReadGiveUpMs;
        if (now >= deadline) return true;
        const double next = m_rx.empty() ? deadline : std::min(deadline, m_rx.front().at);
        // Sleeps at least 1 ms, up to the next byte's arrival or the deadline; under a fake clock
        // this only advances the clock.
        plat::Sleep(static_cast<uint32_t>(std::max(1.0, std::ceil(next - now))));
    }
}

bool SimSerialPort::Write(const uint8_t* buffer, size_t count, size_t& written) {
    written = 0;
    if (!m_open) return Fail(EBADF, "port is closed");
    if (m_actuator->Disconnected()) return Fail(EIO, "device disconnected");
    const double now = Now();
    // The transmit line is busy for count byte times from whichever comes later, now or the end of
    // the previous write, so Drain can wait for it.
    m_txFree = std::max(now, m_txFree) + m_byteMs * static_cast<double>(count);
    m_actuator->Receive(buffer, count);
    written = count;
    // Collecting right after Receive stamps the answer behind this request's transmit time.
    Collect();
    return true;
}

bool SimSerialPort::Purge(bool input, bool output) {
    if (!m_open) return Fail(EBADF, "port is closed");
    const double now = Now();
    if (input) {
        // Only what has arrived is dropped; bytes still on the wire come in afterwards.
        Collect();
        while (!m_rx.empty() && m_rx.front().at <= now) m_rx.pop_front();
    }
    // Drops transmit time still owed; answer bytes already collected keep their arrival times.
    if (output) m_txFree = std::min(m_txFree, now);
    return true;
}

bool SimSerialPort::Drain() {
    if (!m_open) return Fail(EBADF, "port is closed");
    const double now = Now();
    if (m_txFree > now) plat::Sleep(static_cast<uint32_t>(std::ceil(m_txFree - now)));
    return true;
}

void SimSerialPort::Close() {
    if (!m_open) return;
    m_open = false;
    m_rx.clear();
    m_actuator->PortClosed();
    if (m_onClose) {
        // Moved out and cleared before the call, so the callback cannot run twice.
        auto onClose = std::move(m_onClose);
        m_onClose = nullptr;
        onClose();
    }
}

// ---- installation on a COM number ----

struct SimPortInstallation::Entry {
    std::shared_ptr<SimDevice> actuator;
    double bytesPerSecond = 0.0;
    std::atomic<bool> open{false};
    std::atomic<int> opens{0};
};

namespace {

struct Registry {
    std::mutex mutex;
    std::map<int, std::shared_ptr<SimPortInstallation::Entry>> entries;
    plat::SerialPortFactory original;
};

Registry& TheRegistry() {
    static Registry r;
    return r;
}

std::unique_ptr<plat::SerialPort> OpenSimulated(int comNumber, plat::SerialError* error) {
    const auto fail = [error](int code, const QString& text) -> std::unique_ptr<plat::SerialPort> {
        if (error) *error = plat::SerialError{code, text};
        return nullptr;
    };
    std::shared_ptr<SimPortInstallation::Entry> entry;
    {
        Registry& r = TheRegistry();
        std::lock_guard lock(r.mutex);
        const auto it = r.entries.find(comNumber);
        // The shared_ptr copy keeps the entry alive after the lock is released, even if its
        // installation goes away.
        if (it != r.entries.end()) entry = it->second;
    }
    if (!entry) return fail(ENOENT, QStringLiteral("COM%1: no such device").arg(comNumber));
    if (entry->actuator->Disconnected())
        return fail(ENOENT, QStringLiteral("COM%1: the device has gone").arg(comNumber));
    bool expected = false;
    // Check and set in one atomic step, so two simultaneous opens cannot both succeed.
    if (!entry->open.compare_exchange_strong(expected, true))
        return fail(EBUSY, QStringLiteral("COM%1 is in use by another program").arg(comNumber));
    ++entry->opens;
    auto port = std::make_unique<SimSerialPort>(entry->actuator, entry->bytesPerSecond);
    // The captured entry lets closing the port free the COM number for the next open.
    port->SetOnClose([entry] { entry->open = false; });
    return port;
}

}  // namespace

SimPortInstallation::SimPortInstallation(std::shared_ptr<SimDevice> device, int comNumber, double bytesPerSecond)
    : m_comNumber(comNumber), m_entry(std::make_shared<Entry>()) {
    m_entry->actuator = std::move(device);
    m_entry->bytesPerSecond = bytesPerSecond;
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // Only the first installation replaces the factory; the factory it replaces is kept for the
    // last one to restore.
    if (r.entries.empty()) r.original = plat::SetSerialPortFactory(&OpenSimulated);
    auto& slot = r.entries[comNumber];
    // An earlier installation on the same number is shadowed and comes back when this one ends.
    m_hidden = slot;
    slot = m_entry;
}

SimPortInstallation::~SimPortInstallation() {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    if (m_hidden)
        r.entries[m_comNumber] = m_hidden;
    else
        r.entries.erase(m_comNumber);
    if (r.entries.empty()) plat::SetSerialPortFactory(std::move(r.original));
}

int SimPortInstallation::OpenCount() const {
    return m_entry->opens;
}

bool SimPortInstallation::PortOpen() const {
    return m_entry->open;
}

// Relies on guaranteed copy elision, since the type can be neither copied nor moved.
SimPortInstallation InstallSimPort(std::shared_ptr<SimDevice> device, int comNumber, double bytesPerSecond) {
    return SimPortInstallation(std::move(device), comNumber, bytesPerSecond);
}

}  // namespace sim
