// Number decoding, the expression evaluator and script variables.
#include "quillo/Parse.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quillo {

// Name/value pairs in the order first defined; addVariable keeps each name once. replaceVariables
// walks them in this order, so a reference left inside an earlier value is still expanded by a
// later entry, but not the other way round.
std::vector<std::pair<std::string, std::string>> variables;

namespace {
bool isDigitOf(char c, int base) {
    if (base == 16) return std::isxdigit(static_cast<unsigned char>(c));
    return c >= '0' && c < char('0' + base);
}
}  // namespace

// The prefix picks the base: "0x1f" reads hex digits "1f" as 31 and "010" reads octal as 8. "0"
// alone is too short for a prefix and, like "-4", is decimal. Empty text is accepted as 0, which
// is how an empty first operand of evaluateExpression counts as 0.
bool decodeFull(const std::string& text, int64_t& value, std::string* error) {
    value = 0;
    if (text.empty()) return true;
    int base = 10;
    const char* kind = "decimal";
    std::string digits = text;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        kind = "hex";
        digits = text.substr(2);
    } else if (text.size() >= 2 && text[0] == '0') {
        base = 8;
        kind = "octal";
        digits = text.substr(1);
    }
    // Digits of the base only (a decimal number may carry a sign): strtoll on its own would also
    // take blanks, a sign or a second "0x" after the prefix.
    const char* first = digits.c_str();
    if (base == 10 && (*first == '-' || *first == '+')) ++first;
    const char* end = first;
    while (isDigitOf(*end, base)) ++end;
    errno = 0;
    // strtoll sees only the scanned digits, with the sign because the copy starts at the text and
    // not at first, so its own leniency cannot widen what is accepted.
    long long v = end == first ? 0 : std::strtoll(std::string(digits.c_str(), end).c_str(), nullptr, base);
    // A bare prefix or sign ("0x", "-") scans nothing and leaves nothing, which gives EINVAL.
    // Leftover text is reported below through the character at end: "12ab" keeps value 12 and
    // fails on 0x61.
    int err = end == first && *end == '\0' ? EINVAL : errno;
    value = v;
    // A value must fit 32 bits: as signed (-4) or as unsigned (0xffffffff), never truncated.
    if (err == 0 && (v < INT32_MIN || v > int64_t(UINT32_MAX))) err = ERANGE;
    if (err == ERANGE) value = 0;  // nothing usable was read: a delay must not sleep a saturated value
    if (*end != '\0' || err != 0) {
        if (error)
            *error = formatText("Unable to decode value '%s' as %s (char=0x%x errno=%d - %s)", digits.c_str(), kind,
                                static_cast<unsigned char>(*end), err, std::strerror(err));
        return false;
    }
    return true;
}

ErrorText decode(const std::string& text, int32_t& value) {
    int64_t v = 0;
    std::string err;
    bool ok = decodeFull(text, v, &err);
    // The cast goes through uint32_t so that unsigned forms map onto the same bits: "0xffffffff"
    // becomes -1. value is set even when decoding fails.
    value = static_cast<int32_t>(static_cast<uint32_t>(v));
    if (!ok) return err;
    return std::nullopt;
}

namespace {

bool isOperator(char c) {
    return c == '+' || c == '-' || c == '*' || c == '/';
}

// Results stay within what 32 bits can hold (signed or unsigned); anything else would wrap.
bool fits32(int64_t v) {
    return v >= INT32_MIN && v <= int64_t(UINT32_MAX);
}

ErrorText operandValue(HandlerData& ctx, TransferContext& tc, const std::string& op, int64_t& v) {
    std::string err;
    if (decodeFull(op, v, &err)) return std::nullopt;
    // An operand beginning with a digit is a malformed number and is reported as such. Only other
    // text is looked up, case-insensitively, as a memory name, and it yields that memory's base
    // address.
    if (!op.empty() && std::isdigit(static_cast<unsigned char>(op[0]))) return err;
    if (auto e = ensureFlashList(ctx, tc)) return e;
    for (const auto& d : tc.flashList.devices) {
        if (iequals(d.name, op)) {
            v = d.base;
            return std::nullopt;
        }
    }
    return formatError("Unknown memory '%s'", op.c_str());
}

}  // namespace

// There are two precedence levels. product consumes a run of * and /, and the outer loop joins
// products with + and -, each left to right. "0x10+2*3" gives 16 + 6 = 22, and "-4" is 0 - 4,
// stored as 0xfffffffc. Blanks are not skipped, so they stay inside an operand and fail its
// decoding.
ErrorText evaluateExpression(HandlerData& ctx, TransferContext& tc, const std::string& text, uint32_t& value) {
    size_t i = 0;
    auto nextOperand = [&](int64_t& v) -> ErrorText {
        size_t start = i;
        while (i < text.size() && !isOperator(text[i])) ++i;
        // Only the first operand may be empty ("-4"); after an operator one is missing.
        if (start > 0 && i == start) return formatError("Missing operand in '%s'", text.c_str());
        return operandValue(ctx, tc, text.substr(start, i - start), v);
    };
    auto product = [&](int64_t& p) -> ErrorText {
        if (auto e = nextOperand(p)) return e;
        while (i < text.size() && (text[i] == '*' || text[i] == '/')) {
            char op = text[i++];
            int64_t rhs = 0;
            if (auto e = nextOperand(rhs)) return e;
            if (op == '*') {
                if (__builtin_mul_overflow(p, rhs, &p)) return formatError("Arithmetic overflow in '%s'", text.c_str());
            } else {
                if (rhs == 0) return formatError("Division by zero in '%s'", text.c_str());
                p /= rhs;
            }
            if (!fits32(p)) return formatError("Arithmetic overflow in '%s'", text.c_str());
        }
        return std::nullopt;
    };
    int64_t sum = 0;
    if (auto e = product(sum)) return e;
    while (i < text.size()) {
        // text[i] can only be '+' or '-' here: nextOperand stops only at an operator, and product
        // has already taken every '*' and '/'.
        char op = text[i++];
        int64_t rhs = 0;
        if (auto e = product(rhs)) return e;
        sum = op == '+' ? sum + rhs : sum - rhs;
        if (!fits32(sum)) return formatError("Arithmetic overflow in '%s'", text.c_str());
    }
    value = static_cast<uint32_t>(sum);
    return std::nullopt;
}

void addVariable(const std::string& name, const std::string& value) {
    for (auto& v : variables) {
        if (v.first == name) {
            v.second = value;
            return;
        }
    }
    variables.emplace_back(name, value);
}

std::string replaceVariables(const std::string& text) {
    std::string out = text;
    for (const auto& [name, value] : variables) {
        const std::string ref = "[" + name + "]";
        // The search resumes after the inserted value, so a value that contains its own reference
        // ("[a]" for a) is inserted once rather than expanded for ever.
        for (size_t p = out.find(ref); p != std::string::npos; p = out.find(ref, p + value.size()))
            out.replace(p, ref.size(), value);
    }
    return out;
}

}  // namespace quillo
