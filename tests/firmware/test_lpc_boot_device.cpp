// The LPC board in USB boot mode, found in a fake list of USB devices.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "firmware/FirmwareTestSupport.h"
#include "firmware/LpcBootDevice.h"

namespace {

// Builds one fake device entry under root: a folder holding idVendor, idProduct and, when
// description is not null, a product file. Each value is written with a trailing newline, so the
// reader must trim before comparing. A null description leaves the product file out, which the
// last case uses to check that a device without one is not taken.
void AddDevice(const QString& root, const QString& name, const char* vendor, const char* product,
               const char* description) {
    const QString folder = root + u'/' + name;
    QDir().mkpath(folder);
    fw_test::WriteFile(folder + QStringLiteral("/idVendor"), QByteArray(vendor) + '\n');
    fw_test::WriteFile(folder + QStringLiteral("/idProduct"), QByteArray(product) + '\n');
    if (description) fw_test::WriteFile(folder + QStringLiteral("/product"), QByteArray(description) + '\n');
}

// Only the pairs 2ae0:0005, 1fc9:000c and 1fc9:0001 count, and only with a description that starts
// with LPC. Uppercase 1FC9 and lowercase lpc4357 both match, so neither the ids nor the
// description prefix are compared by case.
TEST(LpcBootDevice, DevicesOfTheBootIdsWithAnLpcDescription) {
    const struct {
        const char* vendor;
        const char* product;
        const char* description;
        bool present;
    } cases[] = {
        {"2ae0", "0005", "LPC Boot", true},     {"1fc9", "000c", "lpc4357", true},   {"1FC9", "0001", "LPC", true},
        {"1fc9", "000c", "Boot device", false},  // the description must begin with LPC
        {"1fc9", "000c", "my lpc", false},       // ... as a whole, not somewhere inside
        {"1234", "0005", "LPC", false},         {"2ae0", "0006", "LPC Boot", false}, {"1fc9", "000c", nullptr, false},
    };
    for (const auto& c : cases) {
        QTemporaryDir root;
        // The host-controller entry sits beside every case and must never match on its own, so
        // each result comes from the second entry alone.
        AddDevice(root.path(), QStringLiteral("usb1"), "1d6b", "0002", "EHCI Host Controller");
        AddDevice(root.path(), QStringLiteral("1-1"), c.vendor, c.product, c.description);
        EXPECT_EQ(IsLpcBootDevicePresent(root.path()), c.present)
            << c.vendor << ":" << c.product << " " << (c.description ? c.description : "(none)");
    }
    // An empty folder and a folder that does not exist both give false rather than an error.
    QTemporaryDir empty;
    EXPECT_FALSE(IsLpcBootDevicePresent(empty.path()));
    EXPECT_FALSE(IsLpcBootDevicePresent(empty.path() + QStringLiteral("/missing")));
}

TEST(LpcBootDevice, DeviceFoldersMayBeLinks) {
    // The kernel lists its devices as links to their folders.
    QTemporaryDir real, root;
    AddDevice(real.path(), QStringLiteral("dev"), "2ae0", "0005", "LPC Boot");
    // Only the link is in root, so the check has to follow it to read the three files.
    ASSERT_TRUE(QFile::link(real.path() + QStringLiteral("/dev"), root.path() + QStringLiteral("/1-2")));
    EXPECT_TRUE(IsLpcBootDevicePresent(root.path()));
}

}  // namespace
