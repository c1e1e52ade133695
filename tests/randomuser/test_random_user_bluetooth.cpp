// The random user over Bluetooth: a connect to the actuator A through the search dialog and the
// stand-in library, reads and writes over it that reach the line and are checked as cable jobs
// are, "Trennen" refused while a job holds the link and taken after it, a cable pulled under
// the link (before a read, or during one that "Trennen" was refused to); each list plays the
// same way twice.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <string>
#include <vector>

#include "randomuser/RandomUser.h"
#include "randomuser/Session.h"
#include "support/TestPaths.h"

namespace random_user_bluetooth_test {

namespace {

using randomuser::BluetoothRun;
using randomuser::JobTally;
using randomuser::RunResult;

using randomuser::PlayLines;

JobTally Tally(const RunResult& result, unsigned job) {
    const auto it = result.jobs.find(job);
    return it == result.jobs.end() ? JobTally{} : it->second;
}

size_t Checked(const RunResult& result, const char* invariant) {
    const auto it = result.checked.find(invariant);
    return it == result.checked.end() ? 0 : it->second;
}

TEST(RandomUserBluetooth, JobsAndTrennenOverTheLink) {
    if (!QFileInfo::exists(plat::BuildPath(QStringLiteral("/tests/standin/libcomtorva_ble_standin_full.so"))))
        GTEST_SKIP() << "stand-in library not built";
    constexpr unsigned kRead = 1, kWrite = 2;
    constexpr unsigned kLinkHeldByJob = 60512, kNoConnection = 32808;
    const struct {
        const char* name;
        std::vector<std::string> actions;
        BluetoothRun bt;  // bytesSent: only whether any
        JobTally read;
        JobTally write;
        int heldBoxes;  // "the link is held by a job" (Trennen refused)
        int noConnectionBoxes;
    } cases[] = {
        // The write reads the actuator's state before its walk: two reads.
        {"connect, read, write",
         {"bt connect", "cmd 32772 |y", "time 120000", "cmd 32773 |yyyy", "time 120000"},
         {1, 1, 0, 0, 0, 0, 1},
         {2, 2, 0, 0},
         {1, 1, 0, 0},
         0,
         0},
        // The link stays under the read, which ends done; after it "Trennen" ends the link,
        // and the read command is offered no more.
        {"Trennen refused during the read, taken after it",
         {"bt connect", "cmd 32772 |y", "time 300", "bt disconnect", "time 120000", "bt disconnect", "cmd 32772 |y",
          "time 120000"},
         {1, 1, 1, 0, 1, 1, 1},
         {1, 1, 0, 0},
         {},
         1,
         0},
        // The actuator is gone: nothing goes out, and the read fails with the program's message.
        {"cable pulled under the link",
         {"bt connect", "pull", "cmd 32772 |y", "time 120000"},
         {1, 1, 0, 0, 0, 0, 0},
         {1, 0, 1, 0},
         {},
         0,
         1},
        // "Trennen" is refused while the read runs on a pulled cable; the read's next send
        // meets the gone actuator, the link falls with it and the read fails: not the command's
        // doing, so link-kept holds.
        {"Trennen refused during a read on a pulled cable",
         {"bt connect", "cmd 32772 |y", "time 300", "pull", "bt disconnect |y5000y", "time 120000"},
         {1, 1, 0, 0, 1, 0, 1},
         {1, 0, 1, 0},
         {},
         1,
         1},
        // No link comes up; the user chooses the COM port again and reads over the cable.
        {"connect with the cable pulled",
         {"pull", "bt connect", "plug A", "port", "cmd 32772 |y", "time 120000"},
         {1, 0, 0, 0, 0, 0, 0},
         {1, 1, 0, 0},
         {},
         0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult first;
        for (int pass = 0; pass < 2; ++pass) {
            const RunResult result = PlayLines(c.actions);
            EXPECT_TRUE(result.failures.empty()) << result.Report();
            const BluetoothRun& bt = result.bluetooth;
            EXPECT_EQ(bt.connects, c.bt.connects);
            EXPECT_EQ(bt.connected, c.bt.connected);
            EXPECT_EQ(bt.disconnects, c.bt.disconnects);
            EXPECT_EQ(bt.refused, c.bt.refused);
            EXPECT_EQ(bt.disconnectsDuringJobs, c.bt.disconnectsDuringJobs);
            EXPECT_EQ(bt.refusedDuringJobs, c.bt.refusedDuringJobs);
            EXPECT_EQ(bt.bytesSent > 0, c.bt.bytesSent > 0);
            for (const auto& [job, expected] : {std::pair{kRead, c.read}, std::pair{kWrite, c.write}}) {
                const JobTally got = Tally(result, job);
                EXPECT_EQ(got.started, expected.started) << "job " << job;
                EXPECT_EQ(got.done, expected.done) << "job " << job;
                EXPECT_EQ(got.failed, expected.failed) << "job " << job;
                EXPECT_EQ(got.cancelled, expected.cancelled) << "job " << job;
            }
            const auto boxes = [&](unsigned id) {
                const auto it = result.boxes.find(id);
                return it == result.boxes.end() ? 0 : it->second;
            };
            EXPECT_EQ(boxes(kLinkHeldByJob), c.heldBoxes);
            EXPECT_EQ(boxes(kNoConnection), c.noConnectionBoxes);
            // A read and a write that end done over the link are checked as on the cable.
            if (c.read.done > 0) {
                EXPECT_GT(Checked(result, randomuser::inv::kReadExact), 0u);
            }
            if (c.write.done > 0) {
                EXPECT_GT(Checked(result, randomuser::inv::kWriteSent), 0u);
            }
            if (pass == 0) {
                first = result;
            } else {
                EXPECT_EQ(result.checked, first.checked) << "the list played differently the second time";
                EXPECT_EQ(result.bluetooth.bytesSent, first.bluetooth.bytesSent);
            }
        }
    }
}

}  // namespace

}  // namespace random_user_bluetooth_test
