// The unattended test bench inside the program: the jobs wired at start-up, the read's
// outcome turned into the exit code, and the watchdog that bounds a run that never ends.

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "StartupTestSupport.h"
#include "app/AppJobUi.h"
#include "app/UnattendedWatchdog.h"
#include "dialogs/DiaSer.h"
#include "jobs/JobDispatcher.h"
#include "jobs/ReadAllJob.h"
#include "jobs/TransferProgress.h"
#include "model/Globals.h"
#include "platform/Paths.h"
#include "sim/actuator/SimSerialPort.h"
#include "support/EventWait.h"
#include "support/MessageRecorder.h"

namespace unattended_run_test {

using testing_support::StartupFixture;
using namespace std::chrono_literals;

namespace {

TEST(UnattendedExitCode, OnlyAReadAndSavedSetEndsWithZero) {
    struct Case {
        int result, exitCode, expected;
    };
    const Case cases[] = {
        {kJobDone, 0, 0},
        {kJobFailed, 1, kExitReadFailed},
        {kJobDone, -1, kExitCopyFailed},
        // A job that somehow ended without a result must not pass for a success.
        {kJobRunning, 0, kExitReadFailed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnattendedExitCode({CReadAllJob::kJobId, c.result, c.exitCode}), c.expected)
            << c.result << "/" << c.exitCode;
}

TEST(AppJobUi, EndsTheProgramOnlyAfterTheUnattendedRead) {
    struct Case {
        int labview;
        unsigned job;
        int result, exitCode;
        int expectedExit;          // -1: the program goes on
        unsigned expectedMessage;  // 0: none
    };
    const Case cases[] = {
        {1, 1, kJobDone, 0, 0, 0},
        {1, 1, kJobFailed, 1, kExitReadFailed, 19010},
        {1, 1, kJobDone, -1, kExitCopyFailed, 19011},
        // Another job, or the interactive program: nothing ends.
        {1, 28, kJobFailed, 1, -1, 0},
        {0, 1, kJobFailed, 1, -1, 0},
        {0, 1, kJobDone, -1, -1, 0},
    };
    for (const Case& c : cases) {
        plat::MessageRecorder messages;
        g_bTestBenchLabview = c.labview;
        int exitCode = -1;
        AppJobUi ui([] { return nullptr; }, [&](int code) { exitCode = code; });
        ui.OnJobFinished({c.job, c.result, c.exitCode});
        ui.RefreshInfoView();  // no frame yet: nothing to refresh
        EXPECT_EQ(exitCode, c.expectedExit) << c.labview << "/" << c.job << "/" << c.result;
        EXPECT_EQ(messages.ShownIds(),
                  c.expectedMessage ? std::vector<unsigned>{c.expectedMessage} : std::vector<unsigned>{});
    }
    g_bTestBenchLabview = 0;
}

// Both stages of the watchdog, and that stopping it in time disarms it.
TEST(UnattendedWatchdog, AsksFirstThenEndsHard) {
    std::promise<void> soft, hard;
    auto softDone = soft.get_future(), hardDone = hard.get_future();
    UnattendedWatchdog dog(
        20ms, 20ms, [&] { soft.set_value(); }, "unused", 9);
    dog.SetHardTimeout([&] { hard.set_value(); });
    dog.Start();
    EXPECT_EQ(softDone.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(hardDone.wait_for(5s), std::future_status::ready);
}

TEST(UnattendedWatchdog, StoppedInTimeDoesNothing) {
    std::atomic<int> soft{0}, hard{0};
    {
        UnattendedWatchdog dog(
            10s, 10s, [&] { ++soft; }, "unused", 9);
        dog.SetHardTimeout([&] { ++hard; });
        dog.Start();
    }  // the program ended well before the limit
    std::promise<void> softSeen;
    auto softDone = softSeen.get_future();
    {
        // The program ended between the two stages: no hard end.
        UnattendedWatchdog dog(
            1ms, 10s, [&] { softSeen.set_value(); }, "unused", 9);
        dog.SetHardTimeout([&] { ++hard; });
        dog.Start();
        ASSERT_EQ(softDone.wait_for(5s), std::future_status::ready);
        dog.Stop();
    }
    EXPECT_EQ(soft, 0);
    EXPECT_EQ(hard, 0);
}

class UnattendedRun : public StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        ASSERT_TRUE(m_out.isValid());
        CRegistryAcc::SetLanId(7);
        CRegistryAcc::SetPruefstandPfad(m_out.filePath("eins"));
        CRegistryAcc::SetPruefstandPfad2(m_out.filePath("zwei"));
        g_nPollPeriod = 0;
    }
    void TearDown() override {
        QDirIterator it(m_out.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) plat::SetReadOnly(it.next(), false);
        StartupFixture::TearDown();
        EXPECT_FALSE(g_JobDispatcher.HasJob(CReadAllJob::kJobId));
        EXPECT_NE(&TransferWindow(), static_cast<TransferProgress*>(&g_dlgTransfer));
    }

    // Starts the unattended program and runs its timers until it asks to end.
    void RunUnattended(sim::SimActuator::Config config) {
        auto actuator = std::make_shared<sim::SimActuator>(std::move(config));
        sim::SimPortInstallation port = sim::InstallSimPort(actuator, 5);
        testing::internal::CaptureStderr();
        const bool started = m_app->InitInstance({"-PRUEFSTANDLABVIEW", "-COMPORT=5"});
        // The program's jobs and progress window are in place before anything runs.
        m_wired = g_JobDispatcher.HasJob(CReadAllJob::kJobId) &&
                  &TransferWindow() == static_cast<TransferProgress*>(&g_dlgTransfer);
        for (int i = 0; started && !m_app->ExitRequested() && i < 20000; ++i) m_timers.Advance(m_clock, 50);
        m_errors = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(started);
    }

    QTemporaryDir m_out;
    bool m_wired = false;
    std::string m_errors;
};

TEST_F(UnattendedRun, ReadsSavesAndEndsWithZero) {
    RunUnattended({});
    EXPECT_TRUE(m_wired);
    ASSERT_TRUE(m_app->ExitRequested()) << m_errors;
    EXPECT_EQ(m_app->ExitCode(), 0) << m_errors;
    for (const char* folder : {"eins", "zwei"}) {
        const QString copy = m_out.filePath(folder) + "/Ste 123456/1234567890123_Ausliefer_a.ste";
        ASSERT_TRUE(QFileInfo::exists(copy)) << copy.toStdString();
        EXPECT_TRUE(plat::IsReadOnly(copy)) << copy.toStdString();
    }
    // Nothing was reported: no line "<id>: <text>".
    EXPECT_FALSE(QString::fromStdString(m_errors).contains(
        QRegularExpression(QStringLiteral("^\\d+: "), QRegularExpression::MultilineOption)))
        << m_errors;
}

TEST_F(UnattendedRun, SilentActuatorEndsWithTheReadFailure) {
    sim::SimActuator::Config config;
    config.fault = sim::FaultMode::Silence;
    config.faultCount = 1000000;
    RunUnattended(config);
    ASSERT_TRUE(m_app->ExitRequested()) << m_errors;
    EXPECT_EQ(m_app->ExitCode(), kExitReadFailed);
    EXPECT_NE(m_errors.find("32808: Keine Verbindung zum Stellantrieb!\n"), std::string::npos) << m_errors;
    EXPECT_NE(m_errors.find("\n19010: "), std::string::npos) << m_errors;
    EXPECT_FALSE(QDir(m_out.filePath("eins")).exists());
}

// Nobody opens a port dialog: the port in force decides the transport, from the command
// line or, without "-COMPORT=", from the settings.
TEST_F(UnattendedRun, PortKindSetsTheInterfaceType) {
    struct Case {
        QStringList args;
        int expected;
    };
    const Case cases[] = {
        {{"-PRUEFSTANDLABVIEW", "-COMPORT=5"}, 4},
        {{"-PRUEFSTANDLABVIEW"}, 4},
        {{"-PRUEFSTAND"}, 0},  // attended: the port dialogs choose
    };
    CRegistryAcc::SetPort(5);
    qputenv("COMTORVA_COM5", "/dev/null");
    for (const Case& c : cases) {
        ResetGlobals();
        CParApp app;
        app.m_showWelcome = [] {};
        testing::internal::CaptureStderr();
        const bool ok = app.InitInstance(c.args);
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(ok);
        EXPECT_EQ(g_nComPort, 5);
        EXPECT_EQ(g_nInterfaceType, c.expected) << c.args.join(' ').toStdString();
        app.ExitInstance();
    }
    qunsetenv("COMTORVA_COM5");
}

// The watchdog's last resort, when even the program's own thread does not respond.
TEST(UnattendedWatchdogDeathTest, EndsAHungProcessWithItsLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            UnattendedWatchdog dog(1ms, 1ms, {}, "19012: abgebrochen", kExitTimedOut);
            dog.Start();
            std::this_thread::sleep_for(30s);  // the hang
        },
        testing::ExitedWithCode(kExitTimedOut), "19012: abgebrochen");
}

// A run whose read never ends (here: its timer never fires) is ended by the watchdog, on the
// program's own thread, with a line on standard error.
TEST_F(UnattendedRun, WatchdogEndsARunThatHangs) {
    m_app->m_unattendedLimit = 30ms;
    m_app->m_unattendedGrace = 60s;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(m_app->InitInstance({"-PRUEFSTANDLABVIEW", "-COMPORT=5"}));
    // Ends as soon as the watchdog fires.
    plat::WaitUntil([&] { return m_app->ExitRequested(); }, 60000);
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(m_app->ExitRequested());
    EXPECT_EQ(m_app->ExitCode(), kExitTimedOut);
    EXPECT_NE(errors.find("19012: "), std::string::npos) << errors;
}

}  // namespace

}  // namespace unattended_run_test
