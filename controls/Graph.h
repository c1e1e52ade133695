#pragma once
// A small x/y line-graph library: CGraph holds the texts, the axis ranges and tick steps, the
// drawing options and the series of points; CXYLineGraph (XYLineGraph.h) draws it all in one
// call into a drawing context: white background, title, axes with tick marks, value labels
// and an optional grid, then every series as a polyline in its own colour.
//
// A graph has no window and no persistence: its user builds one, fills it, draws it once and
// drops it. Drawing writes the computed fields (layout, origin, plot size, tick spacing) and
// may clamp the axis range to the layout chosen from the data, so a second drawing of the same
// object starts from the clamped range.
//
// The graph owns every series it creates: a series begun by NewSeries and never added is
// freed with the graph (or by the next NewSeries), and a second AddSeries of one series adds
// nothing.

#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/DrawContext.h"

struct CGraphPoint {
    double x = 0.0;
    double y = 0.0;
};

struct CGraphSeries {
    plat::COLORREF color = plat::RGB(0, 0, 0);  // pen of the polyline and of the markers
    std::vector<CGraphPoint> points;
    QString strLegend;  // not drawn by line graphs
    QString strName;    // not drawn by line graphs
};

class CGraph {
public:
    CGraph();
    virtual ~CGraph();
    CGraph(const CGraph&) = delete;
    CGraph& operator=(const CGraph&) = delete;

    // Character set of every font (kept for the fonts; Qt fonts cover every script).
    void SetCharSet(uint8_t charset) { m_byCharSet = charset; }
    void SetTitle(const QString& title) { m_strTitle = title; }
    void SetLegendTitle(const QString& title) { m_strLegendTitle = title; }
    void SetXAxisTitle(const QString& title) { m_strXAxisTitle = title; }
    void SetYAxisTitle(const QString& title) { m_strYAxisTitle = title; }
    void SetGrid(int bGrid) { m_bGrid = bGrid != 0; }
    // Off: no x tick marks, x labels or x origin label, and no y tick marks.
    void SetXAxisScale(int bScale) { m_bXScale = bScale != 0; }
    // Stored as given, without checking the order.
    void SetAxisRange(double xMin, double xMax, double yMin, double yMax);
    // Value per tick; stored positive.
    void SetTickSteps(double xStep, double yStep);

    // Begins a series (black until coloured); it joins the graph's list with AddSeries.
    void NewSeries();
    // Appends a point to the current series and widens the data extremes (which always
    // include 0). Without a current series the point is dropped.
    void AddPoint(double x, double y);
    void SetSeriesColor(plat::COLORREF color);
    // Puts the current series at the end of the list (series are drawn in list order).
    void AddSeries();

    // Background and title; leaves the plot size for the axes (first step of drawing).
    void DrawTitle(plat::DrawContext& dc, QSize area);
    // Layout, clamped range, origin, plot size, tick spacing, axes, captions, ticks, labels
    // and grid (second step of drawing).
    void DrawAxes(plat::DrawContext& dc);

    // Read access for the drawing and for tests.
    const std::vector<std::unique_ptr<CGraphSeries>>& Series() const { return m_series; }
    int GetLayout() const { return m_nLayout; }
    int GetOriginX() const { return m_nOriginX; }
    int GetOriginY() const { return m_nOriginY; }
    int GetPlotWidth() const { return m_nPlotWidth; }
    int GetPlotHeight() const { return m_nPlotHeight; }
    int GetXTickSpace() const { return m_nXTickSpace; }
    int GetYTickSpace() const { return m_nYTickSpace; }
    double GetXTicks() const { return m_dXTicks; }
    double GetYTicks() const { return m_dYTicks; }
    double GetXMin() const { return m_dXMin; }
    double GetXMax() const { return m_dXMax; }
    double GetYMin() const { return m_dYMin; }
    double GetYMax() const { return m_dYMax; }
    double GetXStep() const { return m_dXStep; }
    double GetYStep() const { return m_dYStep; }
    double GetDataXMin() const { return m_dDataXMin; }
    double GetDataXMax() const { return m_dDataXMax; }
    double GetDataYMin() const { return m_dDataYMin; }
    double GetDataYMax() const { return m_dDataYMax; }
    // Whether the drawing could place points on each axis (a usable step and range).
    bool XAxisUsable() const { return m_bXUsable; }
    bool YAxisUsable() const { return m_bYUsable; }

    // Height floor of the title and caption fonts when the texts do not fit.
    static constexpr int kMinFontHeight = 1;

    // Written directly by users (no setters).
    bool m_bXDecimals = false;  // layout 1: x labels with one decimal
    bool m_bOffScreen = false;  // kept for callers; Qt widgets are double-buffered already

protected:
    // The font of the graph's face; heights are pixel sizes.
    plat::FontSpec GraphFont(int height, int weight, int escapement = 0) const;
    // Lowers `height` by 2 (at least once) until `length` characters of half its height fit
    // into `room`, never below kMinFontHeight (so a negative room cannot loop for ever).
    static int ShrinkFontHeight(int height, int length, int room);

    CGraphSeries* m_pCurrentSeries = nullptr;
    QString m_strTitle = QStringLiteral("Graph");
    QString m_strLegendTitle = QStringLiteral("Legend");
    QString m_strXAxisTitle = QStringLiteral("X Axis");
    QString m_strYAxisTitle = QStringLiteral("Y Axis");
    double m_dXMax = 0.0, m_dXMin = 0.0, m_dYMax = 0.0, m_dYMin = 0.0;
    double m_dYStep = 1.0, m_dXStep = 1.0;
    double m_dXTicks = 0.0, m_dYTicks = 0.0;
    int m_nXTickSpace = 0, m_nYTickSpace = 0;
    int m_nXLabelHeight = 12, m_nYLabelHeight = 12;
    int m_nOriginY = 0, m_nOriginX = 0;
    bool m_bXScale = true;
    int m_nPlotWidth = 0, m_nPlotHeight = 0;
    QString m_strFontFace = QStringLiteral("Arial");
    uint8_t m_byCharSet = 0;
    std::vector<std::unique_ptr<CGraphSeries>> m_series;
    std::unique_ptr<CGraphSeries> m_pNewSeries;  // begun, not yet in the list
    double m_dDataXMax = 0.0, m_dDataXMin = 0.0, m_dDataYMax = 0.0, m_dDataYMin = 0.0;
    int m_nLayout = 1;
    int m_nBottomLine = 0;
    bool m_bGrid = false;
    QSize m_area;
    bool m_bXUsable = false, m_bYUsable = false;
};

// A double turned into device pixels toward zero, within a range where int arithmetic on the
// result stays defined; not-a-number counts as 0.
int GraphTrunc(double value);
