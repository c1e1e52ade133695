#pragma once
// Is an LPC board in USB boot mode attached? Looked up in the kernel's list of USB devices
// (one folder per device with "idVendor", "idProduct" and "product").

#include <QString>

// The folder the USB devices are listed in.
QString DefaultUsbDeviceFolder();

// A device with vendor 2AE0 and product 0005, or any device of vendor 1FC9, whose product
// text as a whole matches "lpc.*" in any letter case.
bool IsLpcBootDevicePresent(const QString& usbDeviceFolder = DefaultUsbDeviceFolder());
