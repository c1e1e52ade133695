// A 64 kB firmware upload through the bootstrap loader against the boot target paced at
// 38400 baud 8N1 (3840 bytes/s), against the wire floor: the sync byte and its answer, the 960
// loader bytes, the loader's text and ready byte, the records and one acknowledgement per record
// (the exchange is stop-and-wait, so both directions add up). Once in memory on the fake clock
// (the protocol's own time), once through the termios port and a pseudo-terminal in real time.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <memory>

#include "firmware/BootLoaderUpload.h"
#include "link/ComIoFW.h"
#include "platform/TickClock.h"
#include "support/FakeTickClock.h"

#if __has_include("sim/boot/SimBootTarget.h")
#include "sim/actuator/PtySimServer.h"
#include "sim/actuator/SimSerialPort.h"
#include "sim/boot/SimBootTarget.h"

namespace {

constexpr double kBytesPerSecond = 38400.0 / 10.0;
constexpr int kRecordLength = 251;  // L: a record of L + 5 = 256 bytes
constexpr int kRecords = 256;       // 64 kB in all
const std::string kLoaderText = "BSL 1.0\r\n";

class Silent : public BootLoaderReport {
public:
    void AppendLog(const QString&, bool) override {}
    void ShowError(unsigned) override {}
    void SetProgress(uint64_t, uint64_t) override {}
    void UploadComplete() override { complete = true; }
    bool complete = false;
};

struct Files {
    QTemporaryDir dir;
    QString firmware = dir.filePath(QStringLiteral("QN_v262.bin"));
    QString loader = dir.filePath(QStringLiteral("BSL.B86"));
    qsizetype size = 0;
    Files() {
        QByteArray image;
        for (int r = 0; r < kRecords; ++r) {
            image.append(char(kRecordLength));
            for (int i = 0; i < kRecordLength + 4; ++i) image.append(char((r + i) & 0xFF));
        }
        size = image.size();
        QFile f(firmware), l(loader);
        if (f.open(QIODevice::WriteOnly)) f.write(image);
        if (l.open(QIODevice::WriteOnly)) l.write(QByteArray(900, '\x55'));
    }
};

double FloorMs(qsizetype imageSize) {
    const double bytes = 1 + 1 + 960 + double(kLoaderText.size()) + 1 + double(imageSize) + kRecords;
    return bytes / kBytesPerSecond * 1000.0;
}

std::shared_ptr<sim::SimBootTarget> Target(const Files& files) {
    sim::SimBootTarget::Config config;
    config.imageSize = size_t(files.size);
    config.loaderText = kLoaderText;
    return std::make_shared<sim::SimBootTarget>(config);
}

void Report(benchmark::State& state, double ms, const Files& files, bool ok) {
    const double floor = FloorMs(files.size);
    state.counters["upload_ms"] = ms;
    state.counters["floor_ms"] = floor;
    state.counters["ratio"] = ms / floor;
    state.counters["ok"] = ok ? 1 : 0;
}

void BM_Upload64kFakeClock(benchmark::State& state) {
    Files files;
    for (auto _ : state) {
        plat::FakeTickClock clock;
        auto target = Target(files);
        auto install = sim::InstallSimPort(target, 5, kBytesPerSecond);
        CComIoFW port;
        Silent report;
        std::atomic<int> cancel{0};
        CBootLoaderUpload upload(port, report, cancel);
        const uint32_t start = clock.Now();
        const int status = upload.Run(5, files.firmware, files.loader);
        Report(state, double(clock.Now() - start), files, status == 0 && report.complete);
    }
}
BENCHMARK(BM_Upload64kFakeClock)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Upload64kPty(benchmark::State& state) {
    Files files;
    for (auto _ : state) {
        auto target = Target(files);
        sim::PtySimServer server(target);
        server.SetLineRate(kBytesPerSecond);
        const std::string path = server.Start();
        if (path.empty()) {
            state.SkipWithError("no pseudo-terminal");
            return;
        }
        setenv("COMTORVA_COM8", path.c_str(), 1);
        CComIoFW port;
        Silent report;
        std::atomic<int> cancel{0};
        CBootLoaderUpload upload(port, report, cancel);
        const auto start = std::chrono::steady_clock::now();
        const int status = upload.Run(8, files.firmware, files.loader);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        server.Stop();
        Report(state, ms, files, status == 0 && report.complete);
    }
}
BENCHMARK(BM_Upload64kPty)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
#endif

BENCHMARK_MAIN();
