// Numbers, expressions and variables.
#include <gtest/gtest.h>

#include "quillo/Parse.h"

namespace quillo {
namespace {

// One row per expression. When ok is false, value is unused and error only needs to appear
// somewhere in the message.
struct ExprCase {
    const char* text;
    bool ok;
    uint32_t value;
    const char* error;  // part of the error text
};

// A leading 0 selects octal, so "010" is 8 and "08" fails on the digit 8. "-4" wraps to 32 bits,
// and empty text evaluates to 0. "7-10/3*2" is 7 - 6 = 1: * and / bind tighter than - and run left
// to right, 10/3 = 3, then *2. Literals or results beyond 32 bits are errors, not wrapped.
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
        {"0x", false, 0, "Unable to decode value '' as hex (char=0x0"},  // a prefix without digits
        {"0x0x5", false, 0, "Unable to decode value '0x5' as hex (char=0x78"},
        {"0x10+0x", false, 0, "as hex"},
        {"5+", false, 0, "Missing operand in '5+'"},
        {"5*", false, 0, "Missing operand in '5*'"},
        {"2*-3", false, 0, "Missing operand in '2*-3'"},
    };
    for (const auto& c : cases) {
        HandlerData ctx;
        TransferContext tc;
        tc.flashListValid = true;  // no target: names are unknown memories
        uint32_t v = 0;
        // An engaged ErrorText means failure, so v is compared only for successful cases.
        ErrorText e = evaluateExpression(ctx, tc, c.text, v);
        EXPECT_EQ(!e.has_value(), c.ok) << c.text << ": " << e.value_or("");
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        } else if (e) {
            EXPECT_NE(e->find(c.error), std::string::npos) << c.text << ": " << *e;
        }
    }
}

// Every character after a base prefix must be a digit of that base. A sign or space there, or a
// leading space, fails with that character's code. A lone "-" fails at the terminating zero. The
// error must start with the expected text, since rfind at 0 is a prefix test.
TEST(QuilloParse, DigitsOfTheBaseOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"0x-5", "Unable to decode value '-5' as hex (char=0x2d"},
        {"0x+5", "Unable to decode value '+5' as hex (char=0x2b"},
        {"0x 5", "Unable to decode value ' 5' as hex (char=0x20"},
        {"0-5", "Unable to decode value '-5' as octal (char=0x2d"},
        {"0 7", "Unable to decode value ' 7' as octal (char=0x20"},
        {" 5", "Unable to decode value ' 5' as decimal (char=0x20"},
        {"-", "Unable to decode value '-' as decimal (char=0x0"},
    };
    for (const auto& [text, error] : cases) {
        int64_t v = 0;
        std::string err;
        EXPECT_FALSE(decodeFull(text, v, &err)) << text << " = " << v;
        EXPECT_EQ(err.rfind(error, 0), 0u) << text << ": " << err;
    }
    int64_t v = 0;
    EXPECT_TRUE(decodeFull("+7", v, nullptr));
    EXPECT_EQ(v, 7);
}

TEST(QuilloParse, MemoryNamesFromTheFlashList) {
    HandlerData ctx;
    TransferContext tc;
    tc.flashListValid = true;
    // The sixth field is used as the device base: "spifi+0x100" gives 0x14000000 + 0x100. The
    // lookup ignores case.
    tc.flashList.devices.push_back({"SPIFI", 0x100000, 0x100, 0, 0xff, 0x14000000});
    uint32_t v = 0;
    EXPECT_FALSE(evaluateExpression(ctx, tc, "spifi+0x100", v));
    EXPECT_EQ(v, 0x14000100u);
    EXPECT_EQ(evaluateExpression(ctx, tc, "bank9", v).value_or(""), "Unknown memory 'bank9'");
}

// Variables are global, so the list is cleared at both ends to keep other tests unaffected.
TEST(QuilloParse, VariablesReplaceInDefinitionOrder) {
    variables.clear();
    addVariable("a", "[b]x");
    addVariable("b", "B");
    addVariable("a", "[b]y");  // redefinition keeps the place
    // a is replaced first, giving "[b]y"; b is replaced next, turning "[b]y" into "By". [c] is
    // undefined and stays literal.
    EXPECT_EQ(replaceVariables("[a] [b] [c] [a]"), "By B [c] By");
    addVariable("self", "[self]");
    EXPECT_EQ(replaceVariables("[self]"), "[self]");  // no endless replacement
    variables.clear();
}

}  // namespace
}  // namespace quillo
