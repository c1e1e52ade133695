// Shared types and process-wide settings of the flash script tool.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillo {

// Every failure is a text of at most 1023 characters that travels back to the line loop.
using ErrorText = std::optional<std::string>;
ErrorText formatError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string formatText(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// --- process-wide settings (set from the command line) ---
extern int globalTimeoutms;
extern int eraseTimeoutms;
extern int fWordsPerLine;
extern int maxTransferBufferSize;
extern int bufferEncoderAlgorithmIndex;
extern int autoDelay;
extern int internalSleepAlgorithm;
extern int scriptPause;
extern int DEBUG;
extern int readlineEchoPeriod;
extern int defaultSerialReadTimeout;
extern int defaultSerialReadMinRead;
extern std::string programName;
extern std::string lastTargetCommand;
// Standard input: the script of -t and the answers to the prompts (replaced in tests).
extern FILE* standardInput;

constexpr int kMaxWordsPerLine = 64;
constexpr int kLineSize = 1024;
constexpr uint32_t kFailedMark = 0xdeadbeef;

// Echo-mask bits.
enum : int {
    kEchoNoisy = 0x2,
    kEchoScript = 0x4,
    kEchoDebug = 0x8,
    kEchoTarget = 0x10,
    kEchoImmediate = 0x20,
    kEchoCmdTimer = 0x40,
    kEchoReadTimer = 0x80,
    kEchoPort = 0x100,
    kEchoExit = 0x200,
    kEchoDump = 0x400,
    kEchoSleep = 0x1000,
    kDebugOptionsLevelShift = 16,
    kDebugOptionsExtra = 1 << 19,
    kDebugOptions = 1 << 20,
};
inline bool echoesScript(int m) {
    return m & (kEchoNoisy | kEchoScript | kEchoDebug);
}
inline bool echoesTarget(int m) {
    return m & (kEchoNoisy | kEchoDebug | kEchoTarget);
}
inline bool echoesReceived(int m) {
    return m & (kEchoNoisy | kEchoDebug);
}
inline bool printsSummary(int m) {
    return m & (kEchoNoisy | kEchoDebug | kEchoExit);
}

// Byte channel to the target: a serial port, a pseudo-terminal or an in-memory fake.
// Reads return at once with what has arrived; writes return the bytes taken (-1 on error).
class TargetLink {
public:
    virtual ~TargetLink() = default;
    virtual long read(uint8_t* buf, size_t max) = 0;
    virtual long write(const uint8_t* buf, size_t n) = 0;
    virtual std::string errorText() const = 0;
};

// Opens the named device; on failure returns null and sets the message.
using LinkOpener = std::function<std::shared_ptr<TargetLink>(const std::string& device, std::string& error)>;
extern LinkOpener linkOpener;

// Time source and sleep, replaceable in tests so time-outs cost no real time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual uint64_t nowUs() = 0;
    virtual void sleepUs(uint64_t us) = 0;
};
Clock& clock();
void setClock(Clock* c);  // null restores the system clock

struct HandlerData;
// Target text and results: line = true for a whole line, false for a fragment.
using OutputCallback = void (*)(HandlerData& ctx, const std::string& text, bool line);

// The run record; every command works on a copy.
struct HandlerData {
    std::shared_ptr<TargetLink> serial;  // none until the first target command opens it
    std::string deviceName;
    int spare = 0;
    std::string response;  // data lines of the last target commands, each ended by '\n'
    int flags = 0;         // the echo mask
    uint32_t failedMark = 0;
    OutputCallback output = nullptr;
};

// --- small text helpers ---
std::string trim(const std::string& s);
std::vector<std::string> splitWords(const std::string& s, const char* separators = " \t");
bool iequals(const std::string& a, const std::string& b);
bool istartsWith(const std::string& s, const std::string& prefix);

// Secrets (a programmed key) are registered while in flight and masked in every echo.
void setActiveSecret(const std::string& secret);
std::string maskSecrets(const std::string& text);
std::string maskCommandForDisplay(const std::string& command);

void debug_print(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

void resetGlobals();

// Ends the run with an exit code from deep inside a command (the "q" answer, "?" usage);
// caught by the program's entry, so tests can run it in-process.
struct QuilloExit {
    int code;
};

}  // namespace quillo
