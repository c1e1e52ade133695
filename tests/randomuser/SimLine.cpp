#include "randomuser/SimLine.h"

#include <algorithm>
#include <utility>

#include "platform/TickClock.h"

namespace randomuser {

const char* ModeName(LineMode mode) {
    switch (mode) {
        case LineMode::Normal:
            return "normal";
        case LineMode::Silent:
            return "silent";
        case LineMode::Slow:
            return "slow";
        case LineMode::Garbage:
            return "garbage";
    }
    return "?";
}

const char* ReplyFaultName(ReplyFault fault) {
    switch (fault) {
        case ReplyFault::None:
            return "none";
        case ReplyFault::Corrupt:
            return "corrupt";
        case ReplyFault::Cut:
            return "cut";
        case ReplyFault::Error:
            return "error";
    }
    return "?";
}

int UnitOfLetter(const std::string& letter) {
    if (letter == "A") return 0;
    if (letter == "B") return 1;
    if (letter == "C") return 2;
    return -1;
}

const char* UnitLetter(int unit) {
    static const char* const kLetters[] = {"A", "B", "C"};
    return unit >= 0 && unit < kUnits ? kLetters[unit] : "nobody";
}

sim::SimActuator::Config UnitConfig(int unit) {
    sim::SimActuator::Config c;
    c.banks[sim::kBankCommon][29] = 315;
    if (unit == 1) {
        c.worksNumber = c.secondWorksNumber = 2222222222222ULL;
        c.tag = "SIM VELOR B";
        // An actuator hands out a fresh mask at each open of the link; here each unit has a
        // mask of its own, so B, put on the cable midway, cannot read what the program sends
        // under A's mask, nor A what it sends under B's. The first two mask bytes (over the
        // fixed header bytes) differ from A's and from zero, so such a frame is dropped at once.
        c.maskBytes = {0x3C, 0x69, 0xB4, 0x2D, 0xE1, 0x78, 0x1E, 0xC5, 0x4B, 0xD2, 0x87, 0x0F};
        sim::RegisterBank& common = c.banks[sim::kBankCommon];
        common[6] = 77;
        common[16] = 9900;
        common[29] = 222;
        common[171] = 7;
    }
    if (unit == 2) {
        c.orderNumber = "8QF75305EE204AA1";
        c.converterPower = sim::ConverterPowerFor(c.orderNumber, c.firmware);
        c.worksNumber = c.secondWorksNumber = 3333333333333ULL;
        c.tag = "SIM VELOR C";
        c.maskBytes = {0xA5, 0x96, 0x4B, 0xD2, 0x1E, 0x87, 0xE1, 0x3A, 0xB4, 0x2D, 0x78, 0xF0};
        sim::RegisterBank& common = c.banks[sim::kBankCommon];
        common[6] = 33;
        common[16] = 4400;
        common[29] = 111;
        // Its order number (type F, 12th character 0) fixes the closing direction: the structure
        // code says so too, as on a real actuator of that order.
        common[108] = 1;
    }
    // The factory data a write sends under the service access (order number 0x50-0x57,
    // converter class 0x6F, first works number 0x7F/0x80) is kept apart from the parameters
    // that share those numbers (0x6F is also the alternative control mode): the service banks
    // hold them, starting from what the common bank gives.
    for (const int bank : {67, 38}) {
        if (!c.banks.count(bank)) continue;
        for (uint16_t r : {0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x6F, 0x7F, 0x80})
            c.banks[bank][r] = c.banks[sim::kBankCommon][r];
    }
    return c;
}

SimLine::SimLine() {
    for (int u = 0; u < kUnits; ++u) m_units[u] = std::make_shared<sim::SimActuator>(UnitConfig(u));
}

void SimLine::Receive(const uint8_t* data, size_t n) {
    // A pulled cable or a silent actuator: the bytes go nowhere. A deaf unit decodes them all
    // the same, so that the log shows what the program sent.
    const bool reaches = m_plugged && m_mode != LineMode::Silent;
    sim::SimActuator& target = reaches ? *m_units[m_current] : m_deaf;
    target.Receive(data, n);
    // Harvested and cleared at once: the actuators' own logs stay short on long runs.
    const std::vector<sim::RequestRecord> all = target.Requests();
    target.ClearLog();
    if (!reaches) {
        // The deaf unit's answers are dropped.
        uint8_t sink[512];
        while (m_deaf.Take(sink, sizeof sink) > 0) {
        }
    }
    for (size_t i = 0; i < all.size(); ++i) {
        LineRequest r;
        r.unit = reaches ? m_current : -1;
        r.request = all[i];
        r.answered = reaches && m_mode != LineMode::Garbage && all[i].answered;
        r.reopened = std::exchange(m_reopened, false);
        if (all[i].command == 0x8000) {
            r.bank = sim::kBankEeprom;
        } else if (all[i].command == 0x2000) {
            // Writes under an access value land in its bank when that bank holds the register.
            const int access = all[i].access <= 255 ? int(all[i].access) : sim::kBankCommon;
            r.bank = target.HasRegister(access, all[i].number) ? access : sim::kBankCommon;
        }
        m_log.push_back(r);
        if (m_onRequest) m_onRequest(m_log.back());
    }
}

size_t SimLine::Take(uint8_t* out, size_t max) {
    if (m_plugged && m_mode != LineMode::Silent) {
        uint8_t buf[512];
        const uint32_t now = plat::GetTickCount();
        const uint32_t due = m_mode == LineMode::Slow ? now + m_slowMs : now;
        for (size_t n; (n = m_units[m_current]->Take(buf, sizeof buf)) > 0;) {
            if (m_replyFault != ReplyFault::None) n = HitReply(buf, n);
            for (size_t i = 0; i < n; ++i) {
                uint8_t b = buf[i];
                if (m_mode == LineMode::Garbage) {
                    m_garbage = m_garbage * 1664525u + 1013904223u;
                    b = uint8_t(m_garbage >> 24);
                }
                m_out.push_back({b, due});
            }
        }
    }
    const uint32_t now = plat::GetTickCount();
    size_t taken = 0;
    while (taken < max && taken < m_out.size() && int32_t(m_out[taken].due - now) <= 0) {
        out[taken] = m_out[taken].byte;
        ++taken;
    }
    m_out.erase(m_out.begin(), m_out.begin() + long(taken));
    return taken;
}

// One reply as the armed fault leaves it: a value bit flipped (its check byte no longer fits),
// cut after half its bytes, or marked as an error reply (reply kind 2 instead of 1; the check
// byte made to fit, so only the kind tells). A mask XORs every byte, so a flip of the bits as
// sent flips the same bits of the plain byte.
size_t SimLine::HitReply(uint8_t* reply, size_t n) {
    const ReplyFault fault = m_replyFault;
    m_replyFault = ReplyFault::None;
    if (n < sim::kTelegramSize) return n;
    // The reply belongs to the request logged last: it got no proper answer.
    if (!m_log.empty()) m_log.back().answered = false;
    switch (fault) {
        case ReplyFault::Corrupt:
            reply[6] ^= 0x04;
            return n;
        case ReplyFault::Cut:
            return n / 2;
        case ReplyFault::Error:
            reply[3] ^= 0x30;
            if (n == sim::kTelegramSize || n == sim::kBlockSize) reply[n - 1] ^= 0x30;
            return n;
        case ReplyFault::None:
            break;
    }
    return n;
}

void SimLine::PortClosed() {
    // What was still on its way is gone with the port.
    m_out.clear();
    m_reopened = true;
    for (auto& u : m_units) {
        uint8_t sink[512];
        while (u->Take(sink, sizeof sink) > 0) {
        }
    }
}

}  // namespace randomuser
