/*
 * Keeps the settings page's rules as plain functions: end-position spin limits, speed display
 * conversion, speed and torque captions, the tripping-torque list, and the enabling, limits and
 * storage of the additional gearbox. CurrentPageContext collects the order-number letter, actuator
 * kind, firmware and variant flags into a PageContext, which callers hand to the rules. Speeds
 * move between 1/min and the display unit through SpeedLimits. SpeedDisplayLimits builds them, and
 * SpeedFromDisplay and TypeFSpeedOfPosition turn an entered value back into a stored speed.
 * Conversions from double saturate at the target width instead of wrapping.
 */
#include "pages/EinstellungenRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/FirmwareNumber.h"
#include "model/Gearbox.h"
#include "model/ParameterSet.h"
#include "model/SpeedCaption.h"
#include "model/SpeedConversion.h"
#include "model/ValueFormat.h"
#include "model/VariantFlags.h"
#include "platform/Strings.h"

namespace einstellungen {
namespace {

// Kinds 2, 3, 5 and 6 are handled as time kinds, with inverted speed limits and time captions;
// kind 4 has captions of its own.
bool IsTimeKind(int kind) {
    return kind == 2 || kind == 3 || kind == 5 || kind == 6;
}

// Rejects NaN, infinities, zero and negatives before they are used as limits or divisors.
bool Usable(double x) {
    return std::isfinite(x) && x > 0.0;
}

// Nearest whole number, saturated at the target width (a value never wraps).
template <class T>
T RoundTo(double x) {
    // NaN, infinity, zero and negatives all give 0; for example, RoundTo<uint16_t>(70000.4) gives
    // 65535.
    if (!std::isfinite(x) || x <= 0.0) return T(0);
    const double top = double(std::numeric_limits<T>::max());
    if (x >= top) return std::numeric_limits<T>::max();
    return T(std::lround(x));
}

// Whole 1/min toward zero; the tiny slack keeps 499.9999999 (a conversion's rounding noise)
// from losing a whole unit.
uint16_t Truncate(double speed) {
    // For example, 499.99999995 becomes 500 while 499.9 stays 499; values at or above 65535
    // saturate.
    if (speed >= 65535.0) return 65535;
    return uint16_t(std::floor(speed + 1e-7));
}

}  // namespace

PageContext CurrentPageContext() {
    const ParameterSet& ps = g_ParameterSet;
    const VariantFlags& vf = g_VariantFlags;
    PageContext c;
    // The third order-number character is the type letter that GetActuatorKind and the speed
    // conversions take.
    c.letter = ps.szOrderNumber[2];
    c.kind = GetActuatorKind(ps.byAddGearboxKind, c.letter);
    c.firmware = StoredFirmwareNumber();
    c.advanced = vf.bAdvancedVariant != 0;
    c.newGeneration = ps.bNewGeneration != 0;
    c.typeA = vf.bRotary != 0;
    c.typeB = vf.bLinear != 0;
    c.typeF = vf.bPartTurnF != 0;
    c.typeG = vf.bSmallPartTurn != 0;
    c.typeQ = vf.bPartTurnQ != 0;
    c.transmitter = vf.bNonIntrusiveFitted != 0;
    return c;
}

EndPositionLimits EndPositionLimitsFor(int64_t firmware) {
    // Older firmware gets 50 for both limits, so the close and open ranges meet; later firmware
    // gets 20 and 80.
    if (firmware <= 239100408) return {50, 50};
    return {20, 80};
}

int EndPosCloseSpin(int pos, int delta, const EndPositionLimits& limits) {
    int v = pos + delta;
    // A result of 1 or below snaps to kEndPosLowest, so a spin down at the bottom stays there.
    if (v <= 1) v = kEndPosLowest;
    if (v > limits.closeMax) v = limits.closeMax;
    return v;
}

int EndPosOpenSpin(int pos, int delta, const EndPositionLimits& limits) {
    int v = pos + delta;
    if (v < limits.openMin) v = limits.openMin;
    // A result of 99 or above snaps to kEndPosHighest, the upper counterpart of the close spin.
    if (v >= 99) v = kEndPosHighest;
    return v;
}

int EndPosCloseKillFocus(int value, const EndPositionLimits& limits) {
    return std::clamp(value, kEndPosLowest, int(limits.closeMax));
}

int EndPosOpenKillFocus(int value, const EndPositionLimits& limits) {
    return std::clamp(value, int(limits.openMin), kEndPosHighest);
}

bool GearboxAvailable(int64_t firmware, bool advanced, bool typeA) {
    return firmware > 305000000 && advanced && typeA;
}

bool ClosingDirectionFixedByOrder(const PageContext& c, char16_t structureLetter) {
    return (c.typeF || c.typeG) &&
           (structureLetter == u'0' || structureLetter == u'2' || structureLetter == u'4' || structureLetter == u'6');
}

// For time kinds the bounds swap: the top speed gives the lower bound and 125 the upper. This
// matches SpeedFromDisplay, which treats time as inversely proportional to speed.
SpeedLimits SpeedDisplayLimits(int kind, char16_t letter, int minutes, uint16_t topSpeed) {
    SpeedLimits l;
    const auto display = [&](int speed) { return ConvertSpeedToDisplay(speed, letter, minutes); };
    if (IsTimeKind(kind)) {
        l.times = true;
        l.lower = display(topSpeed);
        l.upper = display(125);
        // The reference is the display of 1000 1/min, except for time kinds other than 6, which
        // use 125.
        l.reference = display(kind == 6 ? 1000 : 125);
    } else {
        l.lower = display(125);
        l.upper = display(topSpeed);
        l.reference = display(1000);
    }
    return l;
}

std::optional<uint16_t> SpeedFromDisplay(double value, const SpeedLimits& l, bool typeF) {
    // Unusable or reversed limits and a non-finite entry give no speed. An entry out of range is
    // clamped, not rejected.
    if (!Usable(l.lower) || !Usable(l.upper) || !Usable(l.reference) || l.upper < l.lower) return std::nullopt;
    if (!std::isfinite(value)) return std::nullopt;
    value = std::clamp(value, l.lower, l.upper);
    double speed = 0;
    // For example, a time reference of 30 and an entry of 60 give 30 * 125 / 60 = 62.5. A speed
    // reference of 2000 and an entry of 1030 give 515.
    if (l.times)
        speed = l.reference * (typeF ? 1000.0 : 125.0) / value;
    else
        speed = value * 1000.0 / l.reference;
    if (!Usable(speed)) return std::nullopt;
    if (typeF) return Truncate(speed);
    // Speeds are rounded to the nearest multiple of 25 (half away from zero), so 515 becomes 525
    // and 62.5 becomes 75.
    return RoundTo<uint16_t>(std::round(speed / 25.0) * 25.0);
}

std::pair<int, int> TypeFSpinRange(const SpeedLimits& l, int minutes) {
    // Minute limits are scaled by 60 to match the positions TypeFSpeedOfPosition takes; the
    // results are clamped to 0..65535, and non-finite ones give 0.
    const double scale = minutes ? 60.0 : 1.0;
    const auto toInt = [&](double x) {
        return std::isfinite(x) ? int(uint16_t(std::clamp(x * scale, 0.0, 65535.0))) : 0;
    };
    return {toInt(l.lower), toInt(l.upper)};
}

std::optional<uint16_t> TypeFSpeedOfPosition(int position, const SpeedLimits& l, int minutes) {
    // The position counts in the display unit (x 60 in minutes), the reference (the display
    // of 1000 1/min) is scaled alike, so spin and edit give one speed for one value.
    if (position <= 0 || !Usable(l.reference)) return std::nullopt;
    // For example, a reference of 2 in minutes and position 240 give 2 * 60 * 1000 / 240 = 500
    // 1/min.
    const double speed = l.reference * (minutes ? 60.0 : 1.0) * 1000.0 / position;
    if (!Usable(speed)) return std::nullopt;
    return Truncate(speed);
}

int SpeedSpin(int speed, int delta, uint16_t topSpeed) {
    if (topSpeed < 125) return speed;  // no usable range: the speed stays
    return std::clamp(speed + delta, 125, int(topSpeed));
}

SpeedCaptions SpeedCaptionsFor(int kind, int minutes) {
    SpeedCaptions c;
    // Kind 4 and the time kinds load four row captions from consecutive string ids in the order
    // close, open, emergency close, emergency open. The time captions pass through
    // ReplaceUnitByMinutes.
    if (kind == 4) {
        for (int i = 0; i < 4; ++i) c.rows[size_t(i)] = plat::LoadResString(10230u + unsigned(i));
        c.groupOperation = QStringLiteral("Stellgeschwindigkeit Betrieb");
        c.groupEmergency = QStringLiteral("Stellgeschwindigkeit NOT");
    } else if (IsTimeKind(kind)) {
        for (int i = 0; i < 4; ++i)
            c.rows[size_t(i)] = ReplaceUnitByMinutes(plat::LoadResString(10234u + unsigned(i)), minutes);
        c.groupOperation = QStringLiteral("Stellzeit Betrieb");
        c.groupEmergency = QStringLiteral("Stellzeit NOT");
    } else {
        c.rows = {QStringLiteral("Drehzahl ZU [1/min]"), QStringLiteral("Drehzahl AUF [1/min]"),
                  QStringLiteral("Drehzahl NOT ZU [1/min]"), QStringLiteral("Drehzahl NOT AUF [1/min]")};
        c.groupOperation = QStringLiteral("Drehzahl Betrieb");
        c.groupEmergency = QStringLiteral("Drehzahl NOT");
    }
    return c;
}

TorqueCaptions TorqueCaptionsFor(int kind, bool typeQ) {
    if (kind == 4) return {QStringLiteral("Abschaltkraft"), QStringLiteral(" ZU [ kN ]"), QStringLiteral("AUF [ kN ]")};
    QString group = QStringLiteral("Abschaltmoment");
    if (typeQ) group += QStringLiteral(" (am Antrieb einstellbar)");
    return {group, QStringLiteral(" ZU [ Nm ]"), QStringLiteral("AUF [ Nm ]")};
}

std::vector<TorqueItem> TorqueItems(const TorqueListInput& in) {
    std::vector<TorqueItem> items;
    if (in.typeQ) {
        // The one fixed text keeps whatever step the set holds.
        items.push_back({QStringLiteral("75 - 150"), in.storedStep});
        return items;
    }
    const int p = in.maxPercent;
    const int m = in.minPercent;
    // Items go in 10 % steps from maxPercent down to minPercent, and each keeps its distance from
    // 100 % in tens as its step. So max 100, min 40 gives seven items with steps 0..6, and max 80
    // starts at step 2.
    const int firstStep = (100 - p) / 10;
    for (int i = 0; i <= (p - m) / 10 && p >= m; ++i) {
        // Index s into CalcTrippingTorque equals the step whenever maxPercent is a multiple of 10
        // up to 100; a min above the max gives no item.
        const int s = p / 10 >= 10 ? i : i - p / 10 + 10;
        const double v = CalcTrippingTorque(s, in.nominal, in.linear ? 1 : 0, in.factor);
        const int step = firstStep + i;
        // Steps outside a byte are dropped, not truncated; a max of 120 makes the first two steps
        // negative.
        if (step < 0 || step > 255) continue;
        items.push_back({FormatAutoDecimals(v), uint8_t(step)});
    }
    return items;
}

bool TorqueListFillable(const TorqueListInput& in) {
    // An empty list counts as not fillable, except for type Q, which always has its one fixed
    // item.
    return in.typeQ || (in.nominal != 0 && in.factor != 0 && !TorqueItems(in).empty());
}

QString OwnTorqueText(uint8_t step) {
    // Steps 0..10 read 100 % down to 0 %; higher steps have no text.
    return step <= 10 ? QStringLiteral("%1 %").arg(100 - 10 * int(step)) : QString();
}

QString OwnSpeedText(uint16_t speed) {
    return QStringLiteral("%1 1/min").arg(speed);
}

GearboxCaptions GearboxCaptionsFor(int kind) {
    if (kind == 2)
        return {QStringLiteral("Untersetzungsverhältnis"), QStringLiteral("Faktor Aus-/Eingangsmoment"),
                QStringLiteral("Maximales Ausgangsmoment [Nm]"), QStringLiteral("Stellwinkel [°]")};
    if (kind == 3)
        return {QStringLiteral("Spindelsteigung [mm]"), QStringLiteral("Faktor Ein-/Ausgangskraft"),
                QStringLiteral("Maximale Ausgangskraft [kN]"), QStringLiteral("Hub [mm]")};
    return {QStringLiteral("Untersetzungsverhältnis"), QStringLiteral("Faktor Aus-/Eingangsmoment"),
            QStringLiteral("Maximales Ausgangsmoment [Nm]"), QStringLiteral("U/Hub")};
}

std::vector<ControlState> GearboxEnabling(const GearboxEnableInput& in) {
    // Without the gearbox the block is enabled as for kind 0.
    const int kind = in.available ? in.kind : 0;
    const bool any = kind != 0;
    const bool values = any && in.userDefined;
    // The four travel and signal entries take their first flag from the absence of a transmitter.
    // Ratio, factor and both maxima need a user-defined gearbox of a real kind.
    std::vector<ControlState> s = {
        {IDC_GEAR_KIND, true, in.available},
        {IDC_GEAR_TYPE, true, any},
        {IDC_GEAR_RATIO, true, values},
        {IDC_GEAR_FACTOR, true, values},
        {IDC_GEAR_MAX_OUTPUT, true, values},
        {IDC_GEAR_MAX_INPUT, true, values},
        {IDC_GEAR_CAP_TRAVEL, !in.transmitter, true},
        {IDC_GEAR_TRAVEL, !in.transmitter, any},
        {IDC_GEAR_CAP_SIGNAL, !in.transmitter, true},
        {IDC_GEAR_SIGNAL, !in.transmitter, true},
    };
    return s;
}

std::optional<EditLimits> GearboxEditLimits(unsigned id, int kind) {
    // Kinds outside 1..3 have no limits. Each table is indexed by kind - 1, so kind 2 limits the
    // factor to 1..5000.
    if (kind < 1 || kind > 3) return std::nullopt;
    const size_t k = size_t(kind - 1);
    switch (id) {
        case IDC_GEAR_MAX_INPUT:
            return EditLimits{1, 1000};
        case IDC_GEAR_FACTOR: {
            static const EditLimits l[] = {{0.1, 500}, {1, 5000}, {1, 100}};
            return l[k];
        }
        case IDC_GEAR_TRAVEL: {
            static const EditLimits l[] = {{0.1, 9900}, {1, 360}, {1, 10000}};
            return l[k];
        }
        case IDC_GEAR_MAX_OUTPUT: {
            static const EditLimits l[] = {{1, 50000}, {10, 500000}, {1, 1000}};
            return l[k];
        }
        case IDC_GEAR_RATIO: {
            static const EditLimits l[] = {{1, 100}, {1, 10000}, {1, 100}};
            return l[k];
        }
        default:
            return std::nullopt;
    }
}

GearboxValues GearboxValuesOfSet(int kind) {
    GearboxValues v;
    // Outside 1..3 the default-constructed values come back, and nothing is read from the set.
    if (kind < 1 || kind > 3) return v;
    const auto k = uint8_t(kind);
    v.ratio = GetAdditionalGearboxRatio(k);
    v.factor = GetAdditionalGearboxFactor(k);
    v.maxOutput = GetAdditionalGearboxMaxOutput(k);
    v.travel = GetAdditionalGearboxTravel(k);
    v.maxInputSpeed = g_ParameterSet.wAddGearboxMaxInputSpeed;
    return v;
}

void StoreGearboxValues(int kind, const GearboxValues& v) {
    ParameterSet& ps = g_ParameterSet;
    if (kind < 1 || kind > 3) return;  // no gearbox: its values stay as they are
    // Every kind 1..3 stores the maximum input speed, saturated at 16 bits.
    ps.wAddGearboxMaxInputSpeed = uint16_t(std::min(v.maxInputSpeed, 65535u));
    // Each kind keeps its own fixed-point scale: kind 1 stores ratio and factor in hundredths and
    // turns per stroke in tenths. Kind 2 stores the factor in tenths and the output in tens, so
    // 2345 Nm is stored as 235.
    switch (kind) {
        case 1:
            ps.nAddGearboxRatio = RoundTo<uint32_t>(v.ratio * 100.0);
            ps.nAddGearboxFactor = RoundTo<uint32_t>(v.factor * 100.0);
            ps.nAddGearboxMaxOutput = RoundTo<uint32_t>(v.maxOutput);
            ps.nTurnsPerStroke = RoundTo<uint32_t>(v.travel * 10.0);
            break;
        case 2:
            ps.nAddGearboxRatio = RoundTo<uint32_t>(v.ratio);
            ps.nAddGearboxFactor = RoundTo<uint32_t>(v.factor * 10.0);
            ps.nAddGearboxMaxOutput = RoundTo<uint32_t>(v.maxOutput / 10.0);
            ps.wSwivelAngle = RoundTo<uint16_t>(v.travel);
            break;
        // Only kind 3 reaches here, because of the range check above; it stores pitch and factor
        // in tenths.
        default:
            ps.wLinearPitch = RoundTo<uint16_t>(v.ratio * 10.0);
            ps.wLinearFactor = RoundTo<uint16_t>(v.factor * 10.0);
            ps.wLinearMaxForce = RoundTo<uint16_t>(v.maxOutput);
            ps.wLinearStroke = RoundTo<uint16_t>(v.travel);
            break;
    }
}

}  // namespace einstellungen
