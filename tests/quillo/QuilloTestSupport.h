// Test helpers: an in-memory target, a clock that moves on sleep, and in-process runs.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "quillo/Quillo.h"

namespace quillo::test {

inline bool contains(const std::string& s, const std::string& part) {
    return s.find(part) != std::string::npos;
}

// A target that answers request lines at once: "print N" with N, scripted replies by
// command word, "LPC_OK" for everything else.
class FakeTarget : public TargetLink {
public:
    long read(uint8_t* buf, size_t max) override;
    long write(const uint8_t* buf, size_t n) override;
    std::string errorText() const override { return "fake error"; }

    std::vector<std::string> lines;              // request lines received, without "=" and CR
    std::map<std::string, std::string> replies;  // command word -> reply lines (each ended by CR LF)
    bool echo = false;                           // echo requests like a target before "batchmode 1"
    bool silent = false;
    bool rejectWrites = false;
    std::string raw;  // every byte received

private:
    std::string pending_;
    std::deque<uint8_t> out_;
};

// Time moves only when the tool sleeps, so time-outs cost no real time.
class FakeClock : public Clock {
public:
    uint64_t nowUs() override { return now; }
    void sleepUs(uint64_t us) override { now += us; }
    uint64_t now = 1000000;
};

// Real time run faster by a factor, for runs against the pseudo-terminal: the tool's time-outs
// and the simulator's delays shrink alike, and nothing spins.
class ScaledClock : public Clock {
public:
    explicit ScaledClock(uint64_t factor);
    uint64_t nowUs() override;
    void sleepUs(uint64_t us) override;
    uint64_t nowNs();

private:
    uint64_t factor_;
    uint64_t startNs_;
};

// Time that moves only while the tool sleeps, for runs against the pseudo-terminal where a
// time-out is what is checked: each sleep also gives the simulator's thread a tenth of it in
// real time to answer. A busy machine that holds the whole process back moves no time at all,
// so the tool's time-outs and the simulator's delays (shared through nowNs) keep their order.
class SleepClock : public Clock {
public:
    uint64_t nowUs() override { return nowNs() / 1000u; }
    void sleepUs(uint64_t us) override;
    uint64_t nowNs() const { return ns_.load(); }

private:
    std::atomic<uint64_t> ns_{1000000000u};
};

struct RunResult {
    int code = 0;
    std::string out;
    std::string err;
};

// Fresh settings, variables, protocol state and an empty sysfs tree before every test.
class QuilloTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs the program in-process with the fake target behind every device name; `input` is
    // its standard input (or `inputStream` when that is set).
    RunResult run(std::vector<std::string> args, const std::string& input = {});
    // Runs with the real serial layer (for a pseudo-terminal).
    RunResult runOnPort(std::vector<std::string> args, const std::string& input = {});
    std::shared_ptr<FakeTarget> target = std::make_shared<FakeTarget>();
    FakeClock fakeClock;
    std::string tempDir;
    FILE* inputStream = nullptr;  // closed by the test that sets it
};

std::string makeTempDir();
std::string writeFile(const std::string& dir, const std::string& name, const std::string& content);

}  // namespace quillo::test
