/*
 * Stands in for the platform serial port in link tests. One FakeLine is shared by the test and
 * every FakeSerialPort made over it: it holds the bytes waiting to be read, the bytes still timed
 * for a later tick, every write, and counters of opens, closes and purges. FakePortInstall swaps
 * the platform's port factory for its lifetime, so every open builds a port over that line. Write
 * records the bytes and may run onWrite to queue a reply. Read first releases the timed bytes that
 * are due, then waits only on the fake tick clock.
 */
#pragma once
// A scripted serial port for link tests: records what is written, answers from a queue or
// a callback, and waits only on the fake tick clock.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/SerialPort.h"
#include "platform/TickClock.h"

namespace commtest {

struct FakeLine {
    std::deque<uint8_t> input;                       // ready to be read
    // Must be kept in tick order: Deliver looks only at the front, so a byte due later that sits
    // ahead of earlier ones holds them back.
    std::deque<std::pair<uint32_t, uint8_t>> timed;  // (tick, byte) still on the way
    std::vector<std::vector<uint8_t>> writes;        // every write, as sent
    // Runs inside Write after the bytes are recorded and gets the line, so a reply it pushes is
    // ready for the very next Read.
    std::function<void(const std::vector<uint8_t>&, FakeLine&)> onWrite;
    plat::SerialTimeouts timeouts;
    plat::SerialLine line;
    bool failWrite = false;
    bool failRead = false;
    int purges = 0;
    int opens = 0;
    int closes = 0;
    int openErrorCode = 0;  // non-zero (or failOpen): every open fails with it
    bool failOpen = false;

    void Push(const std::vector<uint8_t>& bytes) { input.insert(input.end(), bytes.begin(), bytes.end()); }
};

class FakeSerialPort : public plat::SerialPort {
public:
    explicit FakeSerialPort(std::shared_ptr<FakeLine> line) : m_line(std::move(line)) {}

    bool IsOpen() const override { return m_open; }
    bool Configure(const plat::SerialLine& line) override {
        m_line->line = line;
        // The settings are stored even on a closed port, but the call then reports failure.
        return m_open;
    }
    bool SetTimeouts(const plat::SerialTimeouts& t) override {
        m_line->timeouts = t;
        return m_open;
    }
    bool Read(uint8_t* buffer, size_t count, size_t& received) override {
        received = 0;
        if (!m_open || m_line->failRead) return false;
        Deliver();
        if (m_line->input.empty()) {
            // Only the "first byte within the constant" mode is needed by the links.
            const uint32_t wait = m_line->timeouts.readTotalConstant;
            const uint32_t now = plat::GetTickCount();
            // Deliver has just released every due byte, so the front lies in the future and this
            // unsigned difference is the ticks until it arrives. With now 1000 and the front at
            // 1030, a constant of 50 sleeps 30 and then delivers it; a constant of 20 sleeps 20
            // and returns true with nothing received.
            if (!m_line->timed.empty() && m_line->timed.front().first - now <= wait) {
                plat::Sleep(m_line->timed.front().first - now);
                Deliver();
            } else {
                plat::Sleep(wait);
                return true;
            }
        }
        // At most `count` bytes are copied; the rest stays queued for the next Read.
        while (received < count && !m_line->input.empty()) {
            buffer[received++] = m_line->input.front();
            m_line->input.pop_front();
        }
        return true;
    }
    bool Write(const uint8_t* buffer, size_t count, size_t& written) override {
        written = 0;
        if (!m_open || m_line->failWrite) return false;
        std::vector<uint8_t> bytes(buffer, buffer + count);
        m_line->writes.push_back(bytes);
        written = count;
        if (m_line->onWrite) m_line->onWrite(bytes, *m_line);
        return true;
    }
    // The output flag is ignored, and the purge is counted even when the port is closed.
    bool Purge(bool input, bool) override {
        ++m_line->purges;
        if (input) m_line->input.clear();
        return m_open;
    }
    bool Drain() override { return m_open; }
    void Close() override {
        // Only the close of an open port is counted, so a second Close adds nothing.
        if (m_open) ++m_line->closes;
        m_open = false;
    }
    plat::SerialError LastError() const override { return {}; }

private:
    void Deliver() {
        const uint32_t now = plat::GetTickCount();
        // The signed difference keeps the comparison right when the tick counter wraps.
        while (!m_line->timed.empty() && static_cast<int32_t>(now - m_line->timed.front().first) >= 0) {
            m_line->input.push_back(m_line->timed.front().second);
            m_line->timed.pop_front();
        }
    }
    std::shared_ptr<FakeLine> m_line;
    bool m_open = true;
};

// Routes every COM open to the fake line for its lifetime.
class FakePortInstall {
public:
    explicit FakePortInstall(std::shared_ptr<FakeLine> line) {
        m_previous =
            plat::SetSerialPortFactory([line](int, plat::SerialError* error) -> std::unique_ptr<plat::SerialPort> {
                // Counted before the failure check, so failed opens are counted too.
                ++line->opens;
                if (line->failOpen || line->openErrorCode != 0) {
                    // The error is filled only when the caller passes a place for it; failOpen
                    // alone reports code 0.
                    if (error) *error = plat::SerialError{line->openErrorCode, {}};
                    return nullptr;
                }
                return std::make_unique<FakeSerialPort>(line);
            });
    }
    // Copying is deleted so the previous factory is restored exactly once.
    ~FakePortInstall() { plat::SetSerialPortFactory(std::move(m_previous)); }
    FakePortInstall(const FakePortInstall&) = delete;
    FakePortInstall& operator=(const FakePortInstall&) = delete;

private:
    plat::SerialPortFactory m_previous;
};

// XOR of bytes 0..12 placed in byte 13.
inline std::vector<uint8_t> WithCheck(std::vector<uint8_t> frame) {
    // Bytes beyond 13 are kept and a shorter frame is padded with zeros. For 02 0C 01 10 5A
    // followed by zeros, the XOR is 0x45.
    uint8_t x = 0;
    for (size_t i = 0; i < 13 && i < frame.size(); ++i) x ^= frame[i];
    if (frame.size() < 14) frame.resize(14);
    frame[13] = x;
    return frame;
}

}  // namespace commtest
