// The random user's world as the jobs meet it: what a job ends with on a live line, a pulled
// cable, a single bad reply, an actuator of another kind, and after "Ja" to Cancel; and the
// run's counts of the jobs by outcome that the campaign prints.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QSignalSpy>
#include <map>
#include <string>
#include <vector>

#include "platform/GuiTestApp.h"
#include "randomuser/RandomUser.h"
#include "randomuser/Session.h"

namespace random_user_world_test {

namespace {

using randomuser::JobTally;
using randomuser::RunResult;

using randomuser::PlayLines;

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
        const RunResult result = PlayLines(c.actions);
        EXPECT_TRUE(result.failures.empty()) << result.Report();
        const auto it = result.jobs.find(c.job);
        ASSERT_NE(it, result.jobs.end());
        EXPECT_EQ(it->second.started, c.expected.started);
        EXPECT_EQ(it->second.done, c.expected.done);
        EXPECT_EQ(it->second.failed, c.expected.failed);
        EXPECT_EQ(it->second.cancelled, c.expected.cancelled);
    }
}

// The files of the world as the program meets them: a save on a full disk or into a read-only
// file fails with the program's message, a damaged set or curve file is refused, the second
// files open; the full disk is gone again at the next action.
TEST(RandomUserWorld, FilesThatFailAndFilesThatOpen) {
    constexpr unsigned kSaveFailed = 61698, kSetUnreadable = 61697, kCurveMalformed = 60402;
    const struct {
        const char* name;
        std::vector<std::string> actions;
        std::map<unsigned, int> failures;  // boxes of these ids expected, by count
    } cases[] = {
        {"save on a full disk, then a save that fits", {"cmd 57604 |x", "cmd 57604 |s"}, {{kSaveFailed, 1}}},
        {"save into a read-only file", {"cmd 57604 |r"}, {{kSaveFailed, 1}}},
        {"open a damaged set file", {"cmd 57601 |d"}, {{kSetUnreadable, 1}}},
        {"open the second and the read-only set file", {"cmd 57601 |sy", "cmd 57601 |ry"}, {}},
        {"load a damaged and a whole curve file", {"cmd 32804 |d", "cmd 32804 |s"}, {{kCurveMalformed, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult result = PlayLines(c.actions);
        EXPECT_TRUE(result.failures.empty()) << result.Report();
        for (unsigned id : {kSaveFailed, kSetUnreadable, kCurveMalformed}) {
            const auto expected = c.failures.find(id);
            const auto shown = result.boxes.find(id);
            EXPECT_EQ(shown == result.boxes.end() ? 0 : shown->second,
                      expected == c.failures.end() ? 0 : expected->second)
                << "box " << id;
        }
    }
}

// The wheel over a choice list moves its choice step by step within the list, and the list
// tells of each step as of any user's choice (activated).
TEST(RandomUserWorld, AChoiceListWorkedWithTheWheel) {
    testing_support::GuiApp();
    QWidget window;
    auto* combo = new QComboBox(&window);
    combo->addItems({QStringLiteral("null"), QStringLiteral("eins"), QStringLiteral("zwei"), QStringLiteral("drei")});
    window.show();
    const struct {
        int notches;
        int index;
        int activated;
    } steps[] = {{2, 2, 2}, {3, 3, 1}, {-1, 2, 1}, {-3, 0, 2}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.notches);
        QSignalSpy activated(combo, &QComboBox::activated);
        randomuser::WheelComboBox(combo, step.notches);
        EXPECT_EQ(combo->currentIndex(), step.index);
        EXPECT_EQ(activated.count(), step.activated);
    }
}

// An item of the opened list taken by the mouse: the list closes, the choice is the item, and
// the list tells of it as of any user's choice (activated), also when it is the current one.
TEST(RandomUserWorld, AChoiceListWorkedByTheOpenedList) {
    testing_support::GuiApp();
    QWidget window;
    auto* combo = new QComboBox(&window);
    combo->addItems({QStringLiteral("null"), QStringLiteral("eins"), QStringLiteral("zwei"), QStringLiteral("drei")});
    window.show();
    for (int item : {3, 0, 0, 2}) {
        SCOPED_TRACE(item);
        QSignalSpy activated(combo, &QComboBox::activated);
        randomuser::PickFromOpenList(combo, item);
        EXPECT_EQ(combo->currentIndex(), item);
        ASSERT_EQ(activated.count(), 1);
        EXPECT_EQ(activated.at(0).at(0).toInt(), item);
        EXPECT_FALSE(combo->view()->isVisible());
    }
}

}  // namespace

}  // namespace random_user_world_test
