// CParDoc: order-number decoding, option flags, generation flag and the checks before a write.

#include <algorithm>
#include <string_view>

#include "model/FirmwareNumber.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "model/ProductTable.h"
#include "model/SpeedSteps.h"
#include "model/VariantFlags.h"
#include "platform/MessageBox.h"

namespace {

// The view is built from a terminated literal, so the terminator is not in it and a zero character
// is never found.
bool OneOf(char16_t c, std::u16string_view set) {
    return set.find(c) != std::u16string_view::npos;
}

// Maps the type flags back to their letter, the first set flag winning in the order A, B, C, F, G,
// Q; with none set, 0 makes DecodeOrderNumber skip the product-row lookup.
char16_t SetTypeLetter(const VariantFlags& vf) {
    if (vf.bRotary) return u'A';
    if (vf.bLinear) return u'B';
    if (vf.bPartTurn) return u'C';
    if (vf.bPartTurnF) return u'F';
    if (vf.bSmallPartTurn) return u'G';
    if (vf.bPartTurnQ) return u'Q';
    return 0;
}

}  // namespace

// Reads order-number positions 2 to 14 into g_VariantFlags and g_ParameterSet; several flags (new
// generation, permanent modulation ordered, size 0) are only ever set here, never cleared.
void CParDoc::DecodeOrderNumber() {
    ParameterSet& ps = g_ParameterSet;
    VariantFlags& vf = g_VariantFlags;
    const char16_t* on = ps.szOrderNumber;
    const int64_t n = StoredFirmwareNumber();

    // Only sets the flag; UpdateFirmwareGenerationFlag instead sets or clears it from the firmware
    // number.
    if (on[3] == u'7') ps.bNewGeneration = 1;

    // Position 12 '0', '1' or '2' gives default class 25, anything else 75; the default is used
    // only when no product row supplies a class.
    const bool smallConverter = OneOf(on[12], u"012");
    const uint16_t defaultClass = smallConverter ? 25 : 75;

    switch (on[2]) {
        case u'A':
        case u'B':
        case u'C':
        case u'F':
        case u'G':
        case u'Q':
            vf.bRotary = on[2] == u'A';
            vf.bLinear = on[2] == u'B';
            vf.bPartTurn = on[2] == u'C';
            vf.bPartTurnF = on[2] == u'F';
            vf.bSmallPartTurn = on[2] == u'G';
            vf.bPartTurnQ = on[2] == u'Q';
            break;
        default:
            break;  // unknown letter: the previous type stays
    }

    // Position 4: '3' leaves the control subtype as it was, and an unknown letter leaves all four
    // control fields unchanged. A modulating '5' or '6' gets 70 % at or below threshold 259, else
    // 50 %.
    switch (on[4]) {
        case u'0':
            vf.nMinTrippingPercent = 30;
            vf.bModulating = vf.bControlSubtype = vf.bPositioning = 0;
            break;
        case u'1':
            vf.bControlSubtype = 1;
            vf.bModulating = vf.bPositioning = 0;
            vf.nMinTrippingPercent = 30;
            break;
        case u'3':
            vf.bPositioning = 1;
            vf.bModulating = 0;
            vf.nMinTrippingPercent = 30;
            break;
        case u'5':
        case u'6':
            if (vf.bStandardElectronics) {
                vf.bPositioning = 1;
                vf.bModulating = 0;
                vf.nMinTrippingPercent = 30;
            } else {
                vf.bModulating = 1;
                vf.nMinTrippingPercent = n <= FirmwareThreshold(259) ? 70 : 50;
            }
            vf.bControlSubtype = on[4] == u'6';
            break;
        case u'8':
            vf.bControlSubtype = 0;
            vf.bModulating = 1;
            vf.bPositioning = 0;
            vf.nMinTrippingPercent = 50;
            vf.bPermanentModulationOrdered = 1;
            break;
        default:
            break;
    }
    // Type F always ends with 30 %, whatever position 4 chose.
    if (vf.bPartTurnF) vf.nMinTrippingPercent = 30;

    // Product row of the type that is set.
    const char16_t type = SetTypeLetter(vf);
    const char16_t size = on[5];
    // With no type set, maximum torque percent and converter class keep their previous values.
    if (type != 0) {
        if (vf.bRotary) vf.nGearCode = 1;
        const ProductRow* row = FindProductRow({type, size, on[6], on[8], vf.bModulating != 0, n});
        // Zero fields in the row count as unset, so 0 there falls back to 100 % and to the default
        // class.
        ps.byMaxTorquePercent = (row && row->maxPercent) ? row->maxPercent : 100;
        ps.wConverterClass = (row && row->converterClass) ? row->converterClass : defaultClass;
        if (row) {
            vf.nNominalTorque = row->nominal;
            if (row->gearCode) vf.nGearCode = row->gearCode;
            if (row->size0) vf.bPartTurnSize0 = 1;
        }
        // Applied after the row, so Q always ends with 50 %.
        if (vf.bPartTurnQ) vf.nMinTrippingPercent = 50;
    }

    // Speed-step range: lowest code, highest code, offset into the motor-speed table.
    uint8_t& lo = ps.bySpeedStepFirst;
    uint8_t& hi = ps.bySpeedStepTop;
    uint8_t& offset = ps.bySpeedStepOffset;
    const bool modulating = vf.bModulating != 0;
    // Rotary: position 8 picks the range; for 'C' and size '7' this gives lo 4, offset 4, and hi
    // 10 when modulating or 9 for open-close.
    if (vf.bRotary) {
        switch (on[8]) {
            case u'B':
                lo = 2, hi = 8, offset = 4;
                if (size == u'7') offset = 6;
                if (size == u'8') hi = 7;
                break;
            case u'C':
                lo = 4, hi = 10, offset = 2;
                if (size == u'7') {
                    offset = 4;
                    if (!modulating) hi = 9;
                }
                break;
            case u'D':
                lo = 6, hi = 12, offset = 2;
                if (size == u'6') {
                    offset = 0;
                    if (!modulating && n < FirmwareThreshold(211)) hi = 11;
                }
                break;
            case u'E':
                lo = 8, hi = 14, offset = 0;
                // Size '5', or size '1' open-close above threshold 222, loses the top step: 8 to
                // 13.
                if (size == u'5' || (size == u'1' && !modulating && n > FirmwareThreshold(222))) hi = 13;
                break;
            default:
                lo = 0, hi = 6, offset = 6;
                break;
        }
    } else if (vf.bLinear || vf.bPartTurn) {
        // 'D' gives steps 6 to 12; any other letter 4 to 10.
        lo = on[8] == u'D' ? 6 : 4;
        hi = lo + 6;
        offset = 2;
    } else if (vf.bSmallPartTurn || vf.bPartTurnQ) {
        lo = 0, hi = 6, offset = 6;
    } else if (vf.bPartTurnF) {
        // Only type F sets the spin range fields; for the other types they keep old values, which
        // NotifySpeedSpinRange does not use.
        lo = 0, hi = 6, offset = 0;
        switch (on[8]) {
            case u'N':
                vf.nSpinLower = 22, vf.nSpinUpper = 174, vf.nSpinStep = 4;
                break;
            case u'S':
                vf.nSpinLower = 45, vf.nSpinUpper = 360, vf.nSpinStep = 7;
                break;
            default:
                vf.nSpinLower = 8, vf.nSpinUpper = 64, vf.nSpinStep = 2;
                break;
        }
    }
    // Sent before the narrowing below; the notification reads only the spin fields and the type F
    // flag.
    NotifySpeedSpinRange();

    // Position 12 '3' or '4' with position 9 'B' narrows the range to four steps above lo (lo 4
    // gives hi 8), less one under the same size rule as for 'E' above.
    if (OneOf(on[12], u"34") && on[9] == u'B') {
        hi = uint8_t(lo + 4);
        if (on[8] == u'E' && (size == u'5' || (size == u'1' && !modulating && n > FirmwareThreshold(222)))) --hi;
    }
    // Applies to class 25 or 75 whether it came from the default or from the row.
    if ((ps.wConverterClass == 25 || ps.wConverterClass == 75) && n > FirmwareThreshold(200) && on[9] == u'E') {
        ps.wConverterClass = 150;
    }
    // The rules keep the range within the table; a range from elsewhere is clamped.
    const int span = hi >= lo ? std::min(int(hi - lo), int(kSpeedStepTable.size()) - 1) : 0;
    vf.nTopRelativeSpeed = kSpeedStepTable[size_t(span)];

    if (vf.bSmallPartTurn || vf.bPartTurnF) {
        // Position 11 '0' or '4' sets bit 0 and '2' or '6' clears it; any other letter leaves it.
        if (OneOf(on[11], u"04")) ps.wStructureCode1 |= 1u;
        if (OneOf(on[11], u"26")) ps.wStructureCode1 &= uint16_t(~1u);
    }
    vf.bNonIntrusiveOrdered = on[10] == u'2';
    // Advanced unless position 12 is '0', '1' or '3'.
    vf.bAdvancedVariant = !OneOf(on[12], u"013");

    // Cleared first so position 14 alone decides; an unknown letter leaves every function flag at
    // 0.
    vf.bPositioner = vf.bProcessController = vf.bTravelDependentSpeed = 0;
    vf.bTravelDependentTimes = vf.bExternalSpeedSetpoint = vf.bSplitRange = 0;
    switch (on[14]) {
        case u'B':
            vf.bPositioner = 1;
            break;
        case u'C':
            vf.bPositioner = vf.bProcessController = 1;
            break;
        case u'D':
            vf.bTravelDependentSpeed = 1;
            break;
        case u'E':
            vf.bPositioner = vf.bTravelDependentSpeed = 1;
            break;
        case u'F':
            vf.bExternalSpeedSetpoint = 1;
            break;
        case u'G':
            vf.bPositioner = vf.bExternalSpeedSetpoint = 1;
            break;
        case u'H':
            vf.bSplitRange = 1;
            break;
        case u'J':
            vf.bTravelDependentTimes = 1;
            break;
        case u'K':
            vf.bPositioner = vf.bTravelDependentTimes = 1;
            break;
        case u'L':
            vf.bPositioner = vf.bProcessController = vf.bTravelDependentTimes = 1;
            break;
        default:
            break;
    }

    const uint16_t option = ps.wElectronicUnit;
    vf.bBluetoothModule = (option >> 5) & 1;
    // Bits 6 and 7 packed as bit 6 plus twice bit 7: 0x00C0 gives 3, 0x0080 gives 2.
    ps.byOptionBits = uint8_t(((option >> 6) & 1) + 2 * ((option >> 7) & 1));
    vf.bNonIntrusiveFitted = (option >> 9) & 1;
    vf.bAnalogExtension = (option >> 11) & 1;
    vf.bHart = (option >> 12) & 1;

    // Open-close sets have their ramp time capped at 10.
    if (!vf.bModulating && ps.byRampTime >= 10) ps.byRampTime = 10;
    vf.bTravelSensingForm3 = on[10] == u'3';
}

void CParDoc::NotifySpeedSpinRange() {
    // Without an observer, or while a load is tentative, nothing is sent. Arguments are lower
    // bound, step and upper bound.
    if (!m_pObserver || m_bViewsSuppressed) return;
    const VariantFlags& vf = g_VariantFlags;
    if (vf.bPartTurnF) {
        m_pObserver->SetSpeedSpinRange(vf.nSpinLower, vf.nSpinStep, vf.nSpinUpper);
    } else {
        m_pObserver->SetSpeedSpinRange(125, 25, 1000);
    }
}

void CParDoc::UpdateOptionFlags() {
    ParameterSet& ps = g_ParameterSet;
    VariantFlags& vf = g_VariantFlags;
    const uint16_t f = ps.wStatusBitsB;
    const uint16_t o = ps.wElectronicUnit;
    // When the device reports its interfaces (status bits 9, 10 or electronic-unit bits 0, 1),
    // flags are only set, never cleared, and the relay card stays as it was; otherwise position 13
    // sets or clears all seven.
    if ((f & 0x0600) || (o & 0x0003)) {
        // The device reports its interfaces itself.
        if (f & 0x0200) vf.bProfibus = 1;
        if (f & 0x0400) vf.bProfibusRedundant = 1;
        if (o & 0x0001) vf.bModbus = 1;
        if (o & 0x0002) vf.bModbusTwoChannel = 1;
    } else {
        const char16_t c = ps.szOrderNumber[13];
        vf.bRelayCard = c == u'B';
        vf.bProfibus = c == u'C' || c == u'D';
        vf.bProfibusRedundant = c == u'D';
        vf.bModbus = c == u'E' || c == u'F';
        vf.bModbusTwoChannel = c == u'F';
        vf.bProfinet = c == u'R' || c == u'S';
        vf.bProfinetS2 = c == u'S';
    }
    const uint16_t pn = ps.wProfinetFlags;
    // Presence is inverted: bit 8 set means 0.
    ps.byProfinetPresent = (pn & 0x0100) ? 0 : 1;
    ps.byProfinetS2 = (pn & 0x0200) ? 1 : 0;
    ps.byProfinetStatusBit12 = (pn & 0x1000) ? 1 : 0;
}

int64_t CParDoc::UpdateFirmwareGenerationFlag() {
    const int64_t n = StoredFirmwareNumber();
    // Sets or clears the flag from the firmware number above threshold 300, and returns that
    // number.
    g_ParameterSet.bNewGeneration = n > FirmwareThreshold(300) ? 1 : 0;
    return n;
}

int CParDoc::ConfirmTorqueLimit(int64_t connectedFirmware) {
    ParameterSet& ps = g_ParameterSet;
    const char16_t* on = ps.szOrderNumber;
    // Asks only for type C open-close sets with position 6 not '8', of size 5 (position 6 not '4')
    // or size 6 (position 6 not '5').
    const bool limitedSize = (on[5] == u'5' && on[6] != u'4') || (on[5] == u'6' && on[6] != u'5');
    if (!(on[2] == u'C' && !g_VariantFlags.bModulating && on[6] != u'8' && limitedSize)) return 1;
    // Only a set from firmware below threshold 259 going into an actuator above it is affected.
    if (connectedFirmware <= FirmwareThreshold(259) || StoredFirmwareNumber() >= FirmwareThreshold(259)) return 1;
    // Only when a direction is at step 1; OK raises each such direction to 2, Cancel returns 0
    // with the set unchanged.
    if (ps.byTorqueClose != 1 && ps.byTorqueOpen != 1) return 1;
    if (plat::MessageBoxRes(10563, 10036, plat::MB_OKCANCEL | plat::MB_ICONEXCLAMATION) == plat::IDCANCEL) return 0;
    if (ps.byTorqueClose == 1) ps.byTorqueClose = 2;
    if (ps.byTorqueOpen == 1) ps.byTorqueOpen = 2;
    return 1;
}

int CParDoc::IsConverterVoltageCompatible(uint16_t connectedClass) const {
    const ParameterSet& ps = g_ParameterSet;
    // Class 0, error bit 8 of word 1, or type F accepts without checking the supply letter.
    if (connectedClass == 0 || (ps.wErrors1 & 0x0100) || g_VariantFlags.bPartTurnF) return 1;
    const char16_t supply = ps.szOrderNumber[9];
    // Class 75 needs supply letter A, B or D; classes 150, 300, 500 and 550 need C, E, F or J; any
    // other class, such as 25, gives 0.
    if (connectedClass == 75) return OneOf(supply, u"ABD") ? 1 : 0;
    if (connectedClass == 150 || connectedClass == 300 || connectedClass == 500 || connectedClass == 550) {
        return OneOf(supply, u"CEFJ") ? 1 : 0;
    }
    return 0;
}

int CParDoc::IsConverterCompatible(uint16_t connectedClass) const {
    if (g_VariantFlags.bPartTurnF) return 1;
    const int64_t n = StoredFirmwareNumber();
    const unsigned c = connectedClass;
    const unsigned d = g_ParameterSet.wConverterClass;
    // Older firmware: stored class below 150 refuses a connected one above 75 (75 against 150
    // gives 0); otherwise the connected class must be at least the stored one (150 against 300
    // gives 1).
    if (n < FirmwareThreshold(213)) {
        if (n > 199999999 || c == 0) return 1;
        if (d < 150 && c > 75) return 0;
        return c >= d ? 1 : 0;
    }
    if (c == 0) return 1;
    // Newer firmware: equal classes, 500 or 550 for a stored 300 or more, 75 for a stored 75 or
    // less, or any not below a stored 150 or more; stored 25 with connected 75 gives 1, stored 300
    // with connected 150 gives 0.
    if (c == d || ((c == 500 || c == 550) && d >= 300) || (c == 75 && d <= 75) || (d >= 150 && c >= d)) return 1;
    return 0;
}
