#include "pages/PageKurvenaufnahmeRule.h"

#include "jobs/JobDispatcher.h"
#include "link/ComIO.h"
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
    if (n < FirmwareThreshold(318)) return g_nInterfaceType == 4;
    // Any link, but a Bluetooth interface type alone is none: it stays 1 or 2 after a connect
    // that failed or a link that fell.
    if (g_nInterfaceType >= 3) return true;
    return (g_nInterfaceType == 1 || g_nInterfaceType == 2) && g_ComIO.Transport().GetConnectionState() == 1;
}

bool CanSaveTorqueCurve() {
    return g_bCurvePresent != 0;
}
