// The positioning-time characteristic display (template 300): the points it builds from the
// software-functions page's table, the graph it draws from them, and the picture it shows.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTimer>
#include <array>
#include <utility>
#include <vector>

#include "controls/ControlsTestSupport.h"
#include "controls/GraphFrame.h"
#include "controls/GraphPictureCheck.h"
#include "controls/OwnControls.h"
#include "pages/DiaAnzeigeStellzeitKennl.h"
#include "platform/GuiTestApp.h"

namespace dia_stellzeit_kennl_test {

namespace {

using Dlg = CDiaAnzeigeStellzeitKennl;
using Row = std::array<int, 10>;

// One row of the parameterised table. Rows left out in the initialiser are zero, and the expected
// points are (time, position) pairs in the order the dialog holds them.
struct FillCase {
    const char* name;
    Row positions, times;
    int separate;
    std::vector<std::pair<int32_t, int>> points;  // (time, position)
    int32_t total;
    double span;  // x range of the graph
    bool decimals;
};

// Every one of the ten rows gets the same value, so "above_16_bits" steps 60000 per row and
// reaches a total of 600000, beyond what 16 bits hold.
Row Tens(int value) {
    Row r{};
    r.fill(value);
    return r;
}

// Each expected time is the running sum of the rows' times. In "separate", times 0, 20, 20 and 60
// give the points at 0, 20, 40 and 100. A first position of 0 ("first_row_zero") expects no points
// at all. Cases with no points or a total of 0 still expect an x span of 300.
const FillCase kCases[] = {
    {"rising", {20, 50}, {10, 20}, 0, {{0, 0}, {10, 20}, {30, 50}, {63, 100}}, 63, 63, true},
    {"one_row", {25}, {30}, 0, {{0, 0}, {30, 25}, {120, 100}}, 120, 120, false},
    {"first_row_zero", {0}, {300}, 0, {}, 0, 300, false},
    {"separate", {100, 50, 0, 100}, {0, 20, 20, 60}, 1, {{0, 100}, {20, 50}, {40, 0}, {100, 100}}, 100, 100, true},
    {"total_zero", {20}, {0}, 0, {{0, 0}, {0, 20}}, 0, 300, false},
    {"above_16_bits",
     {10, 20, 30, 40, 50, 60, 70, 80, 90, 100},
     Tens(60000),
     0,
     {{0, 0},
      {60000, 10},
      {120000, 20},
      {180000, 30},
      {240000, 40},
      {300000, 50},
      {360000, 60},
      {420000, 70},
      {480000, 80},
      {540000, 90},
      {600000, 100},
      {600000, 100}},
     600000,
     600000,
     false},
};

class StellzeitKennlTest : public ::testing::TestWithParam<FillCase> {
protected:
    // The GUI application has to exist before the own controls are registered and any dialog is
    // built.
    void SetUp() override {
        testing_support::GuiApp();
        RegisterOwnControls();
    }
};

}  // namespace

TEST_P(StellzeitKennlTest, FillBuildsThePointsAndTheGraph) {
    const FillCase& c = GetParam();
    Dlg dlg;
    dlg.Fill(c.positions, c.times);
    EXPECT_EQ(dlg.IsSeparate(), c.separate);
    std::vector<std::pair<int32_t, int>> points;
    // Times and Positions are paired index by index, so both must be the same length for the
    // comparison to hold.
    for (size_t i = 0; i < dlg.Times().size(); ++i) points.emplace_back(dlg.Times()[i], dlg.Positions()[i]);
    EXPECT_EQ(points, c.points);
    EXPECT_EQ(dlg.TotalTime(), c.total);

    const auto graph = dlg.Graph();
    // A graph is expected exactly when the case has points. The empty cases stop here, before the
    // graph's fields are read.
    ASSERT_EQ(graph.has_value(), !c.points.empty());
    if (!graph) return;
    EXPECT_EQ(graph->title, QString(c.separate ? "Kennlinie: AUF -> ZU -> AUF" : "Kennlinie: ZU <-> AUF"));
    EXPECT_EQ(graph->xAxisTitle, QString("Stellzeit [s]"));
    EXPECT_EQ(graph->yAxisTitle, QString("Position [% AUF]"));
    EXPECT_TRUE(graph->grid && graph->markers && graph->xScale);
    EXPECT_EQ(graph->xMax, c.span);
    EXPECT_EQ(graph->yMax, 100.0);
    // The x grid is a tenth of the span, e.g. 6.3 for "rising".
    EXPECT_DOUBLE_EQ(graph->xStep, c.span / 10);
    EXPECT_EQ(graph->yStep, 10.0);
    EXPECT_EQ(graph->xDecimals, c.decimals);
    ASSERT_EQ(graph->series.size(), 1u);
    EXPECT_EQ(graph->series[0].color, plat::RGB(0, 0, 255));
    EXPECT_EQ(graph->series[0].points.size(), c.points.size());
}

TEST_P(StellzeitKennlTest, ShowsThePicture) {
    const FillCase& c = GetParam();
    Dlg dlg;
    dlg.Fill(c.positions, c.times);
    QStringList problems;
    bool blank = false;
    // The zero timer fires only once DoModal runs its event loop, so the grab sees the dialog on
    // screen. The OK click then ends that loop.
    QTimer::singleShot(0, &dlg, [&] {
        auto* frame = dlg.GetDlgItemAs<GraphFrame>(Dlg::IDC_GRAPH);
        ASSERT_NE(frame, nullptr);
        controls_test::SaveScreenshot(dlg, QStringLiteral("stellzeit_kennl_") + c.name);
        const QImage picture = controls_test::Grab(dlg);
        if (frame->Graph()) {
            problems = graph_test::GraphPictureProblems(picture, frame->mapTo(&dlg, QPoint(0, 0)), *frame->Graph(),
                                                        frame->size());
        } else {
            // Nothing drawn: the frame shows no white graph background.
            const QImage area = picture.copy(QRect(frame->mapTo(&dlg, QPoint(0, 0)), frame->size()));
            // With no graph, the frame area must hold no white pixel at all.
            blank = controls_test::CountPixels(area, Qt::white) == 0;
        }
        dlg.GetDlgItemAs<QAbstractButton>(plat::IDOK)->click();
    });
    EXPECT_EQ(dlg.DoModal(), plat::IDOK);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    // Only cases without points check for the blank frame.
    if (c.points.empty()) {
        EXPECT_TRUE(blank);
    }
}

// Each test instance is named after its case, e.g.
// "Cases/StellzeitKennlTest.ShowsThePicture/rising".
INSTANTIATE_TEST_SUITE_P(Cases, StellzeitKennlTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace dia_stellzeit_kennl_test
