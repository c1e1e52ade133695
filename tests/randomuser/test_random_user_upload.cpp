// The random user's firmware upload: a whole file ends done, a file cut short is refused before
// anything reaches the line, a cable pulled and Cancel in the image stream end the upload with
// its message, and each of them plays the same way twice.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "firmware/DirectUploadSequence.h"
#include "randomuser/RandomUser.h"

namespace random_user_upload_test {

namespace {

using randomuser::RunResult;
using Seq = CDirectUploadSequence;

using randomuser::PlayLines;

TEST(RandomUserUpload, UploadsEndAsTheFileAndTheUserLetThem) {
    const struct {
        const char* name;
        std::vector<std::string> actions;
        int status;
        bool interrupted;
        bool reachesLine;
    } cases[] = {
        {"whole file", {"upload good |y"}, Seq::kStatusSuccess, false, true},
        {"file cut short", {"upload cut |y"}, Seq::kStatusFileError, false, false},
        {"cable pulled in the image", {"upload good pull |y"}, Seq::kStatusLineGone, true, true},
        {"Cancel in the image, Ja", {"upload good cancel |y"}, Seq::kStatusCancelled, true, true},
        {"Cancel in the image, Nein: it goes on", {"upload good cancel |n"}, Seq::kStatusSuccess, true, true},
        {"cable pulled before: the port does not open", {"pull", "upload good |y"}, Seq::kStatusFailed, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Twice, to see the list replay to the same end.
        for (int pass = 0; pass < 2; ++pass) {
            const RunResult result = PlayLines(c.actions);
            EXPECT_TRUE(result.failures.empty()) << result.Report();
            ASSERT_EQ(result.uploads.size(), 1u);
            const randomuser::UploadRun& run = result.uploads[0];
            EXPECT_EQ(run.status, c.status) << run.statusText;
            EXPECT_FALSE(run.statusText.empty());
            EXPECT_EQ(run.interrupted, c.interrupted);
            EXPECT_EQ(run.lineBytes > 0, c.reachesLine);
        }
    }
}

}  // namespace

}  // namespace random_user_upload_test
