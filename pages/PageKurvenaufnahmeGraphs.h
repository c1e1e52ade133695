#pragma once
// What the torque-curve page draws: the factor that turns curve samples into Nm (or kN for
// linear actuators), the y axis that fits the visible curves, and the two graphs, one per
// direction of travel. Pure functions of the curves, the parameter set and the page's choices;
// the curves themselves are only read.

#include <QString>
#include <array>

#include "controls/GraphDescription.h"
#include "model/TorqueCurveFile.h"

struct TorqueCurveScale {
    int nQuotient = 1;    // the integer factor of the actuator type and size
    double factor = 1.0;  // what samples are multiplied by (the quotient / 1000 in kN)
    int bKN = 0;          // linear actuator: force in kN
};

// The factor for curves of `curveOrderNumber`. When that is the loaded set's order number the
// type comes from the variant flags and the dividend is the set's nominal value. No curve
// present: factor 1.
TorqueCurveScale ComputeTorqueCurveScale(const QString& curveOrderNumber, bool curvePresent);

struct TorqueCurveAxis {
    double step = 1.0;
    double max = 1.0;
};

// The y axis for a largest scaled sample: a quarter of headroom, about five ticks of a step
// from 1-2.5-5 times a power of ten (at most 10000).
TorqueCurveAxis ComputeTorqueCurveAxis(double largestScaled);

struct TorqueCurveChoice {
    std::array<bool, kTorqueCurveCharts> visible{true, true, true};
    bool difference = false;  // the hidden difference box: no curves drawn
    uint8_t charset = 0;
};

enum TorqueCurveGraph { kGraphOpen = 0, kGraphClose = 1 };

// The graphs for the "Auf" direction (control 1212) and the "Zu" direction (1213). Negative
// travel and samples that are not finite are drawn as 0.
std::array<GraphDescription, 2> TorqueCurveGraphs(const TorqueCurves& curves, const TorqueCurveScale& scale,
                                                  const TorqueCurveChoice& choice);

// Curve colours: red, green, blue.
plat::COLORREF TorqueCurveColor(int curve);
