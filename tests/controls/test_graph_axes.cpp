// The graph's axes: layout by the signs of the data and the clamped range, tick counts and
// labels of the two users' ranges, the x scale switch, the grid, layout 2, caption fitting,
// and degenerate input that must finish without undefined behaviour.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "GraphTestSupport.h"

namespace graph_axes_test {

using namespace graph_test;
using plat::RGB;

namespace {

// Keeps a graph together with the recording context it drew into, so tests can query the recorded
// operations afterwards.
struct Drawn {
    std::unique_ptr<CXYLineGraph> graph;
    plat::RecordingDrawContext dc;
};

// Builds the graph from the description and draws it once, by default into a 640 x 400 area.
std::unique_ptr<Drawn> DrawIt(const GraphDescription& d, QSize area = QSize(640, 400)) {
    auto out = std::make_unique<Drawn>();
    out->graph = BuildGraph(d);
    out->graph->Draw(out->dc, area);
    return out;
}

// Expected label texts from `from` to `to` inclusive. For example, Range(10, 100, 10, 0) gives
// "10" to "100", and Range(-10, -100, -10, 1) counts down from "-10.0" to "-100.0".
QStringList Range(int from, int to, int step, int decimals) {
    QStringList out;
    for (int v = from; step > 0 ? v <= to : v >= to; v += step) out << QString::number(double(v), 'f', decimals);
    return out;
}

}  // namespace

// Each case uses one series whose point signs select one of nine layouts. On a side without data,
// the configured -10..10 range is clamped to 0.
TEST(GraphAxes, LayoutAndClampedRangeForEverySignCombination) {
    struct Case {
        std::vector<CGraphPoint> points;
        int layout;
        double xmin, xmax, ymin, ymax;
        int originSide;  // 1 left-bottom, 2 left-top, 3 right-bottom, 4 right-top, 0 inside
    } cases[] = {
        {{{1, 1}}, 1, 0, 10, 0, 10, 1},
        {{{1, -1}}, 2, 0, 10, -10, 0, 2},
        {{{-1, 1}}, 3, -10, 0, 0, 10, 3},
        {{{-1, -1}}, 4, -10, 0, -10, 0, 4},
        {{{-1, 1}, {1, 1}}, 5, -10, 10, 0, 10, 0},
        {{{-1, -1}, {1, -1}}, 6, -10, 10, -10, 0, 0},
        {{{1, -1}, {1, 1}}, 7, 0, 10, -10, 10, 0},
        {{{-1, -1}, {-1, 1}}, 8, -10, 0, -10, 10, 0},
        {{{-1, -1}, {1, 1}}, 9, -10, 10, -10, 10, 0},
        // No point off an axis: no clamping; layout 2 only for data below 0 in y.
        {{}, 1, -10, 10, -10, 10, 0},
        {{{0, -1}}, 2, -10, 10, -10, 10, 0},
        {{{1, 0}}, 1, -10, 10, -10, 10, 0},
        {{{0, 5}}, 1, -10, 10, -10, 10, 0},
    };
    for (const Case& c : cases) {
        // The arguments appear to be x range, y range, x step and y step, so this gives -10..10 on
        // both axes with step 1.
        GraphDescription d = PlainGraph(-10, 10, -10, 10, 1, 1);
        d.series.push_back(Series(RGB(255, 0, 0), c.points));
        const auto r = DrawIt(d);
        const CXYLineGraph& g = *r->graph;
        SCOPED_TRACE(c.layout);
        EXPECT_EQ(g.GetLayout(), c.layout);
        EXPECT_EQ(g.GetXMin(), c.xmin);
        EXPECT_EQ(g.GetXMax(), c.xmax);
        EXPECT_EQ(g.GetYMin(), c.ymin);
        EXPECT_EQ(g.GetYMax(), c.ymax);
        if (c.originSide) {
            // Decodes originSide: 3 and 4 mean right, 2 and 4 mean top. For example, 2 means left
            // and top.
            const bool right = c.originSide >= 3, top = c.originSide % 2 == 0;
            // 320 and 200 are the centre of the 640 x 400 area.
            EXPECT_EQ(g.GetOriginX() > 320, right);
            EXPECT_EQ(g.GetOriginY() < 200, top);
        }
        // The axes run from the origin (layouts 1-4) in the axis pen.
        const auto axes = SegmentsIn(r->dc, RGB(0, 0, 0), 2);
        ASSERT_EQ(axes.size(), 2u);
        // Only the single-quadrant layouts 1 to 4, with data present, start both axes at the
        // origin.
        if (c.layout <= 4 && !c.points.empty()) {
            EXPECT_EQ(axes[0].x1, g.GetOriginX());
            EXPECT_EQ(axes[0].y1, g.GetOriginY());
            EXPECT_EQ(axes[1].x1, g.GetOriginX());
            EXPECT_EQ(axes[1].y1, g.GetOriginY());
        }
        // Layout 3 draws its x axis to x = 10, whatever the plot width.
        if (c.layout == 3) {
            EXPECT_EQ(axes[1].x2, 10);
        }
    }
}

TEST(GraphAxes, TorqueAxesClampToZeroAndLabelWithoutDecimals) {
    GraphDescription d = PlainGraph(-10, 100, 0, 500, 10, 100);
    d.grid = true;
    d.series.push_back(Series(RGB(255, 0, 0), {{0, 0}, {50, 250}, {100, 380}}));
    const auto r = DrawIt(d);
    const CXYLineGraph& g = *r->graph;
    // All data is non-negative, so layout 1 applies and the configured x minimum of -10 is clamped
    // to 0.
    EXPECT_EQ(g.GetLayout(), 1);
    EXPECT_EQ(g.GetXMin(), 0.0);
    // The clamped span of 100 divided by the step of 10 gives 10 ticks.
    EXPECT_DOUBLE_EQ(g.GetXTicks(), 10.0);
    // x labels 10..100 then the origin "0.0"; y labels 100.0..500.0 then the origin "0.0".
    QStringList x = Range(10, 100, 10, 0);
    x << "0.0";
    EXPECT_EQ(Strings(TextsInFont(r->dc, kXLabelFont)), x);
    QStringList y = Range(100, 500, 100, 1);
    y << "0.0";
    EXPECT_EQ(Strings(TextsInFont(r->dc, kYLabelFont)), y);
    // The numbers of a 640 x 400 area: title 16 high, y labels 5 characters of 4 pixels.
    EXPECT_EQ(g.GetOriginX(), 70);
    EXPECT_EQ(g.GetOriginY(), 325);
    // The origin at 70 plus a plot width of 560 leaves 10 pixels on the right of the 640-pixel
    // area.
    EXPECT_EQ(g.GetPlotWidth(), 560);
    EXPECT_EQ(g.GetPlotHeight(), 294);
    // The plot height of 294 over 5 ticks (500 / 100) is 58.8, and the tick space is 58.
    EXPECT_EQ(g.GetYTickSpace(), 58);
    EXPECT_EQ(g.GetXTickSpace(), 54);
    const auto xLabels = TextsInFont(r->dc, kXLabelFont);
    // The first x label, "10", is centred on the first tick: 70 + 54 minus half of its two 4-pixel
    // characters gives 120.
    EXPECT_EQ(xLabels[0].x, 70 + 54 - (2 * 4) / 2);
    // x labels sit 10 pixels below the x axis in layout 1.
    EXPECT_EQ(xLabels[0].y, 325 + 10);
}

// x tick labels follow xDecimals, with none at a span of 300 and one decimal at a span of 50.
TEST(GraphAxes, CharacteristicLabelsWithAndWithoutDecimals) {
    struct Case {
        double span, step;
        bool decimals;
        QStringList labels;
    } cases[] = {
        {300, 30, false, Range(30, 300, 30, 0)},
        {50, 5, true, Range(5, 50, 5, 1)},
    };
    for (const Case& c : cases) {
        GraphDescription d = PlainGraph(0, c.span, 0, 100, c.step, 10);
        d.xDecimals = c.decimals;
        d.series.push_back(Series(RGB(0, 0, 255), {{0, 0}, {c.span, 100}}));
        const auto r = DrawIt(d);
        QStringList want = c.labels;
        // The origin label is "0.0" even when x labels carry no decimals.
        want << "0.0";
        EXPECT_EQ(Strings(TextsInFont(r->dc, kXLabelFont)), want);
    }
}

// The tick count is span over step, rounded up only when just short of a whole number: 9.995 gives
// 10, while 9.5 and 9.9 give 9.
TEST(GraphAxes, TickCountJustBelowAWholeNumberRoundsUp) {
    const struct {
        double span;
        int ticks;
    } cases[] = {{9.995, 10}, {9.5, 9}, {10, 10}, {9.9, 9}};
    for (const auto& c : cases) {
        GraphDescription d = PlainGraph(0, c.span, 0, 10, 1, 1);
        d.series.push_back(Series(RGB(0, 0, 255), {{1, 1}}));
        const auto r = DrawIt(d);
        // Tick labels plus the origin label.
        EXPECT_EQ(int(TextsInFont(r->dc, kXLabelFont).size()), c.ticks + 1) << c.span;
    }
}

TEST(GraphAxes, XScaleOffLeavesYLabelsOnly) {
    GraphDescription d = PlainGraph(0, 100, 0, 100, 10, 10);
    d.xScale = false;
    d.series.push_back(Series(RGB(0, 0, 255), {{10, 10}}));
    const auto r = DrawIt(d);
    EXPECT_TRUE(TextsInFont(r->dc, kXLabelFont).empty());
    // 11 y labels: 100 / 10 ticks plus the origin label.
    EXPECT_EQ(TextsInFont(r->dc, kYLabelFont).size(), 11u);
    // Only the two axes are drawn in black: no tick marks at all.
    size_t blackWidth1 = SegmentsIn(r->dc, RGB(0, 0, 0), 1).size();
    EXPECT_EQ(blackWidth1, 0u);
}

// With y from 0 to 50 in steps of 10, the grid draws five horizontal grey lines, the i-th one (i +
// 1) tick spaces above the origin and spanning the plot width.
TEST(GraphAxes, GridDrawsOneGreyLinePerYTickAndNoneAtTheOrigin) {
    for (bool grid : {false, true}) {
        GraphDescription d = PlainGraph(0, 100, 0, 50, 10, 10);
        d.grid = grid;
        d.series.push_back(Series(RGB(0, 0, 255), {{10, 10}}));
        const auto r = DrawIt(d);
        const auto lines = SegmentsIn(r->dc, RGB(128, 128, 128));
        ASSERT_EQ(lines.size(), grid ? 5u : 0u);
        const CXYLineGraph& g = *r->graph;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].y1, lines[i].y2) << "horizontal";
            EXPECT_EQ(lines[i].y1, g.GetOriginY() - int(i + 1) * g.GetYTickSpace());
            EXPECT_EQ(lines[i].x1, g.GetOriginX());
            EXPECT_EQ(lines[i].x2, g.GetOriginX() + g.GetPlotWidth());
        }
        // Tick marks: 5 on y, 10 on x, in the pen the context held on entry.
        EXPECT_EQ(SegmentsIn(r->dc, RGB(0, 0, 0), 1).size(), 15u);
    }
}

// All y data is negative, so layout 2 puts the origin in the upper half and the y labels run from
// -10.0 down to -100.0.
TEST(GraphAxes, Layout2CountsDownFromTheTop) {
    GraphDescription d = PlainGraph(0, 10, -100, 0, 1, 10);
    d.series.push_back(Series(RGB(0, 0, 255), {{1, -50}, {5, -100}}));
    const auto r = DrawIt(d);
    const CXYLineGraph& g = *r->graph;
    EXPECT_EQ(g.GetLayout(), 2);
    EXPECT_LT(g.GetOriginY(), 200);
    const auto labels = TextsInFont(r->dc, kYLabelFont);
    QStringList want = Range(-10, -100, -10, 1);
    want << "0.0";
    EXPECT_EQ(Strings(labels), want);
    // The last label, the origin's "0.0", is left out of the downward order check.
    for (size_t i = 1; i + 1 < labels.size(); ++i) EXPECT_GT(labels[i].y, labels[i - 1].y) << "downwards";
    // The series runs below the origin.
    const auto s = SegmentsIn(r->dc, RGB(0, 0, 255));
    ASSERT_EQ(s.size(), 1u);
    // Device y grows downward, so a larger y means below the origin.
    EXPECT_GT(s[0].y1, g.GetOriginY());
    // x labels above the axis, x caption 50 above the origin.
    EXPECT_LT(TextsInFont(r->dc, kXLabelFont)[0].y, g.GetOriginY());
    EXPECT_EQ(TextsInFont(r->dc, kXCaptionFont)[0].y, g.GetOriginY() - 50);
}

// Font heights from these cases: a 10-character y caption gives 13, 400 characters give 1. The x
// caption is always 3 larger than the y caption.
TEST(GraphAxes, LongYCaptionShrinksBothCaptionFonts) {
    const struct {
        int captionLength;
        int f;
    } cases[] = {{10, 13}, {60, 9}, {200, 3}, {400, 1}};
    for (const auto& c : cases) {
        GraphDescription d = PlainGraph(0, 100, 0, 100, 10, 10);
        d.yAxisTitle = QString(c.captionLength, u'M');
        d.series.push_back(Series(RGB(0, 0, 255), {{10, 10}}));
        const auto r = DrawIt(d);
        // The plot is wider than high here, so the y caption is fitted to its height.
        ASSERT_GT(r->graph->GetPlotWidth(), r->graph->GetPlotHeight());
        // Font heights are recorded as negative numbers, hence the negation.
        EXPECT_EQ(-FontAt(r->dc, kYCaptionFont).height, c.f) << c.captionLength;
        EXPECT_EQ(-FontAt(r->dc, kXCaptionFont).height, c.f + 3) << c.captionLength;
    }
}

// Zero, NaN and infinite steps, empty and NaN ranges, huge ranges, tiny or empty areas, and
// non-finite points must all finish drawing within bounds.
TEST(GraphAxes, DegenerateInputFinishesWithoutTicksOrPoints) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        GraphDescription d;
        QSize area;
        bool xTicks, points;
    };
    // Adds 40-character titles so caption fitting also runs on the degenerate input.
    auto with = [](GraphDescription d, std::vector<CGraphPoint> p) {
        d.title = QString(40, u'T');
        d.xAxisTitle = QString(40, u'X');
        d.yAxisTitle = QString(40, u'Y');
        d.series.push_back(Series(RGB(255, 0, 0), std::move(p)));
        return d;
    };
    const std::vector<CGraphPoint> some = {{1, 1}, {5, 5}};
    const Case cases[] = {
        {"x step 0", with(PlainGraph(0, 10, 0, 10, 0, 1), some), QSize(640, 400), false, false},
        {"y step nan", with(PlainGraph(0, 10, 0, 10, 1, nan), some), QSize(640, 400), true, false},
        {"x step inf", with(PlainGraph(0, 10, 0, 10, inf, 1), some), QSize(640, 400), false, false},
        {"empty x range", with(PlainGraph(5, 5, 0, 10, 1, 1), some), QSize(640, 400), false, false},
        {"empty y range", with(PlainGraph(0, 10, 0, 0, 1, 1), some), QSize(640, 400), true, false},
        {"huge range", with(PlainGraph(0, 1e12, 0, 1e15, 1, 1), some), QSize(640, 400), false, true},
        {"frame 3 x 3", with(PlainGraph(0, 10, 0, 10, 1, 1), some), QSize(3, 3), false, true},
        {"frame 4 x 100", with(PlainGraph(0, 10, 0, 10, 1, 1), some), QSize(4, 100), false, true},
        {"empty frame", with(PlainGraph(0, 10, 0, 10, 1, 1), some), QSize(0, 0), false, true},
        {"nan and inf points", with(PlainGraph(0, 10, 0, 10, 1, 1), {{nan, 1}, {inf, -inf}, {1e300, 2}}),
         QSize(640, 400), true, true},
        {"nan range", with(PlainGraph(nan, nan, inf, -inf, 1, 1), some), QSize(640, 400), false, false},
    };
    for (const Case& c : cases) {
        GraphDescription d = c.d;
        // Each case draws into its own area, including an empty one.
        Drawn r;
        r.graph = BuildGraph(d);
        r.graph->Draw(r.dc, c.area);
        SCOPED_TRACE(c.name);
        // The bound on recorded operations turns a tick loop that runs away over a huge range or
        // tiny step into a failure.
        EXPECT_LT(r.dc.Ops().size(), 20000u);
        const auto xLabels = TextsInFont(r.dc, kXLabelFont);
        // Without usable ticks only the origin label is left.
        if (!c.xTicks) {
            EXPECT_LE(xLabels.size(), 1u);
        }
        if (!c.points) {
            EXPECT_TRUE(SegmentsIn(r.dc, RGB(255, 0, 0)).empty());
        }
        // Every font used is at least the minimum height. Because heights are negative, that means
        // at or below -kMinFontHeight.
        for (const auto& f : r.dc.OpsOf(Kind::Font)) EXPECT_LE(f.font.height, -CGraph::kMinFontHeight);
    }
}

}  // namespace graph_axes_test
