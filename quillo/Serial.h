// quillo's own serial layer: port discovery, opening and raw byte transfer (POSIX).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "quillo/Quillo.h"

namespace quillo {

// USB-serial (CDC-ACM) ports whose product names the LPC programming firmware, found
// under the sysfs root ("/sys", or $QUILLO_SYSFS_ROOT); built once per run.
const std::vector<std::string>& getUSBSerialList();
void setSysfsRoot(const std::string& root);  // also drops the cached list
int serial_get_port_count();
const std::vector<std::string>& serial_get_port_list();
void serial_list();
ErrorText getSerialDeviceName(int index, std::string& name);

// Opens exclusively, raw, 256000 baud 8N1; reads return at once, writes complete.
std::shared_ptr<TargetLink> serial_init(const std::string& name, std::string& error);

// Sets a baud rate that has no Bxxx constant through the kernel's arbitrary-rate interface.
bool setArbitrarySpeed(int fd, unsigned baud);

}  // namespace quillo
