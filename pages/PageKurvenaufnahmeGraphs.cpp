#include "pages/PageKurvenaufnahmeGraphs.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>

#include "model/ParameterSet.h"
#include "model/VariantFlags.h"
#include "platform/Strings.h"

namespace {

constexpr unsigned IDS_FORCE_KN = 10463;
constexpr unsigned IDS_TRAVEL = 10469;
constexpr unsigned IDS_TORQUE_NM = 32801;
constexpr unsigned IDS_DIRECTION_CLOSE = 32805;
constexpr unsigned IDS_DIRECTION_OPEN = 32807;

struct Ratio {
    char16_t size;
    int dividend;
    int divisor;
};

// Linear actuators (type B), by the 6th character.
constexpr Ratio kLinear[] = {{u'1', 7700, 20},   {u'2', 15400, 40},  {u'3', 25000, 80},
                             {u'4', 45000, 175}, {u'5', 90000, 350}, {u'6', 152000, 700}};
// Part-turn actuators (type C) by the 6th character: the first table, and the second one for
// a 5th character '0' or '1'.
constexpr Ratio kPartTurn[] = {{u'0', 180, 20}, {u'1', 330, 20}, {u'2', 700, 40}, {u'3', 1500, 80}, {u'4', 3400, 175}};
constexpr Ratio kPartTurnSecond[] = {{u'0', 270, 30},  {u'1', 500, 30},   {u'3', 500, 30},
                                     {u'4', 1112, 60}, {u'5', 2334, 125}, {u'6', 4778, 250}};

template <size_t N>
const Ratio* Find(const Ratio (&table)[N], char16_t size) {
    for (const Ratio& r : table)
        if (r.size == size) return &r;
    return nullptr;
}

char16_t At(const QString& text, int i) {
    return i < text.size() ? text[i].unicode() : u'\0';
}

int ClampToInt(double v) {
    if (!std::isfinite(v)) return v > 0 ? INT_MAX : 0;
    return int(std::clamp(v, double(INT_MIN), double(INT_MAX)));
}

double Finite(double v) {
    return std::isfinite(v) ? v : 0.0;
}

}  // namespace

TorqueCurveScale ComputeTorqueCurveScale(const QString& curveOrderNumber, bool curvePresent) {
    TorqueCurveScale scale;
    if (!curvePresent) return scale;
    const QString own = QString::fromUtf16(
        g_ParameterSet.szOrderNumber,
        std::find(std::begin(g_ParameterSet.szOrderNumber), std::end(g_ParameterSet.szOrderNumber), u'\0') -
            std::begin(g_ParameterSet.szOrderNumber));
    const bool ownSet = curveOrderNumber == own;
    const VariantFlags& vf = g_VariantFlags;
    // The type of the set's own curves comes from the decoded variant flags; the part-turn
    // column always from the control-type digit (5th character), so one order number gives
    // one factor whoever's curves they are.
    const char16_t type = ownSet ? (vf.bRotary     ? u'A'
                                    : vf.bLinear   ? u'B'
                                    : vf.bPartTurn ? u'C'
                                                   : 0)
                                 : At(curveOrderNumber, 2);
    const bool secondColumn = At(curveOrderNumber, 4) == u'0' || At(curveOrderNumber, 4) == u'1';
    const char16_t size = At(curveOrderNumber, 5);
    const Ratio* ratio = nullptr;
    if (type == u'B')
        ratio = Find(kLinear, size);
    else if (type == u'C')
        ratio = secondColumn ? Find(kPartTurnSecond, size) : Find(kPartTurn, size);
    if (ratio) {
        const int64_t dividend = ownSet ? int64_t(vf.nNominalTorque) : ratio->dividend;
        scale.nQuotient = int(std::min<int64_t>(dividend / ratio->divisor, INT_MAX));
    }
    scale.factor = scale.nQuotient;
    if (type == u'B') {
        scale.bKN = 1;
        scale.factor = scale.nQuotient / 1000.0;
    }
    return scale;
}

TorqueCurveAxis ComputeTorqueCurveAxis(double largestScaled) {
    static constexpr double kSteps[] = {1, 2.5, 5, 10, 25, 50, 100, 250, 500, 1000, 2500, 5000, 10000};
    constexpr int kCount = int(std::size(kSteps));
    const double g = ClampToInt(largestScaled) * 1.25;
    const double h = g / 5;
    int k = 0;
    while (k < kCount && kSteps[k] < h) ++k;
    TorqueCurveAxis axis;
    if (k == kCount)
        axis.step = kSteps[kCount - 1];  // larger curves get more ticks, not a step past the table
    else if (k == 0)
        axis.step = kSteps[0];
    else
        axis.step = (kSteps[k] - h < h - kSteps[k - 1]) ? kSteps[k] : kSteps[k - 1];
    axis.max = (double(ClampToInt(g / axis.step)) + 1) * axis.step;
    return axis;
}

plat::COLORREF TorqueCurveColor(int curve) {
    static constexpr plat::COLORREF kColors[] = {plat::RGB(255, 0, 0), plat::RGB(0, 255, 0), plat::RGB(0, 0, 255)};
    return kColors[std::clamp(curve, 0, 2)];
}

std::array<GraphDescription, 2> TorqueCurveGraphs(const TorqueCurves& curves, const TorqueCurveScale& scale,
                                                  const TorqueCurveChoice& choice) {
    // The actuator reports opening torques negative. Both charts show the amount of the
    // torque over 0..maximum: a negative series would turn the chart upside down (origin at
    // the top, the range clamped to nothing) and format its axis differently from the other.
    // Arrays of curve k: travel and torque "Auf" at 2k and 2k + 1, "Zu" at 6 + 2k and 7 + 2k.
    using Samples = std::array<double, kTorqueCurveSamples>;
    auto travel = [&](int graph, int k) -> const Samples& {
        return curves.adCurve[size_t((graph == kGraphOpen ? 0 : 6) + 2 * k)];
    };
    auto torque = [&](int graph, int k) -> const Samples& {
        return curves.adCurve[size_t((graph == kGraphOpen ? 1 : 7) + 2 * k)];
    };

    double largest = 0;
    for (int k = 0; k < kTorqueCurveCharts; ++k) {
        if (!choice.visible[size_t(k)]) continue;
        for (int graph : {kGraphOpen, kGraphClose})
            for (double v : torque(graph, k)) largest = std::max(largest, std::fabs(Finite(v)));
    }
    const TorqueCurveAxis axis = ComputeTorqueCurveAxis(largest * scale.factor);

    std::array<GraphDescription, 2> out;
    for (int graph : {kGraphOpen, kGraphClose}) {
        GraphDescription& d = out[size_t(graph)];
        d.title = plat::LoadResString(graph == kGraphOpen ? IDS_DIRECTION_OPEN : IDS_DIRECTION_CLOSE);
        d.legendTitle.clear();
        d.grid = true;
        d.xAxisTitle = plat::LoadResString(IDS_TRAVEL);
        d.yAxisTitle = plat::LoadResString(scale.bKN ? IDS_FORCE_KN : IDS_TORQUE_NM);
        d.charset = choice.charset;
        d.xMin = -10, d.xMax = 100, d.yMin = 0, d.yMax = axis.max;
        d.xStep = 10, d.yStep = axis.step;
        if (choice.difference) continue;
        for (int k = 0; k < kTorqueCurveCharts; ++k) {
            if (!choice.visible[size_t(k)]) continue;
            GraphSeriesDescription series;
            series.color = TorqueCurveColor(k);
            const auto& x = travel(graph, k);
            const auto& y = torque(graph, k);
            for (int i = 0; i < kTorqueCurveSamples; ++i)
                series.points.push_back(
                    {std::max(0.0, Finite(x[size_t(i)])), std::fabs(Finite(y[size_t(i)])) * scale.factor});
            d.series.push_back(std::move(series));
        }
    }
    return out;
}
