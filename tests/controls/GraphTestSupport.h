#pragma once
// Graph drawing into the recording context, with the recorder's fixed metrics (a font of
// height h: cells h high, characters h * 2 / 5 wide), and queries on what was drawn.

#include <QStringList>
#include <vector>

#include "controls/GraphDescription.h"
#include "controls/XYLineGraph.h"
#include "support/DrawContextRecording.h"

namespace graph_test {

using Kind = plat::DrawOp::Kind;

// Fonts in the order the graph selects them.
enum FontSlot {
    kTitleFont = 0,
    kYMarginFont = 1,
    kYCaptionFont = 2,
    kXCaptionFont = 3,
    kYLabelFont = 4,
    kXLabelFont = 5
};

// The texts drawn while font selection number `slot` was in force.
inline std::vector<plat::DrawOp> TextsInFont(const plat::RecordingDrawContext& dc, int slot) {
    std::vector<plat::DrawOp> out;
    int font = -1;
    for (const plat::DrawOp& op : dc.Ops()) {
        if (op.kind == Kind::Font) ++font;
        if (op.kind == Kind::Text && font == slot) out.push_back(op);
    }
    return out;
}

inline QStringList Strings(const std::vector<plat::DrawOp>& texts) {
    QStringList out;
    for (const plat::DrawOp& t : texts) out << t.text;
    return out;
}

inline plat::FontSpec FontAt(const plat::RecordingDrawContext& dc, int slot) {
    const auto fonts = dc.OpsOf(Kind::Font);
    return slot < int(fonts.size()) ? fonts[size_t(slot)].font : plat::FontSpec{};
}

// Segments drawn in this pen colour.
inline std::vector<plat::RecordingDrawContext::Segment> SegmentsIn(const plat::RecordingDrawContext& dc,
                                                                   plat::COLORREF color, int width = 1) {
    std::vector<plat::RecordingDrawContext::Segment> out;
    for (const auto& s : dc.Segments())
        if (s.pen.color == color && s.pen.width == width) out.push_back(s);
    return out;
}

inline GraphDescription PlainGraph(double xMin, double xMax, double yMin, double yMax, double xStep, double yStep) {
    GraphDescription d;
    d.title = QStringLiteral("T");
    d.xAxisTitle = QStringLiteral("x");
    d.yAxisTitle = QStringLiteral("y");
    d.xMin = xMin, d.xMax = xMax, d.yMin = yMin, d.yMax = yMax;
    d.xStep = xStep, d.yStep = yStep;
    return d;
}

inline GraphSeriesDescription Series(plat::COLORREF color, std::vector<CGraphPoint> points) {
    return {color, std::move(points)};
}

}  // namespace graph_test
