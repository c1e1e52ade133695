#pragma once
// The line between the program and the actuators the random user plays with: the COM port's
// cable with one of two simulated actuators (A or B, another unit of the same kind) on it, or
// none when the cable is pulled. The world's faults act here: the actuator silent, slow,
// answering garbage. Every request that reaches an actuator is logged with the unit that got
// it, so the checks can tell which actuator each value of a read came from.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/actuator/SimActuator.h"
#include "sim/actuator/SimDevice.h"

namespace randomuser {

enum class LineMode { Normal, Silent, Slow, Garbage };

// One request as it reached an actuator on the line.
struct LineRequest {
    int unit = 0;  // 0 = A, 1 = B
    sim::RequestRecord request;
    bool answered = false;  // a proper answer went back (not silenced, not garbled)
    int bank = -1;          // where a write landed in the actuator's registers
};

class SimLine : public sim::SimDevice {
public:
    SimLine();

    sim::SimActuator& Unit(int unit) { return *m_units[unit]; }
    // The unit on the cable, -1 while it is pulled.
    int Current() const { return m_plugged ? m_current : -1; }
    void Pull() { m_plugged = false; }
    void PlugIn(int unit) {
        m_plugged = true;
        m_current = unit;
    }
    LineMode Mode() const { return m_mode; }
    void SetMode(LineMode mode) { m_mode = mode; }
    // Replies of the slow actuator wait this long on the fake clock.
    void SetSlowDelay(uint32_t ms) { m_slowMs = ms; }
    // The line is dead for a job: pulled, silent, or only garbage comes back.
    bool Dead() const { return !m_plugged || m_mode == LineMode::Silent || m_mode == LineMode::Garbage; }

    const std::vector<LineRequest>& Log() const { return m_log; }
    // Called for every request as it reaches an actuator (after it was logged).
    void SetOnRequest(std::function<void(const LineRequest&)> onRequest) { m_onRequest = std::move(onRequest); }

    void Receive(const uint8_t* data, size_t n) override;
    size_t Take(uint8_t* out, size_t max) override;
    bool Disconnected() const override { return !m_plugged; }
    void PortClosed() override;

private:
    struct Pending {
        uint8_t byte;
        uint32_t due;
    };

    std::shared_ptr<sim::SimActuator> m_units[2];
    sim::SimActuator m_deaf;
    bool m_plugged = true;
    int m_current = 0;
    LineMode m_mode = LineMode::Normal;
    uint32_t m_slowMs = 1500;
    uint32_t m_garbage = 0x9E3779B9u;
    std::vector<Pending> m_out;
    std::vector<LineRequest> m_log;
    std::function<void(const LineRequest&)> m_onRequest;
};

const char* ModeName(LineMode mode);

// Unit B: the same kind as A, another works number, tag, values and mask.
sim::SimActuator::Config UnitConfig(int unit);

}  // namespace randomuser
