// Every job that writes an access code into register 0 takes it back, whatever ends it: its own
// end, its stop, "Ja" to the progress window's Cancel, or "Ja" to the close's question (which
// stands for a few ticks before it cancels the job). Each job runs once to count its requests;
// then once per stop point, the stop raised while that request is in flight. At the end the last
// write of register 0 is 0, or no access code went out at all. A recording stopped in its
// start-up reads no sample after the stop and leaves no file.

#include "test_write_support.h"

#ifdef COMTORVA_HAVE_SIM

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>
#include <sstream>

#include "jobs/ClockJobs.h"
#include "jobs/DataRecordingJob.h"
#include "jobs/LiveJobs.h"
#include "jobs/ServiceJobs.h"
#include "model/ActuatorIdentity.h"
#include "model/Globals.h"
#include "platform/RegistryAcc.h"

namespace test_access_closed {

namespace {

using namespace writetest;

constexpr const char* kOrder = "8QA75305EE204AD1";
constexpr const char* kFirmware = "318211025";
constexpr const char* kOtherOrder = "8QB75305EE204AD1";
constexpr unsigned kIdsNoConnection = 32808;

using Log = std::vector<sim::RequestRecord>;

enum class Ending { Stop, CancelYes, CloseYes };

const char* Name(Ending e) {
    switch (e) {
        case Ending::Stop:
            return "stop";
        case Ending::CancelYes:
            return "Ja to Cancel";
        default:
            return "Ja to the close";
    }
}

bool IsAccessWrite(const sim::RequestRecord& r) {
    return !r.handshake && r.command == 0x2000 && r.number == 0;
}

struct JobCase {
    const char* name;
    unsigned job;
    const char* firmware = kFirmware;
    // Another actuator than the set's (a refusal), another status word (remote).
    const char* order = kOrder;
    uint16_t statusWord = 0;
    // The job's own stop; none: the stop request its steps honour.
    std::function<void()> stop = {};
    // A job that runs until it is told: told so once this many requests went out.
    size_t finishAfter = 0;
    std::function<void()> finish = {};
    // Before the first tick (after the start).
    std::function<void()> atStart = {};
};

class AccessClosed : public WriteTest {
protected:
    void SetUp() override {
        WriteTest::SetUp();
        RegisterLiveJobs(dispatcher, *doc, &ui);
        RegisterServiceJobs(dispatcher, *doc, &ui);
        RegisterClockJobs(dispatcher, *doc, &ui);
        CRegistryAcc::SetTextfilePath(logs.path());
        g_ComIO.SetCurveTempFile(curves.filePath(QStringLiteral("TGraphTemp.csv")));
        config = ConnectSameActuator(kOrder, kFirmware);
        source = g_ParameterSet;
        flags = g_VariantFlags;
    }
    void TearDown() override {
        g_bSimuLTActive = 0;
        g_bCyclicUpdate = 0;
        g_bRecordingActive = 0;
        WriteTest::TearDown();
    }

    // Every run starts from the same actuator and the same set.
    void Fresh(const JobCase& c) {
        sim::SimActuator::Config cfg = config;
        cfg.firmware = c.firmware;
        cfg.orderNumber = c.order;
        if (c.statusWord) cfg.statusWord = c.statusWord;
        Configure(cfg);
        dev->ClearLog();
        g_ParameterSet = source;
        g_VariantFlags = flags;
        g_ConnectedActuator = ConnectedActuator{};
        g_bAbortRequested = g_bResetAfterRead = g_bCyclicUpdate = 0;
        g_bComBusy = g_bJobActive = 0;
        g_bSimuLTActive = c.job == 18 ? 1 : 0;
        g_bRecordingActive = 1;
        g_nRecordingMinutes = 1;
        g_bCurveCancel = 0;
        g_nFactoryWriteMode = 0;
        g_bPendingWrite = 0;
        messages.Clear();
        for (const QString& f : QDir(logs.path()).entryList(QDir::Files)) QFile::remove(QDir(logs.path()).filePath(f));
    }

    // Sample lines in the recording's file so far (the header aside); -1 when there is none.
    int RecordedLines() const {
        const QStringList files = QDir(logs.path()).entryList(QDir::Files);
        if (files.isEmpty()) return -1;
        QFile f(QDir(logs.path()).filePath(files[0]));
        if (!f.open(QIODevice::ReadOnly)) return -1;
        return int(f.readAll().count('\n')) - 1;
    }

    struct Run {
        Log log;             // the run's requests
        bool ended = false;  // the job came to its end
        size_t atStop = 0;   // requests sent when the stop reached the job
        int linesAtStop = -2;
    };
    // Runs `c` with `ending` raised while request `stopAt` (counted from the job's start, 1-based)
    // is in flight; 0 runs it to its own end.
    Run RunOnce(const JobCase& c, size_t stopAt, Ending ending) {
        Fresh(c);
        Run run;
        const size_t start = dev->RequestCount();
        // The stop reaches the job: the requests so far and the recording's lines are noted.
        const auto reach = [&](const std::function<void()>& action) {
            run.atStop = dev->RequestCount() - start;
            if (c.job == CDataRecordingJob::kJobId) run.linesAtStop = RecordedLines();
            action();
        };
        bool started = false;
        bool raised = false;
        bool finished = false;
        int questionTicks = 0;
        std::optional<CancelQuestionOpen> question;
        run.ended = Drive(c.job, [&] {
            if (!started && c.atStart) c.atStart();
            started = true;
            const size_t sent = dev->RequestCount() - start;
            if (c.finish && !finished && sent >= c.finishAfter) {
                c.finish();
                finished = true;
            }
            if (questionTicks > 0 && --questionTicks == 0) {
                reach([] { TransferWindow().CancelByUser(); });
                question.reset();
            }
            if (stopAt == 0 || raised || sent < stopAt) return;
            raised = true;
            switch (ending) {
                case Ending::Stop:
                    reach(c.stop ? c.stop : [] { g_bResetAfterRead = 1; });
                    break;
                case Ending::CancelYes:
                    reach([] { TransferWindow().CancelByUser(); });
                    break;
                case Ending::CloseYes:
                    // The close's question stands a few ticks; its "Ja" cancels the job.
                    question.emplace();
                    questionTicks = 3;
                    break;
            }
        });
        question.reset();
        const Log log = dev->Requests();
        run.log = Log(log.begin() + long(start), log.end());
        return run;
    }

    static std::string Tail(const Log& log) {
        std::ostringstream out;
        for (size_t i = log.size() > 8 ? log.size() - 8 : 0; i < log.size(); ++i)
            out << (log[i].handshake ? "HS" : Describe(log[i])) << ' ';
        return out.str();
    }

    QTemporaryDir logs;
    QTemporaryDir curves;
    sim::SimActuator::Config config;
    ParameterSet source;
    VariantFlags flags;
};

TEST_F(AccessClosed, WhateverEndsAJobRegisterZeroIsBackAtZero) {
    const auto endCyclic = [] { g_bCyclicUpdate = 0; };
    const JobCase cases[] = {
        {.name = "read all (1)", .job = 1},
        {.name = "write (2)", .job = 2},
        {.name = "live values (3)",
         .job = 3,
         .stop = endCyclic,
         .finishAfter = 120,
         .finish = endCyclic,
         .atStart = [] { g_bCyclicUpdate = 1; }},
        {.name = "write to another actuator, not confirmed (2)", .job = 2, .order = kOtherOrder},
        {.name = "write with checks (4)", .job = 4},
        {.name = "write with checks, another actuator (4)", .job = 4, .order = kOtherOrder},
        {.name = "factory data (9)", .job = 9},
        {.name = "factory data, another actuator (9)", .job = 9, .order = kOtherOrder},
        {.name = "control word, newer (10)", .job = 10},
        {.name = "control word, older (10)", .job = 10, .firmware = "250000000"},
        {.name = "local/remote (12)", .job = 12},
        {.name = "local/remote refused in remote (12)", .job = 12, .statusWord = 0x0201},
        {.name = "curve recording (13)", .job = 13, .stop = [] { g_bCurveCancel = 1; }},
        {.name = "curve read (15)", .job = 15},
        {.name = "clear history (16)", .job = 16},
        {.name = "end of upload (17)", .job = 17},
        {.name = "simulation (18)",
         .job = 18,
         .stop = [] { g_bSimuLTActive = 0; },
         .finishAfter = 40,
         .finish = [] { g_bSimuLTActive = 0; }},
        {.name = "switches (19)", .job = 19, .firmware = "250000000"},
        {.name = "pot deviation (20)",
         .job = 20,
         .stop = [] { g_bAbortRequested = 1; },
         .finishAfter = 40,
         .finish = [] { g_bAbortRequested = 1; }},
        {.name = "min/max (21)", .job = 21},
        {.name = "read transmitter (22)", .job = 22},
        {.name = "write transmitter (23)", .job = 23},
        {.name = "service flag (24)", .job = 24},
        {.name = "flange zero (25)", .job = 25},
        {.name = "clock read (26)", .job = 26},
        {.name = "clock set (27)", .job = 27},
        {.name = "data recording (28)", .job = 28, .stop = [] { DataRecordingJob().RequestStop(); }},
        {.name = "flange reset (29)", .job = 29},
    };
    for (const JobCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Run full = RunOnce(c, 0, Ending::Stop);
        ASSERT_TRUE(full.ended);
        const bool writesAccess =
            std::any_of(full.log.begin(), full.log.end(), [](const auto& r) { return IsAccessWrite(r) && r.value; });
        EXPECT_TRUE(writesAccess);
        for (const Ending ending : {Ending::Stop, Ending::CancelYes, Ending::CloseYes}) {
            for (size_t stopAt = 1; stopAt <= full.log.size(); ++stopAt) {
                const Run run = RunOnce(c, stopAt, ending);
                const Log& log = run.log;
                const std::string where = std::string(Name(ending)) + " after request " + std::to_string(stopAt);
                ASSERT_TRUE(run.ended) << where;
                EXPECT_EQ(g_bComBusy, 0) << where;
                // A link that gave up (its message shown) has nothing left to close.
                if (messages.WasShown(kIdsNoConnection)) continue;
                std::vector<uint32_t> access;
                for (const auto& r : log)
                    if (IsAccessWrite(r)) access.push_back(r.value);
                const bool sent = std::any_of(access.begin(), access.end(), [](uint32_t v) { return v != 0; });
                if (sent) {
                    EXPECT_EQ(access.back(), 0u) << where << ": " << Tail(log);
                }
                if (c.job != CDataRecordingJob::kJobId || run.atStop == 0 || run.linesAtStop > 0) continue;
                // Stopped in its start-up: no sample read after the request in flight, no file.
                for (size_t i = run.atStop; i < log.size(); ++i)
                    EXPECT_TRUE(log[i].handshake || IsAccessWrite(log[i])) << where << ": " << Describe(log[i]);
                EXPECT_TRUE(QDir(logs.path()).entryList(QDir::Files).isEmpty()) << where;
            }
        }
    }
}

// The dispatcher's closing write: a job of our own that writes an access code and ends gets
// register 0 := 0 after its end; until that is answered the link counts as busy and the job as
// running, so nothing else starts in between. A job that wrote nothing to register 0 leaves
// an access code from before alone.
TEST_F(AccessClosed, TheDispatcherClosesWhatTheEndedJobLeftOpen) {
    constexpr unsigned kJob = 11;
    // One tick sends W0 := 93, the next collects the answer and ends the job.
    auto writeAccess = [this](unsigned id) {
        g_bComBusy = 1;
        if (!g_bAwaitingAnswer) {
            g_wCommand = 0x2000;
            g_nTransferBlock = 0;
            g_dwValue = 93;
        }
        if (doc->GuardedExchange(1) == 1) return dispatcher.Rearm(id);
        g_bComBusy = 0;
        dispatcher.m_nJobDone = kJobDone;
    };
    dispatcher.RegisterJob(kJob, writeAccess);
    const size_t start = dev->RequestCount();
    bool busyWhileClosing = false;
    bool refusedWhileClosing = false;
    ASSERT_TRUE(Drive(kJob, [&] {
        if (dispatcher.ClosingJob() != kJob) return;
        busyWhileClosing = g_bComBusy == 1 && dispatcher.m_nJobDone == kJobRunning;
        refusedWhileClosing = !dispatcher.StartJob(kJob, 0);
    }));
    const Log log = dev->Requests();
    std::vector<std::string> writes;
    for (size_t i = start; i < log.size(); ++i)
        if (!log[i].handshake) writes.push_back(Describe(log[i]));
    EXPECT_EQ(writes, (std::vector<std::string>{"W0=93", "W0=0"}));
    EXPECT_TRUE(busyWhileClosing);
    EXPECT_TRUE(refusedWhileClosing);
    EXPECT_EQ(dispatcher.m_nJobDone, kJobDone);
    EXPECT_EQ(dispatcher.ClosingJob(), 0u);
    EXPECT_EQ(g_bComBusy, 0);
    EXPECT_FALSE(install.PortOpen());

    // An access code left by a conversation outside the jobs: a job that writes nothing to
    // register 0 sends nothing at its end.
    dispatcher.RegisterJob(kJob, [](unsigned) {});
    g_bAwaitingAnswer = 0;
    g_wCommand = 0x2000;
    g_nTransferBlock = 0;
    g_dwValue = 93;
    while (doc->GuardedExchange(1) == 1) {
    }
    ASSERT_EQ(g_ComIO.AccessInForce(), 93u);
    const size_t before = dev->RequestCount();
    ASSERT_TRUE(Drive(kJob, {}));
    EXPECT_EQ(dev->RequestCount(), before);
}

// A link that gives up (its message shown) is gone: nothing more is sent to close it, and the
// message comes once.
TEST_F(AccessClosed, ALinkThatGaveUpIsNotClosedAgain) {
    for (const unsigned job : {16u, 22u, 28u}) {
        SCOPED_TRACE(job);
        JobCase c{.name = "", .job = job};
        Fresh(c);
        sim::SimActuator::Config silent = config;
        silent.fault = sim::FaultMode::Silence;
        silent.faultAfter = 4;  // after the access code went out
        silent.faultCount = 100000;
        Configure(silent);
        ASSERT_TRUE(Drive(job, {}));
        const std::vector<unsigned> shown = messages.ShownIds();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), kIdsNoConnection), 1);
        EXPECT_EQ(g_ComIO.AccessInForce(), 0u);
        EXPECT_EQ(dispatcher.m_nJobDone, kJobFailed);
        EXPECT_EQ(g_bComBusy, 0);
        EXPECT_FALSE(install.PortOpen());
    }
}

}  // namespace

}  // namespace test_access_closed

#endif
