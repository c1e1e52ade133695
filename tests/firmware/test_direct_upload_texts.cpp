// The direct-upload dialog's version texts and progress percentage.

#include <gtest/gtest.h>

#include "firmware/DirectUploadTexts.h"

namespace {

// The nine digits read as three groups: "305" is shown as "3.05", then "24", "01" and "31" follow.
// Types 1 and 2 show them as day, month and year ("31.01.24") after two spaces, while types 3 and
// 5 keep the file's order after one space. A text that is not exactly nine digits is shown
// unchanged.
TEST(DirectUploadTexts, VersionTextPerFileType) {
    const struct {
        const char* version;
        int type;
        const char* shown;
    } cases[] = {
        {"305240131", 1, "3.05  31.01.24"}, {"305240131", 2, "3.05  31.01.24"}, {"305240131", 3, "3.05 24.01.31"},
        {"305240131", 5, "3.05 24.01.31"},  {"30524013", 1, "30524013"},        {"30524013x", 3, "30524013x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFirmwareVersionText(QString::fromLatin1(c.version), c.type), QString::fromLatin1(c.shown))
            << c.version << " " << c.type;
}

// A version is exactly nine characters, each an ASCII digit; all zeros counts. Empty, padded, too
// long or too short texts, letters, an embedded NUL and non-ASCII digits are all refused.
TEST(DirectUploadTexts, OnlyNineDigitsAreAVersion) {
    const struct {
        QString text;
        bool version;
    } cases[] = {
        {QStringLiteral("305240131"), true},
        {QStringLiteral("000000000"), true},
        {QStringLiteral("30524013"), false},
        {QStringLiteral("3052401311"), false},
        {QStringLiteral("30524013 "), false},
        {QStringLiteral(" 30524013"), false},
        {QStringLiteral("3052401x1"), false},
        {QString(), false},
        {QString::fromUtf8("30524013\u0663"), false},  // an Arabic-Indic digit is no version digit
        {QString::fromUtf8("30524\0"
                           "131",
                           9),
         false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsFirmwareVersion(c.text), c.version) << c.text.toStdString();
}

// The percentage is floored, so 1 of 3 gives 33 and one byte short of the whole gives 99. A zero
// total gives 0 instead of dividing by zero. 3 GiB times 100 no longer fits in 32 bits, so the
// product must be formed in 64 bits.
TEST(DirectUploadTexts, ProgressInSixtyFourBits) {
    const uint64_t threeGb = 3ull * 1024 * 1024 * 1024;
    EXPECT_EQ(ProgressPercent(0, 0), 0);
    EXPECT_EQ(ProgressPercent(5, 0), 0);
    EXPECT_EQ(ProgressPercent(threeGb / 2, threeGb), 50);
    EXPECT_EQ(ProgressPercent(threeGb - 1, threeGb), 99);
    EXPECT_EQ(ProgressPercent(threeGb, threeGb), 100);
    EXPECT_EQ(ProgressPercent(1, 3), 33);
}

}  // namespace
