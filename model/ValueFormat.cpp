/*
 * Turns numbers into display text using printf-style C formats and computes the tripping torque of
 * a step. The overloads that read the globals take the type letter (order-number position 2), the
 * size digit (position 5) and the gearbox kind from g_ParameterSet and pass them to the explicit
 * overloads. The file also checks a converter class against the set's load and matches the five
 * output signals to a preset.
 */
#include "model/ValueFormat.h"

#include <cmath>

#include "model/ParameterSet.h"
#include "model/SignalOutputPresets.h"
#include "model/SpeedConversion.h"
#include "model/ValueText.h"
#include "model/VariantFlags.h"
#include "platform/Strings.h"

namespace {

QString Printf(const char* format, double v) {
    return QString::asprintf(format, v);
}

}  // namespace

double RoundForDisplay(double x) {
    // For example, 123.6 gives 124, 12.34 gives 12.3 and 1.234 gives 1.23.
    if (x >= 100.0) return std::round(x);
    if (x >= 10.0) return std::round(x * 10.0) / 10.0;
    return std::round(x * 100.0) / 100.0;
}

QString FormatAutoDecimals(double x) {
    if (std::isnan(x)) return QString();
    const float f = float(x);
    // The whole-number test runs on the float value. A double just off a whole number that rounds
    // to it as a float, such as 2.0000001, therefore prints as "2".
    if (f - std::trunc(f) == 0.0f || x >= 100.0) return Printf("%.0f", x);
    if (x < 10.0) return Printf("%.2f", x);
    return Printf("%.1f", x);
}

QString FormatDeciSeconds(double v) {
    return Printf("%.1f s", v / 10.0);
}

QString FormatDeciValue(float v) {
    if (!(g_ParameterSet.wElectronicUnit & 0x100) || v == kNoValue) return QString();
    // For example, 237 tenths print as "24".
    return Printf("%.0f", double(v) / 10.0);
}

QString FormatCentiValue(float v, int withUnit) {
    if (v == kNoValue) return QString();
    QString text = Printf("%.0f", double(v) / 100.0);
    if (withUnit) text += QStringLiteral(" °C");
    return text;
}

QString SetFirstLetterCase(const QString& text, int upper) {
    if (text.isEmpty()) return text;
    const QChar c = text.at(0);
    QString out = text;
    if (upper && c >= QLatin1Char('a') && c <= QLatin1Char('z')) out[0] = c.toUpper();
    if (!upper && c >= QLatin1Char('A') && c <= QLatin1Char('Z')) out[0] = c.toLower();
    return out;
}

double CalcTrippingTorque(int step, uint32_t nominal, int inKilo, int factor) {
    return CalcTrippingTorque(step, nominal, inKilo, factor, g_ParameterSet.szOrderNumber[2],
                              g_ParameterSet.byAddGearboxKind);
}

double CalcTrippingTorque(int step, uint32_t nominal, int inKilo, int factor, char16_t typeLetter, int gearKind) {
    // Step 0 gives factor 10 (100 %) and step 1 gives 9 (90 %). Step 1 of nominal 100 without a
    // gearbox is 90, or 0.09 with inKilo.
    const double f = 10.0 - step;
    const double n = double(nominal);
    if (gearKind == 0 || typeLetter != u'A') {
        const double v = f * n / 10.0;
        return inKilo ? v / 1000.0 : v;
    }
    if (!inKilo) {
        const double d = gearKind == 1 ? 2000.0 : 200.0;
        // Example for type A with a gearbox, step 0, factor 2, nominal 100 and kind 1:
        // 10*2*100*10/2000/5 = 2.
        return f * factor * n * 10.0 / d / 5.0;
    }
    // Factor 0 returns 0 here instead of dividing by zero. Step 0, nominal 100 and factor 5 give
    // 2*(10000/100) = 200.
    if (factor == 0) return 0.0;
    return 2.0 * (f * n * 10.0 / (double(factor) * 20.0));
}

QString FormatTrippingTorque(int step, uint32_t nominal, int inKilo, int factor) {
    return FormatTrippingTorque(step, nominal, inKilo, factor, g_ParameterSet.szOrderNumber[2],
                                g_ParameterSet.byAddGearboxKind, g_ParameterSet.szOrderNumber[5]);
}

QString FormatTrippingTorque(int step, uint32_t nominal, int inKilo, int factor, char16_t typeLetter, int gearKind,
                             char16_t sizeDigit) {
    const double v = CalcTrippingTorque(step, nominal, inKilo, factor, typeLetter, gearKind);
    return Printf(inKilo && sizeDigit != u'6' ? "%.1f" : "%.0f", v);
}

int CheckConverterLoadLimit(uint16_t connectedClass) {
    const char16_t* on = g_ParameterSet.szOrderNumber;
    // Only class 150 is judged. Any other class, or the letter A or D at order-number position 9,
    // gives 0.
    if (connectedClass != 150 || on[9] == u'A' || on[9] == u'D') return 0;
    // The load is a percentage of the nominal torque: 80 % of 100 gives 80, which passes for a
    // modulating type A.
    const double load = double(g_ParameterSet.byMaxTorquePercent) * g_VariantFlags.nNominalTorque / 100.0;
    const bool modulating = g_VariantFlags.bModulating != 0;
    switch (on[2]) {
        case u'A':
            if (modulating) return load <= 80.0 ? 1 : 0;
            return (load <= 60.0 || (load == 125.0 && on[8] == u'C')) ? 1 : 0;
        case u'B':
            return load <= 25000.0 ? 1 : 0;
        case u'C':
            return load <= (modulating ? 1500.0 : 2100.0) ? 1 : 0;
        default:
            return 0;
    }
}

int FindSignalOutputPreset() {
    const ParameterSet& ps = g_ParameterSet;
    const uint8_t outputs[5] = {ps.byOutputSignal1, ps.byOutputSignal2, ps.byOutputSignal3, ps.byOutputSignal4,
                                ps.byOutputSignal5};
    for (int p = 0; p < kSignalOutputPresetCount; ++p) {
        bool same = true;
        for (int i = 0; i < kSignalOutputPresetWidth; ++i) same = same && kSignalOutputPresets[p][i] == outputs[i];
        if (same) return p + 1;
    }
    return 0;
}

void DeriveMessageSet() {
    ParameterSet& ps = g_ParameterSet;
    // A non-zero message set is kept. When no preset matches, the field stays 0.
    if (ps.byMessageSet == 0) ps.byMessageSet = uint8_t(FindSignalOutputPreset());
}
