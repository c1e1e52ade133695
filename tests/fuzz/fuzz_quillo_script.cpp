// Script lines and target replies: variables, expressions, pass-through formatting,
// the flash reply parser and the reply-line grammar, without a target.
#include <cstddef>
#include <cstdint>
#include <string>

#include "quillo/Flash.h"
#include "quillo/Handlers.h"
#include "quillo/Parse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillo;
    const std::string input(reinterpret_cast<const char*>(data), size);
    // The first line defines variables, the rest is evaluated word by word.
    const size_t nl = input.find('\n');
    const std::string defs = input.substr(0, nl);
    const std::string line = nl == std::string::npos ? std::string() : input.substr(nl + 1);
    variables.clear();
    for (const auto& w : splitWords(defs)) {
        std::string name, value;
        if (splitVariable(w, name, value)) addVariable(name, value);
    }
    const std::string replaced = replaceVariables(line);
    HandlerData ctx;
    TransferContext tc;
    tc.flashListValid = true;
    tc.flashList.devices.push_back({"SPIFI", 0x400000, 0x100, 0, 0xff, 0x14000000});
    for (const auto& w : splitWords(replaced)) {
        uint32_t v = 0;
        (void)evaluateExpression(ctx, tc, w, v);
        int32_t d = 0;
        (void)decode(w, d);
    }
    (void)findHandler(splitWords(replaced).empty() ? std::string() : splitWords(replaced)[0]);
    (void)maskCommandForDisplay(replaced);
    FlashList list;
    (void)parseFlashReply(input, list);
    variables.clear();
    return 0;
}
