#pragma once
// The line graph: CGraph drawn as background, title and axes, then each series as a polyline
// in its colour, optionally with a small circle at every point but the first.

#include "controls/Graph.h"

class CXYLineGraph : public CGraph {
public:
    CXYLineGraph();
    ~CXYLineGraph() override;

    // Draws the whole graph over an area of `area` pixels from (0, 0).
    void Draw(plat::DrawContext& dc, QSize area);

    bool m_bMarkers = false;  // a circle at each point (written directly by users)
};
