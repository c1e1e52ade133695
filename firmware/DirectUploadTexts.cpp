/*
 * Turns a version read from the actuator into its step-list text and a progress figure into a
 * percentage.
 */
#include "firmware/DirectUploadTexts.h"

#include "firmware/FirmwareFile.h"
#include "model/FirmwareNumber.h"

bool IsFirmwareVersion(const QString& version) {
    return version.size() == 9 && IsFirmwareVersionText(reinterpret_cast<const char16_t*>(version.utf16()));
}

QString FormatFirmwareVersionText(const QString& version, int fileType) {
    if (!IsFirmwareVersion(version)) return version;
    const auto d = [&](int from, int count) { return version.mid(from - 1, count); };
    // For the two container types the date pairs run backwards, with digits 8-9 first.
    if (fileType == kFwTypeVelorQn || fileType == kFwTypeVelorMx)
        return d(1, 1) + u'.' + d(2, 2) + QStringLiteral("  ") + d(8, 2) + u'.' + d(6, 2) + u'.' + d(4, 2);
    return d(1, 1) + u'.' + d(2, 2) + u' ' + d(4, 2) + u'.' + d(6, 2) + u'.' + d(8, 2);
}

int ProgressPercent(uint64_t part, uint64_t whole) {
    if (whole == 0) return 0;
    if (part >= whole) return 100;
    // Here part is below whole, so the result is 0..99: 1 of 3 gives 33.
    return int(part * 100 / whole);
}
