// A choice on a page whose handler writes the set at once, made while a read fills the set or a
// write sends it: the control takes no choice, so the read ends with the actuator's set and the
// write sends the set it began with; once the job has ended the same choice reaches the set.

#include "app/FrameJobsSupport.h"
#include "jobs/test_job_support.h"
#include "support/ManualTimers.h"

#ifdef COMTORVA_HAVE_SIM

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cstring>

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/ParView.h"
#include "jobs/JobResult.h"
#include "jobs/ReadAllJob.h"
#include "pages/ActuatorTag.h"
#include "pages/PageEinAusgaenge.h"
#include "pages/PageEinstellungen.h"
#include "pages/PageSonstiges.h"
#include "pages/PageTable.h"
#include "pages/ParDialog.h"
#include "platform/GuiTestApp.h"
#include "platform/SpinButton.h"

namespace choice_during_job_test {

namespace {

// The order number and firmware text go both into the simulated actuator's config and into the
// set, so the set on the pages matches the actuator the jobs talk to; SetSource copies exactly 16
// and 9 characters, the lengths of these two strings.
constexpr const char* kOrder = "8QA75305EE204AD1";
constexpr const char* kFirmware = "318211025";

// How the user works the control.
enum class Work { Key, Wheel, Click, MouseClick, Step };

// One run of the test: the tab to select, the dialog id looked up on that page's dialog, and the
// way the user works the control.
struct Choice {
    const char* name;
    int tab;
    unsigned id;
    Work work;
};

// Each entry runs once during a read and once during a write, so these eight entries give sixteen
// runs; a control listed twice is worked once by keyboard or click and once by wheel or mouse, so
// each input path meets the job on its own.
const Choice kChoices[] = {
    {"control mode", kTabEinAusgaenge, CPageEinAusgaenge::IDC_CONTROL_MODE, Work::Key},
    {"control mode by wheel", kTabEinAusgaenge, CPageEinAusgaenge::IDC_CONTROL_MODE, Work::Wheel},
    {"keep outputs (stores the page)", kTabEinAusgaenge, CPageEinAusgaenge::IDC_KEEP_OUTPUTS, Work::Click},
    {"keep outputs by mouse", kTabEinAusgaenge, CPageEinAusgaenge::IDC_KEEP_OUTPUTS, Work::MouseClick},
    {"intermediate position spin", kTabEinAusgaenge, CPageEinAusgaenge::IDC_INTERMEDIATE_OPEN_SPIN, Work::Step},
    {"flange connection", kTabSonstiges, CPageSonstiges::IDC_FLANGE_CONNECTION, Work::Key},
    {"speed CLOSE", kTabEinstellungen, CPageEinstellungen::IDC_SPEED_CLOSE, Work::Key},
    {"speed OPEN by wheel", kTabEinstellungen, CPageEinstellungen::IDC_SPEED_OPEN, Work::Wheel},
};

// Start turns Read into ID_READ_PARAMETERS and Write into ID_WRITE_PARAMETERS.
enum class Job { Read, Write };

// A byte copy of the whole global set; the test compares such copies to see whether any field
// changed, and BackToStart copies one back into the set.
QByteArray SetBytes() {
    return QByteArray(reinterpret_cast<const char*>(&g_ParameterSet), int(sizeof g_ParameterSet));
}

// What the control shows, as far as a choice goes.
QString ControlState(QWidget* w) {
    // Only what a choice can change is captured: the index of a combo, the check of a button, the
    // position of a spin; any other widget type gives an empty text.
    if (auto* combo = qobject_cast<QComboBox*>(w)) return QStringLiteral("index %1").arg(combo->currentIndex());
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->isChecked() ? "checked" : "unchecked";
    if (auto* spin = qobject_cast<plat::CSpinButtonCtrl*>(w)) return QStringLiteral("pos %1").arg(spin->GetPos32());
    return {};
}

// Each run uses one main frame over the shared document and the simulated actuator, with jobs
// driven only by advancing the manual timers.
class ChoiceDuringJob : public jobtest::JobTest {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        JobTest::SetUp();
        g_JobDispatcher.ResetState();
        g_nFactoryWriteMode = 0;
        g_bPendingWrite = 0;
        // The set is filled before the config because the actuator's converterPower is taken from
        // the set's wConverterClass.
        SetSource();
        sim::SimActuator::Config config;
        config.orderNumber = kOrder;
        config.firmware = kFirmware;
        config.converterPower = g_ParameterSet.wConverterClass;
        Configure(config);
        m_frame = std::make_unique<CMainFrame>(doc.get());
        // Filled again because building the frame starts it on a new document, which replaces the
        // set.
        SetSource();
        frame_jobs::RegisterFrameJobs(*doc);
        // Shown so the controls can take focus and input events the way they would under a user's
        // hand.
        m_frame->show();
        m_view = m_frame->GetParView();
        m_view->OnUpdate(nullptr, 1);
        // The set as the pages show it after the first update; every run starts from these bytes.
        m_start = SetBytes();
    }
    void TearDown() override {
        frame_jobs::ReleaseFrameJobs(m_frame);
        frame_jobs::EndJobState();
        JobTest::TearDown();
    }
    void SetSource() {
        for (int i = 0; i < 16; ++i) g_ParameterSet.szOrderNumber[i] = char16_t(kOrder[i]);
        for (int i = 0; i < 9; ++i) g_ParameterSet.szFirmwareVersion[i] = char16_t(kFirmware[i]);
        g_ParameterSet.nWorksNumber = g_ParameterSet.nFirstWorksNumber = 1234567890123ULL;
        doc->DecodeOrderNumber();
        doc->UpdateFirmwareGenerationFlag();
        g_ParameterSet.byValidMarker = kValidMarker;
        g_bReadFromActuator = 1;
        StoreActuatorTag(QStringLiteral("SET-A"));
    }
    // Every run starts from the same set, shown on the pages.
    void BackToStart() {
        std::memcpy(&g_ParameterSet, m_start.constData(), sizeof g_ParameterSet);
        // With 1 the view shows the set on the pages; the test later uses 0 to store the pages
        // into the set.
        m_view->OnUpdate(nullptr, 1);
    }
    void Start(Job job) {
        // Counted before the command runs, so RequestsSinceStart and SentSinceStart see only this
        // job's traffic.
        m_requestsAtStart = dev->Requests().size();
        ASSERT_TRUE(m_frame->Router().Execute(job == Job::Read ? ID_READ_PARAMETERS : ID_WRITE_PARAMETERS));
    }
    size_t RequestsSinceStart() const { return dev->Requests().size() - m_requestsAtStart; }
    void RunToEnd() {
        // Each pass moves the manual timers on by 20 on the test clock; the pass limit stops a job
        // that never ends, and the assert below then fails.
        int passes = 0;
        while (CJobDispatcher::IsBusy() && ++passes < 80000) m_timers.Advance(clock, 20);
        ASSERT_FALSE(CJobDispatcher::IsBusy());
    }
    // The values the write sent, in order.
    std::vector<std::pair<uint16_t, uint32_t>> SentSinceStart() const {
        std::vector<std::pair<uint16_t, uint32_t>> sent;
        const auto requests = dev->Requests();
        // Only requests with command 0x2000 that are not handshakes count as sent values, kept as
        // (register number, value) pairs in the order the actuator got them.
        for (size_t i = m_requestsAtStart; i < requests.size(); ++i)
            if (const sim::RequestRecord& r = requests[i]; r.command == 0x2000 && !r.handshake)
                sent.emplace_back(r.number, r.value);
        return sent;
    }
    // The write's walk has sent its first parameter register.
    bool WalkStarted() const {
        // The walk counts as started once any register in [100, 500) was sent; registers below 100
        // sent earlier in the job do not count.
        for (const auto& [number, value] : SentSinceStart())
            if (number >= 100 && number < 500) return true;
        return false;
    }
    QWidget* Control(const Choice& c) {
        // A tab whose page does not exist yields a null control, which the callers assert against.
        CParDialog* page = GetPage(c.tab);
        return page ? page->GetDlgItem(int(c.id)) : nullptr;
    }
    // The user works the control once, as the random user and a real hand do.
    void WorkControl(const Choice& c) {
        QWidget* w = Control(c);
        ASSERT_NE(w, nullptr);
        auto* combo = qobject_cast<QComboBox*>(w);
        // A combo already at its last index is moved back (Key Up, wheel +120) instead of on, so
        // working it always picks another index; with three items, index 2 goes to 1 and index 0
        // to 1.
        const bool last = combo && combo->currentIndex() == combo->count() - 1;
        switch (c.work) {
            case Work::Key:
                w->setFocus(Qt::OtherFocusReason);
                // Both press and release are sent, as a real keystroke delivers them.
                for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                    QKeyEvent key(type, last ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
                    QApplication::sendEvent(w, &key);
                }
                break;
            case Work::Wheel: {
                const QPoint at = w->rect().center();
                // One wheel notch is 120; the negative delta moves a combo to its next item, the
                // positive one to its previous item.
                QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, last ? 120 : -120), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(w, &wheel);
                break;
            }
            case Work::Click:
                // The programmatic click toggles the button without mouse events; MouseClick
                // checks the path through press and release events.
                qobject_cast<QAbstractButton*>(w)->click();
                break;
            case Work::MouseClick: {
                // A point near the left edge at half height; the release reports no buttons held,
                // as Qt reports a real release.
                const QPointF at(4, w->height() / 2);
                for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                    QMouseEvent mouse(type, at, w->mapToGlobal(at), Qt::LeftButton,
                                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                    QApplication::sendEvent(w, &mouse);
                }
                break;
            }
            case Work::Step: {
                auto* spin = qobject_cast<plat::CSpinButtonCtrl*>(w);
                int lower = 0, upper = 0;
                spin->GetRange32(lower, upper);
                // Steps down at the top of the range, else up, so the position always changes;
                // max() takes the top even when the range is given reversed, e.g. range 0..100 at
                // 100 steps to 99.
                spin->Step(spin->GetPos32() == std::max(lower, upper) ? -1 : 1);
                break;
            }
        }
    }

    std::unique_ptr<CMainFrame> m_frame;
    CParView* m_view = nullptr;
    plat::ManualTimers m_timers;
    QByteArray m_start;
    size_t m_requestsAtStart = 0;
};

TEST_F(ChoiceDuringJob, TheControlTakesNoChoiceWhileTheJobHoldsTheSetAndTakesItAfterwards) {
    // An undisturbed read and write of the same set, to compare with.
    // The write first: from then on the actuator holds the start set, which every later write
    // sends again.
    BackToStart();
    Start(Job::Write);
    RunToEnd();
    ASSERT_EQ(LastOutcomeOfJob(2).result, kJobDone);
    // The reference sequence of (register, value) pairs that an undisturbed write of the start set
    // sends.
    const auto writeSent = SentSinceStart();
    ASSERT_FALSE(writeSent.empty());
    BackToStart();
    Start(Job::Read);
    RunToEnd();
    ASSERT_EQ(LastOutcomeOfJob(1).result, kJobDone);
    // The set a full read of the actuator yields, and how many requests that read took; the
    // disturbed reads are compared with it and timed by it.
    const QByteArray readSet = SetBytes();
    const size_t readRequests = RequestsSinceStart();

    for (const Choice& c : kChoices) {
        for (const Job job : {Job::Read, Job::Write}) {
            SCOPED_TRACE(testing::Message() << c.name << (job == Job::Read ? " during a read" : " during a write"));
            BackToStart();
            // The control's page is selected first so the control is on the visible page when it
            // is worked.
            m_view->SelectPage(c.tab, 0);
            QWidget* control = Control(c);
            ASSERT_NE(control, nullptr);
            // Enabled before the job starts, so a refused choice later comes from the running job
            // and not from a control that was off all along.
            ASSERT_TRUE(control->isEnabled());
            Start(job);
            // Late in a read, when it has taken the control's register; early in a write's walk,
            // before it sends the control's register.
            int passes = 0;
            // A read is disturbed after three quarters of a full read's requests; with 400
            // requests, after 300.
            if (job == Job::Read)
                while (RequestsSinceStart() < readRequests * 3 / 4 && ++passes < 80000) m_timers.Advance(clock, 20);
            else
                while (!WalkStarted() && ++passes < 80000) m_timers.Advance(clock, 20);
            // The job must still hold the set at the moment of the choice, or the run would only
            // test the idle case.
            ASSERT_TRUE(CJobDispatcher::IsBusy());
            const QString shown = ControlState(control);
            // No timer advances between this copy and the check below, so the job itself cannot
            // change the set in between; any change would come from the choice.
            const QByteArray held = SetBytes();
            WorkControl(c);
            EXPECT_EQ(ControlState(control), shown) << "the control takes no choice";
            EXPECT_TRUE(SetBytes() == held) << "the set stays as the job has it";
            RunToEnd();
            if (job == Job::Read) {
                EXPECT_EQ(LastOutcomeOfJob(1).result, kJobDone);
                EXPECT_TRUE(SetBytes() == readSet) << "the read ends with the actuator's set";
            } else {
                EXPECT_EQ(LastOutcomeOfJob(2).result, kJobDone);
                EXPECT_EQ(SentSinceStart().size(), writeSent.size());
                const auto sent = SentSinceStart();
                // Compared over the shorter of the two lengths so a size mismatch, already
                // reported above, cannot read past either vector.
                const auto sentEnd = sent.begin() + std::ptrdiff_t(std::min(sent.size(), writeSent.size()));
                EXPECT_TRUE(std::equal(sent.begin(), sentEnd, writeSent.begin()))
                    << "the write sends the set it began with";
            }

            // Once the job has ended the choice is the user's again, and the store keeps it.
            const QString before = ControlState(control);
            const QByteArray setBefore = SetBytes();
            WorkControl(c);
            const QString chosen = ControlState(control);
            EXPECT_NE(chosen, before);
            // With 0 the view stores the pages into the set; with 1 it shows the set again, so the
            // choice must survive the round trip through the set.
            m_view->OnUpdate(nullptr, 0);
            EXPECT_FALSE(SetBytes() == setBefore) << "the choice reaches the set";
            m_view->OnUpdate(nullptr, 1);
            EXPECT_EQ(ControlState(control), chosen) << "the set holds the choice";
        }
    }
}

}  // namespace

}  // namespace choice_during_job_test

#endif
