// The direct-upload dialog's version texts and progress percentage.

#include <gtest/gtest.h>

#include "firmware/DirectUploadTexts.h"

namespace {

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
