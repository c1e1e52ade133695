// The target's line protocol: request lines, replies, synchronisation, timers and sleep.
#pragma once

#include <string>

#include "quillo/Quillo.h"

namespace quillo {

constexpr int kReadTimeoutError = 999999;
constexpr size_t kResponseLineSize = 16384;
extern int localError;

int openSerialDevice(HandlerData& ctx);
ErrorText getControl(HandlerData& ctx);

// A request line; shown (when not null) is what echoes and the error report may see of it.
int writeLineExt(HandlerData& ctx, const std::string& text, const char* prefix, const char* suffix,
                 const std::string* shown = nullptr);
int writeLine(HandlerData& ctx, const std::string& text, const std::string* shown = nullptr);
int writeLineRaw(HandlerData& ctx, const std::string& text);
int writeRaw(HandlerData& ctx, const uint8_t* data, size_t n);

// One reply line within the time-out (ms; -1 = no limit). Returns its length, or <= 0.
int readLine(HandlerData& ctx, std::string& line, int timeoutMs);
ErrorText getResponse(HandlerData& ctx);
ErrorText getTimedResponse(HandlerData& ctx, int timeoutMs);
// writeLine plus getResponse; a line that could not be written fails the command.
ErrorText sendCommand(HandlerData& ctx, const std::string& line, const std::string* shown = nullptr);

std::string serial_get_error();
void closeSerialDevice(HandlerData& ctx);

void stdOutputHandler(HandlerData& ctx, const std::string& text, bool line);
void stdProgressHandler(HandlerData& ctx);

// The ten timers: kind 0 start, 1 stop, 2 print, 3 text, 4 seconds (returned). The print format
// must be a string literal with one %s (the elapsed time); outside text goes through kTimerText.
enum TimerKind { kTimerStart = 0, kTimerStop = 1, kTimerPrint = 2, kTimerText = 3, kTimerSeconds = 4 };
double localTimerExt(int kind, int index, const char* format = nullptr, std::string* text = nullptr);
void localSleep(uint64_t microseconds);
void dumpBuffer(const uint8_t* data, size_t n);

void resetProtocolState();

}  // namespace quillo
