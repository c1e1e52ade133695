// The read of the whole parameter set: the compatibility word, the sequence of register
// walk and catalogue transfer, and the MIRADEX switches and potentiometers.

#include "jobs/JobConstants.h"
#include "jobs/JobGlobals.h"
#include "jobs/StepExchange.h"
#include "jobs/TransferProgress.h"
#include "link/ComIO.h"
#include "model/FactoryValues.h"
#include "model/FirmwareNumber.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "model/PotReading.h"
#include "model/VariantFlags.h"

namespace {

// Progress range handed to BeginJobStep when the read begins.
constexpr int kReadProgressRange = 310;

}  // namespace

// Returns 1 while running, 0 once EndJobStep has finished, and 2 when a step reports state 3.
// Steps run in order: 0 begins the job, 1 walks the registers, 2 transfers the catalogue, and 3
// ends the job.
int CParDoc::ReadParameterSetSequence() {
    switch (m_nSequenceStep) {
        case 0:
            if (BeginJobStep(kIdsReadParameters, kReadProgressRange, kAccessFull, 1)) m_nSequenceStep = 1;
            break;
        case 1:
            // ReadRegisterWalk also returns 0 when it gives up (step state 3), so the state check
            // keeps a failed walk from counting as done; the block below then returns 2.
            if (ReadRegisterWalk() == 0 && m_nStepState != 3) {
                m_TransferList.nFirmware = StoredFirmwareNumber();
                m_TransferList.bAdvanced = g_VariantFlags.bAdvancedVariant;
                // A read that is to be thrown away skips the catalogue.
                m_nSequenceStep = g_bResetAfterRead ? 3 : 2;
            }
            break;
        case 2:
            // A read thrown away (Cancel) stops the catalogue between two requests.
            if (g_bResetAfterRead && m_nStepState == 1) {
                m_bCatalogueWalking = 0;
                m_nSequenceStep = 3;
                break;
            }
            if (TransferCatalogueStep(kTransferReadAll, kAccessFull, 1) == 0 && m_nStepState != 3) m_nSequenceStep = 3;
            break;
        default:
            if (EndJobStep()) {
                UpdateOptionFlags();
                return 0;
            }
            break;
    }
    // A given-up step from any case clears the sequence, the walk and the catalogue flag, so the
    // next call starts again at case 0.
    if (m_nStepState == 3) {
        m_nSequenceStep = 0;
        m_nStepState = 1;
        m_Walk = RegisterWalkState{};
        m_bCatalogueWalking = 0;
        return 2;
    }
    return 1;
}

// Returns 0 while running, 1 after the port is closed, and 2 when an exchange is given up. Opens
// the link, sends access, reads register 111, then sends a final 0x2000 exchange and closes the
// port.
int CParDoc::ReadCompatibilityWordStep() {
    // A cancel jumps to the closing exchange only from the open-link states 1-2, and only while no
    // answer is awaited.
    if (g_bResetAfterRead && m_nCompatState > 0 && m_nCompatState < 3 && !g_bAwaitingAnswer) m_nCompatState = 3;
    int r = kStepRunning;
    switch (m_nCompatState) {
        case 0:
            r = StepOpenLink(*this);
            if (r == kStepAnswered) m_nCompatState = 1;
            break;
        case 1:
            r = StepExchange(*this, 0x2000, 0, kAccessPlain);
            if (r == kStepAnswered) m_nCompatState = 2;
            break;
        case 2:
            r = StepExchange(*this, 0x9000, 111, 0);
            if (r == kStepAnswered) {
                // Only the low 16 bits are kept: 0x12340096 gives 0x0096, which is 150.
                g_wWriteCompatibility = uint16_t(g_dwValue & 0xFFFF);
                // The same word is the converter power the service page shows (tens of watts).
                g_FactoryValues.dwNominalPower = g_wWriteCompatibility;
                m_nCompatState = 3;
            }
            break;
        default:
            r = StepExchange(*this, 0x2000, 0, 0);
            if (r == kStepAnswered) {
                g_ComIO.CloseComPort();
                m_nCompatState = 0;
                return 1;
            }
            break;
    }
    // Resetting to 0 makes the next call reopen the link from the start.
    if (r == kStepGivenUp) {
        m_nCompatState = 0;
        return 2;
    }
    return 0;
}

// Same return codes as ReadCompatibilityWordStep. Register 12 holds the DIP switches; the
// potentiometer steps come from registers 35-37 on older firmware or from packed register 38 on
// newer firmware.
int CParDoc::ReadDipSwitchSettingsStep() {
    // A cancel in states 1-7 jumps straight to the closing exchange in state 8.
    if (g_bResetAfterRead && m_nDipState > 0 && m_nDipState < 8 && !g_bAwaitingAnswer) m_nDipState = 8;
    const int64_t fw = StoredFirmwareNumber();
    MiradexReadings& m = g_MiradexReadings;
    int r = kStepRunning;
    switch (m_nDipState) {
        case 0:
            r = StepOpenLink(*this);
            if (r == kStepAnswered) m_nDipState = 1;
            break;
        case 1:
            r = StepExchange(*this, 0x2000, 0, 0);
            if (r == kStepAnswered) m_nDipState = 2;
            break;
        case 2:
            r = StepExchange(*this, 0x2000, 0, TargetAccessValue(fw, fw));
            if (r == kStepAnswered) m_nDipState = 3;
            break;
        case 3:
            r = StepExchange(*this, 0x1000, 12, 0);
            if (r == kStepAnswered) {
                m.nMiradexDipSwitches = uint8_t(g_dwValue);
                // Firmware 238000000 gives state 4 (separate readings); 239000001 gives state 7
                // (packed).
                m_nDipState = fw < 239000001 ? 4 : 7;
            }
            break;
        case 4:
        case 5:
        case 6: {
            // State 4 reads register 35, state 5 reads 36, and state 6 reads 37.
            const uint16_t reg = uint16_t(35 + (m_nDipState - 4));
            r = StepExchange(*this, 0x1000, reg, 0);
            if (r == kStepAnswered) {
                const uint16_t reading = uint16_t(g_dwValue);
                if (reg == 35)
                    m.nMiradexSpeedStep = SpeedStepFromPotReading(reading);
                else if (reg == 36)
                    m.nMiradexTorqueStep1 = TorqueStepFromPotReading(reading);
                else
                    m.nMiradexTorqueStep2 = TorqueStepFromPotReading(reading);
                // After register 37 the walk goes to 8, skipping the packed read of state 7.
                m_nDipState = m_nDipState == 6 ? 8 : m_nDipState + 1;
            }
            break;
        }
        case 7:
            r = StepExchange(*this, 0x1000, 38, 0);
            if (r == kStepAnswered) {
                // 0x00030205 gives speed step 5, torque step 1 = 2 and torque step 2 = 3.
                m.nMiradexSpeedStep = uint8_t(g_dwValue);
                m.nMiradexTorqueStep1 = uint8_t(g_dwValue >> 8);
                m.nMiradexTorqueStep2 = uint8_t(g_dwValue >> 16);
                m_nDipState = 8;
            }
            break;
        default:
            r = StepExchange(*this, 0x2000, 0, 0);
            if (r == kStepAnswered) {
                g_ComIO.CloseComPort();
                // Clearing the flag here uses up a pending cancel; a normal finish clears it as
                // well.
                g_bResetAfterRead = 0;
                g_bMiradexRead = 1;
                m_nDipState = 0;
                return 1;
            }
            break;
    }
    if (r == kStepGivenUp) {
        m_nDipState = 0;
        return 2;
    }
    return 0;
}
