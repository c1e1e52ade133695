/*
 * Supplies the shared test machinery. FakeTarget splits each write into carriage-return-ended
 * request lines and queues an immediate reply for each. The clocks replace real time so waits are
 * quick or cost nothing. QuilloTest resets globals and variables, makes a temp directory and a
 * sysfs root inside it before each test, and restores openers and the clock afterwards. run calls
 * quilloMain in-process with captured stdout and stderr and a chosen standard input. runOnPort
 * does the same through the real serial opener for one run, then puts the fake target back.
 */
#include "QuilloTestSupport.h"

#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "quillo/App.h"
#include "quillo/ImageFile.h"
#include "quillo/Parse.h"
#include "quillo/Protocol.h"
#include "quillo/Serial.h"

namespace quillo::test {

// Drains up to max queued reply bytes and returns 0 when nothing is queued. It never waits for
// data.
long FakeTarget::read(uint8_t* buf, size_t max) {
    size_t n = 0;
    while (n < max && !out_.empty()) {
        buf[n++] = out_.front();
        out_.pop_front();
    }
    return long(n);
}

// With rejectWrites set, the write reports 0 bytes and records nothing. Otherwise each CR ends a
// request line, and bytes after the last CR wait in pending_ for the next write. A leading "=" is
// stripped before the line is stored. With silent set, lines are still recorded but get no reply.
long FakeTarget::write(const uint8_t* buf, size_t n) {
    if (rejectWrites) return 0;
    raw.append(reinterpret_cast<const char*>(buf), n);
    pending_.append(reinterpret_cast<const char*>(buf), n);
    for (size_t cr; (cr = pending_.find('\r')) != std::string::npos;) {
        std::string line = pending_.substr(0, cr);
        pending_.erase(0, cr + 1);
        if (!line.empty() && line[0] == '=') line.erase(0, 1);
        lines.push_back(line);
        if (silent) continue;
        std::string reply;
        if (echo) reply += "=" + line + "\r\n";
        const auto words = splitWords(line);
        const std::string word = words.empty() ? "" : words[0];
        if (word == "print" && words.size() > 1) {
            reply += words[1] + "\r\nLPC_OK\r\n";
        } else if (auto it = replies.find(word); it != replies.end()) {
            reply += it->second;
        } else {
            reply += "LPC_OK\r\n";
        }
        // The "batchmode 1" line itself is still echoed, since its reply was built above; only
        // later lines lose the echo.
        if (line.rfind("batchmode 1", 0) == 0) echo = false;
        out_.insert(out_.end(), reply.begin(), reply.end());
    }
    return long(n);
}

static uint64_t steadyNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

ScaledClock::ScaledClock(uint64_t factor) : factor_(factor), startNs_(steadyNs()) {}
uint64_t ScaledClock::nowNs() {
    // Elapsed real time is multiplied by the factor, plus 1 s so readings never start at 0. At
    // factor 10, 5 ms of real time reads as 1,050,000,000 ns.
    return (steadyNs() - startNs_) * factor_ + 1000000000u;
}
uint64_t ScaledClock::nowUs() {
    return nowNs() / 1000u;
}
void ScaledClock::sleepUs(uint64_t us) {
    // The requested sleep is divided by the factor: 100000 us at factor 10 sleeps 10 ms of real
    // time.
    const uint64_t ns = us * 1000u / factor_;
    timespec ts{time_t(ns / 1000000000u), long(ns % 1000000000u)};
    nanosleep(&ts, nullptr);
}

void SleepClock::sleepUs(uint64_t us) {
    // us * 100 ns is a tenth of us microseconds. Afterwards the clock advances by the full
    // requested time.
    const uint64_t ns = us * 100u;  // a tenth in real time
    timespec ts{time_t(ns / 1000000000u), long(ns % 1000000000u)};
    nanosleep(&ts, nullptr);
    ns_ += us * 1000u;
}

std::string makeTempDir() {
    char tmpl[] = "/tmp/quillo_test_XXXXXX";
    // mkdtemp creates the directory and rewrites the XXXXXX in tmpl, which is returned as the
    // path.
    return mkdtemp(tmpl);
}

std::string writeFile(const std::string& dir, const std::string& name, const std::string& content) {
    const std::string path = dir + "/" + name;
    // Opens in binary mode and truncates, so the content is stored byte for byte and replaces any
    // earlier file.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

void QuilloTest::SetUp() {
    resetGlobals();
    variables.clear();
    resetProtocolState();
    tempDir = makeTempDir();
    setSysfsRoot(tempDir + "/sys");
    setClock(&fakeClock);
    // The lambda reads `target` at each open, so a test that assigns a new target afterwards gets
    // that one.
    linkOpener = [this](const std::string&, std::string&) -> std::shared_ptr<TargetLink> { return target; };
}

void QuilloTest::TearDown() {
    setClock(nullptr);
    linkOpener = serial_init;
    // imageOpener is restored here because tests may replace it without setting it back.
    imageOpener = openImageFile;
    setSysfsRoot("");
    std::filesystem::remove_all(tempDir);
}

RunResult QuilloTest::runOnPort(std::vector<std::string> args, const std::string& input) {
    // Swapped for this run only; the fake-target opener is reinstalled after the run returns.
    linkOpener = serial_init;
    RunResult r = run(std::move(args), input);
    linkOpener = [this](const std::string&, std::string&) -> std::shared_ptr<TargetLink> { return target; };
    return r;
}

RunResult QuilloTest::run(std::vector<std::string> args, const std::string& input) {
    // Reset again before every run, so several runs in one test do not share settings, variables
    // or protocol state.
    resetGlobals();
    variables.clear();
    resetProtocolState();
    args.insert(args.begin(), "quillo");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string in = input;
    // Empty input opens /dev/null so the first read sees end of file. Otherwise fmemopen reads
    // from the local copy `in`, which outlives the stream because inFile is closed before
    // returning. inFile is opened and closed even when inputStream takes its place.
    FILE* inFile = in.empty() ? std::fopen("/dev/null", "r") : fmemopen(in.data(), in.size(), "r");
    standardInput = inputStream ? inputStream : inFile;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    RunResult r;
    r.code = quilloMain(int(args.size()), argv.data());
    // Flushes buffered stdout so everything printed lands in the capture before it is collected.
    std::fflush(stdout);
    r.out = testing::internal::GetCapturedStdout();
    r.err = testing::internal::GetCapturedStderr();
    standardInput = stdin;
    std::fclose(inFile);
    return r;
}

}  // namespace quillo::test
