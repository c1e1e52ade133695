// Every job that a page, a dialog or a menu starts and that talks to the actuator over the
// serial link, against a link that is dead from the start, one that dies midway and a port
// that cannot be opened, on the fake clock: the job ends as failed at its first give-up with
// one "Keine Verbindung zum Stellantrieb!" and nothing else, sends nothing after it, closes
// the port and ends within the bound of the retry rule. The figures of each run are printed
// (messages, requests, time to the end).

#include "test_write_support.h"

#ifdef COMTORVA_HAVE_SIM

#include <QFile>
#include <cstdint>
#include <cstdio>
#include <functional>

#include "jobs/ClockJobs.h"
#include "jobs/DataRecordingJob.h"
#include "jobs/JobResult.h"
#include "jobs/LiveJobs.h"
#include "jobs/ServiceJobs.h"
#include "platform/RegistryAcc.h"

namespace test_dead_link_jobs {

namespace {

using namespace writetest;

constexpr unsigned kNoConnection = 32808;
constexpr int kOtherCom = 9;  // nothing is installed there: the open fails

// Notes the request count and the tick when the connection message first shows.
class GiveUpWatch : public plat::MessageRecorder {
public:
    explicit GiveUpWatch(std::function<size_t()> requests) : m_requests(std::move(requests)) {}
    int Show(const plat::MessageRequest& request) override {
        if (request.textId == kNoConnection && !seen) {
            seen = true;
            requestsAtGiveUp = m_requests();
            tickAtGiveUp = plat::GetTickCount();
        }
        return plat::MessageRecorder::Show(request);
    }
    void Reset() {
        Clear();
        seen = false;
        requestsAtGiveUp = 0;
        tickAtGiveUp = 0;
    }
    bool seen = false;
    size_t requestsAtGiveUp = 0;
    uint32_t tickAtGiveUp = 0;

private:
    std::function<size_t()> m_requests;
};

enum class Death { FromStart, Midway, NoPort };

const char* Name(Death d) {
    switch (d) {
        case Death::FromStart:
            return "dead from the start";
        case Death::Midway:
            return "dead midway";
        case Death::NoPort:
            return "port cannot be opened";
    }
    return "";
}

struct JobCase {
    unsigned job;
    const char* name;
    int value = 0;
    const char* firmware = "318000123";
};

// The jobs the pages, dialogs and menus start over the serial link (the fieldbus jobs 6, 7
// and 8 talk to no link of ours).
const JobCase kJobs[] = {
    {1, "Parameter lesen"},
    {2, "Parameter schreiben"},
    {3, "live update"},
    {4, "write with factory data"},
    {9, "factory data only"},
    {10, "control word (older firmware)", 0, "250000000"},
    {10, "control word, handed over to the service flag"},
    {12, "local/remote check"},
    {13, "torque-curve recording"},
    {15, "read torque curves"},
    {15, "read torque curves (older firmware)", 0, "250000000"},
    {16, "clear fault history"},
    {17, "end of firmware upload"},
    {18, "output simulation"},
    {19, "MIRADEX switches", 0, "250000000"},
    {20, "potentiometer deviation"},
    {21, "min/max reset", 1},
    {22, "read position transmitter"},
    {23, "write position transmitter"},
    {24, "service flag"},
    {25, "torque-flange zero"},
    {26, "read clock"},
    {27, "set clock"},
    {28, "data recording"},
    {29, "torque-flange zero reset"},
};

class DeadLinkJobs : public WriteTest {
protected:
    void SetUp() override {
        WriteTest::SetUp();
        RegisterLiveJobs(dispatcher, *doc, &ui);
        RegisterServiceJobs(dispatcher, *doc, &ui);
        RegisterClockJobs(dispatcher, *doc, &ui);
        CDataRecordingJob& rec = DataRecordingJob();
        rec.SetDocument(doc.get());
        rec.SetUi(&ui);
        rec.SetClock([] { return QDateTime(QDate(2024, 5, 3), QTime(12, 34, 0)); });
        dispatcher.RegisterJob(28, [this](unsigned id) {
            const int next = DataRecordingJob().Tick();
            if (next >= 0) dispatcher.Arm(id, uint32_t(next));
        });
        CRegistryAcc::SetTextfilePath(tmp.path());
        g_ComIO.SetCurveTempFile(tmp.filePath(QStringLiteral("TGraphTemp.csv")));
    }
    void TearDown() override {
        g_bCyclicUpdate = g_bSimuLTActive = g_bRecordingActive = 0;
        DataRecordingJob().SetUi(nullptr);
        WriteTest::TearDown();
    }

    // The actuator with this firmware, a set read from it, nothing running.
    void Prepare(const JobCase& c) {
        config = ConnectSameActuator("8QA75305EE204AA1", c.firmware);
        // The curve recording finds the actuator ready and the recording ended at once; the
        // end of an upload finds the firmware running.
        config.banks[sim::kBankCommon][60] = 1;
        config.banks[sim::kBankCommon][3] = 1;
        Configure(config);
        g_nComPort = kCom;
        g_bCyclicUpdate = g_bSimuLTActive = g_bRecordingActive = 0;
        g_ConnectedActuator = ConnectedActuator{};
        g_ServiceData = ServiceData{};
        g_nPollPeriod = 0;
        g_nFactoryWriteMode = c.job == 9 ? 1 : 0;
        timers.due.clear();
        if (c.job == 2 || c.job == 4 || c.job == 9) {
            ASSERT_TRUE(Run(1));
            ASSERT_EQ(LastJobOutcome().result, kJobDone);
        }
        doc->m_wWriteCheck = 0;
        watch.Reset();
        ui.answers = {plat::IDNO};
    }

    // Starts the job as its page or dialog does and drives its timers until none is armed.
    // Jobs that run until the user stops them are stopped after `stopAfter` ticks.
    bool Drive(const JobCase& c, int stopAfter, size_t deathAt = SIZE_MAX, int maxTicks = 200000) {
        deathTick = clock.Now();
        if (c.job == 28) {
            g_nRecordingMinutes = 1;
            g_bRecordingActive = 1;
        }
        if (c.job == 18) g_bSimuLTActive = 1;
        if (!dispatcher.StartJob(c.job, c.value)) return false;
        if (c.job == 3) g_bCyclicUpdate = 1;
        for (int i = 0; i < maxTicks; ++i) {
            if (timers.due.empty()) return true;
            if (i == stopAfter) {
                g_bCyclicUpdate = 0;
                g_bSimuLTActive = 0;
                if (c.job == 20) g_bAbortRequested = 1;
            }
            const auto next = *timers.due.begin();
            timers.due.erase(timers.due.begin());
            clock.Advance(next.second);
            // The link dies with the request that is not answered: time counts from its send.
            if (Requests() <= deathAt) deathTick = clock.Now();
            dispatcher.OnTimer(next.first);
        }
        return false;
    }

    size_t Requests() const { return dev->RequestCount(); }

    sim::SimActuator::Config config;
    uint32_t deathTick = 0;
    QTemporaryDir tmp;
    GiveUpWatch watch{[this] { return Requests(); }};
};

TEST_F(DeadLinkJobs, EveryJobEndsAtItsFirstGiveUpWithOneMessage) {
    constexpr int kStopAfter = 400;
    std::printf("%-48s %-22s %8s %9s %11s %11s\n", "job", "link", "messages", "requests", "after give-up",
                "ms death to end");
    for (const JobCase& c : kJobs) {
        // A healthy run first: it must end well, and half its requests is "midway".
        Prepare(c);
        size_t start = Requests();
        ASSERT_TRUE(Drive(c, kStopAfter)) << c.job << " " << c.name;
        const size_t healthy = Requests() - start;
        ASSERT_GT(healthy, 2u) << c.job << " " << c.name;

        for (const Death death : {Death::FromStart, Death::Midway, Death::NoPort}) {
            SCOPED_TRACE(std::to_string(c.job) + " " + c.name + ", " + Name(death));
            Prepare(c);
            sim::SimActuator::Config dead = config;
            if (death != Death::NoPort) {
                dead.fault = sim::FaultMode::Silence;
                dead.faultAfter = death == Death::FromStart ? 0 : int(healthy / 2);
                dead.faultCount = 100000000;
            }
            Configure(dead);
            if (death == Death::NoPort) g_nComPort = kOtherCom;
            start = Requests();
            const size_t deathAt = death == Death::Midway ? start + size_t(dead.faultAfter) : 0;
            ASSERT_TRUE(Drive(c, kStopAfter, deathAt)) << "the job still runs";
            const uint32_t ms = plat::TicksSince(deathTick, clock.Now());
            const size_t sent = Requests() - start;
            const size_t afterGiveUp = watch.seen ? Requests() - watch.requestsAtGiveUp : 0;
            std::printf("%2u %-45s %-22s %8zu %9zu %11zu %11u\n", c.job, c.name, Name(death), watch.Shown().size(),
                        sent, afterGiveUp, ms);

            EXPECT_EQ(watch.ShownIds(), std::vector<unsigned>{kNoConnection});
            EXPECT_EQ(LastJobOutcome().result, kJobFailed);
            EXPECT_EQ(afterGiveUp, 0u) << "sent after the give-up";
            EXPECT_EQ(g_bComBusy, 0);
            EXPECT_FALSE(install.PortOpen());
            EXPECT_FALSE(progress.open);
            // One exchange that fails seven times (2 s each), a handshake's own tries and an
            // open attempt bound the time; a port that cannot be opened ends at once.
            EXPECT_LE(ms, death == Death::NoPort ? 2000u : 25000u);
            if (death == Death::NoPort) {
                EXPECT_EQ(sent, 0u);
            }
        }
    }
}

}  // namespace

}  // namespace test_dead_link_jobs

#endif
