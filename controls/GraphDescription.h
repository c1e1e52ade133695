#pragma once
// What a graph shows, as plain data: texts, options, range, steps and series. A graph frame
// keeps one and builds its CXYLineGraph from it at every paint, in the graph's calling order
// (options, range and steps, then each series begun, filled, coloured and added).

#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "controls/XYLineGraph.h"

struct GraphSeriesDescription {
    plat::COLORREF color = plat::RGB(0, 0, 0);
    std::vector<CGraphPoint> points;
};

struct GraphDescription {
    QString title;
    QString legendTitle;
    QString xAxisTitle;
    QString yAxisTitle;
    uint8_t charset = 0;
    bool grid = false;
    bool xScale = true;
    bool markers = false;
    bool xDecimals = false;
    double xMin = 0.0, xMax = 0.0, yMin = 0.0, yMax = 0.0;
    double xStep = 1.0, yStep = 1.0;
    std::vector<GraphSeriesDescription> series;
};

std::unique_ptr<CXYLineGraph> BuildGraph(const GraphDescription& description);
// Builds the graph and draws it over `area`.
void DrawGraph(const GraphDescription& description, plat::DrawContext& dc, QSize area);
