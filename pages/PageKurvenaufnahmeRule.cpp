#include "pages/PageKurvenaufnahmeRule.h"

#include "jobs/JobDispatcher.h"
#include "link/CommState.h"
#include "model/FirmwareNumber.h"
#include "model/Globals.h"
#include "model/ParameterSet.h"
#include "model/VariantFlags.h"

bool CanRecordTorqueCurve() {
    const int64_t n = StoredFirmwareNumber();
    if (n <= FirmwareThreshold(200)) return false;
    // Firmware 3.00 to 3.12 records no curves.
    if (n >= FirmwareThreshold(300) && n <= FirmwareThreshold(312)) return false;
    if (!g_VariantFlags.bAdvancedVariant || !g_bReadFromActuator) return false;
    const char16_t type = g_ParameterSet.szOrderNumber[2];
    if (type == u'G' || type == u'Q') return false;
    // Nothing while a step runs, a job is active or the cyclic update polls the actuator.
    if (g_bComBusy || g_bJobActive || g_bCyclicUpdate) return false;
    return n >= FirmwareThreshold(318) ? g_nInterfaceType != 0 : g_nInterfaceType == 4;
}

bool CanSaveTorqueCurve() {
    return g_bCurvePresent != 0;
}
