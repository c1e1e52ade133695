// CParDoc: construction, the parameter-set reset and the new document.

#include <algorithm>
#include <cstring>

#include "model/DocumentState.h"
#include "model/FactoryValues.h"
#include "model/FirmwareNumber.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "model/SteLayout.h"
#include "model/VariantFlags.h"

namespace {

void SetText(char16_t* dst, size_t capacity, const char16_t* text) {
    std::fill(dst, dst + capacity, u'\0');
    for (size_t i = 0; i + 1 < capacity && text[i]; ++i) dst[i] = text[i];
}

}  // namespace

CParDoc::CParDoc() {
    SetText(g_ParameterSet.szOrderNumber, std::size(g_ParameterSet.szOrderNumber), u"8QA73015EB204AB1");
    g_ParameterSet.bNewGeneration = 0;
    g_LiveValues = LiveValues{};
    g_bLoadedFromFile = 0;
    m_TransferList.pLiveBlock = &g_LiveValues;
    BuildTransferCatalogue(m_TransferList);
    std::fill(std::begin(g_ParameterSet.szProjectText), std::end(g_ParameterSet.szProjectText), u'\0');
}

void CParDoc::UpdateAllViews(int hint) {
    if (m_pObserver && !m_bViewsSuppressed) m_pObserver->UpdateAllViews(hint);
}

void CParDoc::InitParameterGlobals() {
    ResetMembers();
    ResetRunTimeFlags();
}

void CParDoc::ResetRunTimeFlags() {
    g_bResetAfterRead = 0;
    g_bComBusy = 0;
    g_bJobActive = 0;
    g_bPendingWrite = 0;
    g_nJobStep = 0;
    g_nRecordingState = 0;
    g_bCurvePresent = 0;
    if (m_pObserver) m_pObserver->OnParameterGlobalsReset();
}

// The members of the set (and the few variant flags the reset owns), without the run-time
// flags: a tentative file load uses this part alone.
namespace {

// The pages' settings that neither the file nor the transfer holds: a new set starts without
// them.
void ResetMiscSettings(ParameterSet& ps) {
    ps.wPropTimeDetClose = ps.wPropTimeDetOpen = 0;
    ps.byLoginFailures = 0;
    ps.byStandbyDisplay = 0;
    ps.byRemoteUnit = ps.byRemoteUnitMode = ps.byRemoteUnitBaud = 0;
    ps.wStandbyTime = 0;
    ps.byModeInput = 0;
}

}  // namespace

void CParDoc::ResetMembers() {
    ParameterSet& ps = g_ParameterSet;
    uint8_t heldOutputs[8];
    std::memcpy(heldOutputs, &ps.byOutputSignal1, sizeof heldOutputs);

    // Every stored member to 0 or an empty text, except those the reset leaves alone.
    for (const SteField& f : SteFields()) {
        if (f.owner != SteOwner::Set || (f.flags & kSteKeepOnReset)) continue;
        for (int i = 0; i < f.count; ++i) std::memset(SteMemberAddress(f, i), 0, f.memberWidth);
    }

    ps.nDataSetVersion = kProgramVersion;
    ps.byValidMarker = 0xFF;
    SetText(ps.szFirmwareVersion, std::size(ps.szFirmwareVersion), u"318211025");
    SetText(ps.szRemarks, std::size(ps.szRemarks), u"--");
    g_DataSetDate = DataSetDate{0, 0, 0, 100, 100};

    ps.byAaOffset = 111;
    ps.wAaSlope = 12356;
    ps.byProcessValueOffset = 104;
    ps.wProcessValueSlope = 25100;
    ps.bySetpointOffset = 103;
    ps.wSetpointSlope = 25100;
    ps.byP081Left = 100;
    ps.byP081Right = 100;
    ps.wAdcClosed = 30;
    ps.wAdcOpen = 994;
    ps.wOfs113[1] = 192;
    ps.byOpMode = 6;
    ps.fMotorTemperature = kNoValue;
    ps.fElectronicsTemperature = kNoValue;

    // Maintenance intervals: modulating actuators (control type '5') switch far more often.
    const bool modulating = ps.szOrderNumber[4] == u'5';
    ps.nMaintLimitCycles = modulating ? 30000000u : 100000u;
    ps.nIntervalCycles = ps.nMaintLimitCycles;
    ps.nMaintLimitTorqueTrips = modulating ? 20000u : 10000u;
    ps.wIntervalTorqueTrips = uint16_t(ps.nMaintLimitTorqueTrips);
    ps.wMaintLimitMotorHours = 2500;
    ps.wIntervalMotorHours = 2500;

    ps.wParam631 = 0;
    ps.wSpeedClose = ps.wSpeedOpen = ps.wSpeedEmergencyClose = ps.wSpeedEmergencyOpen = 350;
    std::fill(std::begin(ps.wParam636), std::end(ps.wParam636), uint16_t(125));

    ps.byEndPositionClose = 2;
    ps.byEndPositionOpen = 98;
    ps.wStructureCode1 = 56847;
    ps.byControlMode = 6;
    ps.byAltControlMode = 255;
    ps.byIntermediateClose = 2;
    ps.byIntermediateOpen = 100;
    ps.byRampTime = 5;
    ps.byProfibusAddr1 = ps.byProfibusAddr2 = 126;
    ps.byConnectivityBt = 2;
    ps.byDcsAcceptTime = 255;
    ps.byMotorTempWarning = 135;

    if (ps.bKeepOutputSetting) {
        std::memcpy(&ps.byOutputSignal1, heldOutputs, sizeof heldOutputs);
    } else {
        const uint8_t outputs[8] = {2, 1, 132, 131, 134, 10, 7, 142};
        std::memcpy(&ps.byOutputSignal1, outputs, sizeof outputs);
    }

    ps.byPzd3 = 11;
    ps.byPzd4 = 70;
    ps.byPzd5 = 71;
    ps.byPzd6 = 12;
    ps.wProcCtrlResetTime = 1000;
    ps.nSpeedSourceRemote = 1;
    ps.nOfs505[1] = 1;
    ps.nOfs489[1] = 1;
    ps.nOfs684 = 1;
    ps.fOfs501 = 1.0f;

    std::fill(std::begin(ps.wOfs440), std::end(ps.wOfs440), uint16_t(300));
    std::fill(std::begin(ps.wOfs479), std::end(ps.wOfs479), uint16_t(300));
    ps.wParam503[0] = 300;
    ps.wParam503[1] = 900;
    ps.wParam503[2] = 300;
    ps.wParam503[3] = 900;
    ps.byLineBreakLow = 36;
    ps.byLineBreakHigh = 210;
    ps.byParam586[0] = 2;
    ps.byParam586[1] = 5;
    ps.byParam588 = 5;
    ps.wParam589[0] = 24700;
    ps.wParam589[1] = 57854;
    ps.sParam661[0] = 1000;
    ps.sParam661[1] = 1000;
    ps.wParam657 = 10;
    ps.bySelfHold = 1;
    ps.byParam702 = 3;
    ps.byOfs452[0] = 40;
    ps.byOfs452[1] = 200;
    ps.byOfs450[1] = 100;
    ps.wOfs611[2] = 600;
    ps.wOfs611[3] = 600;
    ps.bOfs611Unset = 1;  // so a fresh set is written with 0, 0 there
    ps.dwOfs643[0] = 2147483648u;
    ps.dwOfs643[1] = 2147483648u;

    ps.byModbusAddr1 = ps.byModbusAddr2 = 247;
    ps.byModbusMonitorTime1 = ps.byModbusMonitorTime2 = 30;
    ps.byModbusParity1 = ps.byModbusParity2 = 1;
    ps.wModbusBaud1 = ps.wModbusBaud2 = 6;
    ps.wPosDeadbandMin = 20;
    ps.wPosDeadbandMax = 250;
    ps.byPowerSupplyErrDelay = 60;

    ps.wParam98New = 0;
    ps.bCorrection98Known = 0;
    ps.bFirstWorksNumberKnown = 0;
    ps.bFactoryValuesKnown = 0;
    ps.bEndPositionsKnown = 0;
    // The converter power, the factory extremes, the live temperatures and the live copies come
    // with a read (or the cyclic read) of an actuator only, never from a file: a new set or a
    // loaded one starts without the previous actuator's.
    ResetActuatorValuesBesideSet();
    ps.wSetupDone = 0;
    ps.bSetupDoneKnown = 0;
    ps.bReg250Read = 0;
    ps.dwReg250Read = 0;
    ps.bServiceTextsLoaded = 0;
    ps.bPzdAssignmentValid = 1;
    ps.bFileWas341Bytes = 0;
    ps.ChecksumDifference = 0;
    ResetMiscSettings(ps);

    VariantFlags& vf = g_VariantFlags;
    vf.bProfibus = vf.bProfibusRedundant = 0;
    vf.bProfinet = vf.bProfinetS2 = 0;
    vf.bModbus = vf.bModbusTwoChannel = 0;
    vf.bAnalogExtension = vf.bHart = 0;
    vf.bPartTurnSize0 = 0;
    vf.bStandardElectronics = 0;
    ps.byOptionBits = 0;

    ResetAddGearbox();
}

// A file replaces the whole set: unlike the reset of a new document, which leaves the
// identity, the works numbers and the fieldbus settings alone, nothing of the previous
// document survives a load. Only held signal outputs stay, as the user asked.
void CParDoc::ResetMembersForLoad() {
    ParameterSet& ps = g_ParameterSet;
    const int32_t keepOutputs = ps.bKeepOutputSetting;
    uint8_t heldOutputs[8];
    std::memcpy(heldOutputs, &ps.byOutputSignal1, sizeof heldOutputs);
    ps = ParameterSet{};
    g_VariantFlags = VariantFlags{};
    ps.bKeepOutputSetting = keepOutputs;
    std::memcpy(&ps.byOutputSignal1, heldOutputs, sizeof heldOutputs);
    ResetMembers();
}

void CParDoc::ResetAddGearbox() {
    ParameterSet& ps = g_ParameterSet;
    ps.byAddGearboxKind = 0;
    ps.dwAddGearboxLimits = 0;
    ps.byAddGearboxTypeCode = 0;
    ps.nAddGearboxRatio = 100;
    ps.nAddGearboxFactor = 100;
    ps.nAddGearboxMaxOutput = 50000;
    ps.wAddGearboxMaxInputSpeed = 1000;
    ps.wLinearMaxForce = 1000;
    ps.wSwivelAngle = 90;
    ps.wLinearFactor = 10;
    ps.wLinearPitch = 10;
    ps.wLinearStroke = 10;
    ps.nTurnsPerStroke = 10;
    ps.wSignalGearSetting = 0;
}

// The reset comes first: it clears the fieldbus flags that the decoding derives, so the
// decoding must follow it.
bool CParDoc::OnNewDocument() {
    InitParameterGlobals();
    DecodeOrderNumber();
    g_ParameterSet.bNewGeneration = StoredFirmwareNumber() > FirmwareThreshold(300) ? 1 : 0;
    // A new set is no file's.
    g_bLoadedFromFile = 0;
    m_strPathName.clear();
    m_bKeptOtherOutputs = false;
    SetModifiedFlag(false);
    return true;
}
