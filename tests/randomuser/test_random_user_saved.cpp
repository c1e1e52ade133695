// The save check against saves the user makes by hand: each file written is judged against the
// set of the save's moment and the name the user gave, and a name the user did not give breaks it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "randomuser/RandomUser.h"

namespace random_user_saved_test {

namespace {

randomuser::RunResult Play(const std::vector<std::string>& lines, const std::string& mutation) {
    randomuser::RunOptions options;
    options.mutation = mutation;
    for (const std::string& line : lines) {
        randomuser::Action a;
        if (randomuser::Action::Parse(line, a)) options.replay.push_back(a);
    }
    return randomuser::RunRandomUser(options);
}

TEST(RandomUserSaved, EveryFileWrittenIsTheUsersSetUnderTheNameGiven) {
    const struct {
        const char* name;
        std::vector<std::string> lines;
        const char* mutation;
        size_t saves;  // files the check judged at least
        bool breaks;
    } cases[] = {
        {"Save As under the name the dialog gave", {"cmd 57604 |y"}, "", 1, false},
        {"Save of a new set asks for a name first", {"cmd 57603 |y"}, "", 1, false},
        {"Save As over the second set file", {"cmd 57604 |s"}, "", 1, false},
        {"a save, a change on a page, a save to the same file",
         {"cmd 57604 |y", "combo 1 1060", "cmd 57603 |y"},
         "",
         2,
         false},
        {"nothing saved: the dialog cancelled", {"cmd 57604 |c"}, "", 0, false},
        {"the program writes under another name than the one given", {"cmd 57604 |y"}, "saved", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const randomuser::RunResult result = Play(c.lines, c.mutation);
        const auto it = result.checked.find("saved");
        const size_t checked = it == result.checked.end() ? 0 : it->second;
        EXPECT_GE(checked, c.saves);
        if (c.saves == 0) {
            EXPECT_EQ(checked, 0u);
        }
        ASSERT_EQ(!result.failures.empty(), c.breaks) << result.Report();
        if (c.breaks) {
            EXPECT_EQ(result.failures.front().invariant, "saved");
        }
    }
}

}  // namespace

}  // namespace random_user_saved_test
