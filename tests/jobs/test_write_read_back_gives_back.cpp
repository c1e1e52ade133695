// A write's read-back replaces the set (the EEPROM write resets it first). Given the user's set
// as the write's start took it, a read-back that does not complete gives back exactly that set,
// never the reset one; a write that ends without a read-back forgets it.

#include "test_write_support.h"

#ifdef COMTORVA_HAVE_SIM

#include "jobs/ReadAllJob.h"

namespace write_read_back_gives_back_test {

using namespace writetest;

namespace {

constexpr const char* kOrder = "8QA75305EE204AD1";
constexpr const char* kFirmware = "318211025";

class WriteReadBackGivesBack : public WriteTest {
protected:
    void TearDown() override {
        ReadAllJob().SetStateBeforeCommand(std::nullopt);
        WriteTest::TearDown();
    }
};

}  // namespace

TEST_F(WriteReadBackGivesBack, ACancelledReadBackGivesBackTheSetTheWriteStartedWith) {
    for (const unsigned job : {CWriteJobs::kJobWrite, CWriteJobs::kJobWriteChecked, CWriteJobs::kJobFactoryData}) {
        SCOPED_TRACE(testing::Message() << "job " << job);
        ConnectSameActuator(kOrder, kFirmware);
        const ReadSnapshot users = ReadSnapshot::Take();
        ReadAllJob().SetStateBeforeCommand(users);

        int readTicks = 0;
        ASSERT_TRUE(Drive(job, [&] {
            if (ReadAllJob().IsRunning() && ++readTicks == 40) g_bAbortRequested = 1;
        }));
        ASSERT_GE(readTicks, 40);  // the read-back ran
        EXPECT_EQ(LastJobOutcome().job, CReadAllJob::kJobId);
        EXPECT_EQ(LastJobOutcome().result, kJobFailed);
        EXPECT_EQ(FirstDifference(g_ParameterSet, users.doc.set), "");
        EXPECT_EQ(ReadAllJob().StateBeforeRead(), nullptr);
    }
}

TEST_F(WriteReadBackGivesBack, AWriteEndingWithoutReadBackForgetsTheUsersSet) {
    for (const unsigned job : {CWriteJobs::kJobWrite, CWriteJobs::kJobWriteChecked, CWriteJobs::kJobFactoryData}) {
        SCOPED_TRACE(testing::Message() << "job " << job);
        ConnectSameActuator(kOrder, kFirmware);
        ReadAllJob().SetStateBeforeCommand(ReadSnapshot::Take());
        int ticks = 0;
        ASSERT_TRUE(Drive(job, [&] {
            if (++ticks == 5) g_bAbortRequested = 1;
        }));
        EXPECT_EQ(LastJobOutcome().job, job);
        EXPECT_EQ(LastJobOutcome().result, kJobFailed);
        EXPECT_EQ(ReadAllJob().StateBeforeRead(), nullptr);
    }
}

}  // namespace write_read_back_gives_back_test

#endif
