/*
 * Tests CDialog with template 9001 from the test template folder. Create or DoModal builds the
 * window from the template and finds controls by id. UpdateData runs DoDataExchange: false loads
 * members into controls, and true stores them back, with a prompt for each unparsable or too long
 * value. Handlers mapped by id run only for user actions, once per event however often the window
 * is rebuilt. MessageRecorder collects the prompts so their id, text and flags can be checked.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include "platform/ControlText.h"
#include "platform/Dialog.h"
#include "platform/DialogTemplate.h"
#include "platform/GuiTestApp.h"
#include "platform/Window.h"
#include "support/MessageRecorder.h"
#include "support/TestPaths.h"

using namespace plat;

namespace {

// A control class of our own, made by the template loader.
class TestGauge : public QWidget {
public:
    using QWidget::QWidget;
};

// Binds one member of each exchanged type to the controls of template 9001; the start values are
// what the controls must show after Create.
class TestDialog : public CDialog {
public:
    TestDialog() : CDialog(9001) {}

    QString m_text = "Kugel";
    int m_int = -12;
    double m_double = 0.1;
    uint8_t m_byte = 200;
    // Above the largest int, so the unsigned exchange must format and parse it without going
    // through int.
    unsigned m_unsigned = 4000000000u;
    float m_float = 2.5f;
    int m_check = 1;
    int m_radio = 2;
    int m_combo = 1;
    QComboBox* m_pCombo = nullptr;

protected:
    // DDX_Control binds m_pCombo to 1030, the control DDX_CBIndex exchanges last. The check box
    // comes after every number, which the unparsable-value test uses to see the exchange go on
    // past a refused field.
    void DoDataExchange(DataExchange& dx) override {
        DDX_Control(dx, 1030, m_pCombo);
        DDX_Text(dx, 1001, m_text);
        DDV_MaxChars(dx, m_text, 5);
        DDX_Text(dx, 1002, m_int);
        DDX_Text(dx, 1003, m_double);
        DDX_Text(dx, 1004, m_byte);
        DDX_Text(dx, 1005, m_unsigned);
        DDX_Text(dx, 1006, m_float);
        DDX_Check(dx, 1010, m_check);
        DDX_Radio(dx, 1020, m_radio);
        DDX_CBIndex(dx, 1030, m_combo);
    }
};

class DialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testing_support::GuiApp();
        SetDialogTemplateFolder(plat::TestDataPath(QStringLiteral("/dialogs_test")));
        // Registering TestGauge lets the loader build control 1040 as that class.
        RegisterControlClass("TestGauge", [](QWidget* parent) { return new TestGauge(parent); });
    }
    static void TearDownTestSuite() { SetDialogTemplateFolder(QString()); }
};

// Sends one key press per character, with text and no key code, which a line edit inserts as typed
// text, unlike a text set from code.
void Type(QWidget* w, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
    }
}

}  // namespace

TEST_F(DialogTest, ControlsFoundByIdIncludingOwnClasses) {
    TestDialog dlg;
    EXPECT_FALSE(dlg.IsWindow());
    EXPECT_EQ(dlg.GetDlgItem(1001), nullptr);
    ASSERT_TRUE(dlg.Create());
    EXPECT_TRUE(dlg.IsWindow());
    EXPECT_EQ(dlg.windowTitle(), QString("Testdialog"));
    EXPECT_NE(dlg.GetDlgItemAs<QLineEdit>(1001), nullptr);
    EXPECT_NE(dlg.GetDlgItemAs<QPushButton>(IDOK), nullptr);
    EXPECT_NE(dynamic_cast<TestGauge*>(dlg.GetDlgItem(1040)), nullptr);
    // An id the template lacks gives null.
    EXPECT_EQ(dlg.GetDlgItem(4711), nullptr);
    // OnInitDialog loaded the members.
    EXPECT_EQ(dlg.GetDlgItemText(1001), QString("Kugel"));
    EXPECT_EQ(dlg.GetDlgItemText(1002), QString("-12"));
    EXPECT_EQ(dlg.GetDlgItemText(1003), QString("0.1"));
    EXPECT_EQ(dlg.GetDlgItemText(1004), QString("200"));
    EXPECT_EQ(dlg.GetDlgItemText(1005), QString("4000000000"));
    EXPECT_EQ(dlg.GetDlgItemText(1006), QString("2.5"));
    EXPECT_EQ(dlg.IsDlgButtonChecked(1010), 1);
    EXPECT_EQ(dlg.GetCheckedRadioButton(1020, 1023), 1023);  // index 2: the edit between is no button
    EXPECT_EQ(dlg.m_pCombo, dlg.GetDlgItem(1030));
    EXPECT_EQ(dlg.m_pCombo->currentIndex(), 1);

    dlg.EnableDlgItem(1002, false);
    dlg.ShowDlgItem(1003, false);
    EXPECT_FALSE(dlg.GetDlgItem(1002)->isEnabled());
    EXPECT_TRUE(dlg.GetDlgItem(1003)->isHidden());
    dlg.SetDlgItemInt(1002, 77);
    bool ok = false;
    EXPECT_EQ(dlg.GetDlgItemInt(1002, &ok), 77);
    EXPECT_TRUE(ok);

    EXPECT_TRUE(dlg.DestroyWindow());
    EXPECT_FALSE(dlg.IsWindow());
    EXPECT_EQ(dlg.GetDlgItem(1001), nullptr);
    // A second DestroyWindow finds no window and returns false.
    EXPECT_FALSE(dlg.DestroyWindow());
}

TEST_F(DialogTest, SaveReadsEveryKindOfControl) {
    TestDialog dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.SetDlgItemText(1001, "Klap");
    // Leading and trailing spaces and a plus sign are accepted. -1.25e3 stores as -1250, and
    // 4294967295 is the largest unsigned.
    dlg.SetDlgItemText(1002, "  +42 ");
    dlg.SetDlgItemText(1003, "-1.25e3");
    dlg.SetDlgItemText(1004, "0");
    dlg.SetDlgItemText(1005, "4294967295");
    dlg.SetDlgItemText(1006, "-8000");
    dlg.CheckDlgButton(1010, 0);
    // Checking 1020 stores radio index 0.
    dlg.CheckRadioButton(1020, 1023, 1020);
    dlg.m_pCombo->setCurrentIndex(2);
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_text, QString("Klap"));
    EXPECT_EQ(dlg.m_int, 42);
    EXPECT_EQ(dlg.m_double, -1250.0);
    EXPECT_EQ(dlg.m_byte, 0);
    EXPECT_EQ(dlg.m_unsigned, 4294967295u);
    EXPECT_EQ(dlg.m_float, -8000.0f);
    EXPECT_EQ(dlg.m_check, 0);
    EXPECT_EQ(dlg.m_radio, 0);
    EXPECT_EQ(dlg.m_combo, 2);

    // No radio button checked reads as -1 and loads back as none.
    dlg.m_radio = -1;
    ASSERT_TRUE(dlg.UpdateData(false));
    // With m_radio -1, no button in the group is checked, so the lookup returns 0.
    EXPECT_EQ(dlg.GetCheckedRadioButton(1020, 1023), 0);
    // 5 is a stale value that the store must overwrite with -1.
    dlg.m_radio = 5;
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_radio, -1);
}

// A text that is no number is refused: its prompt, once, the focus on it, the member's own
// text shown again in it, and the exchange goes on to the controls after it.
TEST_F(DialogTest, UnparsableValueShowsPromptFocusesControlAndShowsTheMemberAgain) {
    // Refused inputs include 3000000000 (above the largest int), 1e999 (beyond double), 1e39
    // (beyond float's roughly 3.4e38), nan, comma forms, 256 and -1 for a byte, and -1 for
    // unsigned.
    const struct {
        int id;
        const char* text;
        unsigned prompt;
        const char* message;
    } cases[] = {
        {1002, "abc", IDP_PARSE_INT, "Geben Sie eine ganze Zahl ein."},
        {1002, "", IDP_PARSE_INT, "Geben Sie eine ganze Zahl ein."},
        {1002, "1,5", IDP_PARSE_INT, "Geben Sie eine ganze Zahl ein."},
        {1002, "3000000000", IDP_PARSE_INT, "Geben Sie eine ganze Zahl ein."},
        {1002, "12x", IDP_PARSE_INT, "Geben Sie eine ganze Zahl ein."},
        {1003, "1,5", IDP_PARSE_REAL, "Geben Sie eine Zahl ein."},
        {1003, "1.000,5", IDP_PARSE_REAL, "Geben Sie eine Zahl ein."},
        {1003, "nan", IDP_PARSE_REAL, "Geben Sie eine Zahl ein."},
        {1003, "1e999", IDP_PARSE_REAL, "Geben Sie eine Zahl ein."},
        {1004, "256", IDP_PARSE_BYTE, "Geben Sie eine ganze Zahl zwischen 0 und 255 ein."},
        {1004, "-1", IDP_PARSE_BYTE, "Geben Sie eine ganze Zahl zwischen 0 und 255 ein."},
        {1005, "-1", IDP_PARSE_UINT, "Geben Sie eine positive ganze Zahl ein."},
        {1006, "1e39", IDP_PARSE_REAL, "Geben Sie eine Zahl ein."},
    };
    for (const auto& c : cases) {
        TestDialog dlg;
        ASSERT_TRUE(dlg.Create());
        // The text the member put in, expected back in the control after the refusal.
        const QString memberText = dlg.GetDlgItemText(c.id);
        dlg.SetDlgItemText(c.id, c.text);
        dlg.m_check = 7;  // exchanged after every number: takes the box's state
        MessageRecorder rec;
        EXPECT_FALSE(dlg.UpdateData(true)) << c.id << " " << c.text;
        ASSERT_EQ(rec.Shown().size(), 1u) << c.text;
        EXPECT_EQ(rec.Shown()[0].textId, c.prompt) << c.text;
        EXPECT_EQ(rec.Shown()[0].text, QString::fromUtf8(c.message)) << c.text;
        EXPECT_TRUE(rec.Shown()[0].flags & MB_ICONEXCLAMATION);
        EXPECT_EQ(dlg.focusWidget(), dlg.GetDlgItem(c.id)) << c.text;
        EXPECT_EQ(dlg.GetDlgItemText(c.id), memberText) << c.text;
        EXPECT_EQ(dlg.m_check, 1) << c.text;
        // Stored again, the field shows its member: no second message.
        EXPECT_TRUE(dlg.UpdateData(true)) << c.text;
        EXPECT_EQ(rec.Shown().size(), 1u) << c.text;
    }
}

TEST_F(DialogTest, MaxCharsLimitsTheEditAndRejectsLongerText) {
    TestDialog dlg;
    dlg.m_text = "Kurz";
    ASSERT_TRUE(dlg.Create());
    auto* edit = dlg.GetDlgItemAs<QLineEdit>(1001);
    EXPECT_EQ(edit->maxLength(), 5);
    // DDV_MaxChars also set the edit's limit to 5; raising it is the only way to get a longer text
    // in for the store to refuse.
    edit->setMaxLength(100);
    dlg.SetDlgItemText(1001, "Zu lang");
    MessageRecorder rec;
    EXPECT_FALSE(dlg.UpdateData(true));
    ASSERT_EQ(rec.Shown().size(), 1u);
    EXPECT_EQ(rec.Shown()[0].text, QString("Geben Sie nicht mehr als 5 Zeichen ein."));
    EXPECT_EQ(dlg.focusWidget(), edit);

    // A stored text longer than the limit is shown whole, not cut; left as it is it goes back
    // as it was, without a message. Edited, it is refused.
    dlg.m_text = "Stellantrieb";
    ASSERT_TRUE(dlg.UpdateData(false));
    EXPECT_EQ(dlg.GetDlgItemText(1001), QString("Stellantrieb"));
    EXPECT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_text, QString("Stellantrieb"));
    EXPECT_EQ(rec.Shown().size(), 1u);
    // One changed letter makes it edited input of 12 characters, refused with a second message.
    dlg.SetDlgItemText(1001, "Stellantriex");
    EXPECT_FALSE(dlg.UpdateData(true));
    EXPECT_EQ(rec.Shown().size(), 2u);
}

TEST_F(DialogTest, NotificationsOnlyForUserActions) {
    TestDialog dlg;
    int edits = 0, clicks = 0, picks = 0, tabs = 0;
    dlg.MapNotify(1001, EN_CHANGE, [&] { ++edits; });
    dlg.MapCommand(1010, [&] { ++clicks; });
    dlg.MapNotify(1030, CBN_SELCHANGE, [&] { ++picks; });
    dlg.MapNotify(1060, TCN_SELCHANGE, [&] { ++tabs; });
    ASSERT_TRUE(dlg.Create());

    // From code: data exchange and the helpers send nothing.
    dlg.m_text = "Neu";
    dlg.m_check = 0;
    dlg.m_combo = 2;
    ASSERT_TRUE(dlg.UpdateData(false));
    dlg.SetDlgItemText(1001, "abc");
    dlg.CheckDlgButton(1010, 1);
    // SetCurSel from code moves both lists without a notification, leaving the combo at 0 and the
    // tab widget at 1 for the key presses below.
    SetCurSel(dlg.GetDlgItem(1030), 0);
    SetCurSel(dlg.GetDlgItem(1060), 1);
    EXPECT_EQ(edits + clicks + picks + tabs, 0);

    // From the user.
    Type(dlg.GetDlgItem(1001), "x");
    dlg.GetDlgItemAs<QCheckBox>(1010)->click();
    // Down moves the combo from 0 to 1, which is one user selection change.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(dlg.GetDlgItem(1030), &down);
    auto* tabWidget = dlg.GetDlgItemAs<QTabWidget>(1060);
    QKeyEvent ctrlTab(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    QCoreApplication::sendEvent(tabWidget, &ctrlTab);
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(tabs, 1);
    // A text set from code shows from its start: typing goes in before it.
    EXPECT_EQ(dlg.GetDlgItemText(1001), QString("xabc"));
    EXPECT_EQ(dlg.m_pCombo->currentIndex(), 1);
    EXPECT_EQ(tabWidget->currentIndex(), 0);  // Ctrl+Tab wrapped from the second to the first tab
}

TEST_F(DialogTest, DoModalReturnsButtonOrEndDialogValue) {
    struct Case {
        const char* what;
        std::function<void(TestDialog&)> act;
        int expected;
    };
    const Case cases[] = {
        {"OK button", [](TestDialog& d) { d.GetDlgItemAs<QPushButton>(IDOK)->click(); }, IDOK},
        {"Cancel button", [](TestDialog& d) { d.GetDlgItemAs<QPushButton>(IDCANCEL)->click(); }, IDCANCEL},
        {"Escape",
         [](TestDialog& d) {
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(&d, &esc);
         },
         IDCANCEL},
        {"EndDialog", [](TestDialog& d) { d.GetDlgItemAs<QPushButton>(1050)->click(); }, 42},
        {"EndDialog yes", [](TestDialog& d) { d.EndDialog(IDYES); }, IDYES},
    };
    for (const auto& c : cases) {
        TestDialog dlg;
        // Button 1050 ends the dialog with 42, the value DoModal must return in the EndDialog
        // case.
        dlg.MapCommand(1050, [&dlg] { dlg.EndDialog(42); });
        // A zero timer fires once DoModal's event loop runs; with &dlg as context it is dropped if
        // the dialog is gone first.
        QTimer::singleShot(0, &dlg, [&] { c.act(dlg); });
        EXPECT_EQ(dlg.DoModal(), c.expected) << c.what;
        EXPECT_FALSE(dlg.IsWindow()) << c.what;
    }
}

TEST_F(DialogTest, OkWithInvalidDataKeepsTheDialogOpen) {
    TestDialog dlg;
    MessageRecorder rec;
    bool stillOpen = false;
    QTimer::singleShot(0, &dlg, [&] {
        dlg.SetDlgItemText(1002, "zwölf");
        dlg.GetDlgItemAs<QPushButton>(IDOK)->click();
        // Read between the two clicks: the refused OK must leave the dialog shown.
        stillOpen = dlg.isVisible();
        dlg.SetDlgItemText(1002, "12");
        dlg.GetDlgItemAs<QPushButton>(IDOK)->click();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(stillOpen);
    // Exactly one prompt over both clicks, since the second OK stores 12 without complaint.
    EXPECT_EQ(rec.ShownIds(), std::vector<unsigned>{IDP_PARSE_INT});
    EXPECT_EQ(dlg.m_int, 12);
}

TEST_F(DialogTest, DialogWithoutParentBelongsToTheMainWindow) {
    QMainWindow frame;
    SetMainWnd(&frame);
    {
        TestDialog dlg;
        EXPECT_EQ(dlg.parentWidget(), &frame);
    }
    SetMainWnd(nullptr);
    TestDialog orphan;
    EXPECT_EQ(orphan.parentWidget(), nullptr);
}

TEST_F(DialogTest, MissingTemplateFailsCleanly) {
    CDialog dlg(12345);
    // Template 12345 does not exist, so DoModal gives -1 and Create and UpdateData fail.
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_FALSE(dlg.Create());
    EXPECT_FALSE(dlg.UpdateData(true));
}

TEST_F(DialogTest, TimersOfADialogDieWithItsWindow) {
    TestDialog dlg;
    ASSERT_TRUE(dlg.Create());
    // Timer 1 must run until the window is destroyed and no longer after.
    dlg.SetTimer(1, 100);
    EXPECT_TRUE(dlg.IsTimerRunning(1));
    dlg.DestroyWindow();
    EXPECT_FALSE(dlg.IsTimerRunning(1));
}

// A dialog that maps its handlers when its window is made, as the pages do.
class MapsOnInit : public TestDialog {
public:
    int clicks = 0, edits = 0, remapped = 0;

protected:
    // Runs on every window creation, so these maps repeat each time and must replace the earlier
    // handlers, not add to them.
    bool OnInitDialog() override {
        MapCommand(1050, [this] { ++clicks; });
        MapNotify(1002, EN_CHANGE, [this] { ++edits; });
        // A handler that maps its own control again, as a window made anew from a click does.
        MapCommand(1010, [this] {
            // The handler remaps 1010 while it runs and still finishes, so one click adds 1 and
            // the next click runs the new handler, adding 10.
            ++remapped;
            MapCommand(1010, [this] { remapped += 10; });
        });
        return TestDialog::OnInitDialog();
    }
};

TEST_F(DialogTest, HandlersRunOnceHoweverOftenTheWindowIsMade) {
    QWidget parent;
    MapsOnInit dlg;
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        // Round 2 makes a top-level window and the others a child of parent, so both creation
        // paths are checked.
        ASSERT_TRUE(round == 2 ? dlg.Create() : dlg.CreateChild(&parent));
        const int clicks = dlg.clicks, edits = dlg.edits;
        dlg.GetDlgItemAs<QPushButton>(1050)->click();
        Type(dlg.GetDlgItem(1002), "3");
        EXPECT_EQ(dlg.clicks, clicks + 1);
        EXPECT_EQ(dlg.edits, edits + 1);
        // Destroying lets the next round build the window and run OnInitDialog again.
        dlg.DestroyWindow();
    }
    // Modal runs make the window afresh as well.
    for (int round = 1; round <= 2; ++round) {
        const int clicks = dlg.clicks;
        QTimer::singleShot(0, &dlg, [&dlg] {
            dlg.GetDlgItemAs<QPushButton>(1050)->click();
            dlg.EndDialog(IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.clicks, clicks + 1) << round;
    }

    // The handler that replaces itself finishes its run; the next click runs the new one.
    ASSERT_TRUE(dlg.CreateChild(&parent));
    // CreateChild just ran OnInitDialog, which mapped the self-replacing handler anew, so counting
    // restarts at 0.
    dlg.remapped = 0;
    auto* check = dlg.GetDlgItemAs<QCheckBox>(1010);
    check->click();
    EXPECT_EQ(dlg.remapped, 1);
    check->click();
    EXPECT_EQ(dlg.remapped, 11);
}
