// Numbers, expressions and script variables.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "quillo/Flash.h"
#include "quillo/Quillo.h"

namespace quillo {

// Decodes 0x.. hex, 0.. octal, else decimal. Values outside 32 bits (signed or unsigned) are
// errors. value holds what was read so far even on an error (0 for a value out of range).
bool decodeFull(const std::string& text, int64_t& value, std::string* error);
ErrorText decode(const std::string& text, int32_t& value);

// + - * / on 32-bit values, products first, left to right; operands are numbers or memory names.
ErrorText evaluateExpression(HandlerData& ctx, TransferContext& tc, const std::string& text, uint32_t& value);

extern std::vector<std::pair<std::string, std::string>> variables;
void addVariable(const std::string& name, const std::string& value);
std::string replaceVariables(const std::string& text);

}  // namespace quillo
