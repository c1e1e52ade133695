#pragma once
// The line between the program and the actuators the random user plays with: the COM port's
// cable with one of three simulated actuators on it (A, B another unit of the same kind, C an
// actuator of another kind), or none when the cable is pulled. The world's faults act here:
// the actuator silent, slow, answering garbage, or a single reply corrupted, cut midway or
// answered as an error. Every request that reaches an actuator is logged with the unit that got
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
// A fault of the next reply only.
enum class ReplyFault { None, Corrupt, Cut, Error };

constexpr int kUnits = 3;

// One request as it reached an actuator on the line.
struct LineRequest {
    int unit = 0;  // 0 = A, 1 = B, 2 = C; -1 nobody
    sim::RequestRecord request;
    bool answered = false;  // a proper answer went back (not silenced, not garbled)
    int bank = -1;          // where a write landed in the actuator's registers
    bool reopened = false;  // the first request after the program closed the port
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
    // The next reply that leaves the actuator is hit by `fault`.
    void ArmReplyFault(ReplyFault fault) { m_replyFault = fault; }
    ReplyFault ArmedReplyFault() const { return m_replyFault; }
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
    size_t HitReply(uint8_t* reply, size_t n);

    std::shared_ptr<sim::SimActuator> m_units[kUnits];
    sim::SimActuator m_deaf;
    bool m_plugged = true;
    int m_current = 0;
    LineMode m_mode = LineMode::Normal;
    ReplyFault m_replyFault = ReplyFault::None;
    uint32_t m_slowMs = 1500;
    uint32_t m_garbage = 0x9E3779B9u;
    std::vector<Pending> m_out;
    std::vector<LineRequest> m_log;
    bool m_reopened = false;
    std::function<void(const LineRequest&)> m_onRequest;
};

const char* ModeName(LineMode mode);
const char* ReplyFaultName(ReplyFault fault);
// A unit by its letter (A, B, C), -1 for none.
int UnitOfLetter(const std::string& letter);
const char* UnitLetter(int unit);

// Unit B: the same kind as A, another works number, tag, values and mask. Unit C: an actuator
// of another kind (order number position 3), with its own works number and mask.
sim::SimActuator::Config UnitConfig(int unit);

}  // namespace randomuser
