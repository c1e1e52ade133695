/*
 * Defines the process-wide job state and the checks built on it: an unanswered fieldbus mailbox
 * request ends the job with the connection message, a running job or recording refuses link
 * changes, and firmware numbers choose the service-register access value.
 */
#include "jobs/JobGlobals.h"

#include "jobs/JobEndMessage.h"
#include "jobs/TransferProgress.h"
#include "model/FirmwareNumber.h"
#include "platform/MessageBox.h"

namespace {
constexpr unsigned kIdsLinkHeldByJob = 60512;
}  // namespace

int g_bAbortRequested = 0;
uint16_t g_nRecordingMinutes = 1;
int g_bRecordingActive = 0;
int g_bMiradexRead = 0;
uint16_t g_wWriteCompatibility = 0;
int g_bCyclicFullWalk = 0;
MiradexReadings g_MiradexReadings;
ConnectedActuator g_ConnectedActuator;
ProfibusMailbox g_ProfibusMailbox;

bool MailboxUnanswered() {
    if (!g_ProfibusMailbox.bRequest) return false;
    g_ProfibusMailbox.bRequest = 0;
    TransferWindow().Destroy();
    JobEndMessageRes(32808, 32809, plat::MB_ICONHAND);  // "Keine Verbindung zum Stellantrieb!"
    return true;
}

bool LinkHeldByJob() {
    return CJobDispatcher::IsBusy() || g_bRecordingActive;
}

bool RefuseLinkChangeDuringJob() {
    if (!LinkHeldByJob()) return false;
    // "Die Verbindung zum Stellantrieb kann nicht gewechselt, getrennt oder neu gewählt werden, ..."
    plat::MessageBoxRes(kIdsLinkHeldByJob, 0, plat::MB_OK | plat::MB_ICONEXCLAMATION);
    return true;
}

int64_t ConnectedFirmwareNumber() {
    return FirmwareNumberOf(g_ConnectedActuator.szFirmwareVersion);
}

uint8_t TargetAccessValue(int64_t connected, int64_t stored) {
    // Connected 230000000 gives 67; connected 0 with stored 160000000 gives 67; stored 200000000
    // gives 38, since both stored bounds are exclusive.
    if (connected > 229000000) return 67;
    if (stored > 154000000 && stored < 200000000) return 67;
    return 38;
}
