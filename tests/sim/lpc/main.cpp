// sim_lpc: serves a simulated LPC target on a pseudo-terminal until killed.
// The first line of standard output is the slave path to hand to the host as its port.
#include <signal.h>
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sim/lpc/PtyLpcServer.h"

namespace {

void Usage() {
    std::fprintf(stderr,
                 "Usage: sim_lpc [options]\n"
                 "  --silent              answer nothing\n"
                 "  --sync-on N           answer the synchronisation only from attempt N on\n"
                 "  --fail CMD[:TEXT]     answer command CMD with LPC_ERROR (and TEXT)\n"
                 "  --fatal               use LPC_FATAL for --fail\n"
                 "  --fail-times N        fail only the first N times\n"
                 "  --split BYTES[:MS]    deliver replies in chunks of BYTES, MS apart (default 20)\n"
                 "  --erase-ms T          an erase takes T ms without output\n"
                 "  --baud RATE           pace both directions at RATE baud (10 bits per byte)\n"
                 "  --protect NAME:SECTOR write-protect a sector of a memory (repeatable)\n"
                 "  --eol crlf|cr|lf      reply line end (default crlf)\n");
}

// Base 0 means "0x10" is read as hex, "010" as octal and other text as decimal; empty text or any
// trailing character exits with status 2.
unsigned long Number(const char* text) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 0);
    if (end == text || *end != '\0') {
        std::fprintf(stderr, "sim_lpc: not a number: %s\n", text);
        std::exit(2);
    }
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    sim::LpcTarget::Config cfg;
    // Options are applied in order, so a later option overrides an earlier one of the same kind.
    for (int i = 1; i < argc; ++i) {
        const std::string opt = argv[i];
        const char* arg = i + 1 < argc ? argv[i + 1] : nullptr;
        // Consumes the following argument; when none is left it prints the usage and exits with
        // status 2.
        auto need = [&]() -> std::string {
            if (arg == nullptr) {
                Usage();
                std::exit(2);
            }
            ++i;
            return arg;
        };
        if (opt == "--silent") {
            cfg.silent = true;
        } else if (opt == "--sync-on") {
            const unsigned long n = Number(need().c_str());
            // Attempt N is the first answered, so N-1 prints stay silent: --sync-on 3 gives 2.
            // Both 0 and 1 give 0.
            cfg.silentSyncAttempts = n > 0 ? static_cast<int>(n - 1) : 0;
        } else if (opt == "--fail") {
            const std::string v = need();
            const auto colon = v.find(':');
            // Without a colon, substr takes the whole text and failText keeps its default.
            cfg.failCommand = v.substr(0, colon);
            if (colon != std::string::npos) cfg.failText = v.substr(colon + 1);
        } else if (opt == "--fatal") {
            cfg.failFatal = true;
        } else if (opt == "--fail-times") {
            cfg.failTimes = static_cast<int>(Number(need().c_str()));
        } else if (opt == "--split") {
            const std::string v = need();
            const auto colon = v.find(':');
            // The chunk size comes before the colon; the gap after it is optional and otherwise
            // stays at the default.
            cfg.splitChunkBytes = Number(v.substr(0, colon).c_str());
            if (colon != std::string::npos)
                cfg.splitGapMs = static_cast<std::uint32_t>(Number(v.substr(colon + 1).c_str()));
        } else if (opt == "--erase-ms") {
            cfg.eraseMs = static_cast<std::uint32_t>(Number(need().c_str()));
        } else if (opt == "--baud") {
            cfg.lineRateBaud = static_cast<std::uint32_t>(Number(need().c_str()));
        } else if (opt == "--protect") {
            const std::string v = need();
            const auto colon = v.find(':');
            bool found = false;
            // Names match ignoring case, and every matching memory gets the sector; text without a
            // colon matches none and ends the program with status 2.
            for (auto& m : cfg.flash) {
                if (colon != std::string::npos && strcasecmp(m.name.c_str(), v.substr(0, colon).c_str()) == 0) {
                    m.protectedSectors.push_back(static_cast<unsigned>(Number(v.substr(colon + 1).c_str())));
                    found = true;
                }
            }
            if (!found) {
                std::fprintf(stderr, "sim_lpc: no memory for --protect %s\n", v.c_str());
                return 2;
            }
        } else if (opt == "--eol") {
            const std::string v = need();
            // Any value other than cr or lf gives CR LF.
            cfg.eol = v == "cr" ? "\r" : v == "lf" ? "\n" : "\r\n";
        } else {
            Usage();
            // An unknown option also prints the usage but exits with status 2; --help and -h exit
            // with 0.
            return opt == "--help" || opt == "-h" ? 0 : 2;
        }
    }

    // Wait for the end signal on this thread; the server thread must not take it.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // Blocked before Start creates the server thread, so the thread inherits the mask and the
    // signals stay pending for sigwait.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    sim::LpcTarget target(cfg);
    sim::PtyLpcServer server(target);
    try {
        // Flushed at once because a piped stdout is fully buffered and the parent waits for this
        // line.
        std::printf("%s\n", server.Start().c_str());
        std::fflush(stdout);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sim_lpc: %s\n", e.what());
        return 1;
    }
    int sig = 0;
    // Returns on the first of SIGINT, SIGTERM or SIGHUP; Stop then joins the server thread before
    // exit.
    sigwait(&stopSignals, &sig);
    server.Stop();
    return 0;
}
