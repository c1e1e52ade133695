// The time-control dialog: how the ten rows of g_TimerControlTable are shown, what OK stores
// and what Cancel leaves alone; and the record access to the rows in the parameter set.

#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <array>
#include <cstring>
#include <functional>

#include "controls/OwnComboBox.h"
#include "controls/OwnControls.h"
#include "dialogs/DiaZeitsteuerungEinst.h"
#include "model/ParameterSet.h"
#include "model/TimerControlTable.h"
#include "platform/GuiTestApp.h"
#include "support/TestPaths.h"

namespace timectl_dialog_test {

namespace {

using Row = TimerControlTable;
constexpr int kRows = CDiaZeitsteuerungEinst::kRows;

// The dialog with a fixed time of day (seconds included, which must never be stored).
class TestDialog : public CDiaZeitsteuerungEinst {
public:
    QTimeEdit* Picker(int row) const { return GetDlgItemAs<QTimeEdit>(IDC_TIME_FIRST + row); }
    COwnComboBox* Combo(int row) const { return GetDlgItemAs<COwnComboBox>(IDC_COMMAND_FIRST + row); }

protected:
    QDateTime CurrentLocalTime() const override { return QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53)); }
};

class TimeControlDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        RegisterOwnControls();
        std::memset(g_ParameterSet.byTimeControl, 0, sizeof g_ParameterSet.byTimeControl);
        const std::array<Row, kRows> rows = {{{6, 30, Row::kOpen},
                                              {18, 45, Row::kClose},
                                              {12, 5, Row::kDeactivated},
                                              {0, 0, Row::kDeactivated},
                                              {23, 59, Row::kOpen},
                                              {7, 0, Row::kClose},
                                              {1, 1, Row::kDeactivated},
                                              {2, 2, Row::kOpen},
                                              {3, 3, Row::kClose},
                                              {22, 10, Row::kDeactivated}}};
        for (int i = 0; i < kRows; ++i) g_TimerControlTable.SetRow(i, rows[i]);
        // The unused bytes carry something, to show nobody overwrites them.
        for (auto& b : g_ParameterSet.byTimeControl) b[2] = b[3] = 0xA5;
        std::memcpy(before, g_ParameterSet.byTimeControl, sizeof before);
    }

    // Runs the dialog modally; `act` plays the user, then `button` ends it.
    int Run(TestDialog& dlg, std::function<void()> act, int button, const char* shot = nullptr) {
        QTimer::singleShot(0, &dlg, [&dlg, act, button, shot] {
            act();
            if (shot) {
                const QString folder = plat::BuildPath(QStringLiteral("/screenshots"));
                QDir().mkpath(folder);
                dlg.grab().save(folder + QStringLiteral("/dialog_345_%1.png").arg(QLatin1String(shot)));
            }
            dlg.GetDlgItemAs<QPushButton>(button)->click();
        });
        return dlg.DoModal();
    }

    static bool TableUnchanged(const uint8_t (&snapshot)[10][8]) {
        return std::memcmp(snapshot, g_ParameterSet.byTimeControl, sizeof snapshot) == 0;
    }

    uint8_t before[10][8]{};
};

TEST_F(TimeControlDialogTest, ShowsEveryRowAndOkWithoutEditKeepsTheTable) {
    TestDialog dlg;
    const int result = Run(
        dlg,
        [&] {
            EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Zeitsteuerung einstellen"));
            for (int i = 0; i < kRows; ++i) {
                const Row row = g_TimerControlTable.GetRow(i);
                QTimeEdit* picker = dlg.Picker(i);
                ASSERT_NE(picker, nullptr);
                EXPECT_EQ(picker->displayFormat(), QStringLiteral("HH:mm"));
                EXPECT_EQ(picker->time().hour(), row.byHour) << i;
                EXPECT_EQ(picker->time().minute(), row.byMinute) << i;
                COwnComboBox* combo = dlg.Combo(i);
                ASSERT_NE(combo, nullptr);
                ASSERT_EQ(combo->GetCount(), 3);
                EXPECT_EQ(combo->itemText(0), QStringLiteral("Deakiviert"));
                EXPECT_EQ(combo->itemText(1), QStringLiteral("ZU"));
                EXPECT_EQ(combo->itemText(2), QStringLiteral("AUF"));
                EXPECT_EQ(combo->GetCurSel(), row.nCommand) << i;
            }
        },
        plat::IDOK, "loaded");
    EXPECT_EQ(result, plat::IDOK);
    EXPECT_TRUE(TableUnchanged(before));
}

TEST_F(TimeControlDialogTest, OkStoresHourMinuteAndCommandOfEveryRow) {
    TestDialog dlg;
    Run(
        dlg,
        [&] {
            dlg.Picker(0)->setTime(QTime(13, 37, 42));  // the seconds go nowhere
            dlg.Combo(0)->setCurrentIndex(Row::kClose);
            dlg.Picker(2)->setTime(QTime(4, 20));  // a deactivated row keeps its time
            dlg.Combo(9)->setCurrentIndex(Row::kOpen);
        },
        plat::IDOK);
    EXPECT_EQ(g_TimerControlTable.GetRow(0), (Row{13, 37, Row::kClose}));
    EXPECT_EQ(g_TimerControlTable.GetRow(2), (Row{4, 20, Row::kDeactivated}));
    EXPECT_EQ(g_TimerControlTable.GetRow(9), (Row{22, 10, Row::kOpen}));
    for (int i : {1, 3, 4, 5, 6, 7, 8}) EXPECT_EQ(std::memcmp(before[i], g_ParameterSet.byTimeControl[i], 8), 0) << i;
    for (const auto& b : g_ParameterSet.byTimeControl) EXPECT_TRUE(b[2] == 0xA5 && b[3] == 0xA5);
}

TEST_F(TimeControlDialogTest, CancelAfterEditsLeavesEveryRow) {
    TestDialog dlg;
    const int result = Run(
        dlg,
        [&] {
            for (int i = 0; i < kRows; ++i) {
                dlg.Picker(i)->setTime(QTime(i, 11));
                dlg.Combo(i)->setCurrentIndex((i + 1) % 3);
            }
        },
        plat::IDCANCEL);
    EXPECT_EQ(result, plat::IDCANCEL);
    EXPECT_TRUE(TableUnchanged(before));
}

// A row received with no valid time of day: the picker falls back to the current time, marked,
// and OK must not turn that fallback into a switching point unless the user set a time.
TEST_F(TimeControlDialogTest, RowWithoutValidTimeKeepsItUnlessTheUserSetsOne) {
    g_TimerControlTable.SetRow(3, {30, 15, Row::kClose});
    g_TimerControlTable.SetRow(4, {8, 75, Row::kOpen});
    g_ParameterSet.byTimeControl[5][4] = 0xFF;  // a command the list does not have
    g_ParameterSet.byTimeControl[6][4] = 3;     // nor this one
    std::memcpy(before, g_ParameterSet.byTimeControl, sizeof before);
    TestDialog dlg;
    Run(
        dlg,
        [&] {
            for (int i : {3, 4}) {
                EXPECT_EQ(dlg.Picker(i)->time().hour(), 9) << i;
                EXPECT_EQ(dlg.Picker(i)->time().minute(), 26) << i;
                EXPECT_FALSE(dlg.Picker(i)->styleSheet().isEmpty()) << i;
            }
            EXPECT_TRUE(dlg.Picker(0)->styleSheet().isEmpty());
            EXPECT_EQ(dlg.Combo(5)->GetCurSel(), -1);
            dlg.Picker(4)->setTime(QTime(8, 45));
        },
        plat::IDOK, "invalid_rows");
    EXPECT_EQ(g_TimerControlTable.GetRow(3), (Row{30, 15, Row::kClose}));
    EXPECT_EQ(g_TimerControlTable.GetRow(4), (Row{8, 45, Row::kOpen}));
    // A command the list cannot show stays as it came (never -1, sent as 0xFF), unless the
    // user chooses one.
    for (int i : {5, 6}) EXPECT_EQ(std::memcmp(before[i], g_ParameterSet.byTimeControl[i], 8), 0) << i;
}

TEST_F(TimeControlDialogTest, ChoosingACommandReplacesOneTheListCannotShow) {
    g_ParameterSet.byTimeControl[6][4] = 3;
    TestDialog dlg;
    Run(
        dlg, [&] { dlg.Combo(6)->setCurrentIndex(Row::kClose); }, plat::IDOK);
    EXPECT_EQ(g_TimerControlTable.GetRow(6).nCommand, Row::kClose);
}

// The link and the ".ste" file carry bytes 4 (command), 0 (hour) and 1 (minute) of each row.
TEST(TimerControlRowsTest, RecordsMapOntoTheParameterBytes) {
    std::memset(g_ParameterSet.byTimeControl, 0x5A, sizeof g_ParameterSet.byTimeControl);
    g_TimerControlTable.SetRow(7, {21, 34, Row::kOpen});
    const uint8_t expected[8] = {21, 34, 0x5A, 0x5A, 2, 0, 0, 0};
    EXPECT_EQ(std::memcmp(g_ParameterSet.byTimeControl[7], expected, 8), 0);
    EXPECT_EQ(g_TimerControlTable.GetRow(7), (Row{21, 34, Row::kOpen}));

    g_TimerControlTable.SetRow(0, {1, 2, Row::kNone});
    EXPECT_EQ(g_ParameterSet.byTimeControl[0][4], 0xFF);
    EXPECT_EQ(g_TimerControlTable.GetRow(0).nCommand, -1);

    for (int bad : {-1, 10}) {
        g_TimerControlTable.SetRow(bad, {9, 9, Row::kClose});  // ignored
        EXPECT_EQ(g_TimerControlTable.GetRow(bad), Row{});
    }
    EXPECT_EQ(g_ParameterSet.byTimeControl[9][0], 0x5A);
}

}  // namespace

}  // namespace timectl_dialog_test
