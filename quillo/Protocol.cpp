// Request lines, reply collection and synchronisation with the target's programming firmware.
#include "quillo/Protocol.h"

#include <sys/time.h>

#include <random>

#include "quillo/Parse.h"

namespace quillo {

// kReadTimeoutError after a read time-out, 0 after a good line or a link error. serial_get_error
// uses it to choose between "Read Timeout" and the saved link error.
int localError = 0;

namespace {

// Bytes from start up to extent have arrived but are not yet consumed. start == extent means
// empty, and the next serial_readLine call fetches a new chunk of at most 1024 bytes.
struct ReadAhead {
    uint8_t buf[1024];
    size_t start = 0;
    size_t extent = 0;
};
ReadAhead g_readAhead;
std::string g_partial;    // a line cut by a poll time-out is continued by the next read
std::string g_linkError;  // why the last open or write failed

// One line from the read-ahead buffer: >0 its length, 0 an empty line, -1 poll time-out, -2 error.
int serial_readLine(HandlerData& ctx, std::string& buf, size_t maxLen) {
    // Appends to buf, so text left by an earlier time-out is continued. CR, LF and NUL each end a
    // line, so a CRLF pair gives the line and then an empty line (0). Three empty reads in a row,
    // with 1 ms sleeps between them, give -1.
    int emptyReads = 0;
    for (;;) {
        ReadAhead& ra = g_readAhead;
        if (ra.start == ra.extent) {
            long n = ctx.serial->read(ra.buf, sizeof ra.buf);
            if (n < 0) {
                std::string e = ctx.serial->errorText();
                std::fprintf(stderr, "\nError: %s: %s\n", "serial_read", e.c_str());
                std::fprintf(stderr, "\nError: %s: %s\n", "serial_readLine", e.c_str());
                g_linkError = e;
                // Cleared so that serial_get_error reports the link error saved above and not an
                // older time-out.
                localError = 0;
                return -2;
            }
            if (n == 0) {
                if (++emptyReads >= 3) {
                    localError = kReadTimeoutError;
                    return -1;
                }
                clock().sleepUs(1000);
                continue;
            }
            debug_print("Read(%d)=%ld", int(sizeof ra.buf), n);
            ra.start = 0;
            ra.extent = size_t(n);
            emptyReads = 0;
        }
        char c = char(ra.buf[ra.start++]);
        if (c == '\r' || c == '\n' || c == '\0') return buf.empty() ? 0 : int(buf.size());
        // A full buffer is returned as a line. The byte that did not fit is pushed back so that it
        // starts the next line instead of being lost.
        if (buf.size() >= maxLen) {
            std::fprintf(stderr, "Line exceeded buffer:%s\n", maskSecrets(buf).c_str());
            --ra.start;
            return int(buf.size());
        }
        buf += c;
    }
}

}  // namespace

void resetProtocolState() {
    g_readAhead.start = g_readAhead.extent = 0;
    g_partial.clear();
    g_linkError.clear();
    localError = 0;
    // Each of the ten timers is stopped as well.
    for (int i = 0; i < 10; ++i) localTimerExt(kTimerStop, i);
}

void stdOutputHandler(HandlerData&, const std::string& text, bool line) {
    if (line) {
        std::fprintf(stdout, "%s\n", text.c_str());
    } else {
        std::fputs(text.c_str(), stdout);
    }
    std::fflush(stdout);
}

void stdProgressHandler(HandlerData&) {
    std::fputc('.', stderr);
    std::fflush(stderr);
}

std::string serial_get_error() {
    if (localError == kReadTimeoutError) return "Read Timeout";
    if (localError != 0) return "Unknown error";
    return g_linkError.empty() ? std::string("Unknown error") : g_linkError;
}

void closeSerialDevice(HandlerData& ctx) {
    if (!ctx.serial) return;
    debug_print("Closing %s", ctx.deviceName.c_str());
    ctx.serial.reset();
}

// Returns 0 if a link is already open. Once getControl has set failedMark, every later open is
// refused with that mark as the code, so one failed synchronisation stops the rest of the run.
int openSerialDevice(HandlerData& ctx) {
    if (ctx.serial) return 0;
    if (ctx.deviceName.empty()) {
        std::fprintf(stderr, "Unable to open target device: No device name provided\n");
        g_linkError = "Unable to open target device: No device name provided";
        return -2;
    }
    if (ctx.failedMark) {
        std::fprintf(stderr, "Previous error(s) stops further processing\n");
        g_linkError = "Previous error(s) stops further processing";
        return int(ctx.failedMark);
    }
    debug_print("Opening %s", ctx.deviceName.c_str());
    std::string err;
    std::shared_ptr<TargetLink> link = linkOpener ? linkOpener(ctx.deviceName, err) : nullptr;
    if (!link) {
        // Reported as a failed command (error report, exit -1), not by ending the program here.
        g_linkError = err.empty() ? formatText("Unable to open serial device: %s", ctx.deviceName.c_str()) : err;
        return -1;
    }
    // Unread bytes and a partial line from a previous link must not feed this one.
    g_readAhead.start = g_readAhead.extent = 0;
    g_partial.clear();
    // Drop what the target sent before; a target that never stops talking costs at most a second.
    uint8_t b;
    const uint64_t flushEnd = clock().nowUs() + 1000000u;
    while (clock().nowUs() < flushEnd && link->read(&b, 1) > 0)
        debug_print("Flush: <%c>, %d, %d", std::isprint(b) ? b : '.', b, 1);
    // Stored before getControl because its copy of ctx shares this link. Without it, writeLine
    // inside getControl would find no link and try to open the device again.
    ctx.serial = link;
    if (auto e = getControl(ctx)) {
        std::fprintf(stderr, "Error opening %s: %s\n", ctx.deviceName.c_str(), e->c_str());
        std::fprintf(stderr, "(Sometimes ISP reset, or erasing the flash, can help...)\n");
        g_linkError = *e;
        return -1;
    }
    return 0;
}

// Works on a copy with no output callback, so synchronisation replies are neither shown nor added
// to ctx.response. Up to ten times it sends "print N" and reads replies (1 s each) until one line
// decodes to N. For N = 12345, the echo "=print 12345" is skipped and the line "12345" matches. A
// random N keeps leftover replies from an earlier exchange from matching.
ErrorText getControl(HandlerData& ctx) {
    HandlerData c = ctx;
    c.output = nullptr;
    c.response.clear();
    timeval tv{};
    gettimeofday(&tv, nullptr);
    std::mt19937 rng(uint32_t(tv.tv_sec) ^ uint32_t(tv.tv_usec));
    ErrorText noted;
    for (int attempt = 1; attempt <= 10; ++attempt) {
        debug_print("Attempting to gain control of target");
        int32_t n = int32_t(rng() & 0x7fffffff);
        if (n == 0) n = int32_t(rng() & 0x7fffffff);
        // N is never 0, since decodeFull reads an empty line as 0 and it would match.
        if (n == 0) n = 1;
        if (writeLine(c, formatText("print %d", n)) != 0) {
            if (attempt == 10) {
                noted = "Failed to write synchronization test to target";
                break;
            }
            noted = "Failed to write synchronization RETURN";
            continue;
        }
        for (;;) {
            c.response.clear();
            if (auto e = getTimedResponse(c, 1)) {
                // Silence is what "Unable to get control of target" reports; keep other errors.
                if (localError != kReadTimeoutError) noted = e;
                break;
            }
            if (c.response.empty()) break;
            // Replies go on being read while they arrive without the number, which drains stale
            // output. Only silence or an error moves on to the next attempt.
            for (const auto& line : splitWords(c.response, "\r\n")) {
                int64_t v = 0;
                if (decodeFull(trim(line), v, nullptr) && v == n) return std::nullopt;
            }
        }
    }
    // On the original ctx, so the caller sees the link closed and the failure mark set.
    ctx.serial.reset();
    ctx.failedMark = kFailedMark;
    return noted ? noted : ErrorText("Unable to get control of target");
}

int writeLineExt(HandlerData& ctx, const std::string& text, const char* prefix, const char* suffix,
                 const std::string* shown) {
    // Every request line is preceded by the autoDelay sleep, and a pending partial reply is
    // dropped.
    if (autoDelay != 0) localSleep(uint64_t(autoDelay));
    // A line cut off by an earlier time-out belongs to that exchange, never to this one's reply.
    g_partial.clear();
    const std::string line = std::string(prefix) + text + suffix;
    // With shown, echoes, dumps and lastTargetCommand see that text in place of the real line.
    // Otherwise secrets are masked.
    const std::string display = shown ? std::string(prefix) + *shown + suffix : maskSecrets(line);
    if (echoesTarget(ctx.flags)) std::fprintf(stderr, "%s\n", display.c_str());
    lastTargetCommand = trim(display);
    if (!ctx.serial) {
        if (int rc = openSerialDevice(ctx); rc != 0) return rc;
        // Set again because the synchronisation in openSerialDevice writes its own "print" lines,
        // which overwrite it.
        lastTargetCommand = trim(display);  // the synchronisation lines are not the command
    }
    // Timer 1 runs from the write until getTimedResponse sees LPC_OK.
    localTimerExt(kTimerStart, 1);
    size_t off = 0;
    int zeroWrites = 0;
    while (off < line.size()) {
        if (ctx.flags & kEchoDump) {
            if (shown) {
                dumpBuffer(reinterpret_cast<const uint8_t*>(display.data()), display.size());
            } else {
                dumpBuffer(reinterpret_cast<const uint8_t*>(line.data()) + off, line.size() - off);
            }
        }
        long n = ctx.serial->write(reinterpret_cast<const uint8_t*>(line.data()) + off, line.size() - off);
        debug_print("write: %ld '%s'", n, std::isprint(static_cast<unsigned char>(display[0])) ? display.c_str() : "");
        if (n < 0) {
            std::string e = ctx.serial->errorText();
            std::fprintf(stderr, "\nError: %s: %s\n", "serial_write", e.c_str());
            g_linkError = formatText("serial_write: %s", e.c_str());
            return -1;
        }
        // Three writes in a row that take no bytes fail the line. Any progress resets the count.
        if (n == 0) {
            // A line that the port never takes is a failure, not a line sent.
            if (++zeroWrites >= 3) {
                g_linkError = formatText("Unable to write '%s' to target", trim(display).c_str());
                return -1;
            }
            continue;
        }
        zeroWrites = 0;
        off += size_t(n);
    }
    return 0;
}

int writeLine(HandlerData& ctx, const std::string& text, const std::string* shown) {
    return writeLineExt(ctx, text, "=", "\r", shown);
}

// Unlike writeLine, this adds no prefix or suffix, makes no echo, does not sleep autoDelay, and
// leaves lastTargetCommand and any partial reply alone.
int writeLineRaw(HandlerData& ctx, const std::string& text) {
    if (!ctx.serial) {
        if (int rc = openSerialDevice(ctx); rc != 0) return rc;
    }
    localTimerExt(kTimerStart, 1);
    size_t off = 0;
    int zeroWrites = 0;
    while (off < text.size()) {
        if (ctx.flags & kEchoDump) dumpBuffer(reinterpret_cast<const uint8_t*>(text.data()) + off, text.size() - off);
        long n = ctx.serial->write(reinterpret_cast<const uint8_t*>(text.data()) + off, text.size() - off);
        if (n < 0 || (n == 0 && ++zeroWrites >= 3)) {
            g_linkError = n < 0 ? formatText("serial_write: %s", ctx.serial->errorText().c_str())
                                : std::string("Unable to write to target");
            return -1;
        }
        off += size_t(n);
    }
    return 0;
}

// Binary data: no timer is started, and the whole buffer is dumped once.
int writeRaw(HandlerData& ctx, const uint8_t* data, size_t n) {
    if (!ctx.serial) {
        if (int rc = openSerialDevice(ctx); rc != 0) return rc;
    }
    if (ctx.flags & kEchoDump) dumpBuffer(data, n);
    size_t off = 0;
    int zeroWrites = 0;
    while (off < n) {
        long w = ctx.serial->write(data + off, n - off);
        if (w < 0 || (w == 0 && ++zeroWrites >= 3)) {
            g_linkError = w < 0 ? formatText("serial_write: %s", ctx.serial->errorText().c_str())
                                : std::string("Unable to write to target");
            return -1;
        }
        off += size_t(w);
    }
    return 0;
}

int readLine(HandlerData& ctx, std::string& line, int timeoutMs) {
    if (!ctx.serial) {
        // Open failures always come back negative: a positive code becomes -1.
        if (int rc = openSerialDevice(ctx); rc != 0) return rc < 0 ? rc : -1;
    }
    localTimerExt(kTimerStart, 2);
    localTimerExt(kTimerStart, 0);
    const uint64_t t0 = clock().nowUs();
    uint64_t lastDot = t0;
    line.clear();
    for (;;) {
        int rc = serial_readLine(ctx, g_partial, kResponseLineSize - 1);
        if (rc > 0) break;
        if (rc == -2) return -1;
        const uint64_t now = clock().nowUs();
        // Whole elapsed seconds decide, so 5000 ms give up after 6 s; -1 waits for ever.
        if (timeoutMs > 0 && int64_t((now - t0) / 1000000u) * 1000 > timeoutMs) {
            debug_print("localTimeout(%d):%s\n", timeoutMs, lastTargetCommand.c_str());
            localError = kReadTimeoutError;
            localTimerExt(kTimerStop, 0);
            localTimerExt(kTimerStop, 2);
            return -1;
        }
        if (rc == 0) continue;  // an empty line: read on at once, but a stream of them still times out
        // A progress dot is printed at most once every readlineEchoPeriod seconds, and only while
        // reads time out. An empty line skips both this and the 1 µs sleep.
        if (readlineEchoPeriod > 0 && ctx.output && (now - lastDot) / 1000000u >= uint64_t(readlineEchoPeriod)) {
            ctx.output(ctx, ".", false);
            lastDot = now;
        }
        if (ctx.flags & kEchoSleep) localTimerExt(kTimerStart, 9);
        clock().sleepUs(1);
        if (ctx.flags & kEchoSleep) localTimerExt(kTimerPrint, 9, "Time elapsed during sleep: %ss\n");
    }
    // The swap hands the whole line to the caller and leaves g_partial empty for the next one.
    line.swap(g_partial);
    g_partial.clear();
    localError = 0;
    debug_print("Line: <%s>", line.c_str());
    if (echoesReceived(ctx.flags)) std::fprintf(stdout, "%s\n", maskSecrets(line).c_str());
    if (ctx.flags & kEchoReadTimer) {
        // The command is script text: it goes in as data, never as part of the format.
        std::string elapsed;
        localTimerExt(kTimerText, 0, nullptr, &elapsed);
        std::fprintf(stderr, "Read timer (%s): %s\n", lastTargetCommand.c_str(), elapsed.c_str());
    }
    localTimerExt(kTimerStop, 0);
    localTimerExt(kTimerStop, 2);
    return int(line.size());
}

ErrorText getResponse(HandlerData& ctx) {
    return getTimedResponse(ctx, globalTimeoutms);
}

// Lines are collected until LPC_OK (success) or a line starting with LPC_ERROR or LPC_FATAL in any
// case. For those, the 9-character prefix is cut: "LPC_ERROR bad address" returns "bad address".
// Data lines are appended to ctx.response, which is not cleared here, and passed to the output
// callback. A read failure returns serial_get_error's text.
ErrorText getTimedResponse(HandlerData& ctx, int timeoutMs) {
    std::string raw;
    for (;;) {
        if (readLine(ctx, raw, timeoutMs) <= 0) return serial_get_error();
        for (const auto& piece : splitWords(raw, "\r\n")) {
            const std::string t = trim(piece);
            if (t.empty()) continue;
            if (t.compare(0, 6, "LPC_OK") == 0) {
                if (ctx.flags & kEchoCmdTimer) {
                    std::string elapsed;
                    localTimerExt(kTimerText, 1, nullptr, &elapsed);
                    std::fprintf(stderr, "Command timer (%s): %s\n", lastTargetCommand.c_str(), elapsed.c_str());
                }
                localTimerExt(kTimerStop, 1);
                return std::nullopt;
            }
            if (t[0] == '=') continue;  // the firmware's echo of the request
            ctx.response += t;
            ctx.response += '\n';
            if (ctx.output) ctx.output(ctx, t, true);
            if (istartsWith(t, "LPC_ERROR") || istartsWith(t, "LPC_FATAL")) return trim(t.substr(9));
        }
    }
}

ErrorText sendCommand(HandlerData& ctx, const std::string& line, const std::string* shown) {
    // Cleared so that a reason left by an earlier command is not reported for this one. The
    // fallback message uses shown, so a masked line stays masked in the report.
    g_linkError.clear();
    if (writeLine(ctx, line, shown) != 0)
        return g_linkError.empty() ? formatError("Unable to write '%s' to target", (shown ? *shown : line).c_str())
                                   : g_linkError;
    return getResponse(ctx);
}

}  // namespace quillo
