/*
 * Wraps every serial port opened while an installation lives so that the simulated actuator drops
 * off the line at a planned request. The installation swaps in a port factory that wraps each port
 * from the previous factory in a VanishingPort sharing one State. After each write that reaches
 * the device, State::Check scans new entries of the actuator's request log against the plan and,
 * on the chosen match, marks the current generation lost. Ports of that generation then fail as
 * VanishHow says and new opens fail with ENOENT. Return starts a new generation whose ports work
 * again, while the plan stays disarmed.
 */
#include "sim/actuator/SimVanish.h"

#include <QString>
#include <cerrno>
#include <mutex>
#include <set>
#include <vector>

#include "platform/TickClock.h"

namespace sim {

namespace {

// Access value that a 0x1000 request must carry, besides naming a configured block, for Check to
// count it as a block read.
constexpr uint32_t kVanishAccessPlain = 93;  // blocks are answered only under this access

// Pairs an enum value with its text, so one table serves both the name lookup and the parse.
template <class E>
struct Named {
    E value;
    const char* name;
};
// Names accepted by ParseVanishHow and printed by VanishHowName; matching is exact and
// case-sensitive.
constexpr Named<VanishHow> kHowNames[] = {
    {VanishHow::HangUp, "hang-up"},
    {VanishHow::Eio, "eio"},
    {VanishHow::Closed, "closed"},
};
constexpr Named<VanishAt> kAtNames[] = {
    {VanishAt::Any, "any"},     {VanishAt::Handshake, "handshake"}, {VanishAt::Read, "read"},
    {VanishAt::Block, "block"}, {VanishAt::Write, "write"},         {VanishAt::Recording, "recording"},
};

// Linear search; a value absent from the table yields "?" rather than null, so callers can print
// the result directly.
template <class E, size_t N>
const char* NameIn(const Named<E> (&table)[N], E value) {
    for (const Named<E>& n : table)
        if (n.value == value) return n.name;
    return "?";
}

// Writes `value` only on a match, so on an unknown name the caller's variable keeps what it held.
template <class E, size_t N>
bool ParseIn(const Named<E> (&table)[N], const std::string& name, E& value) {
    for (const Named<E>& n : table) {
        if (name == n.name) {
            value = n.value;
            return true;
        }
    }
    return false;
}

}  // namespace

const char* VanishHowName(VanishHow how) {
    return NameIn(kHowNames, how);
}

const char* VanishAtName(VanishAt at) {
    return NameIn(kAtNames, at);
}

bool ParseVanishHow(const std::string& name, VanishHow& how) {
    return ParseIn(kHowNames, name, how);
}

bool ParseVanishAt(const std::string& name, VanishAt& at) {
    return ParseIn(kAtNames, name, at);
}

// Read and Block split the 0x1000 requests by the caller's `block` flag, so such a request matches
// exactly one of them. Write skips records flagged as handshake, and Recording matches only number
// 1, so later requests of the same download pass.
bool VanishKindMatches(VanishAt at, const RequestRecord& r, bool block) {
    switch (at) {
        case VanishAt::Any:
            return true;
        case VanishAt::Handshake:
            return r.handshake;
        case VanishAt::Read:
            return r.command == 0x1000 && !block;
        case VanishAt::Block:
            return r.command == 0x1000 && block;
        case VanishAt::Write:
            return r.command == 0x2000 && !r.handshake;
        case VanishAt::Recording:
            return r.command == 0x3000 && r.number == 1;
    }
    // Reached only for a value outside the enumerators.
    return false;
}

// Shared by the installation, its factory closure and every wrapped port, so it lives on while any
// port still holds it; its counters and flags change under `mutex`.
struct VanishInstallation::State {
    mutable std::mutex mutex;
    std::shared_ptr<SimActuator> actuator;
    VanishPlan plan;
    std::set<uint16_t> blockNumbers;
    size_t seen = 0;    // requests of the log already looked at
    int matched = 0;    // requests that matched the plan so far
    bool armed = true;  // the plan still applies (not after Return)
    bool vanished = false;
    int generation = 0;       // counts returns of the device
    int lostGeneration = -1;  // ports opened in this generation are dead
    // Request log index of the triggering request, -1 until then; atTick is the tick count at that
    // moment.
    int atRequest = -1;
    uint32_t atTick = 0;
    int writesAfter = 0;
    int openPorts = 0;

    // Looks at the requests that arrived since the last call; true once the device is gone.
    bool Check() {
        std::lock_guard lock(mutex);
        // Once disarmed by Return, or once vanished, nothing more is scanned and the answer stays
        // fixed.
        if (!armed || vanished) return vanished;
        // Comparing counts first avoids taking the whole log when nothing new arrived.
        if (actuator->RequestCount() == seen) return false;
        const std::vector<RequestRecord> log = actuator->Requests();
        for (; seen < log.size(); ++seen) {
            const RequestRecord& r = log[seen];
            // A block read is a 0x1000 request under kVanishAccessPlain whose number is one of the
            // blocks collected in the constructor.
            const bool block = r.command == 0x1000 && r.access == kVanishAccessPlain && blockNumbers.count(r.number) != 0;
            if (!VanishKindMatches(plan.at, r, block)) continue;
            if (plan.number >= 0 && r.number != plan.number) continue;
            // With after = 2, the first two matches pass (matched 0 to 1, then 1 to 2) and the
            // third, seen with matched at 2, triggers the loss.
            if (matched++ < plan.after) continue;
            vanished = true;
            // Only ports opened in the current generation die; ports opened after a later Return
            // carry a higher generation.
            lostGeneration = generation;
            atRequest = static_cast<int>(seen);
            atTick = plat::GetTickCount();
            // Marks the whole log as seen; later calls return at the vanished test above.
            seen = log.size();
            break;
        }
        return vanished;
    }
};

namespace {

using State = VanishInstallation::State;

// Forwards to the port from the previous factory until its generation is lost; from then on,
// Configure, SetTimeouts, Read, Write, Purge and Drain no longer reach the inner port.
class VanishingPort final : public plat::SerialPort {
public:
    VanishingPort(std::unique_ptr<plat::SerialPort> inner, std::shared_ptr<State> state)
        : m_inner(std::move(inner)), m_state(std::move(state)) {
        // The port belongs to the generation current at open; Dead compares against this stored
        // value, so a later Return does not revive it.
        std::lock_guard lock(m_state->mutex);
        m_generation = m_state->generation;
        ++m_state->openPorts;
    }
    // Closing on destruction keeps openPorts right even when the caller never called Close.
    ~VanishingPort() override { Close(); }

    bool IsOpen() const override {
        if (m_closed) return false;
        // Only the Closed kind reports a dead port as not open; after HangUp or Eio the inner port
        // still answers.
        if (Dead() && m_state->plan.how == VanishHow::Closed) return false;
        return m_inner->IsOpen();
    }
    // Configuring a dead port fails with EIO under HangUp as well as Eio, because quiet is false;
    // Closed gives EBADF.
    bool Configure(const plat::SerialLine& line) override { return Dead() ? Lost(false) : m_inner->Configure(line); }
    bool SetTimeouts(const plat::SerialTimeouts& t) override { return Dead() ? Lost(false) : m_inner->SetTimeouts(t); }
    bool Read(uint8_t* buffer, size_t count, size_t& received) override {
        // received is zeroed first, so a HangUp read returns true with nothing: silence rather
        // than an error.
        received = 0;
        if (Dead()) return Lost(true);
        return m_inner->Read(buffer, count, received);
    }
    bool Write(const uint8_t* buffer, size_t count, size_t& written) override {
        written = 0;
        // Each write to a dead port is counted for WritesAfterVanish and fails: EBADF for Closed,
        // EIO for HangUp and Eio alike.
        if (Dead()) {
            {
                std::lock_guard lock(m_state->mutex);
                ++m_state->writesAfter;
            }
            return Fail(m_state->plan.how == VanishHow::Closed ? EBADF : EIO);
        }
        // ok and written come from the inner port even when this write triggers the loss, so the
        // caller sees this send succeed.
        const bool ok = m_inner->Write(buffer, count, written);
        // The request has reached the device; when it was the last one, its answer is lost.
        m_state->Check();
        return ok;
    }
    bool Purge(bool input, bool output) override { return Dead() ? Lost(true) : m_inner->Purge(input, output); }
    bool Drain() override { return Dead() ? Lost(true) : m_inner->Drain(); }
    // m_closed makes Close idempotent, so the destructor's call after an explicit Close does not
    // decrement openPorts twice.
    void Close() override {
        if (m_closed) return;
        m_closed = true;
        m_inner->Close();
        std::lock_guard lock(m_state->mutex);
        --m_state->openPorts;
    }
    // A failure made by this wrapper takes precedence; m_error is only ever set, so after the
    // first one the inner port's error no longer shows.
    plat::SerialError LastError() const override { return m_error.code ? m_error : m_inner->LastError(); }

private:
    // Compares generations instead of reading `vanished`; Return clears vanished but leaves
    // lostGeneration, so old ports stay dead.
    bool Dead() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->lostGeneration == m_generation;
    }
    // What an operation on the dead port gives. A hung-up line reads as silence and takes
    // purges quietly (`quiet`), but nothing can be written to it.
    bool Lost(bool quiet) {
        switch (m_state->plan.how) {
            case VanishHow::HangUp:
                return quiet ? true : Fail(EIO);
            case VanishHow::Eio:
                return Fail(EIO);
            case VanishHow::Closed:
                return Fail(EBADF);
        }
        return false;
    }
    // Returns false so callers can return its result directly; the text depends only on the code.
    bool Fail(int code) {
        m_error.code = code;
        m_error.text = code == EBADF ? QStringLiteral("port is closed") : QStringLiteral("device vanished");
        return false;
    }

    std::unique_ptr<plat::SerialPort> m_inner;
    std::shared_ptr<State> m_state;
    int m_generation = 0;
    bool m_closed = false;
    plat::SerialError m_error;
};

}  // namespace

VanishInstallation::VanishInstallation(std::shared_ptr<SimActuator> actuator, VanishPlan plan)
    : m_state(std::make_shared<State>()) {
    // The keys of the configured blocks, used by Check to tell block reads from short reads.
    for (const auto& block : actuator->GetConfig().blocks) m_state->blockNumbers.insert(block.first);
    // Only requests from now on count: the device's log keeps those of earlier runs.
    m_state->seen = actuator->RequestCount();
    m_state->actuator = std::move(actuator);
    m_state->plan = plan;
    // The closure holds its own reference to State, so the factory and its ports keep it alive
    // independently of this object.
    auto state = m_state;
    // The previous factory is kept twice: the wrapper opens through it, and it comes back
    // when this installation goes.
    auto previous = std::make_shared<plat::SerialPortFactory>();
    // SetSerialPortFactory hands back the factory it replaces; until the assignment below,
    // `previous` is still default-constructed and tests false.
    m_previous = plat::SetSerialPortFactory(
        [state, previous](int comNumber, plat::SerialError* error) -> std::unique_ptr<plat::SerialPort> {
            const auto fail = [error](int code, const QString& text) -> std::unique_ptr<plat::SerialPort> {
                if (error) *error = plat::SerialError{code, text};
                return nullptr;
            };
            {
                std::lock_guard lock(state->mutex);
                // Once the device is gone, every open fails with ENOENT until Return clears
                // vanished.
                if (state->vanished) return fail(ENOENT, QStringLiteral("COM%1: the device has gone").arg(comNumber));
            }
            // Never a real device from a test.
            if (!*previous) return fail(ENOENT, QStringLiteral("COM%1: no such device").arg(comNumber));
            // The inner factory fills `error` itself on failure, and its null is passed straight
            // back.
            auto inner = (*previous)(comNumber, error);
            if (!inner) return nullptr;
            return std::make_unique<VanishingPort>(std::move(inner), state);
        });
    *previous = m_previous;
}

VanishInstallation::~VanishInstallation() {
    // Puts back the factory in force at construction; wrapped ports still open keep their
    // reference to State and behave as before.
    plat::SetSerialPortFactory(std::move(m_previous));
}

bool VanishInstallation::Vanished() const {
    // These accessors read State under its lock, so a test thread can poll them while ports are
    // used on another.
    std::lock_guard lock(m_state->mutex);
    return m_state->vanished;
}

int VanishInstallation::VanishedAtRequest() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->atRequest;
}

uint32_t VanishInstallation::VanishedAtTick() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->atTick;
}

int VanishInstallation::WritesAfterVanish() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->writesAfter;
}

int VanishInstallation::OpenPorts() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->openPorts;
}

void VanishInstallation::Return() {
    // Clears vanished so opens reach the device again, disarms the plan so Check never fires a
    // second time, and advances the generation so that only ports opened from here on escape the
    // loss.
    std::lock_guard lock(m_state->mutex);
    m_state->vanished = false;
    m_state->armed = false;
    ++m_state->generation;
}

}  // namespace sim
