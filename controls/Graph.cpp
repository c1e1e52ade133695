/*
 * Implements CGraph's setup calls and the first step of drawing. NewSeries, AddPoint and
 * SetSeriesColor build a series in the pending slot, and AddSeries moves it into the list.
 * AddPoint also widens data extremes that start at 0. DrawTitle paints the background, sets origin
 * and plot size from the area and fits the title, leaving the plot height for DrawAxes.
 */
#include "controls/Graph.h"

#include <algorithm>
#include <cmath>

using plat::DrawContext;

namespace {
// Far beyond any screen or printer, small enough that sums of a few such values stay ints.
constexpr double kPixelLimit = 1.0e7;
}  // namespace

// Example: 3.9e9 becomes 10000000 and -2.7 becomes -2.
int GraphTrunc(double value) {
    if (std::isnan(value)) return 0;
    return int(std::clamp(value, -kPixelLimit, kPixelLimit));
}

CGraph::CGraph() = default;
CGraph::~CGraph() = default;

void CGraph::SetAxisRange(double xMin, double xMax, double yMin, double yMax) {
    m_dXMin = xMin;
    m_dXMax = xMax;
    m_dYMin = yMin;
    m_dYMax = yMax;
}

void CGraph::SetTickSteps(double xStep, double yStep) {
    m_dXStep = std::fabs(xStep);
    m_dYStep = std::fabs(yStep);
}

void CGraph::NewSeries() {
    m_pNewSeries = std::make_unique<CGraphSeries>();
    m_pCurrentSeries = m_pNewSeries.get();
}

void CGraph::AddPoint(double x, double y) {
    if (!m_pCurrentSeries) return;
    m_pCurrentSeries->points.push_back({x, y});
    if (x > m_dDataXMax) m_dDataXMax = x;
    if (x < m_dDataXMin) m_dDataXMin = x;
    if (y > m_dDataYMax) m_dDataYMax = y;
    if (y < m_dDataYMin) m_dDataYMin = y;
}

void CGraph::SetSeriesColor(plat::COLORREF color) {
    if (m_pCurrentSeries) m_pCurrentSeries->color = color;
}

void CGraph::AddSeries() {
    // m_pCurrentSeries still points at the moved series, so points and colour set afterwards still
    // reach it.
    if (m_pNewSeries) m_series.push_back(std::move(m_pNewSeries));
}

plat::FontSpec CGraph::GraphFont(int height, int weight, int escapement) const {
    // A negative height asks for the pixel size itself.
    plat::FontSpec font{m_strFontFace, -height, weight, false, false, m_byCharSet};
    font.escapement = escapement;
    return font;
}

int CGraph::ShrinkFontHeight(int height, int length, int room) {
    do {
        // Example: height 16, length 20, room 100: 14 gives 20*7=140 > 100, 12 gives 120 > 100, 10
        // gives 100, which fits, so the result is 10.
        height -= 2;
    } while (int64_t(length) * (height / 2) > room && height - 2 >= kMinFontHeight);
    return std::max(height, kMinFontHeight);
}

void CGraph::DrawTitle(DrawContext& dc, QSize area) {
    m_area = area;
    const int width = area.width(), height = area.height();
    const plat::COLORREF oldBrush = dc.SelectBrush(plat::RGB(255, 255, 255));
    dc.Rectangle(0, 0, width, height);
    dc.SelectBrush(oldBrush);

    m_nPlotHeight = height - 20;
    m_nPlotWidth = width - 5;
    m_nOriginX = 5;
    m_nOriginY = height - 25;
    m_nBottomLine = height - 25;

    const int length = int(m_strTitle.size());
    int fontHeight = 16;
    if (int64_t(m_nPlotWidth) < 8 * int64_t(length)) fontHeight = ShrinkFontHeight(fontHeight, length, m_nPlotWidth);
    dc.SelectFont(GraphFont(fontHeight, plat::FW_BOLD));
    const plat::TextMetric tm = dc.GetTextMetrics();
    dc.TextOut(width / 2 - tm.aveCharWidth * (length / 2), 10, m_strTitle);
    // The title's line height and a 20-pixel gap come off the plot height that DrawAxes starts
    // from.
    m_nPlotHeight -= tm.height + 20;
}
