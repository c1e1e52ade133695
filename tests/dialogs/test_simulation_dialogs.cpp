// The two output-simulation dialogs on the document's simulation block: which combo forces
// which pair of bits, the analogue value in its units with "Original" and "Setzen", the release
// of every forced signal on opening, and the watch on the simulation job.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWheelEvent>
#include <functional>
#include <memory>

#include "dialogs/SimuLTAusgaengeDlg.h"
#include "dialogs/SimuProfibusTeleDlg.h"
#include "jobs/JobDispatcher.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "platform/GuiTestApp.h"
#include "platform/MessageBox.h"
#include "platform/TickClock.h"
#include "platform/Timers.h"
#include "support/FakeTickClock.h"
#include "support/ManualTimers.h"
#include "support/MessageRecorder.h"
#include "support/TestPaths.h"

namespace simulation_dialogs_test {

namespace {

using Lt = CSimuLTAusgaengeDlg;
using Pb = CSimuProfibusTeleDlg;

// Which dialog a case runs in, with the ids of its analogue controls.
struct DialogKind {
    // The name appears only in SCOPED_TRACE output and in the screenshot file name. The four ints
    // are the control ids of the analogue edit, the unit combo, the "Original" check box and the
    // "Setzen" button of that dialog.
    const char* name;
    int edit, unit, original, set;
    // Pointers to members pick the block word this dialog owns, so one loop body can read or
    // preset either dialog's analogue value and unit through Block().*kind->analog and
    // Block().*kind->unitWord.
    uint16_t SimulationBlock::*analog;
    uint32_t SimulationBlock::*unitWord;
};
// Run tells the two dialogs apart by this object's address. Any other DialogKind, even a copy of
// kLt, opens the 249 dialog.
const DialogKind kLt{"251",
                     Lt::IDC_EDIT_VALUE,
                     Lt::IDC_COMBO_UNIT,
                     Lt::IDC_CHECK_ORIGINAL,
                     Lt::IDC_BUTTON_SET,
                     &SimulationBlock::wAnalogLt,
                     &SimulationBlock::nUnitLt};
const DialogKind kPb{"249",
                     Pb::IDC_EDIT_VALUE,
                     Pb::IDC_COMBO_UNIT,
                     Pb::IDC_CHECK_ORIGINAL,
                     Pb::IDC_BUTTON_SET,
                     &SimulationBlock::wAnalogPb,
                     &SimulationBlock::nUnitPb};

// Each test gets a fresh document with initialised parameter globals, plus a dispatcher whose job
// state the dialogs read while they are open.
class SimulationDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        m_doc = std::make_unique<CParDoc>();
        m_doc->InitParameterGlobals();
        // The dialogs close when this reads failed (see the last job test). Starting every test
        // with the job running keeps them open until a test changes it.
        m_dispatcher.m_nJobDone = CJobDispatcher::kJobRunning;
    }
    // A reference, so tests can wipe the block with Block() = SimulationBlock{} or preset single
    // fields before or while a dialog runs.
    SimulationBlock& Block() { return m_doc->m_SimulationBlock; }

    // Runs `act` inside the modal dialog of `kind`; the dialog is closed afterwards if still open.
    int Run(const DialogKind& kind, const std::function<void(CSimuOutputDlg&)>& act) {
        // The queued call runs once DoModal's loop starts. If act already ended the dialog (a
        // refused OK followed by Cancel, or a failed job), EndDialog is skipped and DoModal
        // returns that earlier result.
        std::unique_ptr<CSimuOutputDlg> dlg;
        if (&kind == &kLt)
            dlg = std::make_unique<Lt>(m_doc.get(), nullptr, m_dispatcher);
        else
            dlg = std::make_unique<Pb>(m_doc.get(), nullptr, m_dispatcher);
        CSimuOutputDlg* d = dlg.get();
        // The timer's context is d, which lives until Run returns. So the call cannot fire after
        // Run has finished, and capturing act by reference holds.
        QTimer::singleShot(0, d, [d, &act] {
            act(*d);
            if (d->isVisible()) d->EndDialog(plat::IDOK);
        });
        return d->DoModal();
    }
    // setCurrentIndex emits only currentIndexChanged. Emitting activated by hand makes the pick
    // look like a user choice. The ASSERT returns from Pick only, not from the calling test.
    static void Pick(CSimuOutputDlg& dlg, int id, int index) {
        auto* combo = dlg.GetDlgItemAs<QComboBox>(id);
        ASSERT_TRUE(combo) << id;
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    static void Click(CSimuOutputDlg& dlg, int id) { dlg.GetDlgItemAs<QAbstractButton>(id)->click(); }
    // A synthetic focus-out sent straight to the edit runs the dialog's leave-the-edit handling
    // without moving real focus. AnalogueEntriesByUnit checks both this path and "Setzen".
    static void LeaveEdit(CSimuOutputDlg& dlg, int id) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(dlg.GetDlgItem(id), &out);
    }
    // mkpath does nothing when the folder exists, so every screenshot can call this.
    static QString ScreenshotFolder() {
        const QString folder = plat::BuildPath(QStringLiteral("/screenshots"));
        QDir().mkpath(folder);
        return folder;
    }

    std::unique_ptr<CParDoc> m_doc;
    CJobDispatcher m_dispatcher;
    // Records every message box shown, so tests can assert on the ids or on silence.
    plat::MessageRecorder m_boxes;
};

// One row per signal combo: the word it forces and the lower bit of its pair.
struct SignalRow {
    const DialogKind* kind;
    int ctrlId;
    SimWord word;
    // Lower bit of the signal's two-bit pair. The upper bit is bit + 1, which is why every table
    // below steps by 2.
    int bit;
};

// Builds 48 rows: 8 in the 251 dialog and 40 in the 249 dialog. Ids 1258 to 1261 occur in both
// dialogs, so lookups must also compare kind.
std::vector<SignalRow> SignalRows() {
    std::vector<SignalRow> rows;
    for (int n = 0; n < 8; ++n) rows.push_back({&kLt, 1258 + n, SimWord::Outputs, 2 * n});      // outputs 1-8
    // Ids 1241 to 1248 fill the upper half of the status word (bits 16 to 30). Ids 1249 to 1256
    // fill the lower half (bits 0 to 14).
    for (int k = 0; k < 8; ++k) rows.push_back({&kPb, 1241 + k, SimWord::Status, 16 + 2 * k});  // 7.0-7.7
    for (int k = 0; k < 8; ++k) rows.push_back({&kPb, 1249 + k, SimWord::Status, 2 * k});       // 8.0-8.7
    // The id list skips 1262, so from 1263 on the bit runs behind the id: 1263 takes bit 8 and
    // 1274 takes bit 30.
    const int fault1[16] = {1258, 1259, 1260, 1261, 1263, 1264, 1265, 1266,
                            1267, 1268, 1269, 1270, 1271, 1272, 1273, 1274};
    for (int k = 0; k < 16; ++k) rows.push_back({&kPb, fault1[k], SimWord::Fault1, 2 * k});
    // Ids 1275 to 1282 take bits 0 to 14, all within the 16-bit second fault word.
    for (int k = 0; k < 8; ++k) rows.push_back({&kPb, 1275 + k, SimWord::Fault2, 2 * k});
    return rows;
}

TEST_F(SimulationDialogTest, EachComboForcesItsOwnBitPair) {
    // The spot checks the plant's wiring depends on, before the whole table.
    const struct {
        int id;
        SimWord word;
        int bit;
    } spots[] = {{1241, SimWord::Status, 16}, {1248, SimWord::Status, 30}, {1249, SimWord::Status, 0},
                 {1256, SimWord::Status, 14}, {1263, SimWord::Fault1, 8},  {1275, SimWord::Fault2, 0}};
    // found takes the verdict of the last matching row. It stays false when no 249 row has the id,
    // so a missing or remapped entry fails.
    for (const auto& s : spots) {
        bool found = false;
        for (const SignalRow& r : SignalRows())
            if (r.kind == &kPb && r.ctrlId == s.id) found = r.word == s.word && r.bit == s.bit;
        EXPECT_TRUE(found) << s.id;
    }
    // One open dialog serves all of its rows in turn. The block is reset before each pick, so only
    // that pick's writes are seen.
    for (const DialogKind* kind : {&kLt, &kPb}) {
        SCOPED_TRACE(kind->name);
        Block() = SimulationBlock{};
        Run(*kind, [&](CSimuOutputDlg& dlg) {
            for (const SignalRow& r : SignalRows()) {
                if (r.kind != kind) continue;
                SCOPED_TRACE(r.ctrlId);
                // "high" sets exactly the pair, "low" keeps only the forcing bit, "orig."
                // releases it; nothing else in the block moves.
                for (int index : {1, 0, 2}) {
                    Block() = SimulationBlock{};
                    Pick(dlg, r.ctrlId, index);
                    // Worked example for id 1263 (bit 8): "high" gives 3 << 8 = 0x300, "low" gives
                    // 2 << 8 = 0x200, "orig." gives 0.
                    const uint32_t expected = index == 1 ? 3u << r.bit : index == 0 ? 2u << r.bit : 0u;
                    // All four words are checked, so a write into the wrong word, or into the
                    // right word at the wrong bit, fails.
                    for (SimWord w : {SimWord::Status, SimWord::Fault1, SimWord::Fault2, SimWord::Outputs})
                        EXPECT_EQ(SimWordValue(Block(), w), w == r.word ? expected : 0u) << index;
                    // A signal pick must never touch either analogue word.
                    EXPECT_EQ(Block().wAnalogLt | Block().wAnalogPb, 0u);
                }
            }
        });
    }
}

TEST_F(SimulationDialogTest, ReleasingAForcedSignalKeepsItsValueBit) {
    Run(kLt, [&](CSimuOutputDlg& dlg) {
        const int output3 = Lt::IDC_OUTPUT_FIRST + 2;
        // Output 1's pair is bits 0 to 1 and output 3's is bits 4 to 5. "high" adds 0x30, making
        // 0x33. Release clears only the upper bit of the pair, and the lower value bit stays.
        Block().wBinaryOutputs = 0x0003;  // output 1 forced high stays so
        Pick(dlg, output3, 1);
        EXPECT_EQ(Block().wBinaryOutputs, 0x0033);
        Pick(dlg, output3, 2);
        EXPECT_EQ(Block().wBinaryOutputs, 0x0013);  // 11 -> 01
        EXPECT_EQ(dlg.GetDlgItemAs<QComboBox>(output3)->currentText(), QStringLiteral("orig."));
    });
}

// Opening clears the upper bit of every pair and bit 15 of both analogue words. For example,
// 0xFFFFFFFF becomes 0x55555555, 0xAAAAAAAA holds only upper bits and becomes 0, and 0x0C0F
// becomes 0x0405.
TEST_F(SimulationDialogTest, OpeningReleasesEverySignalAndBothAnalogueValues) {
    Block().dwStatusWord = 0xFFFFFFFF;
    Block().dwFaultWord1 = 0xAAAAAAAA;
    Block().wFaultWord2 = 0xFFFF;
    Block().wBinaryOutputs = 0x0C0F;
    Block().wAnalogPb = 0x8000 | 6250;
    Block().wAnalogLt = 0x8000 | 29;
    Block().nUnitPb = 2;
    Block().nUnitLt = 0;
    // The second pass opens on an already released block and must leave the same values, so
    // releasing twice changes nothing.
    for (const DialogKind* kind : {&kLt, &kPb}) {
        SCOPED_TRACE(kind->name);
        Run(*kind, [&](CSimuOutputDlg& dlg) {
            for (const SignalRow& r : SignalRows()) {
                if (r.kind != kind) continue;
                auto* combo = dlg.GetDlgItemAs<QComboBox>(r.ctrlId);
                ASSERT_EQ(combo->count(), 3);
                EXPECT_EQ(combo->currentText(), QStringLiteral("orig.")) << r.ctrlId;
            }
            EXPECT_TRUE(dlg.IsDlgButtonChecked(kind->original));
            EXPECT_TRUE(dlg.GetDlgItemAs<QLineEdit>(kind->edit)->isReadOnly());
        });
        // Value bits, raw values and units stay.
        EXPECT_EQ(Block().dwStatusWord, 0x55555555u);
        EXPECT_EQ(Block().dwFaultWord1, 0u);
        EXPECT_EQ(Block().wFaultWord2, 0x5555u);
        EXPECT_EQ(Block().wBinaryOutputs, 0x0405u);
        EXPECT_EQ(Block().wAnalogPb, 6250u);
        EXPECT_EQ(Block().wAnalogLt, 29u);
    }
    // Unit 2 scales raw by 500: raw 6250 shows "12.5". The 249 combos read "nein" and "ja", where
    // the 251 combos read "low" and "high".
    Run(kPb, [&](CSimuOutputDlg& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(Pb::IDC_EDIT_VALUE), QStringLiteral("12.5"));
        EXPECT_EQ(dlg.GetDlgItemAs<QComboBox>(Pb::IDC_COMBO_UNIT)->currentIndex(), 2);
        EXPECT_EQ(dlg.GetDlgItemAs<QComboBox>(1249)->itemText(0), QStringLiteral("nein"));
        EXPECT_EQ(dlg.GetDlgItemAs<QComboBox>(1249)->itemText(1), QStringLiteral("ja"));
    });
    Run(kLt, [&](CSimuOutputDlg& dlg) {
        // Unit 0 scales raw by 100 with one decimal: raw 29 shows "0.3".
        EXPECT_EQ(dlg.GetDlgItemText(Lt::IDC_EDIT_VALUE), QStringLiteral("0.3"));
        EXPECT_EQ(dlg.GetDlgItemAs<QComboBox>(1258)->itemText(0), QStringLiteral("low"));
        EXPECT_EQ(dlg.GetDlgItemAs<QComboBox>(1258)->itemText(1), QStringLiteral("high"));
    });
    // A unit the dialog does not know: no text, no unit.
    Block().nUnitLt = 7;
    // Unit 7, preset just above, is not one of the three units.
    Run(kLt, [&](CSimuOutputDlg& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(Lt::IDC_EDIT_VALUE), QString());
        EXPECT_EQ(dlg.GetDlgItemAs<QComboBox>(Lt::IDC_COMBO_UNIT)->currentIndex(), -1);
    });
}

TEST_F(SimulationDialogTest, AnalogueEntriesByUnit) {
    const struct {
        int unit;
        const char* text;
        bool taken;
        uint16_t raw;       // stored when taken
        const char* shown;  // the edit afterwards when taken
    } cases[] = {
        {2, "12.5", true, 6250, "12.5"},  {1, "10000", true, 10000, "10000"}, {0, "0.29", true, 29, "0.3"},
        {0, "100", true, 10000, "100.0"}, {2, "20", true, 10000, "20.0"},     {1, " 7 ", true, 7, "7"},
        {1, "10001", false, 0, ""},       {2, "20.1", false, 0, ""},          {0, "-1", false, 0, ""},
        {0, "12,5", false, 0, ""},        {1, "abc", false, 0, ""},           {1, "", false, 0, ""},
    };
    // Raw values top out at 10000 in every unit. "10001" (unit 1) and "20.1" × 500 = 10050 (unit
    // 2) are refused, as are a negative value, a decimal comma, letters and an empty text.
    // Surrounding blanks are trimmed.
    for (const DialogKind* kind : {&kLt, &kPb}) {
        for (const auto& c : cases) {
            for (bool viaSet : {true, false}) {
                SCOPED_TRACE(std::string(kind->name) + " '" + c.text + "' unit " + std::to_string(c.unit) +
                             (viaSet ? " Setzen" : " leaving the edit"));
                Block() = SimulationBlock{};
                // The raw value 1234 is preset without bit 15, so the dialog opens with "Original"
                // ticked. The first click unticks it and sets bit 15, hence 0x8000 | 1234 on
                // refusal.
                Block().*kind->unitWord = uint32_t(c.unit);
                Block().*kind->analog = 1234;
                m_boxes.Clear();
                Run(*kind, [&](CSimuOutputDlg& dlg) {
                    Click(dlg, kind->original);  // simulate the value
                    const QString before = dlg.GetDlgItemText(kind->edit);
                    dlg.SetDlgItemText(kind->edit, QString::fromUtf8(c.text));
                    if (viaSet)
                        Click(dlg, kind->set);
                    else
                        LeaveEdit(dlg, kind->edit);
                    // A taken value is stored with bit 15 and shown again in the unit's own
                    // format. For example, "100" in unit 0 becomes raw 10000, shown as "100.0".
                    if (c.taken) {
                        EXPECT_EQ(Block().*kind->analog, 0x8000 | c.raw);
                        EXPECT_EQ(dlg.GetDlgItemText(kind->edit), QString::fromUtf8(c.shown));
                        EXPECT_TRUE(m_boxes.Shown().empty());
                        // This returns from the lambda only; Run then closes the dialog.
                        return;
                    }
                    EXPECT_EQ(Block().*kind->analog, 0x8000 | 1234);
                    // Only "Setzen" complains (box 10365) and keeps the bad text selected for
                    // correction. Leaving the edit silently puts back the text shown for the
                    // stored value.
                    if (viaSet) {
                        EXPECT_EQ(m_boxes.ShownIds(), std::vector<unsigned>{10365});
                        auto* edit = dlg.GetDlgItemAs<QLineEdit>(kind->edit);
                        EXPECT_EQ(edit->text(), QString::fromUtf8(c.text));
                        EXPECT_EQ(edit->selectedText(), edit->text());
                    } else {
                        EXPECT_TRUE(m_boxes.Shown().empty());
                        EXPECT_EQ(dlg.GetDlgItemText(kind->edit), before);
                    }
                });
            }
        }
    }
}

TEST_F(SimulationDialogTest, UnitChangeShowsTheSameRawValue) {
    Block().nUnitPb = 2;
    Run(kPb, [&](CSimuOutputDlg& dlg) {
        Click(dlg, Pb::IDC_CHECK_ORIGINAL);
        dlg.SetDlgItemText(Pb::IDC_EDIT_VALUE, QStringLiteral("12.5"));
        Click(dlg, Pb::IDC_BUTTON_SET);
        // The edit shows the raw value in the chosen unit: 6250 is 62.5 at 100 per unit, 6250 at 1
        // per unit and 12.5 at 500 per unit.
        ASSERT_EQ(Block().wAnalogPb, 0x8000 | 6250);
        const struct {
            int unit;
            const char* shown;
        } steps[] = {{0, "62.5"}, {1, "6250"}, {2, "12.5"}};
        for (const auto& s : steps) {
            Pick(dlg, Pb::IDC_COMBO_UNIT, s.unit);
            EXPECT_EQ(dlg.GetDlgItemText(Pb::IDC_EDIT_VALUE), QString::fromUtf8(s.shown));
            EXPECT_EQ(Block().nUnitPb, uint32_t(s.unit));
            EXPECT_EQ(Block().wAnalogPb, 0x8000 | 6250);
        }
        // 14 shown as "0.1" %: switching units never rounds the raw value.
        Pick(dlg, Pb::IDC_COMBO_UNIT, 0);
        dlg.SetDlgItemText(Pb::IDC_EDIT_VALUE, QStringLiteral("0.14"));
        Click(dlg, Pb::IDC_BUTTON_SET);
        // Raw 14 in unit 0 shows "0.1". Going through unit 2 and then unit 1 shows "14" again, so
        // the rounded text is never written back into the block.
        EXPECT_EQ(Block().wAnalogPb, 0x8000 | 14);
        EXPECT_EQ(dlg.GetDlgItemText(Pb::IDC_EDIT_VALUE), QStringLiteral("0.1"));
        Pick(dlg, Pb::IDC_COMBO_UNIT, 2);
        Pick(dlg, Pb::IDC_COMBO_UNIT, 1);
        EXPECT_EQ(dlg.GetDlgItemText(Pb::IDC_EDIT_VALUE), QStringLiteral("14"));
    });
    EXPECT_TRUE(m_boxes.Shown().empty());
}

TEST_F(SimulationDialogTest, OriginalSwitchesBit15AndTheEdit) {
    for (const DialogKind* kind : {&kLt, &kPb}) {
        SCOPED_TRACE(kind->name);
        Block() = SimulationBlock{};
        // Without bit 15 the dialog opens with "Original" ticked, so each click below toggles it.
        Block().*kind->analog = 4321;
        Run(*kind, [&](CSimuOutputDlg& dlg) {
            auto* edit = dlg.GetDlgItemAs<QLineEdit>(kind->edit);
            Click(dlg, kind->original);  // unticked: simulated, writable
            EXPECT_FALSE(dlg.IsDlgButtonChecked(kind->original));
            EXPECT_EQ(Block().*kind->analog, 0x8000 | 4321);
            EXPECT_FALSE(edit->isReadOnly());
            Click(dlg, kind->original);  // ticked: the actuator's own value, read-only
            EXPECT_EQ(Block().*kind->analog, 4321);
            EXPECT_TRUE(edit->isReadOnly());
        });
    }
}

// A wheel turn over a combo that has no focus changes that combo's signal, not the focused one's.
TEST_F(SimulationDialogTest, WheelOnAnUnfocusedComboWritesThatCombo) {
    Run(kLt, [&](CSimuOutputDlg& dlg) {
        dlg.activateWindow();
        auto* focused = dlg.GetDlgItemAs<QComboBox>(1258);
        auto* turned = dlg.GetDlgItemAs<QComboBox>(1262);
        // Focus sits on output 1's combo, so the wheel goes to a combo without focus.
        focused->setFocus();
        // Combo 1262 is output 5 (1258 + 4, bits 8 to 9) and starts at "orig.", index 2. One wheel
        // notch up moves a QComboBox to the previous item, "high", giving 3 << 8 = 0x300.
        ASSERT_EQ(turned->currentIndex(), 2);
        const QPointF at(turned->width() / 2.0, turned->height() / 2.0);
        QWheelEvent wheel(at, turned->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(turned, &wheel);
        ASSERT_EQ(turned->currentIndex(), 1);
        EXPECT_EQ(Block().wBinaryOutputs, 0x0300);  // output 5 high, output 1 untouched
    });
}

TEST_F(SimulationDialogTest, OutputLabelsSplitAtTheLastSlash) {
    g_ParameterSet.byOutputSignal1 = 5;         // "Moment ZU/AUF erreicht", normally open
    g_ParameterSet.byOutputSignal2 = 1 | 0x80;  // "Endlage ZU", normally closed
    Run(kLt, [&](CSimuOutputDlg& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(Lt::IDC_LABEL_FIRST), QStringLiteral("1 - Moment ZU/AUF erreicht"));
        EXPECT_EQ(dlg.GetDlgItemText(Lt::IDC_CONTACT_FIRST), QStringLiteral("AS"));
        EXPECT_EQ(dlg.GetDlgItemText(Lt::IDC_LABEL_FIRST + 1), QStringLiteral("2 - Endlage ZU"));
        EXPECT_EQ(dlg.GetDlgItemText(Lt::IDC_CONTACT_FIRST + 1), QStringLiteral("RS"));
    });
}

// Job 18 giving up while the dialog is open: the next 200 ms look sees it and closes, so nobody
// takes the outputs for simulated. The job told the user at its give-up: the dialog adds no
// second box.
TEST_F(SimulationDialogTest, ClosesWhenTheSimulationJobFails) {
    // Time passes only through timers.Advance here. The dialog's job watch is stepped with it and
    // never by the wall clock.
    plat::FakeTickClock clock;
    plat::ManualTimers timers;
    for (const DialogKind* kind : {&kLt, &kPb}) {
        SCOPED_TRACE(kind->name);
        m_boxes.Clear();
        // The previous pass left the job failed, so each dialog must start again with it running.
        m_dispatcher.m_nJobDone = CJobDispatcher::kJobRunning;
        bool closedInTime = false;
        const int result = Run(*kind, [&](CSimuOutputDlg& dlg) {
            // A whole second with the job running must not close the dialog.
            timers.Advance(clock, 1000);
            EXPECT_TRUE(dlg.isVisible());
            m_dispatcher.m_nJobDone = CJobDispatcher::kJobFailed;
            timers.Advance(clock, CSimuOutputDlg::kJobWatchMs);
            closedInTime = !dlg.isVisible();
        });
        EXPECT_TRUE(closedInTime);
        // Closing on a failed job ends the dialog with IDCANCEL, and Run's EndDialog is skipped
        // because the dialog is already hidden.
        EXPECT_EQ(result, plat::IDCANCEL);
        EXPECT_TRUE(m_boxes.Shown().empty());
    }
}

TEST_F(SimulationDialogTest, Screenshots) {
    g_ParameterSet.byOutputSignal1 = 5;
    Block().nUnitLt = 2;
    Block().nUnitPb = 0;
    for (const DialogKind* kind : {&kLt, &kPb}) {
        Run(*kind, [&](CSimuOutputDlg& dlg) {
            // Each dialog forces its first signal high and simulates 12.5 in its unit. That is raw
            // 6250 in the 251 dialog (unit 2) and raw 1250 in the 249 dialog (unit 0), both in
            // range, so no box may appear.
            Pick(dlg, kind == &kLt ? 1260 : 1241, 1);
            Click(dlg, kind->original);
            dlg.SetDlgItemText(kind->edit, QStringLiteral("12.5"));
            Click(dlg, kind->set);
            dlg.grab().save(ScreenshotFolder() + QStringLiteral("/dialog_%1.png").arg(QString::fromLatin1(kind->name)));
        });
    }
    EXPECT_TRUE(m_boxes.Shown().empty());
}

}  // namespace

}  // namespace simulation_dialogs_test
