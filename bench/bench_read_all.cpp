// Job 1 (read the whole parameter set) against the simulated actuator paced at the real line
// rate (9600 baud 8E1), on the real clock, with the job timer's period of g_nPollPeriod + 5 ms
// between ticks. The floor is telegrams x (wire time of request and reply + one timer period).

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <thread>

#include "jobs/JobGlobals.h"
#include "jobs/JobResult.h"
#include "jobs/ReadAllJob.h"
#include "link/ComIO.h"
#include "model/ParDoc.h"
#include "platform/MessageBox.h"
#include "support/MessageRecorder.h"

#if __has_include("sim/actuator/SimSerialPort.h")
#include "sim/actuator/SimActuator.h"
#include "sim/actuator/SimSerialPort.h"

namespace {

constexpr int kCom = 9;
constexpr double kWireMsPerTelegram = 28.0 * 11.0 / 9600.0 * 1000.0;  // 14 bytes each way

void BM_ReadAllPaced9600(benchmark::State& state) {
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
    plat::MessageRecorder messages;
    auto dev = std::make_shared<sim::SimActuator>();
    auto install = sim::InstallSimPort(dev, kCom, sim::kLineRate9600_8E1);
    CParDoc doc;
    doc.InitParameterGlobals();

    for (auto _ : state) {
        dev->ClearLog();
        g_CommState = CommState{};
        g_nInterfaceType = 4;
        g_nComPort = kCom;
        g_nPollPeriod = 0;
        CReadAllJob job;
        job.SetDocument(&doc);
        const auto t0 = std::chrono::steady_clock::now();
        for (;;) {
            const int next = job.Tick();
            if (next < 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(next));
        }
        const double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (LastJobOutcome().result != kJobDone) state.SkipWithError("read failed");
        const double telegrams = double(dev->RequestCount());
        const double floorMs = telegrams * (kWireMsPerTelegram + 5.0);
        state.SetIterationTime(wallMs / 1000.0);
        state.counters["telegrams"] = telegrams;
        state.counters["wall_ms"] = wallMs;
        state.counters["floor_ms"] = floorMs;
        state.counters["ratio"] = wallMs / floorMs;
    }
    g_ComIO.CloseComPort();
    g_nInterfaceType = 0;
}
BENCHMARK(BM_ReadAllPaced9600)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

#endif

BENCHMARK_MAIN();
