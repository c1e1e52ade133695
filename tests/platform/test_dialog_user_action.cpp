// The dialog's hook before a user action that may come while a typed field keeps the focus: it
// runs before the handler of an accepted up-down step, of a click on a button without a check
// state and of a choice in a list; never for a check box, typing or leaving a field, or a
// refused step. A step starts from the position the control has after it.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <functional>
#include <string>
#include <vector>

#include "platform/Dialog.h"
#include "platform/SpinButton.h"
#include "platform/TestTemplateSuite.h"

using namespace plat;

namespace dialog_user_action_test {
namespace {

class ActionDialog : public CDialog {
public:
    ActionDialog() : CDialog(9002) {}
    std::vector<std::string>* log = nullptr;
    std::function<void()> before;
    bool stepsAccepted = true;

protected:
    void OnBeforeUserAction(int id) override {
        log->push_back("before " + std::to_string(id));
        if (before) before();
    }
    bool AcceptsDeltaPos(int id) const override {
        (void)id;
        return stepsAccepted;
    }
};

class DialogUserAction : public testing_support::TestTemplateSuite {
protected:
    void SetUp() override {
        dlg.log = &log;
        dlg.MapCommand(1121, [this] { log.push_back("click"); });
        dlg.MapNotify(1120, CBN_SELCHANGE, [this] { log.push_back("choice"); });
        dlg.MapNotify(1102, EN_CHANGE, [this] { log.push_back("typed"); });
        dlg.MapNotify(1102, EN_KILLFOCUS, [this] { log.push_back("left"); });
        dlg.MapDeltaPos(1110, [this](NMUPDOWN& nm) {
            log.push_back("step from " + std::to_string(nm.iPos));
            return false;
        });
        ASSERT_TRUE(dlg.Create());
        spin = dlg.GetDlgItemAs<CSpinButtonCtrl>(1110);
        ASSERT_NE(spin, nullptr);
        spin->SetRange32(0, 100);
        spin->SetPos32(10);
    }

    ActionDialog dlg;
    std::vector<std::string> log;
    CSpinButtonCtrl* spin = nullptr;
};

}  // namespace

TEST_F(DialogUserAction, RunsBeforeStepsPlainClicksAndChoicesOnly) {
    auto* check = dlg.GetDlgItemAs<QAbstractButton>(1121);
    check->click();
    auto* combo = dlg.GetDlgItemAs<QComboBox>(1120);
    combo->addItems({"a", "b"});
    emit combo->activated(1);
    auto* edit = dlg.GetDlgItemAs<QLineEdit>(1102);
    edit->setText("5");
    emit edit->textEdited("5");
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(edit, &out);
    spin->Step(1);
    // The same button without its check state, as a push button.
    check->setCheckable(false);
    check->click();
    EXPECT_EQ(log, (std::vector<std::string>{"click", "before 1120", "choice", "typed", "left", "before 1110",
                                             "step from 10", "before 1121", "click"}));
    EXPECT_EQ(dlg.GetDlgItemText(1101), "11");
}

TEST_F(DialogUserAction, AStepStartsWhereTheHookLeftTheControl) {
    dlg.before = [this] { dlg.SetDlgItemText(1101, "40"); };
    spin->Step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"before 1110", "step from 40"}));
    EXPECT_EQ(dlg.GetDlgItemText(1101), "41");
    EXPECT_EQ(spin->GetPos32(), 41);
}

TEST_F(DialogUserAction, ARefusedStepRunsNothing) {
    dlg.stepsAccepted = false;
    spin->Step(1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(dlg.GetDlgItemText(1101), "10");
}

}  // namespace dialog_user_action_test
