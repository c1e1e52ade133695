// Numbers, expressions and variables.
#include <gtest/gtest.h>

#include "quillo/Parse.h"

namespace quillo {
namespace {

struct ExprCase {
    const char* text;
    bool ok;
    uint32_t value;
    const char* error;  // part of the error text
};

TEST(QuilloParse, ExpressionsTable) {
    const ExprCase cases[] = {
        {"10/3", true, 3, ""},
        {"2+3*4", true, 14, ""},
        {"-4", true, 0xfffffffc, ""},
        {"010", true, 8, ""},
        {"08", false, 0, "Unable to decode value '8' as octal (char=0x38"},
        {"0x10-1", true, 15, ""},
        {"7-10/3*2", true, 1, ""},
        {"0xffffffff", true, 0xffffffff, ""},
        {"", true, 0, ""},
        {"-7/2", true, 0xfffffffd, ""},  // truncates toward zero
        {"1/0", false, 0, "Division by zero"},
        {"0x100000000", false, 0, "Unable to decode value '100000000' as hex"},
        {"4294967296", false, 0, "as decimal"},
        {"0xffffffff+1", false, 0, "Arithmetic overflow"},
        {"0x10000*0x10000", false, 0, "Arithmetic overflow"},
        {"0xffffffff*0xffffffff", false, 0, "Arithmetic overflow"},
        {"12z", false, 0, "Unable to decode value '12z' as decimal (char=0x7a"},
    };
    for (const auto& c : cases) {
        HandlerData ctx;
        TransferContext tc;
        tc.flashListValid = true;  // no target: names are unknown memories
        uint32_t v = 0;
        ErrorText e = evaluateExpression(ctx, tc, c.text, v);
        EXPECT_EQ(!e.has_value(), c.ok) << c.text << ": " << e.value_or("");
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        } else if (e) {
            EXPECT_NE(e->find(c.error), std::string::npos) << c.text << ": " << *e;
        }
    }
}

TEST(QuilloParse, MemoryNamesFromTheFlashList) {
    HandlerData ctx;
    TransferContext tc;
    tc.flashListValid = true;
    tc.flashList.devices.push_back({"SPIFI", 0x100000, 0x100, 0, 0xff, 0x14000000});
    uint32_t v = 0;
    EXPECT_FALSE(evaluateExpression(ctx, tc, "spifi+0x100", v));
    EXPECT_EQ(v, 0x14000100u);
    EXPECT_EQ(evaluateExpression(ctx, tc, "bank9", v).value_or(""), "Unknown memory 'bank9'");
}

TEST(QuilloParse, VariablesReplaceInDefinitionOrder) {
    variables.clear();
    addVariable("a", "[b]x");
    addVariable("b", "B");
    addVariable("a", "[b]y");  // redefinition keeps the place
    EXPECT_EQ(replaceVariables("[a] [b] [c] [a]"), "By B [c] By");
    addVariable("self", "[self]");
    EXPECT_EQ(replaceVariables("[self]"), "[self]");  // no endless replacement
    variables.clear();
}

}  // namespace
}  // namespace quillo
