// Telegram exchanges against the simulated actuator: raw speed of the link code over the
// unpaced in-memory port, and 100 exchanges at the real line rate (9600 8E1) against the
// wire floor of 28 bytes x 11 bits / 9600 per exchange.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <memory>

#include "link/ComIO.h"
#include "platform/TickClock.h"
#include "support/FakeTickClock.h"

#if __has_include("sim/actuator/SimSerialPort.h")
#include "sim/actuator/PtySimServer.h"
#include "sim/actuator/SimActuator.h"
#include "sim/actuator/SimSerialPort.h"

namespace {

constexpr double kFloorMsPerExchange = 28.0 * 11.0 / 9600.0 * 1000.0;

bool Exchange(CComIO& io, uint16_t reg) {
    g_bJobStepActive = 1;
    g_bAwaitingAnswer = 1;
    g_wCommand = 0x1000;
    g_nTransferBlock = reg;
    g_dwValue = 0;
    return io.ExchangeTelegram(&g_CommState, 0) && io.ExchangeTelegram(&g_CommState, 0);
}

// Opens COM `com` with the handshake (mask in force) and gives access 211.
bool Open(CComIO& io, uint8_t com) {
    g_nInterfaceType = 4;
    g_CommState = CommState{};
    if (!io.InitComPort(com)) return false;
    g_bJobStepActive = 1;
    g_bAwaitingAnswer = 1;
    g_wCommand = 0x2000;
    g_nTransferBlock = 0;
    g_dwValue = 211;
    return io.ExchangeTelegram(&g_CommState, 0) && io.ExchangeTelegram(&g_CommState, 0);
}

void Run100(benchmark::State& state, CComIO& io) {
    int failures = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) failures += Exchange(io, static_cast<uint16_t>(205 + i % 4)) ? 0 : 1;
    }
    state.counters["failures"] = failures;
    state.counters["floor_ms_per_100"] = 100 * kFloorMsPerExchange;
}

void BM_ExchangeUnpaced(benchmark::State& state) {
    auto dev = std::make_shared<sim::SimActuator>();
    auto install = sim::InstallSimPort(dev, 5);
    auto io = std::make_unique<CComIO>();
    if (!Open(*io, 5)) {
        state.SkipWithError("open failed");
        return;
    }
    int failures = 0;
    for (auto _ : state) failures += Exchange(*io, 205) ? 0 : 1;
    state.SetItemsProcessed(state.iterations());
    state.counters["exchanges_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["failures"] = failures;
    io->CloseComPort();
}
BENCHMARK(BM_ExchangeUnpaced);

// 100 exchanges at 9600 8E1 over the in-memory port, in real time.
void BM_Hundred9600InMemory(benchmark::State& state) {
    auto dev = std::make_shared<sim::SimActuator>();
    auto install = sim::InstallSimPort(dev, 6, sim::kLineRate9600_8E1);
    auto io = std::make_unique<CComIO>();
    if (!Open(*io, 6)) {
        state.SkipWithError("open failed");
        return;
    }
    Run100(state, *io);
    io->CloseComPort();
}
BENCHMARK(BM_Hundred9600InMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same on the fake clock: the time the protocol itself takes, without scheduling noise.
void BM_Hundred9600FakeClock(benchmark::State& state) {
    plat::FakeTickClock clock;
    auto dev = std::make_shared<sim::SimActuator>();
    auto install = sim::InstallSimPort(dev, 7, sim::kLineRate9600_8E1);
    auto io = std::make_unique<CComIO>();
    if (!Open(*io, 7)) {
        state.SkipWithError("open failed");
        return;
    }
    const uint32_t start = clock.Now();
    Run100(state, *io);
    state.counters["clock_ms_per_100"] =
        static_cast<double>(clock.Now() - start) / static_cast<double>(state.iterations());
    io->CloseComPort();
}
BENCHMARK(BM_Hundred9600FakeClock)->Iterations(3)->Unit(benchmark::kMillisecond);

// 100 exchanges through the termios port and a pseudo-terminal served at 9600 8E1.
void BM_Hundred9600Pty(benchmark::State& state) {
    auto dev = std::make_shared<sim::SimActuator>();
    sim::PtySimServer server(dev);
    server.SetLineRate(sim::kLineRate9600_8E1);
    const std::string path = server.Start();
    setenv("COMTORVA_COM8", path.c_str(), 1);
    auto io = std::make_unique<CComIO>();
    if (path.empty() || !Open(*io, 8)) {
        state.SkipWithError("open failed");
        return;
    }
    Run100(state, *io);
    io->CloseComPort();
    server.Stop();
}
BENCHMARK(BM_Hundred9600Pty)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
#endif

BENCHMARK_MAIN();
