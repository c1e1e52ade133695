// Options, port choice, the loop over script lines and the error report.
#include "quillo/App.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "quillo/Handlers.h"
#include "quillo/Parse.h"
#include "quillo/Protocol.h"
#include "quillo/Serial.h"

namespace quillo {

namespace {

constexpr const char* kExclusive = "The -s, -t and -x options and/or immediate commands are mutually exslusive";

// '+': stop at the first word that is not an option, so "-4" in a command stays an argument.
constexpr const char* kOptions = "+a:A:bd:e:g:hHM:m:ps:T:tv:w:xz";

// "--help" is the long spelling of -h; getopt knows short options only. Only an option word is
// rewritten: the argument of an option ("-s --help") and every word from the first command
// word on ("print --help") are left as they are, as getopt will see them.
void rewriteLongHelp(std::vector<char*>& args) {
    for (size_t i = 1; i < args.size(); ++i) {
        const char* word = args[i];
        if (word[0] != '-' || word[1] == '\0' || std::strcmp(word, "--") == 0) return;
        if (std::strcmp(word, "--help") == 0) {
            args[i] = const_cast<char*>("-h");
            continue;
        }
        // A cluster such as "-bd": an option letter that takes an argument ends it, and takes
        // the next word when nothing follows the letter in this one.
        for (const char* p = word + 1; *p; ++p) {
            const char* entry = *p == ':' || *p == '+' ? nullptr : std::strchr(kOptions, *p);
            if (entry && entry[1] == ':') {
                if (p[1] == '\0') ++i;
                break;
            }
        }
    }
}

// A number option that does not decode ends the program with exit code 1.
bool optionNumber(const char* text, int& out) {
    int32_t v = 0;
    if (auto e = decode(text, v)) {
        std::fprintf(stderr, "%s\n", e->c_str());
        return false;
    }
    out = v;
    return true;
}

void printSummary(int mask, int lines) {
    if (printsSummary(mask)) std::printf("Processed %d lines\n", lines);
}

// The end of a run that failed, after its error lines.
int terminateWithErrors(HandlerData& run, int mask, int lines) {
    closeSerialDevice(run);
    std::fprintf(stderr, "Terminated with errors\n");
    printSummary(mask, lines);
    return -1;
}

// Reads one line as fgets would (at most `max` - 1 characters, up to and including a line
// feed), but with its length, so that a NUL byte in it is seen. False at the end of the input
// with nothing read, and on a read error.
bool readScriptLine(FILE* in, size_t max, std::string& line) {
    line.clear();
    while (line.size() + 1 < max) {
        const int c = std::getc(in);
        if (c == EOF) return !line.empty() && !std::ferror(in);
        line += char(c);
        if (c == '\n') break;
    }
    return true;
}

int runLines(HandlerData& run, FILE* in, const std::string& commandLine, const std::string& label, bool batch,
             int mask) {
    int lineNo = 0;
    bool first = !run.deviceName.empty() && batch;
    bool commandLineDone = false;
    for (;;) {
        std::string line;
        if (first) {
            line = "batchmode 1";  // not counted; reaches the target as a pass-through command
            first = false;
        } else {
            if (!in) {
                if (commandLineDone) break;
                line = commandLine;
                commandLineDone = true;
            } else {
                if (!readScriptLine(in, kLineSize, line)) {
                    // The end of the input ends the run; a read error leaves the rest of the
                    // script unknown, so the run has failed.
                    if (!std::ferror(in)) break;
                    const std::string reason = std::strerror(errno);
                    std::fprintf(stderr, "Error: %s:%d: Unable to read script: %s\n", label.c_str(), lineNo + 1,
                                 reason.c_str());
                    return terminateWithErrors(run, mask, lineNo);
                }
                if (line.find('\0') != std::string::npos) {
                    // The text after it would be lost without a word: not a script line.
                    std::fprintf(stderr, "Error: %s:%d: Script line contains a NUL byte\n", label.c_str(), lineNo + 1);
                    return terminateWithErrors(run, mask, lineNo);
                }
                while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
            }
            ++lineNo;
            debug_print("line: %d, %s\n", lineNo, maskCommandForDisplay(line).c_str());
        }
        // A comment line is a comment as a whole: a ';' in it must not start a command.
        if (const std::string t = trim(line); !t.empty() && t[0] == '#') continue;
        size_t start = 0;
        while (start <= line.size()) {
            size_t end = line.find(';', start);
            if (end == std::string::npos) end = line.size();
            const std::string piece = line.substr(start, end - start);
            start = end + 1;
            if (trim(piece).empty()) continue;
            lastTargetCommand.clear();
            if (auto err = runScriptCommand(run, piece, mask)) {
                std::fprintf(stderr, "Error: %s:%d: %s\n", label.c_str(), lineNo, err->c_str());
                std::fprintf(stderr, "   Script cmd:      %s\n", maskCommandForDisplay(trim(piece)).c_str());
                std::fprintf(stderr, "   Last target cmd: %s\n", trim(lastTargetCommand).c_str());
                return terminateWithErrors(run, mask, lineNo);
            }
        }
    }
    closeSerialDevice(run);
    printSummary(mask, lineNo);
    return 0;
}

int run(int argc, char** argv) {
    const char* argv0 = argc > 0 ? argv[0] : "quillo";
    const char* base = std::strrchr(argv0, '\\');
    if (!base) base = std::strrchr(argv0, '/');
    programName = base ? base + 1 : argv0;

    bool anyOption = false, batch = true;
    int source = 0;  // 0 none, 1 file, 2 standard input
    int mask = 0;
    std::string port, scriptFile, label;
    std::vector<char*> args(argv, argv + argc);
    rewriteLongHelp(args);
    args.push_back(nullptr);
    argv = args.data();
    opterr = 0;
    optind = 0;  // full re-initialisation, so the entry can run more than once in a process
    int c;
    while ((c = getopt(argc, argv, kOptions)) != -1) {
        anyOption = true;
        switch (c) {
            case 'a': {
                int v = 0;
                if (!optionNumber(optarg, v)) return 1;
                // An index outside the encoder table would select no encoder at all.
                if (v < 0 || v > 1) {
                    std::fprintf(stderr, "Invalid encoder algorithm index\n");
                    return -1;
                }
                bufferEncoderAlgorithmIndex = v;
                break;
            }
            case 'A':
                if (!optionNumber(optarg, autoDelay)) return 1;
                break;
            case 'b':
                batch = false;
                break;
            case 'd':
                if (std::strlen(optarg) == 1) {
                    std::fprintf(stderr, "USB serial devices:\n");
                    serial_list();
                    return 0;
                }
                port = optarg;
                break;
            case 'e':
                applyEchoLetters(optarg, mask);
                break;
            case 'g':
                if (!optionNumber(optarg, globalTimeoutms)) return 1;
                break;
            case 'h':
            case 'H':
                usage(port, c == 'H');
                return 0;
            case 'M':
                if (!optionNumber(optarg, defaultSerialReadMinRead)) return 1;
                break;
            case 'm':
                if (!optionNumber(optarg, maxTransferBufferSize)) return 1;
                break;
            case 'p':
                scriptPause = 1;
                break;
            case 's':
            case 't':
                if (source) {
                    std::fprintf(stderr, "%s (-%c).\n", kExclusive, c);
                    return -1;
                }
                source = c == 's' ? 1 : 2;
                label = c == 's' ? optarg : "Terminal";
                if (c == 's') scriptFile = optarg;
                break;
            case 'T':
                if (!optionNumber(optarg, defaultSerialReadTimeout)) return 1;
                break;
            case 'v': {
                if (!std::strchr(optarg, '=')) {
                    std::fprintf(stderr, "variable cannot have a NULL value: %s\n", optarg);
                    return -1;
                }
                std::string name, value;
                splitVariable(optarg, name, value);
                addVariable(name, value);
                break;
            }
            case 'w':
                if (!optionNumber(optarg, fWordsPerLine)) return 1;
                break;
            case 'x':
                if (source) {
                    std::fprintf(stderr, "%s (-x).\n", kExclusive);
                    usage(port, false);
                    return -1;
                }
                break;
            case 'z':
                internalSleepAlgorithm = 0;
                break;
            default:
                if (std::isprint(optopt)) {
                    std::fprintf(stderr, "Unknown option `-%c'.\n", optopt);
                } else {
                    std::fprintf(stderr, "Unknown option character `\\x%x'.\n", unsigned(optopt));
                }
                usage(port, false);
                return -1;
        }
    }

    std::string commandLine;
    if (optind < argc) {
        if (source) {
            std::fprintf(stderr, "%s\n(script file '%s').\n", kExclusive, label.c_str());
            usage(port, false);
            return -1;
        }
        for (int i = optind; i < argc; ++i) {
            const std::string word = argv[i];
            if (commandLine.size() + word.size() + 1 > size_t(kLineSize - 1)) {
                std::fprintf(stderr, "Max line length exceeded (%d): '%s%s'\n", kLineSize, commandLine.c_str(),
                             word.c_str());
                return -4;
            }
            commandLine += word + " ";
        }
        label = "<Command line>";
    } else if (!anyOption) {
        usage(port, false);
        return -2;
    }

    if (port.empty()) {
        if (auto e = getSerialDeviceName(-1, port)) {
            std::fprintf(stderr, "%s\n", e->c_str());
            return 1;
        }
    }
    if (mask & kEchoPort) std::fprintf(stderr, "Using serial port %s\n", port.c_str());

    FILE* script = nullptr;
    if (source == 1) {
        script = std::fopen(scriptFile.c_str(), "r");
        // A folder opens for reading here but holds no lines: it is not a script file.
        struct stat st {};
        if (script && (fstat(fileno(script), &st) != 0 || S_ISDIR(st.st_mode))) {
            std::fclose(script);
            script = nullptr;
        }
        if (!script) {
            std::fprintf(stderr, "Unable to open script file %s\n", scriptFile.c_str());
            return 1;
        }
    }
    struct Closer {
        FILE* f;
        ~Closer() {
            if (f) std::fclose(f);
        }
    } closer{script};
    if (fWordsPerLine < 1 || fWordsPerLine > kMaxWordsPerLine) {
        std::fprintf(stderr, "Words per line must be >0 and <= %d\n", kMaxWordsPerLine);
        return 1;
    }
    if (!script && source != 2 && commandLine.empty()) {
        usage(port, false);
        return -2;
    }

    HandlerData runRecord;
    runRecord.deviceName = port;
    runRecord.flags = mask;
    FILE* in = source == 1 ? script : source == 2 ? standardInput : nullptr;
    return runLines(runRecord, in, commandLine, label, batch, mask);
}

}  // namespace

// The letters are taken in this order, whatever their order in the argument: d, q, n, s, b,
// t, x, r, 0, p, e, N, A, B, S, E. "q" comes after "d" (so "dq" leaves the mask 0 but debug
// lines on) and before every letter that sets a bit (so "qn" and "nq" both give 0x2).
void applyEchoLetters(const char* letters, int& mask) {
    auto has = [&](char l) { return std::strchr(letters, l) != nullptr; };
    if (has('d')) {
        mask = kEchoDebug;
        DEBUG = 1;
    }
    if (has('q')) mask = 0;
    if (has('n')) mask |= kEchoNoisy;
    if (has('s')) mask |= kEchoScript;
    if (has('b')) mask |= kEchoDump;
    if (has('t')) mask |= kEchoTarget;
    if (has('x')) mask |= kEchoCmdTimer;
    if (has('r')) mask |= kEchoReadTimer;
    if (has('0')) mask |= kEchoSleep;
    if (has('p')) mask |= kEchoPort;
    if (has('e')) mask |= kEchoExit;
    if (has('N')) mask |= kDebugOptions;
    if (has('A')) mask |= kDebugOptions | (1 << 16);
    if (has('B')) mask |= kDebugOptions | (1 << 17);
    if (has('S')) mask |= kDebugOptions | (1 << 18);
    if (has('E')) mask |= kDebugOptions | kDebugOptionsExtra;
}

namespace {

// Opens /dev/null onto a closed standard descriptor: otherwise the next file opened, the
// serial port, would take its number, and the script would be read from the serial line, or
// the output written to the target.
void openClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        // The lowest free number: `fd` itself, as the ones below it are open.
        if (null >= 0 && null != fd) ::close(null);
    }
}

}  // namespace

int quilloMain(int argc, char** argv) {
    openClosedStandardDescriptors();
    try {
        return run(argc, argv);
    } catch (const QuilloExit& e) {
        return e.code;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "Error: Out of memory\nTerminated with errors\n");
        return -1;
    }
}

}  // namespace quillo
