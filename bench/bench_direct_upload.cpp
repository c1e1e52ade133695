// The direct firmware uploads against the boot target paced at the rate the program sets on
// the line: a 32 kB VELOR file at 9600 8E1 and a 64 kB classic file (records at 38400 8E1),
// on the fake clock (the time the sequences themselves take) and through the termios port on
// a pseudo-terminal in real time, each against its wire floor (every byte both ways at 11
// bits, plus the fixed waits).
//
// A pseudo-terminal drops the parity bit (10 bits a byte there) and takes everything written
// into its buffers at once, so the program's writes are never held back by the line: the
// VELOR stream, which has no acknowledgements, would still be on the paced line when its
// result is read. The VELOR run on the pseudo-terminal is therefore unpaced (the program's
// own time); the classic one, paced by its acknowledgements, runs at the line rate.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

#include "platform/TickClock.h"
#include "support/FakeTickClock.h"

#if __has_include("sim/boot/SimBootTarget.h")
#include "firmware/DirectUploadTestSupport.h"
#include "sim/actuator/PtySimServer.h"
#include "sim/actuator/SimSerialPort.h"

namespace {

constexpr uint32_t kEraseMs = 1000;

struct Upload {
    bool velor;
    QByteArray file;
    double floorMs;
};

Upload MakeUpload(bool velor) {
    if (velor) {
        QByteArray f = du_test::VelorFileOfSize(32 * 1024);
        return {true, f, du_test::VelorFloorMs(f.size())};
    }
    QByteArray f = du_test::ClassicFileOfSize(64 * 1024);
    return {false, f, du_test::ClassicFloorMs(f, kEraseMs)};
}

std::shared_ptr<sim::SimBootTarget> MakeTarget(const Upload& u) {
    auto c = u.velor ? sim::SimBootTarget::VelorDirect("303500000")
                     : sim::SimBootTarget::ClassicDirect(size_t(u.file.size()));
    c.eraseMs = kEraseMs;
    return std::make_shared<sim::SimBootTarget>(c);
}

int RunOnce(const Upload& u, const QString& path, int com) {
    du_test::Recorder report;
    std::atomic<int> cancel{0};
    CComIoFW port;
    CDirectUploadSequence seq(port, report, cancel);
    const int status = u.velor ? seq.RunVelor(com, 1, false, path) : seq.RunClassic(com, 1, path);
    if (status != 0) std::fprintf(stderr, "status %d\n%s", status, qPrintable(report.Text()));
    return status;
}

// Runs `once` (the time of one upload in ms, negative when it could not start; its final
// status in `status`) on each iteration and reports the last time against the floor.
using Once = std::function<double(const Upload&, const QString&, int& status)>;
void Measure(benchmark::State& state, bool velor, const Once& once) {
    const Upload u = MakeUpload(velor);
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(velor ? "VQN_b.bin" : "QN_b.bin"));
    fw_test::WriteFile(path, u.file);
    double ms = 0;
    int failures = 0;
    for (auto _ : state) {
        int status = 0;
        ms = once(u, path, status);
        failures += status == 0 ? 0 : 1;
        if (ms < 0) {
            state.SkipWithError("the upload could not start");
            return;
        }
    }
    state.counters["ms"] = ms;
    state.counters["floor_ms"] = u.floorMs;
    state.counters["ratio"] = ms / u.floorMs;
    state.counters["failures"] = failures;
}

void BM_FakeClock(benchmark::State& state, bool velor) {
    Measure(state, velor, [](const Upload& u, const QString& path, int& status) {
        plat::FakeTickClock clock;
        auto target = MakeTarget(u);
        auto install = sim::InstallSimPort(target, 21, sim::kLineRateFromLine);
        const uint32_t start = clock.Now();
        status = RunOnce(u, path, 21);
        return double(plat::TicksSince(start, clock.Now()));
    });
}

void BM_Pty(benchmark::State& state, bool velor, double rate) {
    Measure(state, velor, [rate](const Upload& u, const QString& path, int& status) {
        auto target = MakeTarget(u);
        sim::PtySimServer server(target);
        server.SetLineRate(rate);
        const std::string device = server.Start();
        if (device.empty()) return -1.0;
        setenv("COMTORVA_COM22", device.c_str(), 1);
        const auto start = std::chrono::steady_clock::now();
        status = RunOnce(u, path, 22);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        server.Stop();
        return ms;
    });
}

BENCHMARK_CAPTURE(BM_FakeClock, velor_32k_9600, true)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FakeClock, classic_64k_38400, false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pty, velor_32k_unpaced, true, 0.0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pty, classic_64k_38400, false, sim::kLineRateFromLine)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
#endif

BENCHMARK_MAIN();
