// The order-number change dialog (template 305): which new numbers it refuses and at which
// position, the enabling of its controls, and the read and write jobs it starts and waits for
// on the fake clock (jobs 1 and 9 are stand-ins that run until the test ends them; the real
// jobs against the simulated actuator are in test_ordernumber_sim.cpp).

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <vector>

#include "dialogs/DiaBestelldatenAendern.h"
#include "jobs/JobDispatcher.h"
#include "jobs/JobResult.h"
#include "jobs/OrderNumberChange.h"
#include "jobs/WriteJobs.h"
#include "model/Globals.h"
#include "model/OrderNumber.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "model/VariantFlags.h"
#include "platform/GuiTestApp.h"
#include "platform/MessageBox.h"
#include "platform/Strings.h"
#include "platform/TickClock.h"
#include "platform/Timers.h"
#include "support/FakeTickClock.h"
#include "support/ManualTimers.h"
#include "support/MessageRecorder.h"
#include "support/TestPaths.h"

namespace ordernumber_dialog_test {

namespace {

using Dlg = CDiaBestelldatenAendern;

// The stored number every test starts from. Its fourth character '7' marks the VELOR generation,
// which the conflict cases below rely on.
const QString kActuator = QStringLiteral("8QA73015EB204AB1");

void Store(const QString& number) {
    // The whole array is cleared first, so a shorter number leaves no characters of a longer one
    // behind.
    std::fill(std::begin(g_ParameterSet.szOrderNumber), std::end(g_ParameterSet.szOrderNumber), u'\0');
    for (qsizetype i = 0; i < number.size() && i < 16; ++i) g_ParameterSet.szOrderNumber[i] = number.at(i).unicode();
}
QString Stored() {
    // Reads up to the first null unit, which is what Store and the dialog leave in the array.
    return QString::fromUtf16(g_ParameterSet.szOrderNumber);
}
// kActuator with the 1-based positions changed.
QString With(std::initializer_list<std::pair<int, char16_t>> changes) {
    QString s = kActuator;
    // Positions are 1-based, so With({{16, u'7'}}) replaces the last character, at index 15.
    for (auto [pos, c] : changes) s[pos - 1] = QChar(c);
    return s;
}

class OrderNumberDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        // XDG_CONFIG_HOME is pointed at the temporary m_profile, so configuration read or written
        // under it during the test goes to a directory QTemporaryDir removes. TearDown restores
        // the old value.
        m_oldXdg = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_profile.path().toUtf8());
        // The globals are process-wide, so they are saved here and restored in TearDown for the
        // other tests.
        m_savedSet = g_ParameterSet;
        m_savedFlags = g_VariantFlags;
        g_ParameterSet = ParameterSet{};
        g_VariantFlags = VariantFlags{};
        g_bReducedSwitchingCycles = g_bMagneticTravelSensor = 0;
        g_bComBusy = g_bJobActive = g_bCyclicUpdate = 0;
        g_nPollPeriod = 40;
        // Clears any job state left by an earlier test before jobs are registered.
        g_JobDispatcher.ResetState();
        // The number must be stored before DecodeOrderNumber, which reads it from the set, so that
        // the variant flags match kActuator before any dialog is built.
        Store(kActuator);
        m_doc = std::make_unique<CParDoc>();
        m_doc->DecodeOrderNumber();
        // Jobs 1 and 9 only record who started them, the dispatcher's argument, the factory write
        // mode and the stored number at that moment. They set g_bComBusy, so the job counts as
        // running until EndJob clears it.
        for (unsigned job : {1u, 9u}) {
            g_JobDispatcher.RegisterJob(job, [this](unsigned id) {
                started.push_back({id, g_JobDispatcher.m_nJobArgument, g_nFactoryWriteMode, Stored()});
                g_bComBusy = 1;
            });
        }
    }
    // The registered lambdas capture this, so they are replaced with empty ones before the fixture
    // goes away.
    void TearDown() override {
        g_JobDispatcher.RegisterJob(1, {});
        g_JobDispatcher.RegisterJob(9, {});
        g_JobDispatcher.ResetState();
        g_bComBusy = g_bJobActive = 0;
        g_ParameterSet = m_savedSet;
        g_VariantFlags = m_savedFlags;
        qputenv("XDG_CONFIG_HOME", m_oldXdg);
    }
    // The stand-in job `job` ends with `done`, recorded as a job records its end.
    void EndJob(int done, unsigned job) {
        // As the write job's end does: a write that failed takes its order number back.
        if (job == CWriteJobs::kJobFactoryData) EndOrderNumberChange(done != CJobDispatcher::kJobFinished);
        // The outcome is recorded and m_nJobDone set before g_bComBusy is cleared. The dialog's
        // next timer tick then sees a finished job together with its result.
        RecordJobOutcome({job, done, 0});
        g_JobDispatcher.m_nJobDone = done;
        g_bComBusy = 0;
    }
    static void Click(Dlg& dlg, int id) { dlg.GetDlgItemAs<QAbstractButton>(id)->click(); }
    static bool Enabled(Dlg& dlg, int id) { return dlg.GetDlgItem(id)->isEnabled(); }
    // The user types `text` into the new-number field.
    static void Type(Dlg& dlg, const QString& text) {
        auto* edit = dlg.GetDlgItemAs<QLineEdit>(Dlg::IDC_EDIT_NEW_NUMBER);
        // setText alone does not emit textEdited, which Qt sends only for user edits, so it is
        // emitted by hand to reach the dialog's handler.
        edit->setText(text);
        Q_EMIT edit->textEdited(text);
    }
    static bool Editable(Dlg& dlg) {
        // The edit field and the Write button must always be enabled together. A mismatch fails
        // the test even when only the edit's state is returned.
        const bool on = Enabled(dlg, Dlg::IDC_EDIT_NEW_NUMBER);
        EXPECT_EQ(Enabled(dlg, Dlg::IDC_BUTTON_WRITE), on);
        return on;
    }
    int Run(Dlg& dlg, std::function<void()> act) {
        // The same pattern as in the order-data test: act runs inside the dialog's modal loop and
        // must end it.
        QTimer::singleShot(0, &dlg, [act] { act(); });
        return dlg.DoModal();
    }
    // The tests treat a set carrying kValidMarker as complete, and without it only reading is
    // expected to be possible.
    void MarkValid() { g_ParameterSet.byValidMarker = kValidMarker; }

    // One recorded job start. The defaulted == compares all four fields, so a test checks the
    // argument, mode and stored number as well as the job id.
    struct Start {
        unsigned job;
        int value;
        int factoryMode;
        QString orderNumber;
        bool operator==(const Start&) const = default;
    };
    std::vector<Start> started;
    std::unique_ptr<CParDoc> m_doc;
    plat::FakeTickClock clock;
    // Timers fire only when a test calls timers.Advance(clock, …), which also moves the clock, so
    // the dialog's polling runs in steps the test controls.
    plat::ManualTimers timers;
    // Collects the message boxes the dialog raises, so tests can check their ids, text and flags.
    plat::MessageRecorder messages;
    ParameterSet m_savedSet{};
    VariantFlags m_savedFlags{};
    QTemporaryDir m_profile;
    QByteArray m_oldXdg;
};

TEST_F(OrderNumberDialogTest, ConflictNamesThePositionThatOutranksTheOthers) {
    struct Case {
        QString number;
        std::function<void(VariantFlags&)> flags;
        // The position FindOrderNumberConflict should report, with 0 meaning the number is
        // accepted.
        int position;
    };
    auto none = [](VariantFlags&) {};
    const Case cases[] = {
        {kActuator, none, 0},
        {With({{6, u'8'}, {9, u'D'}, {10, u'K'}, {11, u'0'}, {16, u'6'}}), none, 0},
        {With({{16, u'7'}}), none, 16},
        {With({{16, u'7'}, {14, u'X'}, {13, u'1'}, {3, u'Z'}}), none, 16},
        {kActuator.left(15), none, 16},  // too short: the 16th character is missing
        {With({{14, u'C'}}), none, 14},
        {With({{14, u'C'}, {13, u'1'}}), none, 14},
        {With({{14, u'M'}}), none, 0},
        {With({{14, u'C'}}), [](VariantFlags& f) { f.bProfibus = 1; }, 0},
        {With({{14, u'C'}}), [](VariantFlags& f) { f.bProfibus = f.bProfibusRedundant = 1; }, 14},
        {With({{14, u'D'}}), [](VariantFlags& f) { f.bProfibus = f.bProfibusRedundant = 1; }, 0},
        {With({{14, u'Q'}}), [](VariantFlags& f) { f.bModbus = f.bModbusTwoChannel = 1; }, 0},
        {With({{14, u'P'}}), [](VariantFlags& f) { f.bModbus = 1; }, 0},
        {With({{14, u'S'}}), [](VariantFlags& f) { f.bProfinet = 1; }, 14},
        {With({{14, u'S'}}), [](VariantFlags& f) { f.bProfinet = f.bProfinetS2 = 1; }, 0},
        {With({{13, u'2'}}), none, 13},
        {With({{13, u'2'}, {3, u'Z'}, {9, u'Z'}}), none, 13},
        // Among 3 to 11 the highest wrong position is named.
        {With({{3, u'Z'}, {9, u'Z'}}), none, 9},
        {With({{3, u'Z'}, {5, u'1'}, {11, u'4'}}), none, 11},
        {With({{3, u'B'}}), none, 3},             // VELOR: A, G, Q or F
        {With({{3, u'B'}, {4, u'5'}}), none, 0},  // older generation: A, B, C or G
        {With({{3, u'F'}, {4, u'5'}, {11, u'1'}}), none, 3},
        {With({{4, u'6'}}), none, 4},
        {With({{5, u'1'}}), none, 5},
        {With({{6, u'9'}}), none, 6},
        {With({{9, u'F'}}), none, 9},
        {With({{10, u'G'}}), none, 10},
        {With({{3, u'F'}}), none, 11},  // non-intrusive sensing ('2') not for type F
        {With({{3, u'F'}, {11, u'1'}}), none, 0},
        {With({{11, u'3'}}), [](VariantFlags& f) { f.bLinear = 1; }, 11},
        {With({{11, u'2'}}), [](VariantFlags& f) { f.bLinear = 1; }, 0},
        // The prefix, the digits at 7, 8 and 12 and the letter at 15 take nothing else, and
        // never a character outside ASCII (it would reach the actuator as its low byte).
        {With({{1, u'X'}}), none, 1},
        {With({{2, u'q'}}), none, 2},
        {With({{7, u'A'}}), none, 7},
        {With({{7, u'\u0130'}}), none, 7},
        {With({{8, u'x'}}), none, 8},
        {With({{12, u'\u0660'}}), none, 12},  // an Arabic-Indic zero is no digit here
        {With({{15, u'b'}}), none, 15},
        {With({{15, u'\u00C4'}}), none, 15},
        {With({{1, u'X'}, {12, u'A'}}), none, 12},
        {With({{1, u'X'}, {14, u'C'}}), none, 14},
    };
    // Flags are reset per case, so only that case's lambda decides which bus variant the check
    // sees.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number.toStdString());
        g_VariantFlags = VariantFlags{};
        c.flags(g_VariantFlags);
        // The stored kActuator is passed as the reference the new number is checked against.
        EXPECT_EQ(FindOrderNumberConflict(c.number, g_ParameterSet.szOrderNumber), c.position);
    }
}

TEST_F(OrderNumberDialogTest, WithoutACompleteSetOnlyReadingIsPossibleUntilAReadSucceeds) {
    // Without MarkValid the set is incomplete, so this dialog starts with only the Read button
    // usable.
    g_VariantFlags.bProfibus = 1;
    Dlg dlg(m_doc.get());
    Run(dlg, [&] {
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_EDIT_ACTUATOR_NUMBER), QStringLiteral("8QA7301-5EB20-4AB1"));
        EXPECT_TRUE(dlg.GetDlgItemText(Dlg::IDC_EDIT_NEW_NUMBER).isEmpty());
        EXPECT_FALSE(Editable(dlg));
        for (int id : {Dlg::IDC_CHECK_REDUCED_CYCLES, Dlg::IDC_CHECK_MAGNETIC_SENSOR, Dlg::IDC_CHECK_FIBRE_OPTIC})
            EXPECT_FALSE(Enabled(dlg, id)) << id;

        // A read refused because a job runs starts nothing and waits for nothing.
        g_bJobActive = 1;
        Click(dlg, Dlg::IDC_BUTTON_READ);
        EXPECT_TRUE(started.empty());
        EXPECT_FALSE(dlg.IsTimerRunning(Dlg::kTimerRead));
        g_bJobActive = 0;

        Click(dlg, Dlg::IDC_BUTTON_READ);
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0].job, 1u);
        // The argument 45 is what the read is expected to hand job 1.
        EXPECT_EQ(started[0].value, 45);
        // The read delivers another actuator's number and a complete set.
        Store(QStringLiteral("8QC53025DB103CA2"));
        MarkValid();
        // The job is still busy after this time, so the shown number must not change yet.
        timers.Advance(clock, 1000);
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_EDIT_ACTUATOR_NUMBER), QStringLiteral("8QA7301-5EB20-4AB1"));
        EndJob(CJobDispatcher::kJobFinished, 1);
        // The next tick after the job ends stops the read timer, takes the new number into both
        // fields and unlocks editing.
        timers.Advance(clock, 200);
        EXPECT_FALSE(dlg.IsTimerRunning(Dlg::kTimerRead));
        EXPECT_EQ(dlg.ActuatorOrderNumber(), QStringLiteral("8QC53025DB103CA2"));
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_EDIT_ACTUATOR_NUMBER), QStringLiteral("8QC5302-5DB10-3CA2"));
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_EDIT_NEW_NUMBER), QStringLiteral("8QC5302-5DB10-3CA2"));
        EXPECT_TRUE(Editable(dlg));
        Click(dlg, plat::IDOK);
    });
}

// Nothing sends the equipment to the actuator: the boxes show the flags and stay disabled,
// whatever the number and the actuator.
TEST_F(OrderNumberDialogTest, EquipmentCheckBoxesOnlyShowTheFlags) {
    // The set is complete here, yet the boxes must still stay disabled.
    MarkValid();
    struct Case {
        QString typed;
        int reduced, fibre, modbus;
    };
    const Case cases[] = {
        {QStringLiteral("8QA5501-5EB20-4AB1"), 1, 0, 1},
        {QStringLiteral("8QA5001-5EB20-4AB1"), 0, 1, 0},
        {QStringLiteral("8QA7001-5EB20-4AB1"), 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // The flags are not reset between cases, so each one sets modbus explicitly.
        g_VariantFlags.bModbus = c.modbus;
        g_bReducedSwitchingCycles = c.reduced;
        // The case whose fibre box is expected ticked gets 0x0002 in the equipment word, and the
        // others get 0.
        g_ParameterSet.wEquipmentWord = c.fibre ? 0x0002 : 0;
        Dlg dlg(m_doc.get());
        Run(dlg, [&] {
            // Typing a number of another type or generation must neither enable the boxes nor
            // change their ticks.
            Type(dlg, c.typed);
            for (int id : {Dlg::IDC_CHECK_REDUCED_CYCLES, Dlg::IDC_TEXT_REDUCED_CYCLES, Dlg::IDC_CHECK_MAGNETIC_SENSOR,
                           Dlg::IDC_TEXT_MAGNETIC_SENSOR, Dlg::IDC_CHECK_FIBRE_OPTIC, Dlg::IDC_TEXT_FIBRE_OPTIC})
                EXPECT_FALSE(Enabled(dlg, id)) << id;
            EXPECT_EQ(dlg.IsDlgButtonChecked(Dlg::IDC_CHECK_REDUCED_CYCLES), c.reduced);
            EXPECT_EQ(dlg.IsDlgButtonChecked(Dlg::IDC_CHECK_FIBRE_OPTIC), c.fibre);
            Click(dlg, plat::IDOK);
        });
    }
}

TEST_F(OrderNumberDialogTest, RefusalsShowThePositionAndChangeNothing) {
    MarkValid();
    // Snapshot, so the equipment word can be compared after the dialog closes.
    const ParameterSet before = g_ParameterSet;
    Dlg dlg(m_doc.get());
    Run(dlg, [&] {
        // Typed without the dashes: nothing happens at all.
        Type(dlg, kActuator);
        Click(dlg, Dlg::IDC_BUTTON_WRITE);
        EXPECT_TRUE(messages.Shown().empty());

        // Position 13 changed to '2' conflicts at 13, as in the conflict table. FormatOrderNumber
        // adds the dashes the field expects.
        Type(dlg, FormatOrderNumber(With({{13, u'2'}})));
        Click(dlg, Dlg::IDC_BUTTON_WRITE);
        ASSERT_EQ(messages.ShownIds(), std::vector<unsigned>{10716});
        EXPECT_EQ(messages.Shown()[0].text,
                  QStringLiteral("Die 13.Stelle der Bestellnummer kann nicht in den Wert '2' abgeändert werden!"));
        // Masking with 0xF0 keeps only the icon part of the message flags.
        EXPECT_EQ(messages.Shown()[0].flags & 0xF0, plat::MB_ICONHAND);
        EXPECT_TRUE(started.empty());
        EXPECT_FALSE(dlg.IsTimerRunning(Dlg::kTimerWrite));
        EXPECT_TRUE(Editable(dlg));
        Click(dlg, plat::IDOK);
    });
    // Neither the stored number nor the equipment word may change after a refusal.
    EXPECT_EQ(Stored(), kActuator);
    EXPECT_EQ(g_ParameterSet.wEquipmentWord, before.wEquipmentWord);
}

TEST_F(OrderNumberDialogTest, WriteSendsTheNewNumberAndKeepsItOnlyWhenTheJobSucceeds) {
    for (int done : {CJobDispatcher::kJobFinished, CJobDispatcher::kJobFailed}) {
        SCOPED_TRACE(done);
        // Each pass starts again from kActuator, because a finished write in the first pass leaves
        // the new number stored.
        Store(kActuator);
        m_doc->DecodeOrderNumber();
        MarkValid();
        g_VariantFlags.bProfibus = 1;
        g_ParameterSet.wEquipmentWord = 0x0001;
        // A mode left at 1 must not reach the write: the recorded start below expects mode 0.
        g_nFactoryWriteMode = 1;  // left over from the service page
        started.clear();
        const QString wanted = With({{3, u'G'}, {6, u'1'}});  // small part-turn
        Dlg dlg(m_doc.get());
        Run(dlg, [&] {
            Type(dlg, FormatOrderNumber(wanted));
            Click(dlg, Dlg::IDC_BUTTON_WRITE);
            // Job 9 must start with argument 0 and mode 0, with the wanted number already in the
            // set when it starts.
            ASSERT_EQ(started, (std::vector<Start>{{9, 0, 0, wanted}}));
            EXPECT_EQ(g_nJobStartTick, clock.Now());
            EXPECT_TRUE(g_VariantFlags.bSmallPartTurn);  // decoded before the write
            EXPECT_EQ(g_ParameterSet.wEquipmentWord, 0x0001);
            EXPECT_FALSE(Editable(dlg));

            // The job is still busy, so the write timer keeps polling.
            timers.Advance(clock, 1000);
            EXPECT_TRUE(dlg.IsTimerRunning(Dlg::kTimerWrite));
            // On failure, EndJob takes the order number back before the dialog's next tick.
            EndJob(done, 9);
            timers.Advance(clock, 200);
            EXPECT_FALSE(dlg.IsTimerRunning(Dlg::kTimerWrite));
            EXPECT_TRUE(Editable(dlg));
            // After a failure the dialog shows the actuator's old number again.
            const QString shown = done == CJobDispatcher::kJobFinished ? wanted : kActuator;
            EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_EDIT_ACTUATOR_NUMBER), FormatOrderNumber(shown));
            Click(dlg, plat::IDOK);
        });
        if (done == CJobDispatcher::kJobFinished) {
            EXPECT_EQ(Stored(), wanted);
            EXPECT_EQ(dlg.ActuatorOrderNumber(), wanted);
        } else {
            // The actuator keeps its number: the set and the derived flags go back with it.
            EXPECT_EQ(Stored(), kActuator);
            EXPECT_EQ(dlg.ActuatorOrderNumber(), kActuator);
            EXPECT_TRUE(g_VariantFlags.bRotary);
            EXPECT_FALSE(g_VariantFlags.bSmallPartTurn);
        }
        // The equipment word passes through the write untouched in both outcomes.
        EXPECT_EQ(g_ParameterSet.wEquipmentWord, 0x0001);
    }
}

TEST_F(OrderNumberDialogTest, WriteWhileAJobRunsChangesNothing) {
    MarkValid();
    Dlg dlg(m_doc.get());
    Run(dlg, [&] {
        g_bCyclicUpdate = 1;  // StartJob would refuse
        // A finished result is already set, yet a refused write must not take the typed number
        // from it.
        g_JobDispatcher.m_nJobDone = CJobDispatcher::kJobFinished;
        Type(dlg, FormatOrderNumber(With({{6, u'1'}})));
        Click(dlg, Dlg::IDC_BUTTON_WRITE);
        EXPECT_TRUE(started.empty());
        // Gives the dialog's timers time to run, to show that nothing follows the refused write.
        timers.Advance(clock, 400);
        g_bCyclicUpdate = 0;
        Click(dlg, plat::IDOK);
    });
    EXPECT_EQ(Stored(), kActuator);
    EXPECT_EQ(dlg.ActuatorOrderNumber(), kActuator);
}

TEST_F(OrderNumberDialogTest, UsableTypeGroupsFollowGenerationAndControlType) {
    struct Case {
        QString number;
        // reduced sets g_bReducedSwitchingCycles. It changes the usable text for "8QA55…" from
        // 10728 to 10727.
        int reduced;
        unsigned textId;
    };
    const Case cases[] = {
        {QStringLiteral("8QA70015EB204AB1"), 0, 10723}, {QStringLiteral("8QA73015EB204AB1"), 0, 10724},
        {QStringLiteral("8QA75015EB204AB1"), 0, 10725}, {QStringLiteral("8QA78015EB204AB1"), 0, 10726},
        {QStringLiteral("8QA50015EB204AB1"), 0, 10727}, {QStringLiteral("8QA55015EB204AB1"), 1, 10727},
        {QStringLiteral("8QA55015EB204AB1"), 0, 10728}, {QStringLiteral("8QA58015EB204AB1"), 0, 10729},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number.toStdString());
        // Cleared before each decode, so no earlier case's generation stays behind.
        g_ParameterSet.bNewGeneration = 0;
        g_VariantFlags = VariantFlags{};
        Store(c.number);
        m_doc->DecodeOrderNumber();
        // Set after decoding and before the dialog is built, which then ticks the reduced-cycles
        // box from it.
        g_bReducedSwitchingCycles = c.reduced;
        Dlg dlg(m_doc.get());
        Run(dlg, [&] {
            EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_EDIT_USABLE), plat::LoadResString(c.textId));
            EXPECT_EQ(dlg.IsDlgButtonChecked(Dlg::IDC_CHECK_REDUCED_CYCLES), c.reduced);
            // One case is also saved as a screenshot of the dialog.
            if (c.textId == 10725) {
                const QString folder = plat::BuildPath(QStringLiteral("/screenshots"));
                QDir().mkpath(folder);
                dlg.grab().save(folder + QStringLiteral("/dialog_305.png"));
            }
            Click(dlg, plat::IDOK);
        });
    }
}

}  // namespace

}  // namespace ordernumber_dialog_test
