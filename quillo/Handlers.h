// The command table and the dispatch of one script command.
#pragma once

#include <string>

#include "quillo/Quillo.h"

namespace quillo {

struct HandlerEntry;
using Handler = ErrorText (*)(HandlerData& ctx, const std::string& command, const std::string& firstWord,
                              const HandlerEntry& entry);

struct HandlerEntry {
    const char* name;  // null = every command (pass-through to the target)
    const char* help;
    const char* usage;
    int shown;
    int prefixLength;  // 0 = the whole first word must match
    Handler handler;
};

extern const HandlerEntry handlerEntries[];
extern const int handlerEntryCount;

ErrorText runScriptCommand(HandlerData& run, const std::string& piece, int mask);
ErrorText processLine(HandlerData& run, const std::string& command, int mask);
const HandlerEntry* findHandler(const std::string& firstWord);
void displayHandlerHelp();

// Pass-through helpers: arguments evaluated and sent as 32-bit hexadecimal numbers.
std::string formatPassThrough(HandlerData& ctx, const std::string& command);
ErrorText genericHandlerWithAddressParser(HandlerData& ctx, const std::string& command, const std::string& firstWord,
                                          const HandlerEntry& entry);
ErrorText genericHandler(HandlerData& ctx, const std::string& command, const std::string& firstWord,
                         const HandlerEntry& entry);
ErrorText variableHandler(HandlerData& ctx, const std::string& command, const std::string& firstWord,
                          const HandlerEntry& entry);
// Splits "name=value" (the value ends at a second '='); false when no name is given.
bool splitVariable(const std::string& text, std::string& name, std::string& value);

#define QUILLO_HANDLER(fn) \
    ErrorText fn(HandlerData& ctx, const std::string& command, const std::string& firstWord, const HandlerEntry& entry)
QUILLO_HANDLER(programVerifyEraseHandler);
QUILLO_HANDLER(setBootHandler);
QUILLO_HANDLER(setVidPidHandler);
QUILLO_HANDLER(genKeyHostHandler);
QUILLO_HANDLER(echoHandler);
QUILLO_HANDLER(delayHandler);
QUILLO_HANDLER(pauseHandler);
QUILLO_HANDLER(timerHandler);
QUILLO_HANDLER(versionHandler);
QUILLO_HANDLER(infoHandler);
QUILLO_HANDLER(queryFlashHandler);
QUILLO_HANDLER(aesKeyHandler);
QUILLO_HANDLER(downloadHandler);
#undef QUILLO_HANDLER

// The usage text; with a port the target's own help follows.
void usage(const std::string& port, bool advanced);

}  // namespace quillo
