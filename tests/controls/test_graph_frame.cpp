// The graph frame of dialog templates: made by the loader, painting its graph (checked
// structurally against the recorder), an even fill, or nothing.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "ControlsTestSupport.h"
#include "GraphPictureCheck.h"
#include "GraphTestSupport.h"
#include "controls/GraphFrame.h"
#include "platform/DialogTemplate.h"

using namespace graph_test;
using plat::RGB;

namespace {

// A graph whose whole y range lies below zero, with grid, markers and two series of unequal
// length; the frame test expects layout 2 for it.
GraphDescription Layout2Graph() {
    GraphDescription d = PlainGraph(0, 100, -50, 0, 10, 5);
    d.title = QStringLiteral("Layout 2");
    d.xAxisTitle = QStringLiteral("Weg");
    d.yAxisTitle = QStringLiteral("Wert");
    d.grid = true;
    d.markers = true;
    d.series.push_back(Series(RGB(0, 0, 255), {{0, 0}, {20, -15}, {45, -30}, {70, -38}, {100, -50}}));
    d.series.push_back(Series(RGB(255, 0, 0), {{0, -5}, {30, -10}, {60, -20}, {90, -45}}));
    return d;
}

}  // namespace

// The frame is painted at 640 x 400 and the grabbed picture is checked against where the recording
// context places each part for the same description and size.
TEST(GraphFrame, PaintsItsGraphWhereTheRecorderPutsIt) {
    GraphFrame frame;
    frame.resize(640, 400);
    const GraphDescription d = Layout2Graph();
    frame.SetGraph(d);
    controls_test::SaveScreenshot(frame, QStringLiteral("graph_layout2"));
    const QImage picture = controls_test::Grab(frame);
    // An empty problem list passes; otherwise its lines are joined into the failure message.
    const QStringList problems = GraphPictureProblems(picture, QPoint(0, 0), d, frame.size());
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    // The layout is read from a fresh recording with Qt metrics, not from the frame itself.
    EXPECT_EQ(RecordWithQtMetrics(d, frame.size())->graph->GetLayout(), 2);
}

// A fill covers every one of the 100 x 80 pixels; Clear removes both fill and graph, leaving no
// fill colour at all.
TEST(GraphFrame, FillOrNothing) {
    GraphFrame frame;
    frame.resize(100, 80);
    frame.SetFill(RGB(192, 192, 192));
    QImage picture = controls_test::Grab(frame);
    EXPECT_EQ(controls_test::CountPixels(picture, QColor(192, 192, 192)), 100 * 80);

    frame.Clear();
    picture = controls_test::Grab(frame);
    EXPECT_EQ(controls_test::CountPixels(picture, QColor(192, 192, 192)), 0);
    EXPECT_FALSE(frame.Graph().has_value());
    EXPECT_FALSE(frame.Fill().has_value());
}

TEST(GraphFrame, TemplatesCreateIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("9001.ui"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The template declares GraphFrame as a custom widget on QFrame and gives it control id 1516
    // with a 30 x 40 geometry.
    file.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>T</class><widget class="QDialog" name="T">
<property name="ctrlId" stdset="0"><number>9001</number></property>
<widget class="GraphFrame" name="g"><property name="ctrlId" stdset="0"><number>1516</number></property>
<property name="geometry"><rect><x>1</x><y>2</y><width>30</width><height>40</height></rect></property></widget>
</widget><customwidgets><customwidget><class>GraphFrame</class><extends>QFrame</extends>
<header>controls/GraphFrame.h</header></customwidget></customwidgets></ui>)");
    file.close();
    // Loaded with no parent, so the unique_ptr owns the loaded root and deletes it at the end of
    // the test.
    std::unique_ptr<QWidget> root(plat::LoadTemplateFile(file.fileName(), nullptr));
    ASSERT_TRUE(root);
    auto* frame = qobject_cast<GraphFrame*>(plat::FindControl(root.get(), 1516));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->size(), QSize(30, 40));
}
