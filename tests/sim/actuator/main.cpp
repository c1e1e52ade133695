// sim_actuator: serves a simulated actuator on a pseudo-terminal until it is stopped.
// Prints the device path on the first line of standard output, so a script can point
// COMTORVA_COM<n> at it.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sim/actuator/PtySimServer.h"
#include "sim/actuator/SimSerialPort.h"

namespace {

// Printed for an unknown option or a missing or invalid value; main then exits with 2.
void Usage() {
    std::fprintf(stderr,
                 "usage: sim_actuator [options]\n"
                 "  --fault NAME         none, silence, stray-byte, wrong-reply-kind, bad-check-byte,\n"
                 "                       wrong-write-echo, fourth-handshake, short-stream, disconnect\n"
                 "  --fault-after N      requests answered normally before the fault (default 0)\n"
                 "  --fault-count N      requests the fault hits (default 1)\n"
                 "  --paced              pace bytes at the real line rate (9600 baud 8E1)\n"
                 "  --bytes-per-second N pace bytes at N bytes per second (slower than the line, say)\n"
                 "  --no-mask            hand out no mask in the handshake\n"
                 "  --firmware TEXT      9-digit firmware text (default 318000123)\n"
                 "  --order-number TEXT  16-character order number\n"
                 "  --works-number N     works number\n"
                 "  --request-log FILE   on stop, write every request received to FILE, one a line:\n"
                 "                       command number value access (hexadecimal)\n"
                 "  --commands           take commands on standard input, one a line, each answered\n"
                 "                       on standard output with the number of requests received so\n"
                 "                       far and the last one (command number value):\n"
                 "                       hold MS (hold each answer MS ms), go (end the hold),\n"
                 "                       log (write the request log now), count\n");
}

// What a test reads after the run: which registers reached the simulated actuator, in order.
void WriteRequestLog(const std::string& path, const std::vector<sim::RequestRecord>& requests) {
    // Truncates any earlier log; a file that cannot be opened is reported on stderr and the run
    // goes on without it.
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        std::fprintf(stderr, "sim_actuator: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return;
    }
    // Command in 4 hex digits, number in 3, value in 8, then access: command 0x1000, number 5,
    // value 0 and access 1 give "1000 005 00000000 1", with " handshake" appended for handshake
    // requests.
    for (const sim::RequestRecord& r : requests)
        std::fprintf(f, "%04x %03x %08x %x%s\n", unsigned(r.command), unsigned(r.number), unsigned(r.value),
                     unsigned(r.access), r.handshake ? " handshake" : "");
    std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
    sim::SimActuator::Config config;
    bool paced = false;
    double bytesPerSecond = 0.0;
    std::string requestLog;
    bool commands = false;
    // Options are taken in order; a repeated option overwrites its earlier value.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // hasValue guards options that take the next argument, so a trailing "--fault" with
        // nothing after it falls through to Usage.
        const bool hasValue = i + 1 < argc;
        long long n = 0;
        if (arg == "--paced") {
            paced = true;
        } else if (arg == "--no-mask") {
            config.mask = false;
        } else if (arg == "--fault" && hasValue) {
            // An unknown fault name exits with 2 after its own message, without the usage text.
            if (!sim::ParseFaultMode(argv[++i], config.fault)) {
                std::fprintf(stderr, "unknown fault mode: %s\n", argv[i]);
                return 2;
            }
        } else if ((arg == "--fault-after" || arg == "--fault-count") && hasValue &&
                   sim::ParseNumberArgument(argv[i + 1], n) && n >= 0) {
            (arg == "--fault-after" ? config.faultAfter : config.faultCount) = static_cast<int>(n);
            // The value is consumed only after it parsed; a non-numeric or negative value makes
            // the whole test false and ends in Usage.
            ++i;
        } else if (arg == "--bytes-per-second" && hasValue && sim::ParseNumberArgument(argv[i + 1], n) && n > 0) {
            // The n > 0 test refuses zero, so a rate given here is positive and wins over --paced
            // below.
            bytesPerSecond = static_cast<double>(n);
            ++i;
        } else if (arg == "--commands") {
            commands = true;
        } else if (arg == "--request-log" && hasValue) {
            requestLog = argv[++i];
        } else if (arg == "--firmware" && hasValue) {
            config.firmware = argv[++i];
        } else if (arg == "--order-number" && hasValue) {
            config.orderNumber = argv[++i];
        } else if (arg == "--works-number" && hasValue && sim::ParseNumberArgument(argv[i + 1], n) && n >= 0) {
            // One works number sets both works-number fields.
            config.worksNumber = config.secondWorksNumber = static_cast<uint64_t>(n);
            ++i;
        } else {
            Usage();
            return 2;
        }
    }

    // The converter follows the order number, as on a real actuator.
    config.converterPower = sim::ConverterPowerFor(config.orderNumber, config.firmware);
    // The actuator is built after all options are read, so ConverterPowerFor sees the final order
    // number and firmware, whatever their order on the command line.
    auto actuator = std::make_shared<sim::SimActuator>(std::move(config));
    // Byte rate: --bytes-per-second first, else the 9600 8E1 line rate with --paced, else 0.0.
    return sim::ServeUntilStopped(
        actuator, "sim_actuator",
        bytesPerSecond > 0 ? bytesPerSecond
        : paced            ? sim::kLineRate9600_8E1
                           : 0.0,
        [&] {
            // Runs when serving stops: the count goes to stderr, then the request log is written
            // if --request-log was given.
            std::fprintf(stderr, "sim_actuator: served %zu requests\n", actuator->RequestCount());
            if (!requestLog.empty()) WriteRequestLog(requestLog, actuator->Requests());
        },
        commands ? sim::CommandHandler([&](const std::string& line) -> std::string {
            // "log" writes the file, then falls through to the count answer. "log" without
            // --request-log answers "unknown", like any other nonempty line but "count". An empty
            // line and "count" only answer.
            if (line == "log" && !requestLog.empty())
                WriteRequestLog(requestLog, actuator->Requests());
            else if (!line.empty() && line != "count")
                return "unknown";
            // The count, and the last request as the request log has it.
            const std::vector<sim::RequestRecord> log = actuator->Requests();
            // After three requests, the last a 0x2000 to number 0 with value 0xff, this gives
            // "requests 3 last 2000 000 000000ff".
            std::string answer = "requests " + std::to_string(log.size());
            if (!log.empty()) {
                // " last " and three fields of at most 8 hex digits with two spaces take at most
                // 32 characters, well inside 64.
                char last[64];
                std::snprintf(last, sizeof last, " last %04x %03x %08x", unsigned(log.back().command),
                              unsigned(log.back().number), unsigned(log.back().value));
                answer += last;
            }
            return answer;
        })
                 : sim::CommandHandler());
}
