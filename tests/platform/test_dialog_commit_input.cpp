// Committing input that was typed and never left: the leave handler of each such field runs
// once, as leaving it would run it; input already taken, untouched or out of the user's reach
// runs nothing.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <map>
#include <string>
#include <vector>

#include "platform/Dialog.h"
#include "platform/TestTemplateSuite.h"

using namespace plat;

namespace {

// A dialog that, like the parameter pages, accepts a leave only for input the user changed,
// and commits typed input before a user action.
class CommitDialog : public CDialog {
public:
    CommitDialog() : CDialog(9002) {}

protected:
    void OnBeforeUserAction(int id) override {
        (void)id;
        CommitPendingInput();
    }
    bool AcceptsKillFocus(QWidget* control) const override {
        auto* edit = qobject_cast<QLineEdit*>(control);
        return edit && edit->isModified();
    }
};

class DialogCommitInput : public testing_support::TestTemplateSuite {
protected:
    void SetUp() override {
        for (int id : {1101, 1102, 1103, 1104})
            dlg.MapNotify(id, EN_KILLFOCUS, [this, id] {
                ++runs[id];
                if (reenter) dlg.CommitPendingInput();
            });
        ASSERT_TRUE(dlg.Create());
    }
    QLineEdit* Edit(int id) { return dlg.GetDlgItemAs<QLineEdit>(id); }
    void Type(int id, const QString& text) {
        Edit(id)->setText(text);
        Edit(id)->setModified(true);
        Q_EMIT Edit(id)->textEdited(text);
    }
    void LeaveByTab(int id) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(Edit(id), &out);
    }

    CommitDialog dlg;
    std::map<int, int> runs;
    bool reenter = false;
};

}  // namespace

TEST_F(DialogCommitInput, RunsTheLeaveHandlerOfTypedInputOnce) {
    EXPECT_EQ(dlg.KillFocusIds(), (std::vector<int>{1101, 1102, 1103, 1104}));
    EXPECT_EQ(dlg.CommitPendingInput(), 0) << "nothing typed";

    Type(1101, "17");
    Type(1103, "4");
    EXPECT_EQ(dlg.CommitPendingInput(), 2);
    EXPECT_EQ(runs, (std::map<int, int>{{1101, 1}, {1103, 1}}));
    // Taken: a second store runs nothing, and neither does leaving the fields unchanged...
    EXPECT_EQ(dlg.CommitPendingInput(), 0);
    // ... while typing again, even the same text, is new input.
    Type(1101, "17");
    EXPECT_EQ(dlg.CommitPendingInput(), 1);
    EXPECT_EQ(runs[1101], 2);
}

TEST_F(DialogCommitInput, InputLeftByTabIsTakenAlready) {
    Type(1102, "8");
    LeaveByTab(1102);
    EXPECT_EQ(runs[1102], 1);
    EXPECT_EQ(dlg.CommitPendingInput(), 0);
    EXPECT_EQ(runs[1102], 1);
}

TEST_F(DialogCommitInput, InputOutOfReachIsNotCommitted) {
    const struct {
        const char* name;
        std::function<void(QLineEdit*)> make;
    } cases[] = {
        {"disabled", [](QLineEdit* e) { e->setEnabled(false); }},
        {"hidden", [](QLineEdit* e) { e->hide(); }},
        {"read-only", [](QLineEdit* e) { e->setReadOnly(true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        runs.clear();
        Type(1104, "3");
        c.make(Edit(1104));
        EXPECT_EQ(dlg.CommitPendingInput(), 0);
        EXPECT_EQ(runs[1104], 0);
        Edit(1104)->setEnabled(true);
        Edit(1104)->show();
        Edit(1104)->setReadOnly(false);
        EXPECT_EQ(dlg.CommitPendingInput(), 1) << "reachable again, still not taken";
    }
}

TEST_F(DialogCommitInput, AHandlerThatStoresDoesNotCommitAgain) {
    reenter = true;
    Type(1101, "1");
    Type(1102, "2");
    EXPECT_EQ(dlg.CommitPendingInput(), 2);
    EXPECT_EQ(runs, (std::map<int, int>{{1101, 1}, {1102, 1}}));
}

// A choice whose handler shows the dialog's values again (its members) comes after the leave
// handler of a field typed into and not left: the mouse wheel over a list takes no focus.
TEST_F(DialogCommitInput, AChoiceTakesTypedInputBeforeItsHandlerRuns) {
    std::vector<std::string> order;
    dlg.MapNotify(1101, EN_KILLFOCUS, [&] { order.push_back("leave 1101"); });
    dlg.MapNotify(1120, CBN_SELCHANGE, [&] { order.push_back("choice"); });
    auto* combo = dlg.GetDlgItemAs<QComboBox>(1120);
    ASSERT_NE(combo, nullptr);
    combo->addItems({"eins", "zwei"});
    Type(1101, "17");
    Q_EMIT combo->activated(1);
    EXPECT_EQ(order, (std::vector<std::string>{"leave 1101", "choice"}));
    // Taken: the next choice runs no leave handler again.
    Q_EMIT combo->activated(0);
    EXPECT_EQ(order, (std::vector<std::string>{"leave 1101", "choice", "choice"}));
}
