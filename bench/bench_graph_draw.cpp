// Drawing the graphs as the pages do, into off-screen images with QPainter: both torque-curve
// graphs (three curves of 110 points each, grid, 640 x 400 each) and the positioning-time
// characteristic (template 300's frame). The torque page redraws on every live refresh, so
// both graphs together must stay far below the poll period.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <array>
#include <cmath>

#include "pages/DiaAnzeigeStellzeitKennl.h"
#include "pages/PageKurvenaufnahmeGraphs.h"
#include "platform/DrawContextQt.h"

namespace {

TorqueCurves SampleCurves() {
    TorqueCurves curves;
    for (int k = 0; k < kTorqueCurveCharts; ++k)
        for (int i = 0; i < kTorqueCurveSamples; ++i) {
            const double travel = -2.0 + i * 102.0 / (kTorqueCurveSamples - 1);
            curves.adCurve[size_t(2 * k)][size_t(i)] = curves.adCurve[size_t(6 + 2 * k)][size_t(i)] = travel;
            curves.adCurve[size_t(2 * k + 1)][size_t(i)] = 300 - 60 * k + 30 * std::sin(i / 17.0 + k);
            curves.adCurve[size_t(7 + 2 * k)][size_t(i)] = 200 - 50 * k - 30 * std::sin(i / 17.0 + k);
        }
    return curves;
}

void Paint(QImage& image, const GraphDescription& d) {
    QPainter painter(&image);
    plat::QtDrawContext dc(painter);
    DrawGraph(d, dc, image.size());
}

void BM_TorqueGraphsBoth(benchmark::State& state) {
    const TorqueCurves curves = SampleCurves();
    QImage image(640, 400, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // As the page does on a refresh: scale, axis, both descriptions, both pictures.
        const auto graphs = TorqueCurveGraphs(curves, ComputeTorqueCurveScale(QString(), true), TorqueCurveChoice{});
        for (const GraphDescription& d : graphs) Paint(image, d);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2);
}
BENCHMARK(BM_TorqueGraphsBoth)->Unit(benchmark::kMillisecond);

void BM_CharacteristicGraph(benchmark::State& state) {
    CDiaAnzeigeStellzeitKennl dlg;
    const std::array<int, 10> positions = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    const std::array<int, 10> times = {5, 5, 10, 10, 20, 20, 10, 10, 5, 5};
    dlg.Fill(positions, times);
    const GraphDescription d = *dlg.Graph();
    QImage image(410, 317, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        Paint(image, d);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CharacteristicGraph)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
