/*
 * Copies a GraphDescription into a new CXYLineGraph through its setters and series calls.
 * DrawGraph builds a fresh graph for each call and drops it after drawing, so the range clamping
 * done while drawing never carries into the description or into the next paint.
 */
#include "controls/GraphDescription.h"

std::unique_ptr<CXYLineGraph> BuildGraph(const GraphDescription& d) {
    auto graph = std::make_unique<CXYLineGraph>();
    graph->SetCharSet(d.charset);
    graph->SetTitle(d.title);
    graph->SetLegendTitle(d.legendTitle);
    graph->SetXAxisTitle(d.xAxisTitle);
    graph->SetYAxisTitle(d.yAxisTitle);
    graph->SetGrid(d.grid);
    graph->SetXAxisScale(d.xScale);
    graph->m_bMarkers = d.markers;
    graph->m_bXDecimals = d.xDecimals;
    graph->SetAxisRange(d.xMin, d.xMax, d.yMin, d.yMax);
    graph->SetTickSteps(d.xStep, d.yStep);
    for (const GraphSeriesDescription& s : d.series) {
        graph->NewSeries();
        for (const CGraphPoint& p : s.points) graph->AddPoint(p.x, p.y);
        graph->SetSeriesColor(s.color);
        graph->AddSeries();
    }
    return graph;
}

void DrawGraph(const GraphDescription& description, plat::DrawContext& dc, QSize area) {
    BuildGraph(description)->Draw(dc, area);
}
