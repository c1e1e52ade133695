// CParDoc: stored-or-live accessors, status comparisons and small helpers of the set.

#include "model/FirmwareNumber.h"
#include "model/Gearbox.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "model/VariantFlags.h"

// Each accessor returns the live copy while the cyclic update runs, whatever it holds.
uint16_t CParDoc::GetCurrentSpeedStep() const {
    // In the stored set the speed step is parameter 631; the other accessors below likewise pair
    // one live field with one stored field or a value derived from the order number.
    return g_bCyclicUpdate ? g_LiveValues.wSpeedStep : g_ParameterSet.wParam631;
}
const char16_t* CParDoc::GetCurrentFirmwareText() const {
    return g_bCyclicUpdate ? g_LiveValues.szFirmwareVersion : g_ParameterSet.szFirmwareVersion;
}
uint8_t CParDoc::GetCurrentBusByte1() const {
    return g_bCyclicUpdate ? g_LiveValues.byBusByte1 : g_ParameterSet.byParam586[0];
}
uint8_t CParDoc::GetCurrentBusByte2() const {
    return g_bCyclicUpdate ? g_LiveValues.byBusByte2 : g_ParameterSet.byParam618[0];
}
uint8_t CParDoc::GetCurrentBusByte3() const {
    return g_bCyclicUpdate ? g_LiveValues.byBusByte3 : g_ParameterSet.byParam618[1];
}
uint8_t CParDoc::GetCurrentTypeLetter() const {
    // Only the low byte of order-number position 2 is kept, so a stored 'C' gives 0x43 just as an
    // ASCII live letter would.
    return g_bCyclicUpdate ? g_LiveValues.byTypeLetter : uint8_t(g_ParameterSet.szOrderNumber[2] & 0xFF);
}
uint16_t CParDoc::GetCurrentStatusWord1() const {
    return g_bCyclicUpdate ? g_LiveValues.wStatusWord1 : g_ParameterSet.wStructureCode1;
}
uint16_t CParDoc::GetCurrentStatusWord2() const {
    return g_bCyclicUpdate ? g_LiveValues.wStatusWord2 : g_ParameterSet.wStructureCode2;
}
uint8_t CParDoc::GetCurrentAddGearboxKind() const {
    return g_bCyclicUpdate ? g_LiveValues.byAddGearboxKind : g_ParameterSet.byAddGearboxKind;
}
uint16_t CParDoc::GetCurrentLinearUnitFactor() const {
    return g_bCyclicUpdate ? g_LiveValues.wLinearFactor : g_ParameterSet.wLinearFactor;
}
uint32_t CParDoc::GetCurrentGearboxRatio() const {
    return g_bCyclicUpdate ? g_LiveValues.nAddGearboxRatio : g_ParameterSet.nAddGearboxRatio;
}
uint8_t CParDoc::GetCurrentGearboxIndex() const {
    if (g_bCyclicUpdate) {
        // The live copy holds kind and type code, so the index is derived through
        // GearboxTypeToIndex; the stored set keeps the index itself.
        return uint8_t(GearboxTypeToIndex(g_LiveValues.byAddGearboxKind, g_LiveValues.byAddGearboxTypeCode));
    }
    return g_ParameterSet.byAddGearboxTypeIndex;
}
int CParDoc::IsCurrentPermanentModulation() const {
    // Stored: position 4 '8' is the letter DecodeOrderNumber treats as permanent modulation
    // ordered.
    return g_bCyclicUpdate ? g_LiveValues.bPermanentModulation : (g_ParameterSet.szOrderNumber[4] == u'8' ? 1 : 0);
}
int CParDoc::GetCurrentFibreOpticFlag() const {
    // Bit 1 of the equipment word; 0x0006 gives 1, 0x0005 gives 0.
    return g_bCyclicUpdate ? g_LiveValues.bFibreOptic : ((g_ParameterSet.wEquipmentWord >> 1) & 1);
}
int CParDoc::GetCurrentOptionFlag() const {
    return g_bCyclicUpdate ? g_LiveValues.bOptionFlag : g_VariantFlags.bAdvancedVariant;
}
int CParDoc::GetCurrentTypeFlag() const {
    return g_bCyclicUpdate ? g_LiveValues.bTypeFlag : g_VariantFlags.bSmallPartTurn;
}

int CParDoc::NumbersDiffer() const {
    // Returns 1 only when the two copies disagree; equal values, including two zeros, give 0.
    return m_wDoubleRead1 != m_wDoubleRead2 ? 1 : 0;
}

int CParDoc::StatusBitChanged() const {
    // Only bit 9 counts: previous 0x0200 and current 0x0000 give an XOR of 0x0200 and so 1, while
    // a change in any other bit gives 0.
    return ((m_wStatusPrevious ^ m_wStatusCurrent) >> 9) & 1;
}

int HasHardwareFault() {
    const ParameterSet& ps = g_ParameterSet;
    // Word 1 counts bits 0 to 6 and bit 15 (mask 0x807F); word 2 counts bit 13 (0x2000) only.
    return ((ps.wErrors1 & 0x807F) || (ps.wErrors2 & 0x2000)) ? 1 : 0;
}

uint8_t SetGenerationCorrection(uint8_t value) {
    ParameterSet& ps = g_ParameterSet;
    // At or below threshold 200 the byte parameter carries the value and the newer word is zeroed;
    // above it the reverse, so one field carries it. The input is returned unchanged.
    if (StoredFirmwareNumber() <= FirmwareThreshold(200)) {
        ps.byParam98 = value;
        ps.wParam98New = 0;
    } else {
        ps.byParam98 = 0;
        ps.wParam98New = value;
    }
    return value;
}

uint8_t GetGenerationCorrection() {
    return GenerationCorrectionOf(g_ParameterSet);
}

uint8_t GenerationCorrectionOf(const ParameterSet& ps) {
    // Decides by the firmware text of the given set, so a copy is read by its own firmware; above
    // the threshold only the newer word's low byte counts.
    if (FirmwareNumberOf(ps.szFirmwareVersion) <= FirmwareThreshold(200)) return ps.byParam98;
    return uint8_t(ps.wParam98New & 0xFF);
}

QString FormatHex(uint32_t value, int digits) {
    // FormatHex(0x1A, 4) gives "0x001a"; more digits than asked are kept, so FormatHex(0x12345, 2)
    // gives "0x12345".
    return QStringLiteral("0x") + QString::number(value, 16).rightJustified(digits, QLatin1Char('0'));
}
