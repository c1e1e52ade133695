#pragma once
// A simulated device as the simulated ports see it: a byte stream in each direction and a
// line that may be hung up. The in-memory port and the pseudo-terminal server serve any such
// device (the actuator, the boot target).

#include <cstddef>
#include <cstdint>

// Kept free of Qt: the stand-in BLE library builds the actuator without it.
namespace plat {
struct SerialLine;
}

namespace sim {

class SimDevice {
public:
    virtual ~SimDevice() = default;
    // Bytes the program wrote.
    virtual void Receive(const uint8_t* data, size_t n) = 0;
    // Up to `max` bytes of the device's answer; 0 when none waits.
    virtual size_t Take(uint8_t* out, size_t max) = 0;
    // The device has hung up: the port fails like an unplugged adapter.
    virtual bool Disconnected() const = 0;
    // The in-memory port tells the device when it is opened, configured and closed.
    virtual void PortOpened() {}
    virtual void LineConfigured(const plat::SerialLine& line) { (void)line; }
    virtual void PortClosed() {}
};

}  // namespace sim
