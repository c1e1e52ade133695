// The random user's world as the jobs meet it: what a job ends with on a live line, a pulled
// cable, a single bad reply, an actuator of another kind, and after "Ja" to Cancel; and the
// run's counts of the jobs by outcome that the campaign prints.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "randomuser/RandomUser.h"

namespace random_user_world_test {

namespace {

using randomuser::Action;
using randomuser::JobTally;
using randomuser::RunOptions;
using randomuser::RunResult;

RunResult Play(const std::vector<std::string>& lines) {
    RunOptions options;
    for (const std::string& line : lines) {
        Action a;
        if (Action::Parse(line, a)) options.replay.push_back(a);
    }
    return randomuser::RunRandomUser(options);
}

TEST(RandomUserWorld, JobsEndAsTheLineLetsThem) {
    const struct {
        const char* name;
        std::vector<std::string> actions;
        unsigned job;
        JobTally expected;
    } cases[] = {
        {"read, live line", {"cmd 32772 |y", "time 120000"}, 1, {1, 1, 0, 0}},
        {"read, cable pulled", {"pull", "cmd 32772 |y", "time 120000"}, 1, {1, 0, 1, 0}},
        {"read, one corrupted reply", {"cmd 32772 |y", "time 300", "fault corrupt", "time 120000"}, 1, {1, 1, 0, 0}},
        {"read, one reply cut", {"cmd 32772 |y", "time 300", "fault cut", "time 120000"}, 1, {1, 1, 0, 0}},
        {"read, one error reply", {"cmd 32772 |y", "time 300", "fault error", "time 120000"}, 1, {1, 1, 0, 0}},
        {"read, Ja to Cancel", {"cmd 32772 |y", "time 300", "cancel |y", "time 120000"}, 1, {1, 0, 0, 1}},
        {"write of A's set into an actuator of another kind",
         {"cmd 32772 |y", "time 120000", "plug C", "cmd 32773 |yyyy", "time 120000"},
         2,
         {1, 0, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult result = Play(c.actions);
        EXPECT_TRUE(result.failures.empty()) << result.Report();
        const auto it = result.jobs.find(c.job);
        ASSERT_NE(it, result.jobs.end());
        EXPECT_EQ(it->second.started, c.expected.started);
        EXPECT_EQ(it->second.done, c.expected.done);
        EXPECT_EQ(it->second.failed, c.expected.failed);
        EXPECT_EQ(it->second.cancelled, c.expected.cancelled);
    }
}

}  // namespace

}  // namespace random_user_world_test
