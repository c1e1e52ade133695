#pragma once
// Host side for the simulator's tests: a target on a fake clock, a line sender and the
// split of the byte stream into lines.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/lpc/LpcTarget.h"

namespace simtest {

struct SimHost {
    explicit SimHost(sim::LpcTarget::Config cfg = {}, bool batch = true) {
        cfg.clockNs = [this] { return nowNs; };
        target = std::make_unique<sim::LpcTarget>(std::move(cfg));
        if (batch) {
            Cmd("batchmode 1");
            target->ClearLog();
        }
    }

    // Sends "=" + line + CR and returns everything due by now.
    std::string Cmd(const std::string& line) {
        target->Receive("=" + line + "\r");
        return target->TakeAll();
    }
    std::string Raw(const std::string& bytes) {
        target->Receive(bytes);
        return target->TakeAll();
    }
    void AdvanceMs(double ms) { nowNs += static_cast<std::uint64_t>(ms * 1e6); }

    std::uint64_t nowNs = 1000000000;
    std::unique_ptr<sim::LpcTarget> target;
};

// Lines of a reply without their CR LF ends.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string cur;
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            if (!cur.empty()) lines.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}

inline std::string Ok(const std::vector<std::string>& data = {}) {
    std::string s;
    for (const auto& l : data) s += l + "\r\n";
    return s + "LPC_OK\r\n";
}

}  // namespace simtest
