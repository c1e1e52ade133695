#pragma once
// A simulated actuator that vanishes in the middle of a conversation, as an unplugged USB
// adapter or a powered-down device does. While a VanishInstallation lives, every COM port
// opened through the factory that was in force before it (say a SimPortInstallation) is
// wrapped: the request that matches the plan reaches the device, but its answer never comes
// back, and from then on the port behaves as the plan's kind of loss says:
//   HangUp: a read returns at once with nothing (the line looks silent, never an error),
//           a write fails with EIO;
//   Eio:    reads and writes fail with EIO;
//   Closed: the port reports itself closed; reads and writes fail with EBADF.
// Every later open fails with ENOENT (the device node has gone) until Return() brings the
// device back.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/SerialPort.h"
#include "sim/actuator/SimActuator.h"

namespace sim {

enum class VanishHow { HangUp, Eio, Closed };

// The kind of request at which the device vanishes.
enum class VanishAt {
    Any,
    Handshake,  // a write of 255 to register 0
    Read,       // a short read (0x1000) answered with a telegram
    Block,      // a read answered with a 226-byte block
    Write,      // a write (0x2000) other than the handshake
    Recording,  // the recording download (0x3000)
};

struct VanishPlan {
    VanishHow how = VanishHow::HangUp;
    VanishAt at = VanishAt::Any;
    // Matching requests answered normally before the one during which the device goes.
    int after = 0;
    // Only requests for this register or block number match (-1: any number).
    int number = -1;
};

const char* VanishHowName(VanishHow how);
const char* VanishAtName(VanishAt at);
// False when the name is unknown ("hang-up", "eio", "closed"; "any", "handshake", ...).
bool ParseVanishHow(const std::string& name, VanishHow& how);
bool ParseVanishAt(const std::string& name, VanishAt& at);

// True when `request` is of the kind `at` names; `block` tells whether the device answered
// it with a block.
bool VanishKindMatches(VanishAt at, const RequestRecord& request, bool block);

class VanishInstallation {
public:
    VanishInstallation(std::shared_ptr<SimActuator> actuator, VanishPlan plan);
    ~VanishInstallation();
    VanishInstallation(const VanishInstallation&) = delete;
    VanishInstallation& operator=(const VanishInstallation&) = delete;

    bool Vanished() const;
    // The request log index of the request during which the device went (-1: not yet).
    int VanishedAtRequest() const;
    // Tick count (plat::GetTickCount) when it went.
    uint32_t VanishedAtTick() const;
    // Writes the program tried on a vanished port (each one a failed send).
    int WritesAfterVanish() const;
    // Ports of this installation still open.
    int OpenPorts() const;
    // The device is back: later opens reach it again (ports opened before stay dead).
    void Return();

    struct State;

private:
    std::shared_ptr<State> m_state;
    plat::SerialPortFactory m_previous;
};

}  // namespace sim
