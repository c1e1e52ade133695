// CGraph::DrawAxes: where the origin lies (from the signs of the data), the clamped range, the
// plot size and tick spacing that the series drawing uses, and the axes, captions, tick marks,
// value labels and grid, all placed in pixels from the metrics of the fonts involved.

#include <algorithm>
#include <cmath>

#include "controls/Graph.h"

using plat::DrawContext;
using plat::PenSpec;

namespace {

enum Sign { kPositive = 0, kNegative = 1, kBoth = 2, kNone = 3 };

// The data extremes always include 0.
Sign SignOf(double dataMin, double dataMax) {
    // Example: extremes 0 and 5 give kPositive, -3 and 0 kNegative, -3 and 5 kBoth, and 0 and 0
    // kNone.
    if (dataMin >= 0 && dataMax > 0) return kPositive;
    if (dataMax <= 0 && dataMin < 0) return kNegative;
    if (dataMin < 0 && dataMax > 0) return kBoth;
    return kNone;
}

// Layout by the sign of x (row) and of y (column).
constexpr int kLayouts[3][3] = {{1, 2, 7}, {3, 4, 8}, {5, 6, 9}};

// Clamps a range to the side of 0 that the data occupy.
void ClampRange(Sign sign, double& low, double& high) {
    for (double* v : {&low, &high}) {
        if (sign == kPositive && *v < 0) *v = 0;
        if (sign == kNegative && *v > 0) *v = 0;
    }
}

QString Format(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

int Len(const QString& text) {
    return int(text.size());
}

bool InList(int layout, std::initializer_list<int> layouts) {
    return std::find(layouts.begin(), layouts.end(), layout) != layouts.end();
}

// Share of an axis of length `length` on the negative (or positive) side of 0. It divides by
// the tick count, not by the range (so it is the position of 0 only for a step of 1).
int Share(double part, double low, double high, double step, int length) {
    // Example: part 2, range -2 to 8, step 1, length 300 gives 2 / 10 * 300 = 60 pixels.
    return GraphTrunc(part / ((high - low) / step) * length);
}

bool UsableStep(double step) {
    return std::isfinite(step) && step > 0;
}

}  // namespace

void CGraph::DrawAxes(DrawContext& dc) {
    dc.SetTextColor(plat::RGB(0, 0, 0));

    // Layout and clamping.
    const Sign xs = SignOf(m_dDataXMin, m_dDataXMax), ys = SignOf(m_dDataYMin, m_dDataYMax);
    // If either axis has no data off 0, layout 1 is used, or 2 when the y data are all at or below
    // 0 with some below; the range is then not clamped.
    if (xs == kNone || ys == kNone) {
        m_nLayout = (m_dDataYMax <= 0 && m_dDataYMin < 0) ? 2 : 1;
    } else {
        // Example: x data from -4 to 6 (row kBoth) and y data from 0 to 9 (column kPositive) give
        // layout 5.
        m_nLayout = kLayouts[xs][ys];
        ClampRange(xs, m_dXMin, m_dXMax);
        ClampRange(ys, m_dYMin, m_dYMax);
    }
    const int layout = m_nLayout;
    const int B = m_nBottomLine, PW0 = m_nPlotWidth, PH0 = m_nPlotHeight;
    const double xmin = m_dXMin, xmax = m_dXMax, ymin = m_dYMin, ymax = m_dYMax;
    // Nx and Ny give the pixel share of the negative side of an axis, Px and Py that of the
    // positive side.
    auto Nx = [&](int length) { return Share(0 - xmin, xmin, xmax, m_dXStep, length); };
    auto Px = [&](int length) { return Share(xmax, xmin, xmax, m_dXStep, length); };
    auto Ny = [&](int length) { return Share(0 - ymin, ymin, ymax, m_dYStep, length); };
    auto Py = [&](int length) { return Share(ymax, ymin, ymax, m_dYStep, length); };

    // Margins from the width of the y labels.
    const plat::FontSpec yLabelFont = GraphFont(m_nYLabelHeight, plat::FW_BOLD);
    dc.SelectFont(yLabelFont);
    const int d = dc.GetTextMetrics().aveCharWidth;
    // dL, the width of ymax written with one decimal, is the margin kept for the y labels.
    const int L = Len(Format(ymax, 1));
    const int dL = GraphTrunc(double(d) * L);
    const int PH = PH0 - 50;
    int ox = 0, oy = 0, PW = 0;
    // Layouts 1, 2, 7 put the y axis left after the margin, 3, 4, 8 right, and 5, 6, 9 at the
    // negative x share; 1, 3, 5 put the x axis 50 pixels above the bottom line, 2, 4, 6 near the
    // top, and 7, 8, 9 at the negative y share. Example for layout 1 with B 375, PW0 595, dL 28:
    // origin (78, 325), plot width 512.
    switch (layout) {
        case 1:
            ox = dL + 50, oy = B - 50, PW = PW0 - (dL + 55);
            break;
        case 2:
            ox = dL + 50, oy = B - PH0 + 50, PW = PW0 - (dL + 55);
            break;
        case 3:
            ox = PW0 - dL - 50, oy = B - 50, PW = PW0 - dL - 55;
            break;
        case 4:
            ox = PW0 - dL - 50, oy = B - PH0 + 50, PW = PW0 - dL - 55;
            break;
        case 5:
            ox = Nx(PW0) + dL + 5, oy = B - 50, PW = PW0 - (dL + 50);
            break;
        case 6:
            ox = Nx(PW0) + dL + 20, oy = B - PH0 + 50, PW = PW0 - (dL + 50);
            break;
        case 7:
            ox = dL + 50, oy = B - Ny(PH) - 50, PW = PW0 - (dL + 55);
            break;
        case 8:
            ox = PW0 - dL - 50, oy = B - Ny(PH) - 50, PW = PW0 - dL - 55;
            break;
        default:
            ox = Nx(PW0) + dL + 20, oy = B - Ny(PH) - 50, PW = PW0 - (dL + 50);
            break;
    }
    m_nOriginX = ox;
    m_nOriginY = oy;
    m_nPlotWidth = PW;
    m_nPlotHeight = PH;

    // Axes.
    const PenSpec entryPen = dc.SelectPen({plat::RGB(0, 0, 0), 2});
    // The y axis runs up from the origin for positive-only y, down for negative-only y, and
    // otherwise from the positive share above to the negative share below.
    const bool yUp = InList(layout, {1, 3, 5}), yDown = InList(layout, {2, 4, 6});
    if (yUp) {
        dc.MoveTo(ox, oy), dc.LineTo(ox, oy - PH);
    } else if (yDown) {
        dc.MoveTo(ox, oy), dc.LineTo(ox, oy + PH);
    } else {
        dc.MoveTo(ox, oy - Py(PH)), dc.LineTo(ox, oy + Ny(PH));
    }
    // The x axis runs right in layouts 1, 2, 7, left to x 10 in 3 and 8, left by the plot width in
    // 4, and otherwise from the positive share on the right to the negative share on the left.
    if (InList(layout, {1, 2, 7})) {
        dc.MoveTo(ox, oy), dc.LineTo(ox + PW, oy);
    } else if (InList(layout, {3, 8})) {
        dc.MoveTo(ox, oy), dc.LineTo(10, oy);
    } else if (layout == 4) {
        dc.MoveTo(ox, oy), dc.LineTo(ox - PW, oy);
    } else {
        dc.MoveTo(ox + Px(PW), oy), dc.LineTo(ox - Nx(PW), oy);
    }
    dc.SelectPen(entryPen);

    // Caption fonts: the longer side's caption is fitted.
    const int Ly = Len(m_strYAxisTitle), Lx = Len(m_strXAxisTitle);
    // With the width larger, the y caption is fitted to the height; otherwise the x caption is
    // fitted to the width. Either is shrunk only past 6 pixels per character.
    int f = 13;
    if (PW > PH) {
        if (6 * int64_t(Ly) > PH) f = ShrinkFontHeight(f, Ly, PH);
    } else if (6 * int64_t(Lx) > PW) {
        f = ShrinkFontHeight(f, Lx, PW);
    }
    const plat::FontSpec xCaptionFont = GraphFont(f + 3, plat::FW_SEMIBOLD);
    const plat::FontSpec yCaptionFont = GraphFont(f, plat::FW_SEMIBOLD, 900);

    dc.SelectFont(yCaptionFont);
    int cw = dc.GetTextMetrics().aveCharWidth;
    // yCapLen, the y caption's pixel length, centres it along the axis; rightCaption places it
    // past the labels and plot in layouts 3, 4 and 8.
    const int yCapLen = GraphTrunc(double(cw) * Ly), rightCaption = L * cw + PW + 30;
    switch (layout) {
        case 1:
        case 5:
            dc.TextOut(10, oy + yCapLen / 2 - PH / 2, m_strYAxisTitle);
            break;
        case 2:
        case 6:
            dc.TextOut(10, oy + PH / 2 + yCapLen / 2, m_strYAxisTitle);
            break;
        case 3:
            dc.TextOut(rightCaption, yCapLen / 2 + oy - PH / 2, m_strYAxisTitle);
            break;
        case 4:
            dc.TextOut(rightCaption, yCapLen / 2 + oy + PH / 2, m_strYAxisTitle);
            break;
        case 8:
            dc.TextOut(rightCaption, oy + yCapLen / 2, m_strYAxisTitle);
            break;
        default:
            dc.TextOut(10, oy + yCapLen / 2, m_strYAxisTitle);
            break;
    }

    dc.SelectFont(xCaptionFont);
    cw = dc.GetTextMetrics().aveCharWidth;
    const int halfX = (Lx / 2) * cw;
    const bool captionAtTop = InList(layout, {2, 4, 6});
    const int xCapTop = captionAtTop ? oy - 50 : B - 11;
    if (InList(layout, {1, 2, 7}))
        dc.TextOut(ox + PW / 2 - halfX, xCapTop, m_strXAxisTitle);
    else if (InList(layout, {3, 4, 8}))
        dc.TextOut(ox - halfX - PW / 2, xCapTop, m_strXAxisTitle);
    else
        dc.TextOut(PW / 2 - halfX + 50, xCapTop, m_strXAxisTitle);

    // Tick counts and spacing.
    double nx = m_bXScale ? (xmax - xmin) / m_dXStep : xmax - xmin;
    // Without the x scale nx is the raw range. A count just under a whole number, such as 9.995,
    // becomes 10.005, so the loops reach the last tick.
    if (nx - std::trunc(nx) > 0.99) nx += 0.01;
    double ny = (ymax - ymin) / m_dYStep;
    // Half of the longer x extreme label, in caption-font widths, is kept free at the end of the x
    // axis.
    const int Lw = std::max(Len(Format(xmax, 1)), Len(Format(xmin, 1)));
    // A non-positive or non-finite step, or an infinite, NaN or zero count, marks the axis
    // unusable and leaves its spacing at 0, so none of its ticks are drawn.
    m_bXUsable = UsableStep(m_dXStep) && std::isfinite(nx) && nx != 0;
    m_bYUsable = UsableStep(m_dYStep) && std::isfinite(ny) && ny != 0;
    // Example: PH 250 and y from 0 to 10 by 2 give ny 5 and a tick every 50 pixels.
    m_nYTickSpace = m_bYUsable ? GraphTrunc(PH / ny) : 0;
    m_nXTickSpace = m_bXUsable ? GraphTrunc((PW - (Lw / 2) * double(cw)) / nx) : 0;
    m_dXTicks = nx = std::fabs(nx);
    m_dYTicks = ny = std::fabs(ny);
    const int sx = m_nXTickSpace, sy = m_nYTickSpace;
    // Ticks closer than a pixel would be a smear (and, for huge ranges, millions of labels);
    // ticks further out than the drawing area is wide or high are never seen.
    const int tickLimit = std::max(m_area.width(), m_area.height()) + 1;
    const bool yTicks = m_bYUsable && sy >= 1, xTicks = m_bXUsable && sx >= 1 && m_bXScale;
    // Tick i away from an origin, kept within int range whatever the spacing.
    auto at = [](int origin, int i, int spacing) { return GraphTrunc(origin + double(i) * spacing); };

    // Y ticks, grid and labels.
    dc.SelectFont(yLabelFont);
    // yLabelLeft and yTick read tm by reference, so they must run before tm takes the x label
    // metrics.
    plat::TextMetric tm = dc.GetTextMetrics();
    // Right-aligns the label 10 pixels left of the axis in layouts 1, 2, 7, starts it 10 pixels
    // right in 3, 4, 8, and otherwise ends it left of the negative x share.
    auto yLabelLeft = [&](const QString& text) {
        const int w = Len(text) * tm.aveCharWidth;
        if (InList(layout, {1, 2, 7})) return ox - w - 10;
        if (InList(layout, {3, 4, 8})) return ox + 10;
        if (layout == 9) return ox - Nx(PW) - w - 10;
        return ox - Nx(PW) - w - 5;
    };
    auto yTick = [&](int y, double value) {
        if (m_bXScale) {
            dc.MoveTo(ox - 4, y);
            dc.LineTo(InList(layout, {5, 6, 9}) ? ox + 4 : ox + 3, y);
        }
        if (m_bGrid) {
            // The grid uses a 1-pixel grey pen, and the previous pen comes back for the next tick
            // mark.
            const PenSpec previous = dc.SelectPen({plat::RGB(128, 128, 128), 1});
            if (InList(layout, {1, 2, 7})) {
                dc.MoveTo(ox, y), dc.LineTo(ox + PW, y);
            } else if (InList(layout, {3, 4, 8})) {
                dc.MoveTo(ox, y), dc.LineTo(ox - PW, y);
            } else {
                dc.MoveTo(ox - PW / 2, y), dc.LineTo(ox + PW / 2, y);
            }
            dc.SelectPen(previous);
        }
        const QString text = Format(value, 1);
        dc.TextOut(yLabelLeft(text), y - tm.height / 2, text);
    };
    if (yTicks) {
        if (yUp) {
            // Example: oy 325, sy 50, ymin 0, step 2: ticks at y 275, 225 and on, labelled 2.0,
            // 4.0, at most ny and tickLimit of them.
            for (int i = 1; i <= tickLimit && i <= ny; ++i) yTick(at(oy, -i, sy), ymin + i * m_dYStep);
        } else if (yDown) {
            for (int i = 1; i <= tickLimit && i <= ny; ++i) yTick(at(oy, i, sy), ymax - i * m_dYStep);
        } else {
            // With y on both sides, ticks count out from 0 in steps, upward for the positive range
            // and downward for the negative range.
            for (int i = 1; i <= tickLimit && i <= ymax / m_dYStep; ++i) yTick(at(oy, -i, sy), i * m_dYStep);
            for (int i = 1; i <= tickLimit && i <= (0 - ymin) / m_dYStep; ++i) yTick(at(oy, i, sy), -(i * m_dYStep));
        }
    }
    const QString yOrigin = ymin > 0 ? Format(ymin, layout == 9 ? 0 : 1) : QStringLiteral("0.0");
    dc.TextOut(yLabelLeft(yOrigin), oy - tm.height / 2, yOrigin);

    // X ticks and labels.
    dc.SelectFont(GraphFont(m_nXLabelHeight, plat::FW_BOLD));
    tm = dc.GetTextMetrics();
    // X labels go 10 pixels below the axis for positive-only y, above it for negative-only y, and
    // below the negative y share otherwise.
    const int xLabelTop = InList(layout, {1, 3, 5})   ? oy + 10
                          : InList(layout, {2, 4, 6}) ? oy - tm.height - 10
                                                      : oy + Ny(PH) + 10;
    const int xDecimals = (layout == 1 && !m_bXDecimals) ? 0 : 1;
    auto xTick = [&](int x, double value) {
        dc.MoveTo(x, oy + 3);
        dc.LineTo(x, oy - 4);
        const QString text = Format(value, xDecimals);
        dc.TextOut(x - (Len(text) * tm.aveCharWidth) / 2, xLabelTop, text);
    };
    if (xTicks) {
        // Ticks go right, labelled up from xmin, in 1, 2, 7; left, labelled down from xmax, in 3,
        // 4, 8; and both ways from 0 otherwise.
        if (InList(layout, {1, 2, 7})) {
            for (int i = 1; i <= tickLimit && i <= nx; ++i) xTick(at(ox, i, sx), xmin + i * m_dXStep);
        } else if (InList(layout, {3, 4, 8})) {
            for (int i = 1; i <= tickLimit && i <= nx; ++i) xTick(at(ox, -i, sx), xmax - i * m_dXStep);
        } else {
            for (int i = 1; i <= tickLimit && i <= xmax / m_dXStep; ++i) xTick(at(ox, i, sx), i * m_dXStep);
            for (int i = 1; i <= tickLimit && i <= (0 - xmin) / m_dXStep; ++i) xTick(at(ox, -i, sx), -(i * m_dXStep));
        }
    }
    if (m_bXScale) {
        const QString xOrigin = xmin > 0 ? Format(xmin, 1) : QStringLiteral("0.0");
        dc.TextOut(ox - (tm.aveCharWidth * Len(xOrigin)) / 2, xLabelTop, xOrigin);
    }
}
