// Job 15 (stored torque curves: twelve blocks on older firmware, the recording download on
// newer), FillTorqueCurve, job 13 (curve recording) and jobs 25/29 (flange zero adjustment)
// against the simulated actuator.

#include "test_live_support.h"

#ifdef COMTORVA_HAVE_SIM

#include <QTemporaryDir>
#include <sstream>

#include "model/ParameterSet.h"
#include "model/TorqueCurveFile.h"

namespace {

using namespace livetest;

// Fixture for the curve jobs on top of DispatchTest. It adds a helper that writes the firmware
// text into the set, which picks job 15's path, and a temporary folder for the curve and temp
// files.
class LiveCurves : public DispatchTest {
protected:
    void SetFirmware(const char16_t* fw) {
        // Copies exactly ten code units, so the argument must hold at least ten: the nine-digit
        // strings used here plus their terminator.
        for (int i = 0; i < 10; ++i) g_ParameterSet.szFirmwareVersion[i] = fw[i];
    }
    QTemporaryDir tmp;
};

// Each block 88 to 99 must return 1 and fill the curve given by expectedCurve[b - 88]; block 88
// fills curve 6 and block 90 curve 0. Words are scaled by ten: words[109] = 1090 becomes 109.0,
// and words[5] = 0xFFF6, taken as signed -10, becomes -1.0, which checks the sign.
TEST_F(LiveCurves, FillTorqueCurveMapsBlocksAndSigns) {
    uint16_t words[110];
    for (int i = 0; i < 110; ++i) words[i] = uint16_t(i * 10);
    words[5] = 0xFFF6;
    const int expectedCurve[12] = {6, 7, 0, 1, 8, 9, 2, 3, 10, 11, 4, 5};
    for (uint16_t b = 88; b <= 99; ++b) {
        g_TorqueCurves = TorqueCurves{};
        EXPECT_EQ(doc->FillTorqueCurve(b, words), 1);
        const auto& c = g_TorqueCurves.adCurve[size_t(expectedCurve[b - 88])];
        EXPECT_DOUBLE_EQ(c[5], -1.0) << b;
        EXPECT_DOUBLE_EQ(c[109], 109.0) << b;
    }
    g_TorqueCurves = TorqueCurves{};
    // Block numbers just outside 88..99 return 0, and the loop below proves they wrote nothing
    // into any curve.
    EXPECT_EQ(doc->FillTorqueCurve(100, words), 0);
    EXPECT_EQ(doc->FillTorqueCurve(87, words), 0);
    for (const auto& c : g_TorqueCurves.adCurve)
        for (double v : c) EXPECT_EQ(v, 0.0);
}

TEST_F(LiveCurves, OlderFirmwareReadsTwelveBlocksEachTwice) {
    SetFirmware(u"250000000");
    ASSERT_TRUE(Run(15));
    ExpectDone(15);
    const auto blocks = dev->GetConfig().blocks;
    const int expectedCurve[12] = {6, 7, 0, 1, 8, 9, 2, 3, 10, 11, 4, 5};
    for (uint16_t b = 88; b <= 99; ++b) {
        SCOPED_TRACE(b);
        // Each value is the simulator's block word taken as signed 16-bit and divided by ten, the
        // same scaling FillTorqueCurve applies.
        EXPECT_EQ(Count("R" + std::to_string(b)), 2);  // the first reply after a reopen is only counted
        const auto& c = g_TorqueCurves.adCurve[size_t(expectedCurve[b - 88])];
        for (size_t i = 0; i < 110; ++i) ASSERT_DOUBLE_EQ(c[i], int16_t(blocks.at(b)[i]) / 10.0);
    }
    const auto log = Log();
    // The job first releases access, then asks for access 93, and it always ends by writing 0
    // again.
    EXPECT_EQ(log.front(), "W0=0");
    EXPECT_EQ(log[1], "W0=93");
    EXPECT_EQ(log.back(), "W0=0");
    EXPECT_EQ(ui.curvesRead, 1);
    EXPECT_GE(ui.curve, 1);
    ASSERT_EQ(progress.starts.size(), 1u);
    // The progress window counts one step per block, so its range is twelve.
    EXPECT_EQ(progress.lastRange, 12);
    EXPECT_FALSE(progress.open);
}

TEST_F(LiveCurves, NewerFirmwareParsesTheRecordingDownload) {
    SetFirmware(u"318000123");
    // The download goes to this file, so the path must be set before the job runs.
    g_ComIO.SetCurveTempFile(tmp.filePath(QStringLiteral("TGraphTemp.csv")));
    g_TorqueCurves = TorqueCurves{};
    ASSERT_TRUE(Run(15));
    ExpectDone(15);
    // On newer firmware the job takes access 211, sends command 12288 for number 1 to fetch the
    // recording, then releases access; no block reads go out.
    EXPECT_EQ(Log(), (std::vector<std::string>{"W0=0", "W0=211", "C12288:1", "W0=0"}));
    // The simulator's chart 1, torque CLOSE (array 7), is 30.0 Nm at the ends.
    EXPECT_NEAR(g_TorqueCurves.adCurve[7][0], 30.0, 1e-9);
    EXPECT_NEAR(g_TorqueCurves.adCurve[6][109], 100.0, 1e-9);
    EXPECT_EQ(g_TorqueCurveInfo.strOrderNumber, QStringLiteral("8QA75305EE204AA1"));
    EXPECT_EQ(ui.curvesRead, 1);
}

TEST_F(LiveCurves, GiveUpDuringTheBlocksFailsWithTheMessage) {
    SetFirmware(u"250000000");
    // Every curve is filled with 3.5 so that any block kept from before the give-up would show as
    // a difference.
    for (auto& curve : g_TorqueCurves.adCurve) curve.fill(3.5);
    const TorqueCurves before = g_TorqueCurves;
    SilenceFrom(10);
    ASSERT_TRUE(Run(15));
    ExpectGaveUp(15);
    EXPECT_EQ(ui.curvesRead, 0);
    EXPECT_FALSE(progress.open);
    // The blocks read before the give-up do not stay: the curves are the ones from before.
    EXPECT_EQ(g_TorqueCurves.adCurve, before.adCurve);
}

// A curve file of another actuator (linear, with a flange) was loaded; a block read on older
// firmware then brings the connected actuator's curves, and with them its order number, its
// flange flag and no file version: the page scales by the connected actuator, a save writes
// its order number.
TEST_F(LiveCurves, BlockReadTakesTheCurveDetailsOfTheConnectedActuator) {
    SetFirmware(u"250000000");
    const char* order = "8QA75305EE204AA1";
    for (int i = 0; i < 16; ++i) g_ParameterSet.szOrderNumber[i] = char16_t(order[i]);
    g_ParameterSet.byFlangeConnection = 0;
    // A curve file of another actuator is saved and loaded, and the asserts confirm its order
    // number and flange flag are in place before job 15 runs.
    g_TorqueCurveInfo = TorqueCurveInfo{QStringLiteral("1.0"), 10, QStringLiteral("8QB63305EE204AA1"), 1};
    const QString other = tmp.filePath(QStringLiteral("other.xls"));
    ASSERT_TRUE(SaveTorqueCurveFile(other));
    g_TorqueCurveInfo = TorqueCurveInfo{};
    g_bCurvePresent = 0;
    ASSERT_EQ(LoadTorqueCurveFile(other), CurveLoadResult::Loaded);
    ASSERT_EQ(g_TorqueCurveInfo.strOrderNumber, QStringLiteral("8QB63305EE204AA1"));
    ASSERT_EQ(g_TorqueCurveInfo.bTorqueFlange, 1);

    ASSERT_TRUE(Run(15));
    ExpectDone(15);
    EXPECT_EQ(g_TorqueCurveInfo.strOrderNumber, QString::fromLatin1(order));
    EXPECT_EQ(g_TorqueCurveInfo.bTorqueFlange, 0);
    EXPECT_EQ(g_TorqueCurveInfo.nVersion, 0);
    EXPECT_TRUE(g_TorqueCurveInfo.strVersion.isEmpty());
    EXPECT_EQ(g_bCurvePresent, 1);
    std::ostringstream saved;
    WriteTorqueCurveFile(saved);
    // The saved text must name the connected actuator's order number and no flange, not the loaded
    // file's.
    EXPECT_NE(saved.str().find(std::string("Order number:\t") + order + "\n"), std::string::npos);
    EXPECT_NE(saved.str().find("Torque measurement flange:\tNo"), std::string::npos);
}

// A download that parses but cannot be used (chart titles not recognised, or cut short inside
// the charts) fails the job with a message; curves, details and the present flag stay.
TEST_F(LiveCurves, DownloadThatCannotBeUsedFailsWithAMessage) {
    SetFirmware(u"318000123");
    g_ComIO.SetCurveTempFile(tmp.filePath(QStringLiteral("TGraphTemp.csv")));
    const std::vector<uint8_t> good = sim::DefaultRecording();
    std::string unknown(good.begin(), good.end());
    // The replacement has the same twelve characters as "Torque chart", so the length stays the
    // same. The loop ends because the new text never contains the searched one.
    for (size_t at; (at = unknown.find("Torque chart")) != std::string::npos;) unknown.replace(at, 12, "Kraft kurve ");
    const std::string cut(good.begin(), good.begin() + long(good.size() * 3 / 4));
    // The cut copy stays long enough to be more than a trivial stub, so the failure comes from the
    // charts being cut short.
    ASSERT_GT(cut.size(), 5000u);
    for (const std::string& recording : {unknown, cut}) {
        SCOPED_TRACE(recording.size());
        sim::SimActuator::Config config;
        config.firmware = "318000123";
        config.recording.assign(recording.begin(), recording.end());
        Configure(config);
        messages.Clear();
        ui = UiRecorder{};
        // The curves, details and present flag are set before each run, so the checks after it
        // show that the failed download touched none of them.
        for (auto& curve : g_TorqueCurves.adCurve) curve.fill(3.5);
        const TorqueCurves before = g_TorqueCurves;
        g_TorqueCurveInfo = TorqueCurveInfo{QStringLiteral("1.0"), 10, QStringLiteral("8QA75305EE204AA1"), 1};
        g_bCurvePresent = 1;
        ASSERT_TRUE(Run(15));
        EXPECT_EQ(dispatcher.m_nJobDone, CJobDispatcher::kJobFailed);
        EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{60305});
        EXPECT_EQ(ui.curvesRead, 0);
        EXPECT_EQ(g_TorqueCurves.adCurve, before.adCurve);
        EXPECT_EQ(g_TorqueCurveInfo.strOrderNumber, QStringLiteral("8QA75305EE204AA1"));
        EXPECT_EQ(g_TorqueCurveInfo.bTorqueFlange, 1);
        EXPECT_EQ(g_bCurvePresent, 1);
        EXPECT_EQ(Log().back(), "W0=0");
        EXPECT_FALSE(progress.open);
        EXPECT_FALSE(install.PortOpen());
    }
}

TEST_F(LiveCurves, FlangeZeroAndItsReset) {
    struct Case {
        unsigned job;
        const char* command;
    };
    // Both jobs run the same walk and differ only in the register they write to start the
    // adjustment.
    for (const Case c : {Case{25, "W560=1"}, Case{29, "W659=1"}}) {
        SCOPED_TRACE(c.job);
        sim::SimActuator::Config config;
        config.banks[211][558] = 1234;
        // Taken as signed, 0xFFB5 is -75, the value sFlangeOffset must hold afterwards.
        config.banks[211][559] = 0xFFB5;  // -7.5 Nm
        Configure(config);
        dev->ClearLog();
        g_LiveValues.sFlangeTorque = g_LiveValues.sFlangeOffset = 0;
        ui = UiRecorder{};
        ASSERT_TRUE(Run(c.job));
        ExpectDone(c.job);
        EXPECT_EQ(Log(), (std::vector<std::string>{"W0=211", c.command, "R558", "R559", "W0=0"}));
        EXPECT_EQ(g_LiveValues.sFlangeTorque, 1234);
        EXPECT_EQ(g_LiveValues.sFlangeOffset, -75);
        EXPECT_EQ(ui.observe, 1);
        EXPECT_EQ(progress.starts.back(), QStringLiteral("Nullabgleich DMF"));
        EXPECT_FALSE(progress.open);
    }
    // Silencing after the first requests shows that job 25 gives up with the usual message instead
    // of hanging.
    SilenceFrom(3);
    ASSERT_TRUE(Run(25));
    ExpectGaveUp(25);
}

// Drives a simulated recording from the test side. started and ticks live in the fixture, so they
// persist across every call of the returned callback.
class CurveRecordingJob : public DispatchTest {
protected:
    // The simulated actuator runs a recording once job 13 has started it: register 60 shows
    // curve 1 running for `runTicks` ticks, then the counter of the slot goes up.
    std::function<void(int)> Actuator(int runTicks) {
        // Until the start write "W180=1" appears in the log, each tick only scans for it. Once it
        // is found, register 60 is set to 0x3 and the callback returns.
        return [this, runTicks](int) {
            const auto log = Log();
            if (log.empty() || !started) {
                for (const auto& s : log)
                    if (s == "W180=1") started = true;
                if (started) dev->SetRegister(211, 60, 0x3);
                return;
            }
            // After runTicks further ticks, unless a stop was requested, register 60 drops to 0x1
            // and the slot counter 61 rises. The job sees this as a new curve.
            if (++ticks == runTicks && !g_bCurveCancel) {
                dev->SetRegister(211, 60, 0x1);
                dev->SetRegister(211, 61, 5);
            }
        };
    }
    bool started = false;
    int ticks = 0;
};

TEST_F(CurveRecordingJob, StartPollAndNewCurve) {
    sim::SimActuator::Config config;
    // The counter starts at 4, so the rise to 5 is what tells the job a curve was recorded.
    config.banks[211][61] = 4;
    Configure(config);
    int runningSeen = 0;
    auto actuator = Actuator(40);
    ASSERT_TRUE(Run(13, 0, [&](int t) {
        actuator(t);
        // This counts ticks in which the job reports a running recording in state 2, so the poll
        // phase is proven to have lasted.
        runningSeen += g_bCurveRunning && g_nCurveState == 2;
    }));
    ExpectDone(13);
    EXPECT_GT(runningSeen, 5);
    EXPECT_EQ(g_bCurveOk, 1);
    EXPECT_EQ(g_bCurveRunning, 0);
    const auto log = Log();
    ASSERT_GE(log.size(), 7u);
    // Before starting, the job reads the ready register 60 and the counter 61, and only then
    // writes the start.
    EXPECT_EQ((std::vector<std::string>(log.begin(), log.begin() + 5)),
              (std::vector<std::string>{"W0=0", "W0=211", "R60", "R61", "W180=1"}));
    // The job ends by reading the counter once more and releasing access.
    EXPECT_EQ(log[log.size() - 2], "R61");
    EXPECT_EQ(log.back(), "W0=0");
    EXPECT_GT(Count("R60"), 5);
}

TEST_F(CurveRecordingJob, StopRequestAndNotReady) {
    // With 1000 run ticks the recording never finishes by itself, so only the stop request at tick
    // 20 ends it.
    auto actuator = Actuator(1000);
    ASSERT_TRUE(Run(13, 0, [&](int t) {
        actuator(t);
        if (ticks == 20) g_bCurveCancel = 1;
    }));
    // The flag is global, and clearing it keeps the second run below from being stopped at once.
    g_bCurveCancel = 0;
    ExpectDone(13);
    EXPECT_EQ(Count("W180=2"), 1);
    EXPECT_EQ(g_bCurveOk, 0);

    sim::SimActuator::Config config;
    // With register 60 at 0 the actuator is not ready. The job fails with the message and never
    // sends the start write.
    config.banks[211][60] = 0;
    Configure(config);
    dev->ClearLog();
    ASSERT_TRUE(Run(13));
    EXPECT_EQ(dispatcher.m_nJobDone, CJobDispatcher::kJobFailed);
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].textId, 10367u);  // the reset set's firmware is newer than 2.36
    EXPECT_EQ(messages.Shown()[0].captionId, 10045u);
    EXPECT_EQ(Count("W180=1"), 0);
}

}  // namespace

#endif
