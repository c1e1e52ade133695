// Feeds arbitrary bytes to the torque-curve file parser. Byte 0 bit 0 picks the ';' form;
// the rest is the file. A rejected file must leave the curves exactly as they were.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "model/Globals.h"
#include "model/TorqueCurveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    for (auto& curve : g_TorqueCurves.adCurve) curve.fill(7.25);
    g_TorqueCurveInfo = TorqueCurveInfo{"0.5", 5, "BEFORE", 1};
    g_bCurvePresent = 1;
    const TorqueCurves before = g_TorqueCurves;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    if (!ParseTorqueCurveFile(in, (data[0] & 1) != 0)) {
        if (g_TorqueCurves.adCurve != before.adCurve || g_TorqueCurveInfo.strOrderNumber != "BEFORE" ||
            g_TorqueCurveInfo.nVersion != 5 || g_bCurvePresent != 1)
            std::abort();
    } else if (g_TorqueCurveInfo.strOrderNumber.size() > kTorqueCurveMaxCell) {
        std::abort();
    }
    return 0;
}
