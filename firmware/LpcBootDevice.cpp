/*
 * Walks the device folders in name order and reads each one's vendor id, product id and product
 * text from its attribute files. It stops at the first device with a boot id pair whose product
 * text fully matches lpc.*.
 */
#include "firmware/LpcBootDevice.h"

#include <QDir>
#include <QFile>
#include <regex>
#include <string>

namespace {

// The first line of a small attribute file, without its line end; empty when unreadable.
QString ReadAttribute(const QString& folder, const char* name) {
    QFile file(folder + u'/' + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Whitespace at both ends, the line end among it, is cut off.
    return QString::fromUtf8(file.readLine(4096)).trimmed();
}

bool IsBootHardwareId(const QString& vendor, const QString& product) {
    const auto is = [](const QString& value, const char* id) {
        // Case is ignored, so "2AE0" and "2ae0" both match.
        return value.compare(QLatin1String(id), Qt::CaseInsensitive) == 0;
    };
    return (is(vendor, "2ae0") && is(product, "0005")) || is(vendor, "1fc9");
}

}  // namespace

QString DefaultUsbDeviceFolder() {
    return QStringLiteral("/sys/bus/usb/devices");
}

bool IsLpcBootDevicePresent(const QString& usbDeviceFolder) {
    static const std::regex lpc("lpc.*", std::regex::ECMAScript | std::regex::icase);
    const QDir root(usbDeviceFolder);
    for (const QString& entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
        const QString device = root.filePath(entry);
        if (!IsBootHardwareId(ReadAttribute(device, "idVendor"), ReadAttribute(device, "idProduct"))) continue;
        const std::string description = ReadAttribute(device, "product").toStdString();
        // regex_match needs the whole text to match: "LPC-Link" passes, "NXP LPC" does not.
        if (std::regex_match(description, lpc)) return true;
    }
    return false;
}
