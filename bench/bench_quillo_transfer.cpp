// quillo's data transfer against the simulated target paced at the real line rate
// (256000 baud, 10 bits per byte = 25 KiB/s): throughput compared with the wire's floor.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "quillo/App.h"
#include "quillo/Parse.h"
#include "quillo/Protocol.h"
#include "sim/lpc/LpcTarget.h"
#include "sim/lpc/PtyLpcServer.h"

namespace {

constexpr unsigned kBaud = 256000;
constexpr size_t kImageBytes = 32 * 1024;

// Runs quillo's main in-process with stdout and stderr sent to /dev/null. Flushing before the
// redirect keeps earlier output on the real streams, and flushing after it keeps quillo's output
// out of them. The saved descriptors are then restored. Globals, variables and protocol state are
// reset first so each run starts fresh. The argv pointers point into `args`, which lives for the
// whole call.
int runQuiet(std::vector<std::string> args) {
    std::fflush(stdout);
    std::fflush(stderr);
    const int savedOut = dup(1), savedErr = dup(2);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    dup2(devnull, 2);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    quillo::resetGlobals();
    quillo::variables.clear();
    quillo::resetProtocolState();
    const int rc = quillo::quilloMain(int(args.size()), argv.data());
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(savedOut, 1);
    dup2(savedErr, 2);
    close(devnull);
    close(savedOut);
    close(savedErr);
    return rc;
}

void BM_QuilloProgramPaced(benchmark::State& state) {
    const std::string encoder = std::to_string(state.range(0));
    const std::string file = "/tmp/bench_quillo_image.bin";
    {
        // Seed 1 writes the same 32 KiB image every time.
        std::mt19937 rng(1);
        std::ofstream out(file, std::ios::binary);
        for (size_t i = 0; i < kImageBytes; ++i) out.put(char(rng() & 0xff));
    }
    sim::LpcTarget::Config cfg;
    cfg.lineRateBaud = kBaud;
    sim::LpcTarget target(cfg);
    sim::PtyLpcServer server(target);
    const std::string port = server.Start();
    size_t lines = 0, buffers = 0;
    for (auto _ : state) {
        // The log is cleared each iteration, so the counts below cover only this upload.
        target.ClearLog();
        if (runQuiet({"quillo", "-a", encoder, "-d", port, "program " + file + " BankA"}) != 0)
            state.SkipWithError("program failed");
        size_t transferLines = 0, pages = 0;
        for (const auto& l : target.CommandLog()) {
            // rfind(x, 0) == 0 is a prefix test. Lines starting with "data" or "programPage" count
            // as transfer lines, and "programPage" lines alone count as pages.
            if (l.rfind("data", 0) == 0 || l.rfind("programPage", 0) == 0) ++transferLines;
            if (l.rfind("programPage", 0) == 0) ++pages;
        }
        lines += transferLines;
        buffers += pages;
    }
    server.Stop();
    std::remove(file.c_str());
    // 256000 baud at 10 bits a byte is 25600 bytes/s, so the floor is 25 KiB/s.
    const double floorKiBps = kBaud / 10.0 / 1024.0;
    state.counters["KiBps"] =
        benchmark::Counter(double(kImageBytes) / 1024.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["floor_KiBps"] = floorKiBps;
    // Transfer lines per programPage, summed over all iterations. It is 0 when no page was
    // programmed, which avoids dividing by zero.
    state.counters["roundtrips_per_buffer"] = buffers ? double(lines) / double(buffers) : 0.0;
}
// 0 = hex lines, 1 = binary bursts (the default).
BENCHMARK(BM_QuilloProgramPaced)->Arg(1)->Arg(0)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
