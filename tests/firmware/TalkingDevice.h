#pragma once
// The far end of a line that keeps talking (a wrong port, a chatty adapter, a noisy line): a
// device that sends one byte every `periodMs` of real time and takes whatever it is sent. It
// may keep silent until the program has sent something, so an upload gets past the drain
// after the open and waits for an answer while the bytes come.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "sim/actuator/SimDevice.h"

namespace fw_test {

class TalkingDevice : public sim::SimDevice {
public:
    TalkingDevice(uint8_t byte, int periodMs, bool onlyOnceSpokenTo)
        : m_byte(byte), m_period(periodMs), m_waitForProgram(onlyOnceSpokenTo) {}

    void Receive(const uint8_t*, size_t n) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (received == 0) m_firstReceived = Clock::now();
        received += n;
    }
    size_t Take(uint8_t* out, size_t max) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (max == 0 || (m_waitForProgram && received == 0)) return 0;
        const Clock::time_point from = m_waitForProgram ? m_firstReceived : m_created;
        if (Clock::now() < from + m_period * (sent + 1)) return 0;
        out[0] = m_byte;
        ++sent;
        return 1;
    }
    bool Disconnected() const override { return false; }

    std::atomic<size_t> received{0};
    std::atomic<size_t> sent{0};

private:
    using Clock = std::chrono::steady_clock;
    uint8_t m_byte;
    std::chrono::milliseconds m_period;
    bool m_waitForProgram;
    Clock::time_point m_created = Clock::now();
    Clock::time_point m_firstReceived;
    std::mutex m_mutex;
};

}  // namespace fw_test
