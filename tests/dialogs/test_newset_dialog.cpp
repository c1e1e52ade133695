// "Datensatz - Neu": the order-number rules, the choice that follows the focus, and what OK
// and Cancel leave in the global order number.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTimer>
#include <functional>

#include "dialogs/DatenSatz.h"
#include "model/ParameterSet.h"
#include "pages/ActuatorTag.h"
#include "platform/GuiTestApp.h"
#include "platform/MessageBox.h"
#include "support/MessageRecorder.h"
#include "support/TestPaths.h"

namespace newset_dialog_test {

namespace {

constexpr unsigned kWrongOrderNumber = 10011;
const QString kDefault = QStringLiteral("8QA73305DE027CA1");
const QString kValid = QStringLiteral("8QA50100CA000AA0");

QString OrderNumber() {
    return FixedText(g_ParameterSet.szOrderNumber, std::size(g_ParameterSet.szOrderNumber));
}
void SetOrderNumber(const QString& text) {
    StoreFixedText(g_ParameterSet.szOrderNumber, std::size(g_ParameterSet.szOrderNumber), text);
}

// `valid` with the character at position `pos` (1-based) replaced by `c`.
QString With(const QString& base, int pos, const char* chars) {
    QString s = base;
    const QString repl = QString::fromLatin1(chars);
    s.replace(pos - 1, repl.size(), repl);
    return s;
}

TEST(NewSetOrderNumber, RulesByPosition) {
    struct Case {
        QString text;
        bool valid;
    };
    // kValid: 8Q A 5 0 1 0 0 C A 0 0 0 A A 0.
    const Case cases[] = {
        {kValid, true},
        {kDefault, false},                                 // a VELOR number (fourth character '7')
        {kValid.left(15), false},                          // too short
        {QString(), false},                                // empty
        {kValid.toLower(), false},                         // letters are capitals
        {With(kValid, 1, "9"), false},                     // prefix
        {With(kValid, 3, "D"), false},                     // type letter
        {With(kValid, 3, "C"), true},                      //
        {With(kValid, 5, "2"), false},                     // position 5
        {With(kValid, 6, "9"), false},                     // frame 1..8
        {With(kValid, 6, "0"), false},                     //
        {With(kValid, 6, "2"), false},                     // size '0' needs frame '1'
        {With(kValid, 6, "21"), true},                     // size '1' with frame '2'
        {With(kValid, 6, "44"), false},                    // size '4' needs frame 5 or 6
        {With(kValid, 6, "540DC"), true},                  // frame 5: position 9 'D', position 10 'C'
        {With(kValid, 6, "72"), false},                    // size '2' needs 3 or 4
        {With(kValid, 6, "75"), false},                    // frame 7 with 9 'C' and 10 'A' fails at 10
        {With(kValid, 6, "750BB"), true},                  // frame 7: 9 'B', 10 'B'
        {With(kValid, 6, "750EB"), false},                 // 9 'E' needs a frame other than 6..8
        {With(kValid, 6, "860AC"), true},                  // frame 8: 9 'A'
        {With(kValid, 6, "860CC"), false},                 // 9 'C' needs a frame other than 8
        {With(kValid, 6, "17"), false},                    // size '7' never
        {With(kValid, 8, "1"), false},                     // position 8
        {With(kValid, 8, "9F"), false},                    // 9 'F' never
        {With(kValid, 8, "9DD"), true},                    // 10 'D' with frame 1
        {With(kValid, 10, "G"), false},                    // 10 beyond 'F'
        {With(kValid, 10, "B"), false},                    // 10 'B' fails with frame 1 or 2
        {With(kValid, 5, "5"), true},                      // 5 = '5': position 9 'C' with frame 1, ...
        {With(kValid, 5, "5310CA"), true},                 // ... with 10 'A' and frame 3
        {With(kValid, 5, "5330CC"), false},                // 10 'C' fails with frame 3 when 5 is '5'
        {With(kValid, 5, "0330CC"), true},                 //  ... but not when 5 is '0'
        {With(kValid, 5, "6860AC"), true},                 // 5 = '6': 9 'A' with frame 8
        {With(kValid, 5, "6860BC"), false},                // 5 = '6': 9 only 'A' or 'C'
        {With(kValid, 5, "6750CC"), false},                // 9 'C' needs a frame other than 7
        {With(kValid, 11, "2"), false},                    // 11
        {With(kValid, 12, "4"), false},                    // 12
        {With(kValid, 13, "5"), false},                    // 13
        {With(kValid, 14, "F"), true},                     // 14
        {With(kValid, 14, "G"), false},                    //
        {With(kValid, 15, "B"), false},                    // 15 'B' needs 5 = '5' or '6'
        {With(With(kValid, 15, "B"), 5, "5310CA"), true},  //
        {With(kValid, 15, "D"), false},                    // 15 'D'..'G' need 13 = '2' or '4'
        {With(kValid, 13, "4AG"), true},                   //
        {With(kValid, 15, "H"), false},                    //
        {With(kValid, 16, "9"), true},                     // 16: 0..4 or 9
        {With(kValid, 16, "5"), false},                    //
    };
    for (const Case& c : cases) EXPECT_EQ(CDatenSatz::IsValidOrderNumber(c.text), c.valid) << c.text.toStdString();
}

// Records whether the dialog was still on screen when a box came up.
class BoxProbe : public plat::MessagePresenter {
public:
    explicit BoxProbe(QWidget* dialog) : m_dialog(dialog), m_previous(plat::SetMessagePresenter(this)) {}
    ~BoxProbe() override { plat::SetMessagePresenter(m_previous); }
    int Show(const plat::MessageRequest& request) override {
        ids.push_back(request.textId);
        dialogVisible.push_back(m_dialog->isVisible());
        return plat::IDOK;
    }
    std::vector<unsigned> ids;
    std::vector<bool> dialogVisible;

private:
    QWidget* m_dialog;
    plat::MessagePresenter* m_previous;
};

// The application must exist before the dialog member.
struct GuiFirst {
    GuiFirst() { testing_support::GuiApp(); }
};

class NewSetDialog : public ::testing::Test, private GuiFirst {
protected:
    void SetUp() override {
        m_saved = OrderNumber();
        SetOrderNumber(QStringLiteral("8QA50100CA000AA1"));
    }
    void TearDown() override { SetOrderNumber(m_saved); }

    int Run(std::function<void()> act) {
        QTimer::singleShot(0, &m_dlg, [this, act] {
            m_dlg.activateWindow();
            act();
        });
        return m_dlg.DoModal();
    }
    void Click(int id) { m_dlg.GetDlgItemAs<QAbstractButton>(id)->click(); }
    void Focus(int id) {
        QWidget* w = m_dlg.GetDlgItem(id);
        QApplication::setActiveWindow(&m_dlg);
        w->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(w->hasFocus());
    }
    int CheckedRadio() const {
        return m_dlg.GetCheckedRadioButton(CDatenSatz::IDC_RADIO_NEW, CDatenSatz::IDC_EDIT_KEEP);
    }

    CDatenSatz m_dlg;
    QString m_saved;
};

TEST_F(NewSetDialog, OpensWithDefaultsAndTheChoiceFollowsTheFocusedEdit) {
    plat::MessageRecorder boxes;
    ASSERT_EQ(Run([&] {
                  EXPECT_EQ(CheckedRadio(), CDatenSatz::IDC_RADIO_NEW);
                  EXPECT_EQ(m_dlg.GetDlgItemText(CDatenSatz::IDC_EDIT_NEW), kDefault);
                  EXPECT_EQ(m_dlg.GetDlgItemText(CDatenSatz::IDC_EDIT_KEEP), QStringLiteral("8QA50100CA000AA1"));
                  for (int id : {CDatenSatz::IDC_EDIT_NEW, CDatenSatz::IDC_EDIT_KEEP})
                      EXPECT_EQ(m_dlg.GetDlgItemAs<QLineEdit>(id)->maxLength(), 16);
                  // Typed text survives the switch of the choice.
                  m_dlg.SetDlgItemText(CDatenSatz::IDC_EDIT_NEW, kValid);
                  Focus(CDatenSatz::IDC_EDIT_KEEP);
                  EXPECT_EQ(CheckedRadio(), CDatenSatz::IDC_RADIO_KEEP);
                  EXPECT_EQ(m_dlg.GetDlgItemText(CDatenSatz::IDC_EDIT_NEW), kValid);
                  Click(CDatenSatz::IDC_RADIO_READ);
                  Focus(CDatenSatz::IDC_EDIT_NEW);
                  EXPECT_EQ(CheckedRadio(), CDatenSatz::IDC_RADIO_NEW);
                  Click(CDatenSatz::IDC_RADIO_NEW);
                  Focus(CDatenSatz::IDC_EDIT_KEEP);
                  EXPECT_EQ(CheckedRadio(), CDatenSatz::IDC_RADIO_KEEP);
                  const QString folder = plat::BuildPath(QStringLiteral("/screenshots"));
                  QDir().mkpath(folder);
                  m_dlg.grab().save(folder + QStringLiteral("/dialog_158.png"));
                  Click(plat::IDOK);
              }),
              plat::IDOK);
    EXPECT_EQ(m_dlg.m_nChoice, CDatenSatz::kOrderNumberOnly);
    EXPECT_TRUE(boxes.ShownIds().empty());
}

TEST_F(NewSetDialog, OkSetsTheCheckedNumberOrTheDefaultAfterTheMessage) {
    struct Case {
        int radio;
        QString newText, keepText;  // null: the edit as the dialog proposes it
        int choice;
        QString orderNumber;  // the global order number afterwards
        bool message;
        QString before = QStringLiteral("8QA50100CA000AA1");
    };
    const QString before = QStringLiteral("8QA50100CA000AA1");
    const QString velor = QStringLiteral("8QA75305EE204AD1");
    const Case cases[] = {
        {CDatenSatz::IDC_RADIO_NEW, kValid, before, 0, kValid, false},
        {CDatenSatz::IDC_RADIO_NEW, kDefault, before, 0, kDefault, true},  // the default itself fails
        {CDatenSatz::IDC_RADIO_NEW, QStringLiteral("8QA5"), kValid, 0, kDefault, true},
        {CDatenSatz::IDC_RADIO_NEW, QString(), QString(), 0, kDefault, true, velor},
        {CDatenSatz::IDC_RADIO_KEEP, kDefault, kValid, 1, kValid, false},
        // The parameters kept keep their own number when the typed one is refused, ...
        {CDatenSatz::IDC_RADIO_KEEP, kValid, QStringLiteral("8QA7"), 1, before, true},
        // ... and a VELOR set's own number, proposed as it stands, is never replaced.
        {CDatenSatz::IDC_RADIO_KEEP, QString(), QString(), 1, velor, true, velor},
        // Reading the actuator leaves the order number alone, whatever the edits hold.
        {CDatenSatz::IDC_RADIO_READ, QStringLiteral("x"), QString(), 2, before, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newText.toStdString() + " / " + c.keepText.toStdString() + " / " + c.before.toStdString());
        SetOrderNumber(c.before);
        BoxProbe boxes(&m_dlg);
        ASSERT_EQ(Run([&] {
                      if (!c.newText.isNull()) m_dlg.SetDlgItemText(CDatenSatz::IDC_EDIT_NEW, c.newText);
                      if (!c.keepText.isNull()) m_dlg.SetDlgItemText(CDatenSatz::IDC_EDIT_KEEP, c.keepText);
                      Click(c.radio);
                      Click(plat::IDOK);
                  }),
                  plat::IDOK);
        EXPECT_EQ(m_dlg.m_nChoice, c.choice);
        EXPECT_EQ(OrderNumber(), c.orderNumber);
        EXPECT_EQ(boxes.ids, c.message ? std::vector<unsigned>{kWrongOrderNumber} : std::vector<unsigned>{});
        if (c.message) {
            ASSERT_EQ(boxes.dialogVisible.size(), 1u);
            EXPECT_FALSE(boxes.dialogVisible[0]);  // shown once the dialog has closed
        }
    }
}

// The prompt of the parameter view: a number refused for the set in memory leaves nothing to
// build, so it answers as Cancel does; a new set is built with the default all the same.
TEST_F(NewSetDialog, PromptAfterARefusedNumber) {
    const QString velor = QStringLiteral("8QA75305EE204AD1");
    struct Case {
        int radio;
        int result;
        QString orderNumber;
    };
    const Case cases[] = {
        {CDatenSatz::IDC_RADIO_KEEP, plat::IDCANCEL, velor},
        {CDatenSatz::IDC_RADIO_NEW, plat::IDOK, kDefault},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radio);
        SetOrderNumber(velor);
        plat::MessageRecorder boxes;
        QTimer::singleShot(0, [&c] {
            auto* dlg = qobject_cast<CDatenSatz*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dlg);
            dlg->GetDlgItemAs<QAbstractButton>(c.radio)->click();
            dlg->GetDlgItemAs<QAbstractButton>(plat::IDOK)->click();
        });
        int choice = -1;
        EXPECT_EQ(CDatenSatz::Ask(nullptr, choice), c.result);
        EXPECT_EQ(choice, c.radio == CDatenSatz::IDC_RADIO_KEEP ? 1 : 0);
        EXPECT_EQ(OrderNumber(), c.orderNumber);
        EXPECT_EQ(boxes.ShownIds(), std::vector<unsigned>{kWrongOrderNumber});
    }
}

TEST_F(NewSetDialog, CancelLeavesTheOrderNumber) {
    plat::MessageRecorder boxes;
    ASSERT_EQ(Run([&] {
                  m_dlg.SetDlgItemText(CDatenSatz::IDC_EDIT_KEEP, QStringLiteral("8QA7"));
                  Focus(CDatenSatz::IDC_EDIT_KEEP);
                  Click(plat::IDCANCEL);
              }),
              plat::IDCANCEL);
    EXPECT_EQ(OrderNumber(), QStringLiteral("8QA50100CA000AA1"));
    EXPECT_TRUE(boxes.ShownIds().empty());
    // The prompt of the parameter view reports the answer and the choice.
    int choice = -1;
    QTimer::singleShot(0, [] {
        if (auto* dlg = qobject_cast<CDatenSatz*>(QApplication::activeModalWidget()))
            dlg->GetDlgItemAs<QAbstractButton>(plat::IDCANCEL)->click();
    });
    EXPECT_EQ(CDatenSatz::Ask(nullptr, choice), plat::IDCANCEL);
    EXPECT_EQ(choice, 0);
}

}  // namespace

}  // namespace newset_dialog_test
