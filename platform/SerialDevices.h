#pragma once
// Internals of the serial-port layer that tests reach directly: the device scan over a
// given /dev and /sys tree, and the user-facing error texts.

#include <QString>
#include <vector>

namespace plat {

// The serial devices below `devDir` in the stable order ttyS, ttyUSB, ttyACM, rfcomm, each
// group by number. A ttyS node counts only when `sysClassTtyDir` says a UART is behind it
// (legacy 8250 slots without hardware report type 0).
std::vector<QString> EnumerateSerialDevicesIn(const QString& devDir, const QString& sysClassTtyDir);

// The text for an errno value met while opening `path`.
QString SerialOpenErrorText(const QString& path, int code);
// The text for a COM number that maps to no device.
QString SerialNoDeviceText(int comNumber);

}  // namespace plat
