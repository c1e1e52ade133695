/*
 * Turns a firmware version text into a signed 64-bit number for comparing with thresholds, checks
 * that a text is exactly nine digits, and reads the stored set's number.
 */
#include "model/FirmwareNumber.h"

#include <limits>

#include "model/ParameterSet.h"

int64_t FirmwareNumberOf(const char16_t* text) {
    if (!text) return 0;
    const char16_t* p = text;
    while (*p == u' ' || *p == u'\t' || *p == u'\n' || *p == u'\r' || *p == u'\v' || *p == u'\f') ++p;
    bool negative = false;
    if (*p == u'+' || *p == u'-') {
        negative = (*p == u'-');
        ++p;
    }
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    int64_t value = 0;
    for (; *p >= u'0' && *p <= u'9'; ++p) {
        const int digit = *p - u'0';
        // The check is true exactly when value * 10 + digit would pass kMax, so the result
        // saturates to the sign's limit instead of overflowing.
        if (value > (kMax - digit) / 10) return negative ? std::numeric_limits<int64_t>::min() : kMax;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

bool IsFirmwareVersionText(const char16_t* text) {
    if (!text) return false;
    for (int i = 0; i < 9; ++i)
        if (text[i] < u'0' || text[i] > u'9') return false;
    // A tenth character other than zero rejects longer texts. An earlier zero already failed the
    // digit test, so text[9] is read only after nine digits.
    return text[9] == u'\0';
}

int64_t StoredFirmwareNumber() {
    return FirmwareNumberOf(g_ParameterSet.szFirmwareVersion);
}
