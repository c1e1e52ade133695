// A write identifies its actuator once and then opens the link anew for each of its steps. A
// cable moved to another actuator between two steps (same order number and firmware, so every
// comparison of the set would pass) ends the write as failed with one message at the next
// step's opening, and that actuator gets no write at all; the identified one is left as the
// steps before had left it.

#include "test_write_support.h"

#ifdef COMTORVA_HAVE_SIM

#include <algorithm>
#include <functional>

#include "jobs/JobResult.h"
#include "platform/Strings.h"

namespace test_write_moved_cable {

namespace {

using namespace writetest;

constexpr const char* kAdvanced = "8QA75305EE204AD1";
constexpr const char* kBasic = "8QA75305EE200AA1";
constexpr const char* kFirmware = "318211025";
constexpr uint64_t kOtherWorks = 1234567890999ULL;
constexpr unsigned kIdsOtherActuator = 60320;

class WriteMovedCable : public WriteTest {
protected:
    // Runs `job` as WriteTest::Run does, calling `afterTick` after every tick.
    bool RunWith(unsigned job, const std::function<void()>& afterTick) {
        if (!dispatcher.StartJob(job, 0)) return false;
        afterTick();
        for (int i = 0; i < 60000; ++i) {
            if (timers.due.empty()) return true;
            const auto next = *timers.due.begin();
            timers.due.erase(timers.due.begin());
            clock.Advance(next.second);
            dispatcher.OnTimer(next.first);
            afterTick();
        }
        return false;
    }
    static bool WroteAnything(const sim::SimActuator& a) {
        const std::vector<sim::RequestRecord> log = a.Requests();
        return std::any_of(log.begin(), log.end(), [](const sim::RequestRecord& r) {
            return !r.handshake && (r.command == 0x2000 || r.command == 0x8000);
        });
    }
};

TEST_F(WriteMovedCable, AnotherActuatorAtAStepsOpeningEndsTheWriteWithNothingWrittenToIt) {
    struct Case {
        const char* name;
        unsigned job;
        const char* order;
        int sessionsBefore;     // link sessions of the identified actuator before the cable moves
        unsigned stepProgress;  // the progress text of the step that finds the other actuator
    };
    constexpr unsigned kWalk = 10160, kFactory = 10166, kEeprom = 10162, kSetupDone = 10039;
    const Case cases[] = {
        {"job 2: the walk after the identification", 2, kAdvanced, 1, kWalk},
        {"job 4: the factory data after the identification", 4, kAdvanced, 1, kFactory},
        {"job 4: the walk after the factory data", 4, kAdvanced, 2, kWalk},
        {"job 4: setup done after the walk", 4, kAdvanced, 3, kSetupDone},
        {"job 4: the commit after setup done", 4, kAdvanced, 4, kSetupDone},
        {"job 4 (basic variant): the EEPROM values after the factory data", 4, kBasic, 2, kEeprom},
        {"job 9: the factory data after the identification", 9, kAdvanced, 1, kFactory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimActuator::Config identified = ConnectSameActuator(c.order, kFirmware);
        messages.Clear();
        sim::SimActuator::Config otherConfig = identified;
        otherConfig.worksNumber = otherConfig.secondWorksNumber = kOtherWorks;
        auto other = std::make_shared<sim::SimActuator>(otherConfig);
        const int opensBefore = install.OpenCount();
        std::unique_ptr<sim::SimPortInstallation> moved;
        size_t identifiedRequests = 0;
        ASSERT_TRUE(RunWith(c.job, [&] {
            if (moved || install.PortOpen() || install.OpenCount() - opensBefore != c.sessionsBefore) return;
            identifiedRequests = dev->Requests().size();
            moved = std::make_unique<sim::SimPortInstallation>(other, kCom);
        }));
        ASSERT_TRUE(moved) << "the cable never moved";
        ASSERT_FALSE(progress.starts.empty());
        EXPECT_EQ(progress.starts.back(), plat::LoadResString(c.stepProgress));

        EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{kIdsOtherActuator});
        ASSERT_EQ(messages.Shown().size(), 1u);
        EXPECT_TRUE(messages.Shown()[0].text.contains(QStringLiteral("1234567890999")));
        EXPECT_TRUE(messages.Shown()[0].text.contains(QStringLiteral("1234567890123")));
        EXPECT_EQ(LastJobOutcome().job, c.job);
        EXPECT_EQ(LastJobOutcome().result, kJobFailed);
        EXPECT_EQ(dispatcher.m_nJobDone, CJobDispatcher::kJobFailed);
        // The other actuator was asked who it is, and nothing else.
        EXPECT_FALSE(WroteAnything(*other));
        EXPECT_FALSE(other->Requests().empty());
        EXPECT_FALSE(moved->PortOpen());
        // The identified actuator heard nothing more either.
        EXPECT_EQ(dev->Requests().size(), identifiedRequests);
        EXPECT_EQ(g_bComBusy, 0);
        EXPECT_EQ(g_bJobActive, 0);
        EXPECT_FALSE(progress.open);
        EXPECT_EQ(doc->m_wWriteCheck, 0);
        moved.reset();
    }
}

}  // namespace

}  // namespace test_write_moved_cable

#endif
