// Script utilities and the device-setting commands: echo, delay, pause, timer, genKeyHost,
// setBoot, setVidPid, aes_ProgramKey and version.
#include <sys/random.h>

#include "quillo/Handlers.h"
#include "quillo/Parse.h"
#include "quillo/Protocol.h"

namespace quillo {

namespace {
// Stopwatch for the timer command, separate from the ten timers of localTimerExt; empty while
// stopped.
std::optional<uint64_t> g_stopWatch;

// Skips n characters, not words: "echo  hi" with n of 4 gives "hi", and a command shorter than n
// gives an empty string.
std::string restAfter(const std::string& command, size_t n) {
    return trim(command.size() > n ? command.substr(n) : "");
}
}  // namespace

ErrorText echoHandler(HandlerData&, const std::string& command, const std::string&, const HandlerEntry&) {
    std::fprintf(stderr, "%s\n", restAfter(command, 4).c_str());
    return std::nullopt;
}

ErrorText delayHandler(HandlerData&, const std::string& command, const std::string& firstWord, const HandlerEntry&) {
    const auto words = splitWords(command);
    if (words.size() < 2) return formatError("No time specified for %s", firstWord.c_str());
    int64_t us = 0;
    std::string err;
    const bool ok = decodeFull(words[1], us, &err);
    // A positive value is slept even when decodeFull reports an error, and that error is still
    // returned. Zero or negative values cause no sleep.
    if (us > 0) localSleep(uint64_t(us));
    if (!ok) return err;
    return std::nullopt;
}

ErrorText pauseHandler(HandlerData&, const std::string& command, const std::string&, const HandlerEntry&) {
    const std::string rest = restAfter(command, 5);
    // "on" and "off" switch scriptPause. Any other text is printed as a prompt with no newline,
    // and the handler waits for one line from standardInput, failing at end of input.
    if (istartsWith(rest, "on")) {
        scriptPause = 1;
    } else if (istartsWith(rest, "off")) {
        scriptPause = 0;
    } else {
        std::fputs(rest.c_str(), stdout);
        std::fflush(stdout);
        char line[kLineSize];
        if (!std::fgets(line, sizeof line, standardInput)) return formatError("Unable to read from stdin\n");
    }
    return std::nullopt;
}

ErrorText timerHandler(HandlerData& ctx, const std::string& command, const std::string& firstWord,
                       const HandlerEntry& entry) {
    const auto words = splitWords(command);
    if (words.size() < 2) {
        const std::string use = formatText("\nUsage: %s %s", entry.name, entry.usage);
        return formatError("%s: Missing parameter %s", firstWord.c_str(), use.c_str());
    }
    const std::string& op = words[1];
    // start or on restarts from now, even while the stopwatch runs; stop or off clears it.
    if (op == "start" || op == "on") {
        g_stopWatch = clock().nowUs();
    } else if (op == "stop" || op == "off") {
        g_stopWatch.reset();
    } else if (op == "print") {
        if (!g_stopWatch) return formatError("Timer not running");
        // Truncated to milliseconds: 1234567 µs gives 1234 ms, printed as "Elapsed time 1.234s".
        const uint64_t ms = (clock().nowUs() - *g_stopWatch) / 1000u;
        if (ctx.output) ctx.output(ctx, formatText("Elapsed time %ld.%03ds\n", long(ms / 1000), int(ms % 1000)), false);
    } else {
        return formatError("Unknown timer operation:%s", op.c_str());
    }
    return std::nullopt;
}

ErrorText genKeyHostHandler(HandlerData& ctx, const std::string&, const std::string&, const HandlerEntry&) {
    // 16 bytes from getrandom, where a short read fails. The result is printed as 32 uppercase hex
    // digits without separators.
    uint8_t g[16];
    if (getrandom(g, sizeof g, 0) != ssize_t(sizeof g)) return formatError("Unable to create GUID");
    g[7] = uint8_t((g[7] & 0x0f) | 0x40);  // a random (version 4) identifier, stored order
    // The top two bits of byte 8 become 10, the variant that goes with the version set above.
    g[8] = uint8_t((g[8] & 0x3f) | 0x80);
    std::string key;
    for (uint8_t b : g) key += formatText("%02X", b);
    if (ctx.output) {
        ctx.output(ctx, key, false);
        ctx.output(ctx, "\n", false);
    }
    return std::nullopt;
}

ErrorText setBootHandler(HandlerData& ctx, const std::string& command, const std::string& firstWord,
                         const HandlerEntry&) {
    const auto words = splitWords(command);
    if (words.size() < 2) return formatError("No parameter provided for %s", firstWord.c_str());
    int bank;
    // Bank names match in any case, while "0" and "1" must match exactly.
    if (iequals(words[1], "BankA") || words[1] == "0") {
        bank = 0;
    } else if (iequals(words[1], "BankB") || words[1] == "1") {
        bank = 1;
    } else {
        return formatError("Unknown boot bank '%s'", words[1].c_str());
    }
    return sendCommand(ctx, formatText("bootBank %d", bank));
}

ErrorText setVidPidHandler(HandlerData& ctx, const std::string& command, const std::string& firstWord,
                           const HandlerEntry&) {
    const auto words = splitWords(command);
    if (words.size() < 2) return formatError("No vid or pid provided for %s", firstWord.c_str());
    if (words.size() < 3) return formatError("No pid provided for %s", firstWord.c_str());
    // The user gives vid then pid, but the target command receives pid first.
    return sendCommand(ctx, formatText("otp_ProgUSBID %s %s", words[2].c_str(), words[1].c_str()));
}

ErrorText aesKeyHandler(HandlerData& ctx, const std::string& command, const std::string& firstWord,
                        const HandlerEntry&) {
    // Length is the only check made on the key: it must be exactly 32 characters. It is sent as
    // four 8-character groups, and shown carries "********" in place of each group.
    const auto words = splitWords(command, " ");
    const std::string key = words.size() > 1 ? words[1] : std::string();
    if (key.size() != 32) return formatError("Invalid key length (%d)", int(key.size()));
    std::string line = firstWord, shown = firstWord;
    for (size_t i = 0; i < 32; i += 8) {
        line += " " + key.substr(i, 8);
        shown += " ********";
    }
    // The key is on the wire only: echoes, the error report and debug lines see it masked.
    setActiveSecret(key);
    ErrorText r = sendCommand(ctx, line, &shown);
    // Reset after the send, whether or not it succeeded.
    setActiveSecret("");
    return r;
}

// Prints this program's own identification first, then forwards the unchanged command so the
// target reports its version too.
ErrorText versionHandler(HandlerData& ctx, const std::string& command, const std::string&, const HandlerEntry&) {
    if (ctx.output)
        ctx.output(ctx,
                   formatText("%s%s: %s (%s %s)", programName.c_str(), " (AES Enabled)", "2.1.2 (Build 44)",
                              "Nov 25 2020", "13:02:03"),
                   true);
    return sendCommand(ctx, command);
}

}  // namespace quillo
