#pragma once
// Structural checks of a painted graph (no golden images): the graph is drawn once more into
// a scratch image through the recorder, which measures text with the same Qt fonts, so the
// recorded origin, grid rows, points and markers are where the painted ones must be. The
// picture then has to show white background, black axes at the origin, grey grid rows, each
// series' colour at its points, and marker rings.

#include <QImage>
#include <QPainter>
#include <QStringList>

#include "controls/GraphDescription.h"
#include "platform/DrawContextQt.h"
#include "support/DrawContextRecording.h"

namespace graph_test {

struct GraphRecord {
    std::unique_ptr<CXYLineGraph> graph;
    plat::RecordingDrawContext dc;
};

// Draws `d` over `area` into a scratch image, recording what was painted.
inline std::unique_ptr<GraphRecord> RecordWithQtMetrics(const GraphDescription& d, QSize area) {
    auto out = std::make_unique<GraphRecord>();
    QImage scratch(area.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    QPainter painter(&scratch);
    plat::QtDrawContext qt(painter);
    out->dc.SetTarget(&qt);
    out->graph = BuildGraph(d);
    out->graph->Draw(out->dc, area);
    out->dc.SetTarget(nullptr);
    return out;
}

// True when a pixel of `color` lies within `radius` of (x, y).
inline bool ColorNear(const QImage& image, int x, int y, plat::COLORREF color, int radius = 1) {
    const QRgb want = plat::QtDrawContext::ToQColor(color).rgb();
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint p(x + dx, y + dy);
            if (image.rect().contains(p) && (image.pixel(p) & 0xFFFFFF) == (want & 0xFFFFFF)) return true;
        }
    return false;
}

// Problems found in `picture`, whose graph area starts at `offset`; empty when it holds.
inline QStringList GraphPictureProblems(const QImage& picture, QPoint offset, const GraphDescription& d, QSize area) {
    QStringList problems;
    const auto rec = RecordWithQtMetrics(d, area);
    const CXYLineGraph& g = *rec->graph;
    auto at = [&](int x, int y, plat::COLORREF c, int r = 1) {
        return ColorNear(picture, offset.x() + x, offset.y() + y, c, r);
    };

    // Background: inside the outline, away from every text.
    if (!at(area.width() - 4, 3, plat::RGB(255, 255, 255), 0)) problems << "no white background";
    // Axes through the recorded origin.
    const int ox = g.GetOriginX(), oy = g.GetOriginY();
    const auto axes = rec->dc.Segments();
    int axisChecks = 0;
    for (const auto& s : axes) {
        if (s.pen.width != 2) continue;
        const int mx = (s.x1 + s.x2) / 2, my = (s.y1 + s.y2) / 2;
        if (!at(mx, my, plat::RGB(0, 0, 0))) problems << QStringLiteral("no black axis at %1,%2").arg(mx).arg(my);
        if (s.x1 != ox && s.y1 != oy) problems << "axis not through the origin";
        ++axisChecks;
    }
    if (axisChecks != 2) problems << QStringLiteral("%1 axes recorded").arg(axisChecks);
    // Grid rows: mostly grey along each recorded line.
    for (const auto& s : axes) {
        if (s.pen.color != plat::RGB(128, 128, 128)) continue;
        int grey = 0, total = 0;
        for (int x = std::min(s.x1, s.x2) + 1; x < std::max(s.x1, s.x2); x += 3, ++total)
            if (at(x, s.y1, s.pen.color, 0)) ++grey;
        if (total == 0 || grey * 2 < total) problems << QStringLiteral("grid row %1 not grey").arg(s.y1);
    }
    // Series: the colour at (nearly) every end point of a segment, markers as rings.
    for (const auto& s : axes) {
        if (s.pen.width != 1 || s.pen.color == plat::RGB(128, 128, 128) || s.pen.color == plat::RGB(0, 0, 0)) continue;
        if (!at(s.x2, s.y2, s.pen.color, 2))
            problems << QStringLiteral("series colour %1 missing at %2,%3").arg(s.pen.color, 6, 16).arg(s.x2).arg(s.y2);
    }
    for (const auto& a : rec->dc.OpsOf(plat::DrawOp::Kind::Arc)) {
        const int cx = (a.x + a.x2) / 2, cy = (a.y + a.y2) / 2;
        // The ring's right and left edges.
        if (!at(a.x2 - 1, cy, a.pen.color) || !at(a.x, cy, a.pen.color))
            problems << QStringLiteral("no marker ring at %1,%2").arg(cx).arg(cy);
    }
    return problems;
}

}  // namespace graph_test
