// Prefixes, the confirmation prompt, variables and the dispatch through the command table.
#include "quillo/Handlers.h"

#include "quillo/Flash.h"
#include "quillo/Parse.h"
#include "quillo/Protocol.h"

namespace quillo {

// Turns one script line into an action. runScriptCommand strips a leading prefix character that
// changes the echo mask, debug output or confirmation for that line only. processLine may ask for
// confirmation, then either writes the text raw to the target or substitutes variables and
// dispatches on the first word through handlerEntries. Each command runs on a fresh HandlerData
// that takes the link fields from the caller and returns serial and failedMark afterwards. The
// table is scanned in order and ends in a nameless entry that forwards any other command with its
// arguments evaluated.
const HandlerEntry handlerEntries[] = {
    {"program", "program file or value into flash at baseAddress",
     "[+c|+wN] (<file>|<fill_value>) <baseAddress>\n\t\t\t  [<fill_length>].\n\t\t\t  where: "
     "+c==calculate checksum\n\t\t\t  +wN==width of fill_value, where N is 1, 2 or 4",
     1, 0, programVerifyEraseHandler},
    {"verify", "verify that flash contents matches the file or value",
     "[+c|+i|+wN] (<file>|<fill_value>) <baseAddress>\n\t\t\t  [<fill_length>].\n\t\t\t  where: "
     "+c==calculate checksum, +i==ignore checksum\n\t\t\t  +wN==width of fill_value, where N is 1, 2 or 4",
     1, 0, programVerifyEraseHandler},
    {"erase", "erase flash contents", "<baseAddress>", 1, 0, programVerifyEraseHandler},
    {"blankCheck", "blankcheck", "<baseAddress>", 1, 0, programVerifyEraseHandler},
    {"setBoot", "set the active boot flash bank", "[BankA|BankB|0|1]", 1, 0, setBootHandler},
    {"setVidPid", "program the OTP VID and PID", "<vid> <pid>", 1, 0, setVidPidHandler},
    {"genKeyHost", "create a key using host facilities", "", 1, 0, genKeyHostHandler},
    {"echo", "echo all parameters to the output stream", "<parameters>*", 1, 0, echoHandler},
    {"delay", "delay for number of microseconds", "<microseconds>", 1, 0, delayHandler},
    {"pause",
     "if on or off, switch autoPause on,\n\t\t\telse display message and wait for <ENTER>.\n\t\t\t(Not possible "
     "if script is from stdin)",
     "[on|off] | message", 1, 0, pauseHandler},
    {"timer", "start/stop a timer", "<start|stop|print>", 1, 0, timerHandler},
    {"var", "create a local variable", "name=value", 1, 3, variableHandler},
    {"version", "display versions", "", 0, 0, versionHandler},
    {"targetInfo", "display information about the target", "", 0, 0, infoHandler},
    {"queryFlash", "query target flash", "", 0, 0, queryFlashHandler},
    {"aes_ProgramKey", "program AES key", "<aesKey>", 1, 14, aesKeyHandler},
    {"download", "download to RAM", "<file>", 0, 0, downloadHandler},
    {"print", "Print the arguments", "", 0, 0, genericHandler},
    {nullptr, "Any command supported by the target", "", 1, 0, genericHandlerWithAddressParser},
};
// The count includes the nameless catch-all entry.
const int handlerEntryCount = int(sizeof handlerEntries / sizeof handlerEntries[0]);

// The nameless last entry matches any word, so with this table the result is never null, and
// earlier entries win on overlap. With a nonzero prefixLength, matching that many leading letters
// of the name, ignoring case, is enough; otherwise the whole word must match.
const HandlerEntry* findHandler(const std::string& firstWord) {
    for (const auto& e : handlerEntries) {
        if (!e.name) return &e;
        if (e.prefixLength > 0) {
            // "var" is a command only as the whole word: "variant" and the like go to the target.
            if (e.handler == variableHandler ? iequals(firstWord, e.name)
                                             : istartsWith(firstWord, std::string(e.name, size_t(e.prefixLength))))
                return &e;
        } else if (iequals(firstWord, e.name)) {
            return &e;
        }
    }
    return nullptr;
}

ErrorText runScriptCommand(HandlerData& run, const std::string& piece, int mask) {
    std::string s = trim(piece);
    if (s.empty()) return std::nullopt;
    int m = mask;
    bool debugOn = false, prompt = false, prefixed = true;
    // # skips the line; - and ! clear the mask; + adds kEchoNoisy; % adds kEchoDebug and turns
    // DEBUG on; @ adds kEchoImmediate; ? asks before running.
    switch (s[0]) {
        case '#':
            return std::nullopt;
        case '-':
        case '!':
            m = 0;
            break;
        case '+':
            m |= kEchoNoisy;
            break;
        case '%':
            m |= kEchoDebug;
            debugOn = true;
            break;
        case '@':
            m |= kEchoImmediate;
            break;
        case '?':
            // A lone ? prints usage and ends the program with status 0.
            if (s == "?") {
                usage(run.deviceName, false);
                throw QuilloExit{0};
            }
            prompt = true;
            break;
        default:
            prefixed = false;
    }
    // Only a recognised prefix is removed: "+ erase 0" runs "erase 0" with kEchoNoisy added.
    const std::string command = prefixed ? trim(s.substr(1)) : s;
    // The echo shows the line with its prefix, after key masking.
    if (echoesScript(m)) std::fprintf(stderr, "%s\n", maskCommandForDisplay(s).c_str());
    const int savedDebug = DEBUG, savedPause = scriptPause;
    if (debugOn) DEBUG = 1;
    if (prompt) scriptPause = 1;
    ErrorText result;
    try {
        result = processLine(run, command, m);
    } catch (...) {
        DEBUG = savedDebug;
        scriptPause = savedPause;
        throw;
    }
    DEBUG = savedDebug;
    // "pause on/off" inside the command changes the setting for good; a "?" prompt does not.
    if (prompt) scriptPause = savedPause;
    return result;
}

ErrorText processLine(HandlerData& run, const std::string& command, int mask) {
    // An empty command is an error, as with a line holding only a prefix character such as "+".
    if (command.empty()) return formatError("Unrecognised command: %s", command.c_str());
    if (scriptPause) {
        const std::string shown = maskCommandForDisplay(command);
        std::fprintf(stdout, "Execute '%s'? (Y/n/q)", shown.c_str());
        std::fflush(stdout);
        char answer[kLineSize];
        if (!std::fgets(answer, sizeof answer, standardInput)) {
            // No answer can be read: nothing runs unconfirmed.
            std::fprintf(stderr, "Unable to read from stdin\n");
            return formatError("Unable to read from stdin");
        }
        // Only n skips and q quits. Any other first character, including an empty answer line,
        // runs the command.
        const char a = char(std::tolower(static_cast<unsigned char>(answer[0])));
        if (a == 'n') {
            std::fprintf(stderr, "Skipped '%s'\n", shown.c_str());
            return std::nullopt;
        }
        if (a == 'q') {
            std::fprintf(stderr, "Quiting\n");
            throw QuilloExit{1};
        }
    }
    // A fresh context for each command. Flags come from the mask and output goes to
    // stdOutputHandler, whatever the caller had.
    HandlerData c;
    c.serial = run.serial;
    c.deviceName = run.deviceName;
    c.spare = run.spare;
    c.failedMark = run.failedMark;
    c.flags = mask;
    c.output = stdOutputHandler;
    ErrorText result;
    // Immediate lines skip variable substitution and the handler table and go to the target as
    // written.
    if (mask & kEchoImmediate) {
        if (writeLineRaw(c, command) != 0) {
            result = serial_get_error();
        } else {
            result = getResponse(c);
        }
    } else {
        const std::string cmd = replaceVariables(command);
        const auto words = splitWords(cmd);
        const std::string first = words.empty() ? std::string() : words[0];
        const HandlerEntry* e = findHandler(first);
        result = e->handler(c, cmd, first, *e);
    }
    // Only the link state returns to the caller; the response and other fields of c are dropped.
    run.serial = c.serial;
    run.failedMark = c.failedMark;
    return result;
}

std::string formatPassThrough(HandlerData& ctx, const std::string& command) {
    const auto words = splitWords(command);
    std::string line;
    for (size_t i = 0; i < words.size(); ++i) {
        std::string w = words[i];
        // The command word and words starting with + pass unchanged. Any other word that evaluates
        // without error becomes its value in hex with no prefix, so a value of 4096 is written as
        // 1000. A word that fails to evaluate stays as written. Every word, the last included, is
        // followed by a space.
        if (i > 0 && w[0] != '+') {
            TransferContext tc;
            uint32_t v = 0;
            if (!evaluateExpression(ctx, tc, w, v)) w = formatText("%lx", static_cast<unsigned long>(v));
        }
        line += w;
        line += ' ';
    }
    return line;
}

ErrorText genericHandlerWithAddressParser(HandlerData& ctx, const std::string& command, const std::string&,
                                          const HandlerEntry&) {
    return sendCommand(ctx, formatPassThrough(ctx, command));
}

ErrorText genericHandler(HandlerData& ctx, const std::string& command, const std::string&, const HandlerEntry&) {
    return sendCommand(ctx, command);
}

bool splitVariable(const std::string& text, std::string& name, std::string& value) {
    const size_t eq = text.find('=');
    name = trim(text.substr(0, eq));
    value.clear();
    if (eq != std::string::npos) {
        const size_t eq2 = text.find('=', eq + 1);
        // The value stops at a second '=', so "a = 1 = 2" sets a to 1. With no '=' the whole text
        // is the name and the value is empty.
        value = trim(text.substr(eq + 1, eq2 == std::string::npos ? std::string::npos : eq2 - eq - 1));
    }
    return !name.empty();
}

ErrorText variableHandler(HandlerData&, const std::string& command, const std::string& firstWord, const HandlerEntry&) {
    std::string name, value;
    // Drops the three letters "var", which findHandler required as the whole first word.
    if (!splitVariable(trim(command.substr(3)), name, value))
        return formatError("No variable specified for %s command", firstWord.c_str());
    addVariable(name, value);
    return std::nullopt;
}

void displayHandlerHelp() {
    std::printf("\nSupported high-level commands (implemented by this tool) are:\n");
    for (const auto& e : handlerEntries) {
        // Entries whose shown flag is zero are left out of the help; the nameless entry prints as
        // <other>.
        if (!e.shown) continue;
        if (e.name) {
            std::printf("    %-10s\t%s %s\n              \t%s\n", e.name, e.name, e.usage, e.help);
        } else {
            std::printf("    %-10s\t%s\n", "<other>", e.help);
        }
    }
}

}  // namespace quillo
