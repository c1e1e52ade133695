// The line graph's own part: defaults, the title and its fitting, series ownership, the data
// extremes, and the series as polylines with markers, all through the recording context.

#include <gtest/gtest.h>

#include "GraphTestSupport.h"

using namespace graph_test;
using plat::RGB;

// A default graph at 300 x 200 must draw only the background, the three default texts in their own
// fonts and the two axis lines; nothing comes from series.
TEST(GraphDrawing, DefaultsDrawBackgroundTitleAndAxesOnly) {
    CXYLineGraph graph;
    plat::RecordingDrawContext dc;
    graph.Draw(dc, QSize(300, 200));

    // A single rectangle: the background spans the whole size from (0, 0) to (300, 200), so any
    // other filled box would break this count.
    const auto rects = dc.OpsOf(Kind::Rectangle);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].x, 0);
    EXPECT_EQ(rects[0].y, 0);
    EXPECT_EQ(rects[0].x2, 300);
    EXPECT_EQ(rects[0].y2, 200);
    EXPECT_EQ(rects[0].color, RGB(255, 255, 255));
    EXPECT_EQ(rects[0].pen, plat::PenSpec{}) << "outlined in the pen the context holds";

    EXPECT_EQ(Strings(TextsInFont(dc, kTitleFont)), QStringList{"Graph"});
    EXPECT_EQ(Strings(TextsInFont(dc, kYCaptionFont)), QStringList{"Y Axis"});
    EXPECT_EQ(Strings(TextsInFont(dc, kXCaptionFont)), QStringList{"X Axis"});
    // Every font op recorded, whichever text it serves, must share one face and charset.
    for (const auto& f : dc.OpsOf(Kind::Font)) {
        EXPECT_EQ(f.font.face, QString("Arial"));
        EXPECT_EQ(f.font.charset, 0);
    }
    EXPECT_EQ(FontAt(dc, kYLabelFont).height, -12);
    EXPECT_EQ(FontAt(dc, kXLabelFont).height, -12);
    EXPECT_EQ(FontAt(dc, kTitleFont).weight, 700);
    EXPECT_EQ(FontAt(dc, kXCaptionFont).weight, 600);
    EXPECT_EQ(FontAt(dc, kYCaptionFont).escapement, 900);
    EXPECT_EQ(graph.GetLayout(), 1);
    // Arcs are the series markers, and a default graph has no series.
    EXPECT_TRUE(dc.OpsOf(Kind::Arc).empty());
    // The axis pen: two black lines of width 2.
    EXPECT_EQ(SegmentsIn(dc, RGB(0, 0, 0), 2).size(), 2u);
}

TEST(GraphDrawing, TitleShrinksUntilItFitsThePlotWidth) {
    // Plot width 100 (area 105): 20 characters go 16 -> 14 -> 12 -> 10 (20 x 5 <= 100);
    // 12 characters keep 16 (100 >= 8 x 12).
    const struct {
        int length;
        int height;
    } cases[] = {{20, 10}, {12, 16}, {13, 14}, {0, 16}};
    for (const auto& c : cases) {
        CXYLineGraph graph;
        graph.SetTitle(QString(c.length, u'W'));
        plat::RecordingDrawContext dc;
        graph.Draw(dc, QSize(105, 300));
        const plat::FontSpec font = FontAt(dc, kTitleFont);
        // Heights are recorded negative, so the negated value is compared with the case height.
        EXPECT_EQ(-font.height, c.height) << c.length;
        const auto title = TextsInFont(dc, kTitleFont);
        ASSERT_EQ(title.size(), 1u);
        // Centred by the average width: 105 / 2 - w * (length / 2), 10 from the top.
        EXPECT_EQ(title[0].x, 52 - (c.height * 2 / 5) * (c.length / 2)) << c.length;
        EXPECT_EQ(title[0].y, 10);
    }
}

// A series of n points gives n - 1 segments and, with markers on, one arc per segment, so the
// first point carries no marker.
TEST(GraphDrawing, SeriesDrawNMinusOneSegmentsAndMarkers) {
    for (int n : {0, 1, 2, 5, 110}) {
        for (bool markers : {false, true}) {
            GraphDescription d = PlainGraph(0, 100, 0, 100, 10, 10);
            d.markers = markers;
            std::vector<CGraphPoint> points;
            // x wraps at 100, so the 110-point series runs back from 99 to 0 over itself; y steps
            // by 7 modulo 100, so every point stays inside the 0..100 axes.
            for (int i = 0; i < n; ++i) points.push_back({double(i % 100), double((i * 7) % 100)});
            d.series.push_back(Series(RGB(255, 0, 0), points));
            plat::RecordingDrawContext dc;
            DrawGraph(d, dc, QSize(640, 400));
            // Guarded because n - 1 would wrap around in size_t for an empty series; zero points
            // and one point both expect nothing.
            const size_t expected = n > 1 ? size_t(n - 1) : 0;
            EXPECT_EQ(SegmentsIn(dc, RGB(255, 0, 0)).size(), expected) << n;
            EXPECT_EQ(dc.OpsOf(Kind::Arc).size(), markers ? expected : 0u) << n;
        }
    }
}

TEST(GraphDrawing, PointsMapFromTheOriginAndMarkersCircleThem) {
    GraphDescription d = PlainGraph(0, 100, 0, 50, 10, 5);
    d.markers = true;
    d.series.push_back(Series(RGB(0, 0, 255), {{0, 0}, {25, 10}, {100, 50}}));
    const auto graph = BuildGraph(d);
    plat::RecordingDrawContext dc;
    graph->Draw(dc, QSize(640, 400));
    // Origin and tick spacing are read after Draw so the expected pixels use the layout the
    // drawing used.
    const int ox = graph->GetOriginX(), oy = graph->GetOriginY();
    const int sx = graph->GetXTickSpace(), sy = graph->GetYTickSpace();
    const auto segments = SegmentsIn(dc, RGB(0, 0, 255));
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].x1, ox);
    EXPECT_EQ(segments[0].y1, oy);
    // A point maps to the origin plus value times tick spacing over step: 25 on a step of 10 is
    // 2.5 ticks right, truncated after scaling; 10 on a step of 5 is 2 ticks up, hence the minus.
    EXPECT_EQ(segments[0].x2, ox + int(25 * sx / 10.0));
    EXPECT_EQ(segments[0].y2, oy - int(10 * sy / 5.0));
    EXPECT_EQ(segments[1].x2, ox + 10 * sx);
    EXPECT_EQ(segments[1].y2, oy - 10 * sy);
    const auto arcs = dc.OpsOf(Kind::Arc);
    ASSERT_EQ(arcs.size(), 2u);
    const int px = segments[1].x2, py = segments[1].y2;
    EXPECT_EQ(arcs[1].x, px - 2);
    EXPECT_EQ(arcs[1].y, py - 2);
    // The box runs from 2 before to 3 past the point on both axes, and the arc starts and ends at
    // one spot, the box's right edge level with the point.
    EXPECT_EQ(arcs[1].x2, px + 3);
    EXPECT_EQ(arcs[1].y2, py + 3);
    EXPECT_EQ(arcs[1].xs, px + 3);
    EXPECT_EQ(arcs[1].ys, py);
    EXPECT_EQ(arcs[1].xe, px + 3);
    EXPECT_EQ(arcs[1].ye, py);
    EXPECT_EQ(arcs[1].pen.color, RGB(0, 0, 255));
}

// Both series share their end points; the last two recorded segments must be red then green, so
// the later series lies on top.
TEST(GraphDrawing, LaterSeriesPaintOverEarlierOnes) {
    GraphDescription d = PlainGraph(0, 10, 0, 10, 1, 1);
    d.series.push_back(Series(RGB(255, 0, 0), {{0, 0}, {10, 10}}));
    d.series.push_back(Series(RGB(0, 255, 0), {{0, 0}, {10, 10}}));
    plat::RecordingDrawContext dc;
    DrawGraph(d, dc, QSize(400, 300));
    const auto segments = dc.Segments();
    ASSERT_GE(segments.size(), 2u);
    EXPECT_EQ(segments[segments.size() - 2].pen.color, RGB(255, 0, 0));
    EXPECT_EQ(segments.back().pen.color, RGB(0, 255, 0));
}

// Points go into the series begun by NewSeries; that series reaches Series() only through
// AddSeries, and a second AddSeries adds nothing.
TEST(GraphSeries, TheGraphOwnsItsSeriesAndKeepsTheExtremes) {
    CXYLineGraph graph;
    graph.AddPoint(5, 5);  // no series yet: dropped
    EXPECT_EQ(graph.GetDataXMax(), 0.0);

    graph.NewSeries();
    graph.AddPoint(3, -2);
    graph.AddPoint(-1, 7);
    graph.SetSeriesColor(RGB(1, 2, 3));
    graph.AddSeries();
    graph.AddSeries();  // once only
    ASSERT_EQ(graph.Series().size(), 1u);
    EXPECT_EQ(graph.Series()[0]->points.size(), 2u);
    EXPECT_EQ(graph.Series()[0]->color, RGB(1, 2, 3));

    graph.NewSeries();  // begun and dropped: freed with the graph, never drawn
    graph.AddPoint(1, 1);
    graph.NewSeries();
    EXPECT_EQ(graph.Series().size(), 1u);
    // From (3, -2) and (-1, 7): x spans -1..3 and y spans -2..7.
    EXPECT_EQ(graph.GetDataXMin(), -1.0);
    EXPECT_EQ(graph.GetDataXMax(), 3.0);
    EXPECT_EQ(graph.GetDataYMin(), -2.0);
    EXPECT_EQ(graph.GetDataYMax(), 7.0);

    // A new series is black until coloured.
    graph.AddSeries();
    EXPECT_EQ(graph.Series()[1]->color, RGB(0, 0, 0));

    // Extremes only grow, and always include 0.
    CXYLineGraph positive;
    positive.NewSeries();
    positive.AddPoint(4, 4);
    positive.AddPoint(2, 2);
    // The smallest x added is 2, yet the minimum stays 0.
    EXPECT_EQ(positive.GetDataXMin(), 0.0);
    EXPECT_EQ(positive.GetDataXMax(), 4.0);
}

TEST(GraphSeries, NegativeTickStepsAreStoredPositive) {
    CXYLineGraph graph;
    graph.SetTickSteps(-10, -2.5);
    EXPECT_EQ(graph.GetXStep(), 10.0);
    EXPECT_EQ(graph.GetYStep(), 2.5);
    // Unlike the steps, a reversed range with its minimum above its maximum is neither swapped nor
    // refused.
    graph.SetAxisRange(5, -5, 3, 1);  // stored as given
    EXPECT_EQ(graph.GetXMin(), 5.0);
    EXPECT_EQ(graph.GetXMax(), -5.0);
    EXPECT_EQ(graph.GetYMin(), 3.0);
    EXPECT_EQ(graph.GetYMax(), 1.0);
}
