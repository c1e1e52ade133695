// The main window on the simulated actuator as a new user meets it: after a read and any
// language command the observe page starts and stops the live update and switches
// local/remote as on a fresh start; the set read from the demo actuator shows an item in
// every choice the pages offer, and saved, it converts in the batch.

#include "jobs/test_job_support.h"
#include "support/ManualTimers.h"

#ifdef COMTORVA_HAVE_SIM

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>

#include "LanguageTestSupport.h"
#include "app/AppJobUi.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/OwnStatusBar.h"
#include "app/ParView.h"
#include "app/PrintCommands.h"
#include "jobs/JobResult.h"
#include "jobs/LiveJobs.h"
#include "model/ParameterAntrieb.h"
#include "pages/PageBeobachten.h"
#include "pages/PageEinAusgaenge.h"
#include "pages/PageTable.h"
#include "pages/ParDialog.h"
#include "platform/GuiTestApp.h"
#include "platform/Strings.h"

namespace frame_on_sim_test {

namespace {

using B = CPageBeobachten;

class FrameOnSim : public jobtest::JobTest {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        JobTest::SetUp();
        ASSERT_TRUE(m_packs.isValid());
        ASSERT_TRUE(QFile::copy(plat::BuildPath(QStringLiteral("/test-packs/COM-TORVA_ENG.rcc")),
                                m_packs.filePath(QStringLiteral("COM-TORVA_ENG.rcc"))));
        plat::SetLanguagePackFolder(m_packs.path());
        UiLanguage() = CLanguage();
        g_JobDispatcher.ResetState();
        g_wPcCommandWord = 0;
        m_frame = std::make_unique<CMainFrame>(doc.get());
        m_frame->show();
        RegisterProgramJobs(g_JobDispatcher, *doc, &m_ui);
    }
    void TearDown() override {
        g_bCyclicUpdate = 0;
        RunUntil([] { return !CJobDispatcher::IsBusy(); });
        UnregisterProgramJobs(g_JobDispatcher);
        m_frame.reset();
        SetPrintPreparation({});
        SetPrintCharsetSource({});
        g_JobDispatcher.ResetState();
        g_bComBusy = g_bJobActive = 0;
        UiLanguage() = CLanguage();
        plat::UseBuiltInLanguage();
        plat::SetLanguagePackFolder(QString());
        JobTest::TearDown();
    }

    // Moves the fake clock in steps of 10 ms until `done` holds; false when it did not within
    // `maxMs`.
    bool RunUntil(const std::function<bool()>& done, uint32_t maxMs = 120000) {
        for (uint32_t t = 0; t <= maxMs; t += 10) {
            if (done()) return true;
            m_timers.Advance(clock, 10);
        }
        return done();
    }
    static bool Idle() { return !g_bComBusy && !g_bJobActive && !g_bCyclicUpdate; }

    void ReadActuator() {
        ForgetJobOutcome(1);
        ASSERT_TRUE(m_frame->Router().Execute(ID_READ_PARAMETERS));
        ASSERT_TRUE(RunUntil([] { return !CJobDispatcher::IsBusy(); }));
        ASSERT_EQ(LastOutcomeOfJob(1).result, kJobDone);
        ASSERT_EQ(g_bReadFromActuator, 1);
    }
    // Clicks button `id` of the page of `tab` as the user does.
    void Click(int tab, unsigned id) {
        CParDialog* page = GetPage(tab);
        ASSERT_NE(page, nullptr);
        auto* button = page->GetDlgItemAs<QAbstractButton>(int(id));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        button->click();
    }
    bool PollingShown() {
        m_frame->UpdateCommandUI();
        COwnStatusBar* bar = m_frame->GetStatusBar();
        return bar->IsPaneEnabled(bar->CommandToIndex(ID_INDICATOR_POLLING));
    }

    // Starts the live update from the observe page, lets one cycle pass and stops it.
    void LiveUpdateOnAndOff() {
        ForgetJobOutcome(B::kJobLiveRead);
        Click(kTabBeobachten, B::IDC_CYCLIC);
        EXPECT_EQ(g_bCyclicUpdate, 1);
        EXPECT_TRUE(PollingShown());
        ASSERT_TRUE(RunUntil([&] { return doc->m_Live.bFirstCycle == 0; }));
        EXPECT_EQ(g_bCyclicUpdate, 1);
        Click(kTabBeobachten, B::IDC_CYCLIC);
        EXPECT_EQ(g_bCyclicUpdate, 0);
        ASSERT_TRUE(RunUntil([] { return Idle(); }));
        EXPECT_FALSE(PollingShown());
        EXPECT_EQ(LastOutcomeOfJob(B::kJobLiveRead).result, kJobDone);
    }

    QTemporaryDir m_packs;
    plat::ManualTimers m_timers;
    AppJobUi m_ui{[this] { return m_frame.get(); }, nullptr};
    std::unique_ptr<CMainFrame> m_frame;
};

}  // namespace

TEST_F(FrameOnSim, AfterAnyLanguageCommandTheObservePageStartsTheLiveUpdateAndSwitchesLocalRemote) {
    ReadActuator();
    m_frame->GetParView()->SelectPage(kTabBeobachten, 0);
    LiveUpdateOnAndOff();

    const struct {
        unsigned command;
        int language;
    } steps[] = {
        {ID_LANG_CZECH, LANG_GERMAN},  // no pack: nothing visible changes
        {ID_LANG_ENGLISH, LANG_ENGLISH},
        {ID_LANG_GERMAN, LANG_GERMAN},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.command);
        ASSERT_TRUE(m_frame->Router().Execute(step.command));
        ASSERT_EQ(UiLanguage().Language(), step.language);
        LiveUpdateOnAndOff();

        // Idle: "ORT / FERN" is taken and job 10 switches.
        auto* observe = qobject_cast<CPageBeobachten*>(GetPage(kTabBeobachten));
        ASSERT_NE(observe, nullptr);
        const int before = observe->LocalRemoteState();
        messages.Clear();
        Click(kTabBeobachten, B::IDC_LOCAL_REMOTE);
        EXPECT_FALSE(messages.WasShown(B::IDS_STOP_CYCLIC_LOCAL_REMOTE));
        EXPECT_EQ(g_ParameterSet.wCommandWord & B::kBitLocalRemote, B::kBitLocalRemote);
        ASSERT_TRUE(RunUntil([] { return Idle(); }));
        m_timers.Advance(clock, 200);  // the page sees the job's end
        EXPECT_EQ(g_JobDispatcher.m_nJobDone, CJobDispatcher::kJobFinished);
        EXPECT_EQ(observe->LocalRemoteState(), before ? 0 : 1);
        EXPECT_TRUE(messages.Shown().empty());
    }
}

TEST_F(FrameOnSim, TheDemoActuatorsSetShowsEveryChoiceAndConvertsInTheBatch) {
    ReadActuator();
    // Every choice a page offers shows the item of the value read.
    QStringList blank;
    for (int tab = 0; tab < kPageCount; ++tab) {
        CParDialog* page = GetPage(tab);
        if (!page || !page->IsWindow()) continue;
        for (QComboBox* box : page->findChildren<QComboBox*>())
            if (box->isEnabled() && box->count() > 0 && box->currentIndex() < 0)
                blank << QStringLiteral("tab %1 control %2").arg(tab).arg(box->property("ctrlId").toInt());
    }
    EXPECT_TRUE(blank.isEmpty()) << blank.join(QStringLiteral(", ")).toStdString();
    CParDialog* io = GetPage(kTabEinAusgaenge);
    ASSERT_NE(io, nullptr);
    for (unsigned id : {CPageEinAusgaenge::IDC_CONTROL_MODE, CPageEinAusgaenge::IDC_ALT_CONTROL_MODE}) {
        auto* box = io->GetDlgItemAs<QComboBox>(int(id));
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->currentText().isEmpty()) << id;
    }

    // Saved, the set passes the batch's plausibility test and becomes a text file.
    QTemporaryDir dir;
    const QString ste = dir.filePath(QStringLiteral("demo.ste"));
    const QString txt = dir.filePath(QStringLiteral("demo.txt"));
    m_frame->GetParView()->OnUpdate(nullptr, 0);
    ASSERT_TRUE(doc->OnSaveDocument(ste));
    const BatchConversionReport report = ConvertSteFiles([&](int i) { return i == 1 ? ste : QString(); },
                                                         [&](int i) { return i == 1 ? txt : QString(); });
    EXPECT_EQ(report.converted, 1);
    EXPECT_TRUE(report.failures.empty());
    EXPECT_TRUE(QFile::exists(txt));
}

#endif

}  // namespace frame_on_sim_test
