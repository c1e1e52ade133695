// Process-wide settings, error texts, text helpers and the debug output.
#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <ctime>

#include "quillo/Quillo.h"

namespace quillo {

// Holds process-wide settings with their start values, a replaceable clock, printf-style
// formatting into strings, case-insensitive text helpers and masking of secret text before it is
// shown. resetGlobals puts each setting back to these values and forgets the active secret, but
// leaves the installed clock as it is. setActiveSecret fills the list that maskSecrets consults.
// debug_print and maskCommandForDisplay both pass text through that list, so a secret must be
// registered before text holding it is printed.
int globalTimeoutms = 5000;
int eraseTimeoutms = -1;
int fWordsPerLine = 32;
int maxTransferBufferSize = -1;
int bufferEncoderAlgorithmIndex = 1;
int autoDelay = 0;
int internalSleepAlgorithm = 1;
int scriptPause = 0;
int DEBUG = 0;
int readlineEchoPeriod = 0;
int defaultSerialReadTimeout = 0;
int defaultSerialReadMinRead = 1;
std::string programName = "quillo";
std::string lastTargetCommand;
FILE* standardInput = stdin;

namespace {
// The active secret followed by its full 8-character slices; empty when no secret is set.
std::vector<std::string> g_secrets;

class SystemClock : public Clock {
public:
    uint64_t nowUs() override {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        // Monotonic time in microseconds: 3 s and 250000 ns give 3000250.
        return uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u;
    }
    void sleepUs(uint64_t us) override {
        // A real sleep, also for long waits: the tool must not keep a core busy.
        timespec ts{time_t(us / 1000000u), long(us % 1000000u) * 1000};
        // When interrupted, nanosleep writes the time left into ts, so each retry sleeps only the
        // remainder. 2500000 us starts as 2 s plus 500000000 ns.
        while (nanosleep(&ts, &ts) != 0) {
        }
    }
};
SystemClock g_systemClock;
Clock* g_clock = &g_systemClock;
}  // namespace

Clock& clock() {
    return *g_clock;
}
void setClock(Clock* c) {
    // A null pointer restores the built-in system clock, so clock() always has a clock to return.
    g_clock = c ? c : &g_systemClock;
}

void resetGlobals() {
    globalTimeoutms = 5000;
    eraseTimeoutms = -1;
    fWordsPerLine = 32;
    maxTransferBufferSize = -1;
    bufferEncoderAlgorithmIndex = 1;
    autoDelay = 0;
    internalSleepAlgorithm = 1;
    scriptPause = 0;
    DEBUG = 0;
    readlineEchoPeriod = 0;
    defaultSerialReadTimeout = 0;
    defaultSerialReadMinRead = 1;
    programName = "quillo";
    lastTargetCommand.clear();
    standardInput = stdin;
    g_secrets.clear();
}

static std::string vformat(const char* fmt, va_list ap) {
    char buf[kLineSize];
    // vsnprintf cuts output longer than kLineSize - 1 characters, so formatError, formatText and
    // debug_print share that limit.
    vsnprintf(buf, sizeof buf, fmt, ap);
    return buf;
}

ErrorText formatError(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string s = vformat(fmt, ap);
    va_end(ap);
    return s;
}

std::string formatText(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string s = vformat(fmt, ap);
    va_end(ap);
    return s;
}

std::string trim(const std::string& s) {
    // An all-whitespace string gives an empty string.
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

std::vector<std::string> splitWords(const std::string& s, const char* separators) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < s.size()) {
        // Runs of separators are skipped, so no empty words appear: "a,,b" split on "," gives "a"
        // and "b".
        size_t start = s.find_first_not_of(separators, i);
        if (start == std::string::npos) break;
        size_t end = s.find_first_of(separators, start);
        if (end == std::string::npos) end = s.size();
        words.push_back(s.substr(start, end - start));
        i = end;
    }
    return words;
}

bool iequals(const std::string& a, const std::string& b) {
    // Lengths must match before any character is compared. The casts to unsigned char keep
    // tolower's argument in range.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool istartsWith(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && iequals(s.substr(0, prefix.size()), prefix);
}

void setActiveSecret(const std::string& secret) {
    g_secrets.clear();
    if (secret.empty()) return;
    g_secrets.push_back(secret);
    // Full 8-character slices are also masked, so a fragment of the secret printed alone is
    // hidden. A trailing piece shorter than 8 is not added, so a 20-character secret yields the
    // whole plus the slices at 0 and 8.
    for (size_t i = 0; i + 8 <= secret.size(); i += 8) g_secrets.push_back(secret.substr(i, 8));
}

std::string maskSecrets(const std::string& text) {
    std::string out = text;
    for (const auto& s : g_secrets) {
        // The whole secret is replaced before its slices. Each search resumes 8 characters on,
        // past the inserted stars.
        for (size_t p = out.find(s); p != std::string::npos; p = out.find(s, p + 8))
            out.replace(p, s.size(), "********");
    }
    return out;
}

// A key command shows its command word only; the key itself never reaches a log.
std::string maskCommandForDisplay(const std::string& command) {
    size_t start = command.find_first_not_of(" \t");
    if (start == std::string::npos) return command;
    size_t word = start;
    // A leading script prefix character and the blanks after it are skipped to reach the command
    // word.
    if (std::string("#-!+%@?").find(command[word]) != std::string::npos) {
        word = command.find_first_not_of(" \t", word + 1);
        if (word == std::string::npos) return command;
    }
    size_t end = command.find_first_of(" \t", word);
    // A command with no argument, or whose word does not start with aes_ProgramKey, is shown with
    // registered secrets masked. Otherwise everything after the word becomes stars: "+
    // aes_ProgramKey <key>" shows as "+ aes_ProgramKey ********".
    if (end == std::string::npos || !istartsWith(command.substr(word, end - word), "aes_ProgramKey"))
        return maskSecrets(command);
    return command.substr(0, end) + " ********";
}

void debug_print(const char* fmt, ...) {
    // Nothing is formatted while DEBUG is zero; output goes to stderr only after masking.
    if (!DEBUG) return;
    va_list ap;
    va_start(ap, fmt);
    std::string s = vformat(fmt, ap);
    va_end(ap);
    std::fprintf(stderr, "DEBUG: %s\n", maskSecrets(s).c_str());
}

}  // namespace quillo
