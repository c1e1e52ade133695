// Text the user typed into a page input and has not stored yet survives every reload of the
// pages that is no new set of the user's: the set a read that did not complete gives back
// (cancelled, or the link lost), the order number a failed order number write takes back,
// the pages made afresh by a language switch during a read, and
// the explorer pane hidden or shown again. Once nothing holds the set any more, a store takes
// the typed text into it.

#include "jobs/test_job_support.h"
#include "support/FileDialogScript.h"
#include "support/ManualTimers.h"

#ifdef COMTORVA_HAVE_SIM

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>

#include "app/AppJobUi.h"
#include "app/CommandIds.h"
#include "app/FrameJobsSupport.h"
#include "app/InfoView.h"
#include "app/Language.h"
#include "app/MainFrame.h"
#include "app/PageInputs.h"
#include "app/ParView.h"
#include "app/PrintCommands.h"
#include "jobs/JobResult.h"
#include "jobs/OrderNumberChange.h"
#include "jobs/ReadAllJob.h"
#include "model/ParameterSet.h"
#include "pages/ActuatorTag.h"
#include "pages/PageAntriebsinfo.h"
#include "pages/PageSonstiges.h"
#include "pages/PageTable.h"
#include "pages/ParDialog.h"
#include "pages/SicherheitRules.h"
#include "platform/DialogTemplate.h"
#include "platform/GuiTestApp.h"
#include "platform/Strings.h"

namespace typed_survives_reloads_test {

namespace {

constexpr const char* kOrder = "8QA75305EE204AD1";
constexpr const char* kFirmware = "318211025";
constexpr uint64_t kWorksNumber = 1234567890123ULL;
constexpr unsigned kAskToSave = 19101;

// A page input the user types into, what is typed and how the set holds it once stored.
struct Input {
    const char* name;
    int tab;
    int id;
    const char* typed;
    std::function<bool()> setHoldsTyped;
};

QString Remarks() {
    const auto& r = g_ParameterSet.szRemarks;
    QString text;
    for (size_t i = 0; i + 1 < std::size(r) && r[i]; ++i) text += QChar(r[i]);
    return text;
}

std::vector<Input> Inputs() {
    return {
        {"remark (text)", kTabAntriebsinfo, CPageAntriebsinfo::IDC_REMARKS, "Ventil 7 neu",
         [] { return Remarks() == QStringLiteral("Ventil 7 neu"); }},
        {"mains failure delay (number)", kTabSonstiges, CPageSonstiges::IDC_MAINS_DELAY, "2.5",
         [] { return g_ParameterSet.byPowerSupplyErrDelay == 25; }},
    };
}

enum class Ending { Cancelled, LinkLost };

const char* Name(Ending e) {
    return e == Ending::Cancelled ? "cancelled" : "link lost";
}

class TypedSurvivesReloads : public jobtest::JobTest {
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
    }
    void TearDown() override {
        EndFrame();
        UiLanguage() = CLanguage();
        plat::UseBuiltInLanguage();
        plat::SetLanguagePackFolder(QString());
        JobTest::TearDown();
    }
    void EndFrame() {
        g_bCyclicUpdate = 0;
        if (m_frame) {
            g_bAbortRequested = 1;
            RunUntilIdle();
            g_bAbortRequested = 0;
        }
        frame_jobs::EndProgramFrame(m_frame);
    }

    // A fresh main window on the user's set as it stands, unchanged; the actuator answers.
    void NewFrame() {
        EndFrame();
        UiLanguage() = CLanguage();
        plat::UseBuiltInLanguage();
        Configure(sim::SimActuator::Config{});
        doc->OnNewDocument();
        m_frame = std::make_unique<CMainFrame>(doc.get());
        m_frame->show();
        RegisterProgramJobs(g_JobDispatcher, *doc, &m_ui);
        for (int i = 0; i < 16; ++i) g_ParameterSet.szOrderNumber[i] = char16_t(kOrder[i]);
        for (int i = 0; i < 9; ++i) g_ParameterSet.szFirmwareVersion[i] = char16_t(kFirmware[i]);
        g_ParameterSet.nWorksNumber = g_ParameterSet.nFirstWorksNumber = kWorksNumber;
        g_ParameterSet.byValidMarker = kValidMarker;
        g_bReadFromActuator = 0;
        doc->DecodeOrderNumber();
        doc->UpdateFirmwareGenerationFlag();
        sim::SimActuator::Config config;
        config.orderNumber = kOrder;
        config.firmware = kFirmware;
        config.worksNumber = config.secondWorksNumber = kWorksNumber;
        config.converterPower = g_ParameterSet.wConverterClass;
        Configure(config);
        View()->OnUpdate(nullptr, 1);
        View()->OnUpdate(nullptr, 0);
        doc->SetModifiedFlag(false);
        messages.Clear();
    }

    CParView* View() const { return m_frame->GetParView(); }
    // The input as the page shows it now (a language switch makes the pages afresh).
    static QLineEdit* Edit(const Input& in) {
        CParDialog* page = GetPage(in.tab);
        QWidget* control = page ? page->GetDlgItem(in.id) : nullptr;
        auto* edit = qobject_cast<QLineEdit*>(control);
        if (!edit && control) edit = control->findChild<QLineEdit*>();
        return edit;
    }

    // The user selects the input's page and types `in.typed` over what the input shows; with
    // `leave`, Tab takes the focus on.
    void Type(const Input& in, bool leave) {
        View()->SelectPage(in.tab, 0);
        QLineEdit* edit = Edit(in);
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(edit->isEnabled() && !edit->isReadOnly());
        ASSERT_NE(edit->text(), QString::fromLatin1(in.typed)) << "the input shows the value to type already";
        edit->setFocus(Qt::MouseFocusReason);
        edit->selectAll();
        for (const QChar c : QString::fromLatin1(in.typed)) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &key);
        }
        ASSERT_EQ(edit->text(), QString::fromLatin1(in.typed));
        if (leave) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(edit, &tab);
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(edit, &out);
        }
    }

    void Advance() { m_timers.Advance(clock, 20); }
    void RunUntilIdle() {
        for (int i = 0; i < 60000 && (CJobDispatcher::IsBusy() || ReadAllJob().StateBeforeRead()); ++i) Advance();
    }
    // "Parameter lesen", run some way into the read that replaces the set.
    void StartRead() {
        ForgetJobOutcome(1);
        ASSERT_TRUE(m_frame->Router().Execute(ID_READ_PARAMETERS));
        RunIntoTheRead();
    }
    // "Datei > Neu", the choice that reads the actuator; the question about the set it replaces
    // answered `saveAnswer` ("Ja" saves to `file`). Run some way into the read.
    void NewSetFromActuator(int saveAnswer, const QString& file) {
        ForgetJobOutcome(1);
        View()->SetNewDataSetPrompt([](int& choice) {
            choice = 2;
            return plat::IDOK;
        });
        plat::FileDialogScript files;
        files.QueueAnswer(file);
        messages.QueueAnswer(saveAnswer);
        ASSERT_TRUE(m_frame->Router().Execute(ID_FILE_NEW));
        RunIntoTheRead();
    }
    void RunIntoTheRead() {
        for (int i = 0; i < 60000 && CJobDispatcher::IsBusy() && !ReadAllJob().IsRunning(); ++i) Advance();
        ASSERT_TRUE(ReadAllJob().IsRunning());
        const size_t target = dev->RequestCount() + 40;
        for (int i = 0; i < 20000 && dev->RequestCount() < target && CJobDispatcher::IsBusy(); ++i) Advance();
        ASSERT_TRUE(ReadAllJob().IsRunning());
    }
    // The actuator answers nothing from now on.
    void LoseLink() {
        sim::SimActuator::Config silent = dev->GetConfig();
        silent.fault = sim::FaultMode::Silence;
        silent.faultAfter = 0;
        silent.faultCount = 1000000;
        Configure(silent);
    }
    void EndRead(Ending ending) {
        if (ending == Ending::Cancelled) {
            g_bAbortRequested = 1;  // "Ja" to the progress window's Cancel
        } else {
            LoseLink();
        }
        RunUntilIdle();
        ASSERT_FALSE(CJobDispatcher::IsBusy());
        EXPECT_EQ(LastOutcomeOfJob(1).result, kJobFailed);
        g_bAbortRequested = 0;
    }
    // After the read: the input shows the typed text, and a store takes it into the set, which
    // then differs from the user's file (a close would ask to save).
    void ExpectTypedKeptAndStored(const Input& in) {
        ASSERT_FALSE(CJobDispatcher::IsBusy());
        QLineEdit* edit = Edit(in);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QString::fromLatin1(in.typed));
        EXPECT_FALSE(in.setHoldsTyped()) << "stored while the read held the set";
        View()->OnUpdate(nullptr, 0);
        EXPECT_TRUE(in.setHoldsTyped()) << "the store after the read did not take the typed text";
        EXPECT_TRUE(doc->HasUnsavedChanges());
    }

    QTemporaryDir m_packs;
    plat::ManualTimers m_timers;
    AppJobUi m_ui{[this] { return m_frame.get(); }, nullptr};
    std::unique_ptr<CMainFrame> m_frame;
};

}  // namespace

// Typed during "Parameter lesen" and left with Tab (the store is refused while the read holds
// the set): the read that does not complete gives the set back, the typed text stays.
TEST_F(TypedSurvivesReloads, AReadThatDoesNotCompleteKeepsWhatWasTypedDuringIt) {
    for (const Ending ending : {Ending::Cancelled, Ending::LinkLost})
        for (const Input& in : Inputs()) {
            SCOPED_TRACE(testing::Message() << Name(ending) << ", " << in.name);
            NewFrame();
            StartRead();
            if (HasFatalFailure()) return;
            Type(in, true);
            if (HasFatalFailure()) return;
            EXPECT_FALSE(in.setHoldsTyped());
            EndRead(ending);
            if (HasFatalFailure()) return;
            ExpectTypedKeptAndStored(in);
        }
}

// "Neu" with the choice that reads the actuator replaces the set at once: the pages show the new
// set from then on. Text typed into the set it replaced (left with Tab or not, that set saved or
// not) belongs to that set: a read that does not complete gives the new set back without it, and
// the close finds nothing to save. Text typed into the new set during the read comes back.
TEST_F(TypedSurvivesReloads, ANewSetWhoseReadDoesNotCompleteTakesOnlyWhatWasTypedIntoIt) {
    const Input in = Inputs().front();
    struct Case {
        bool typedDuringRead;
        bool leave;
        bool saved;
    };
    const Case cases[] = {
        {false, true, false}, {false, false, false}, {false, true, true}, {false, false, true}, {true, true, false}};
    for (const Ending ending : {Ending::Cancelled, Ending::LinkLost})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << Name(ending) << (c.typedDuringRead ? ", typed during the read" : "")
                         << (c.leave ? ", left with Tab" : ", not left") << (c.saved ? ", saved" : ", not saved"));
            NewFrame();
            QTemporaryDir dir;
            if (!c.typedDuringRead) Type(in, c.leave);
            if (HasFatalFailure()) return;
            NewSetFromActuator(c.saved ? plat::IDYES : plat::IDNO, dir.filePath(QStringLiteral("old.ste")));
            if (HasFatalFailure()) return;
            EXPECT_EQ(messages.ShownIds(),
                      c.typedDuringRead ? std::vector<unsigned>{} : std::vector<unsigned>{kAskToSave});
            ASSERT_NE(Edit(in), nullptr);
            EXPECT_NE(Edit(in)->text(), QString::fromLatin1(in.typed)) << "the pages still show the set replaced";
            if (c.typedDuringRead) Type(in, c.leave);
            if (HasFatalFailure()) return;
            EndRead(ending);
            if (HasFatalFailure()) return;
            if (c.typedDuringRead) {
                ExpectTypedKeptAndStored(in);
                continue;
            }
            ASSERT_NE(Edit(in), nullptr);
            EXPECT_NE(Edit(in)->text(), QString::fromLatin1(in.typed));
            View()->OnUpdate(nullptr, 0);
            EXPECT_FALSE(in.setHoldsTyped()) << "the new set took what was typed into the set it replaced";
            EXPECT_FALSE(doc->HasUnsavedChanges());
        }
}

// A language switch during the read makes the pages afresh: what was typed and not stored
// goes into the same input of the new page, and survives the read's end.
TEST_F(TypedSurvivesReloads, ALanguageSwitchDuringAReadKeepsWhatWasTyped) {
    for (const Input& in : Inputs()) {
        SCOPED_TRACE(in.name);
        NewFrame();
        StartRead();
        if (HasFatalFailure()) return;
        Type(in, true);
        if (HasFatalFailure()) return;
        const QPointer<QLineEdit> before = Edit(in);
        ASSERT_TRUE(m_frame->Router().Execute(ID_LANG_ENGLISH));
        ASSERT_EQ(UiLanguage().Language(), LANG_ENGLISH);
        EXPECT_TRUE(before.isNull()) << "the language switch did not make the page afresh";
        ASSERT_NE(Edit(in), nullptr);
        EXPECT_EQ(Edit(in)->text(), QString::fromLatin1(in.typed));
        ASSERT_TRUE(ReadAllJob().IsRunning());
        EndRead(Ending::Cancelled);
        if (HasFatalFailure()) return;
        ExpectTypedKeptAndStored(in);
    }
}

// A list item picked or a box ticked during "Parameter lesen", on every list and box of every
// page that only the store takes, survives what loads or makes the pages afresh while the read
// holds the set: a tab change, a language switch, and the set the cancelled read gives back.
// The store after the read takes each.
TEST_F(TypedSurvivesReloads, PicksAndTicksDuringAReadSurviveATabChangeALanguageSwitchAndTheReadsEnd) {
    NewFrame();
    StartRead();
    if (HasFatalFailure()) return;
    struct Choice {
        int tab;
        int id;
        int row;       // a list's item picked
        bool checked;  // a box's state after the click
    };
    std::vector<Choice> choices;
    for (int tab : kPageRebuildOrder) {
        if (!TabHoldsSetInputs(tab)) continue;
        CParDialog* page = GetPage(tab);
        if (!page || !page->IsWindow()) continue;
        View()->SelectPage(tab, 0);
        const auto handledLists = page->MappedIds(plat::CBN_SELCHANGE);
        const auto handledBoxes = page->MappedIds(plat::BN_CLICKED);
        const auto handled = [](const std::vector<int>& ids, int id) {
            return std::find(ids.begin(), ids.end(), id) != ids.end();
        };
        for (QWidget* w : page->TemplateRoot()->findChildren<QWidget*>()) {
            const int id = plat::ControlId(w);
            if (id <= 0 || !w->isEnabled() || !w->isVisibleTo(page->TemplateRoot())) continue;
            if (auto* combo = qobject_cast<QComboBox*>(w)) {
                if (combo->isEditable() || combo->count() < 2 || handled(handledLists, id)) continue;
                const int row = (combo->currentIndex() + 1) % combo->count();
                combo->setCurrentIndex(row);
                emit combo->activated(row);
                choices.push_back({tab, id, row, false});
            } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
                if (handled(handledBoxes, id)) continue;
                box->click();
                choices.push_back({tab, id, -1, box->isChecked()});
            }
        }
    }
    ASSERT_GE(choices.size(), 10u);
    const auto expectShown = [&](const char* after) {
        for (const Choice& c : choices) {
            CParDialog* page = GetPage(c.tab);
            QWidget* control = page ? page->GetDlgItem(c.id) : nullptr;
            ASSERT_NE(control, nullptr) << c.id;
            if (auto* combo = qobject_cast<QComboBox*>(control)) {
                EXPECT_EQ(combo->currentIndex(), c.row) << "list " << c.id << " of tab " << c.tab << " after " << after;
            } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
                EXPECT_EQ(box->isChecked(), c.checked) << "box " << c.id << " of tab " << c.tab << " after " << after;
            }
        }
    };
    View()->OnSelchangeTab(false);
    expectShown("a tab change");
    ASSERT_TRUE(ReadAllJob().IsRunning());
    ASSERT_TRUE(m_frame->Router().Execute(ID_LANG_ENGLISH));
    ASSERT_EQ(UiLanguage().Language(), LANG_ENGLISH);
    expectShown("the language switch");
    ASSERT_TRUE(ReadAllJob().IsRunning());
    EndRead(Ending::Cancelled);
    if (HasFatalFailure()) return;
    expectShown("the read's end");
    View()->OnUpdate(nullptr, 0);
    View()->OnUpdate(nullptr, 1);
    expectShown("the store and a load");
}

// Hiding or showing the explorer pane reloads the pages: text typed and not left is stored
// first; during a read (the store refused) it stays in its input for the store after.
TEST_F(TypedSurvivesReloads, TogglingTheExplorerKeepsWhatWasTyped) {
    for (const bool hide : {true, false})
        for (const bool duringRead : {false, true})
            for (const Input& in : Inputs()) {
                SCOPED_TRACE(testing::Message()
                             << (hide ? "hide" : "show") << (duringRead ? ", during a read" : "") << ", " << in.name);
                NewFrame();
                if (!hide) {
                    ASSERT_TRUE(m_frame->Router().Execute(ID_EXPLORER));  // hidden first
                }
                if (duringRead) StartRead();
                if (HasFatalFailure()) return;
                Type(in, false);
                if (HasFatalFailure()) return;
                ASSERT_TRUE(m_frame->Router().Execute(ID_EXPLORER));
                ASSERT_NE(Edit(in), nullptr);
                EXPECT_EQ(Edit(in)->text(), QString::fromLatin1(in.typed));
                if (!duringRead) {
                    EXPECT_TRUE(in.setHoldsTyped());
                    EXPECT_TRUE(doc->HasUnsavedChanges());
                    continue;
                }
                EXPECT_FALSE(in.setHoldsTyped());
                EndRead(Ending::Cancelled);
                if (HasFatalFailure()) return;
                ExpectTypedKeptAndStored(in);
            }
}

// Hiding or showing the explorer pane during a read loads the navigation pane's tag field from
// the set the read is filling: that is a load like the pages', not text the user typed. Once the
// read that does not complete gives the user's set back, the field shows its tag, and a store
// leaves the tag as it is (it must not take the tag the read had got so far).
TEST_F(TypedSurvivesReloads, TogglingTheExplorerDuringAReadTypesNoTag) {
    const QString tag = QStringLiteral("TAG 7");
    for (const bool hide : {true, false}) {
        SCOPED_TRACE(hide ? "hide" : "show");
        NewFrame();
        StoreActuatorTag(tag);
        View()->OnUpdate(nullptr, 1);
        if (!hide) {
            ASSERT_TRUE(m_frame->Router().Execute(ID_EXPLORER));  // hidden first
        }
        StartRead();
        if (HasFatalFailure()) return;
        ASSERT_NE(ActuatorTagText().toStdString(), tag.toStdString()) << "the read has not replaced the tag yet";
        ASSERT_TRUE(m_frame->Router().Execute(ID_EXPLORER));
        EndRead(Ending::Cancelled);
        if (HasFatalFailure()) return;
        ASSERT_EQ(ActuatorTagText().toStdString(), tag.toStdString());
        const auto* field = m_frame->GetInfoView()->GetDlgItemAs<QLineEdit>(CInfoView::IDC_TAG);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text().toStdString(), tag.toStdString());
        View()->OnUpdate(nullptr, 0);
        EXPECT_EQ(FixedText(g_ParameterSet.szActuatorTag, kActuatorTagLength).toStdString(),
                  tag.leftJustified(kActuatorTagLength).toStdString());
    }
}

// A number typed before a job that does not replace the set (the transmitter read of the
// exchange dialog) and left with Tab: the page takes it into its own value and shows it again
// as its own, but the set gets it only at the next store, which the job's start does not make.
// A tab change or a language switch while the job holds the set loads the pages from the set
// and must not take the number back; once the job is done, the store takes it.
TEST_F(TypedSurvivesReloads, ANumberTheFieldTookBeforeAJobSurvivesLoadsDuringIt) {
    constexpr unsigned kJobReadTransmitter = 22;
    const Input in{"warning temperature (number)", kTabSicherheit, sicherheit::IDC_MOTOR_WARN, "0",
                   [] { return g_ParameterSet.byMotorTempWarning == 0; }};
    for (const bool languageSwitch : {false, true}) {
        SCOPED_TRACE(languageSwitch ? "language switch" : "tab change");
        NewFrame();
        Type(in, true);
        if (HasFatalFailure()) return;
        ASSERT_FALSE(in.setHoldsTyped());
        ForgetJobOutcome(kJobReadTransmitter);
        ASSERT_TRUE(g_JobDispatcher.StartJob(kJobReadTransmitter, 0));
        ASSERT_TRUE(CJobDispatcher::IsBusy());
        if (languageSwitch) {
            ASSERT_TRUE(m_frame->Router().Execute(ID_LANG_ENGLISH));
            ASSERT_EQ(UiLanguage().Language(), LANG_ENGLISH);
        } else {
            View()->SelectPage(kTabAntriebsinfo, 0);
        }
        ASSERT_NE(Edit(in), nullptr);
        EXPECT_EQ(Edit(in)->text(), QString::fromLatin1(in.typed));
        RunUntilIdle();
        EXPECT_EQ(LastOutcomeOfJob(kJobReadTransmitter).result, kJobDone);
        ExpectTypedKeptAndStored(in);
    }
}

// "Bestelldaten" writes a new order number (job 9); typed during it and left with Tab, the
// store refused while the job holds the set: the write fails (the link lost), the set takes its
// order number back and the pages show it again, and the typed text stays for the next store.
TEST_F(TypedSurvivesReloads, AnOrderNumberWriteThatFailsKeepsWhatWasTypedDuringIt) {
    constexpr unsigned kJobFactoryData = 9;
    for (const Input& in : Inputs()) {
        SCOPED_TRACE(in.name);
        NewFrame();
        BeginOrderNumberChange();
        OrderNumberChangeMade();
        g_nFactoryWriteMode = 0;
        ForgetJobOutcome(kJobFactoryData);
        ASSERT_TRUE(g_JobDispatcher.StartJob(kJobFactoryData, 0));
        ASSERT_TRUE(CJobDispatcher::IsBusy());
        Type(in, true);
        if (HasFatalFailure()) return;
        EXPECT_FALSE(in.setHoldsTyped());
        LoseLink();
        RunUntilIdle();
        EXPECT_EQ(LastOutcomeOfJob(kJobFactoryData).result, kJobFailed);
        EXPECT_FALSE(OrderNumberChangePending());
        ExpectTypedKeptAndStored(in);
    }
}

}  // namespace typed_survives_reloads_test

#endif
