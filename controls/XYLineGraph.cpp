#include "controls/XYLineGraph.h"

CXYLineGraph::CXYLineGraph() = default;
CXYLineGraph::~CXYLineGraph() = default;

void CXYLineGraph::Draw(plat::DrawContext& dc, QSize area) {
    DrawTitle(dc, area);
    DrawAxes(dc);
    // Without a usable step and range on both axes no point has a place.
    if (!m_bXUsable || !m_bYUsable) return;
    for (const auto& series : m_series) {
        const plat::PenSpec oldPen = dc.SelectPen({series->color, 1});
        const plat::COLORREF oldBrush = dc.SelectBrush(series->color);
        int px0 = 0, py0 = 0;
        bool first = true;
        for (const CGraphPoint& p : series->points) {
            // The origin stands for the value 0 on both axes, in every layout.
            const int px = GraphTrunc(m_nOriginX + double(GraphTrunc(p.x * m_nXTickSpace / m_dXStep)));
            const int py = GraphTrunc(m_nOriginY - double(GraphTrunc(p.y * m_nYTickSpace / m_dYStep)));
            if (!first) {
                dc.MoveTo(px0, py0);
                dc.LineTo(px, py);
                if (m_bMarkers) dc.Arc(px - 2, py - 2, px + 3, py + 3, px + 3, py, px + 3, py);
            }
            px0 = px, py0 = py, first = false;
        }
        dc.SelectBrush(oldBrush);
        dc.SelectPen(oldPen);
    }
}
