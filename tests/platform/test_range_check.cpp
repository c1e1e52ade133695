// The range-checked exchange of numeric edits: the message names the control's symbol, shows
// the typed value and the bounds, both bounds are allowed, doubles get a tolerance of 2^-23,
// loading never complains, and a refused value stays in the member with the exchange failed;
// the fields after it are stored all the same, and the focus goes to the refused one.

#include <gtest/gtest.h>

#include <QLineEdit>

#include "platform/Dialog.h"
#include "platform/DialogTemplate.h"
#include "platform/GuiTestApp.h"
#include "platform/MessageBox.h"
#include "platform/RangeCheck.h"
#include "platform/TestTemplateSuite.h"
#include "support/MessageRecorder.h"

using namespace plat;

namespace {

class RangeDialog : public CDialog {
public:
    RangeDialog() : CDialog(9002) {}
    int m_int = 0;
    double m_double = 0;
    int m_after = 7;  // exchanged after the checked fields

protected:
    void DoDataExchange(DataExchange& dx) override {
        CheckIntRange(dx, 1101, "IDC_PAGE_TEST_INT", m_int, -5, 250);
        CheckDoubleRange(dx, 1102, "IDC_PAGE_EA_AE_LIMITLOW_EDIT", m_double, 0.0, 3.6);
        DDX_Text(dx, 1103, m_after);
    }
};

class RangeCheckTest : public testing_support::TestTemplateSuite {
protected:
    void SetUp() override { ASSERT_TRUE(dlg.Create()); }

    bool Store(const QString& intText, const QString& doubleText) {
        dlg.SetDlgItemText(1101, intText);
        dlg.SetDlgItemText(1102, doubleText);
        dlg.SetDlgItemText(1103, "8");
        return dlg.UpdateData(true);
    }

    MessageRecorder boxes;
    RangeDialog dlg;
};

}  // namespace

TEST_F(RangeCheckTest, MessageNamesTheSymbolTheValueAndTheBounds) {
    EXPECT_FALSE(Store("3", "25"));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    const MessageRequest& r = boxes.Shown().front();
    EXPECT_EQ(r.text, QString::fromUtf8("Der Wert für 'IDC_PAGE_EA_AE_LIMITLOW_EDIT' (25) ist ungültig.\n"
                                        "Erlaubt sind Werte zwischen 0 und 3.6."));
    EXPECT_EQ(r.flags & MB_ICONMASK, MB_ICONEXCLAMATION);
    // The refused value stays in the member; the field after it is stored all the same, and
    // the focus goes back to the refused one.
    EXPECT_EQ(dlg.m_double, 25.0);
    EXPECT_EQ(dlg.m_after, 8);
    EXPECT_EQ(dlg.focusWidget(), dlg.GetDlgItem(1102));
}

TEST_F(RangeCheckTest, BoundsAreInclusiveAndDoublesHaveTheTolerance) {
    const struct {
        const char* i;
        const char* d;
        bool ok;
    } cases[] = {
        {"-5", "0", true},         {"250", "3.6", true},      {"251", "1", false},        {"-6", "1", false},
        {"0", "3.6000001", true},  // 1e-7 above: within 2^-23
        {"0", "3.6000002", false}, {"0", "-0.0000001", true}, {"0", "-0.0000002", false}, {"2147483647", "1", false},
    };
    for (const auto& c : cases) {
        boxes.Clear();
        EXPECT_EQ(Store(c.i, c.d), c.ok) << c.i << " " << c.d;
        EXPECT_EQ(boxes.Shown().size(), c.ok ? 0u : 1u) << c.i << " " << c.d;
        EXPECT_EQ(dlg.m_after, 8);
    }
}

TEST_F(RangeCheckTest, IntMessageUsesThePlainNumbers) {
    EXPECT_FALSE(Store("300", "1"));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown().front().text, QString::fromUtf8("Der Wert für 'IDC_PAGE_TEST_INT' (300) ist ungültig.\n"
                                                            "Erlaubt sind Werte zwischen -5 und 250."));
    EXPECT_EQ(dlg.m_int, 300);
}

TEST_F(RangeCheckTest, LoadingNeverComplains) {
    dlg.m_int = 100000;
    dlg.m_double = -99.5;
    EXPECT_TRUE(dlg.UpdateData(false));
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(dlg.GetDlgItemText(1101), QString("100000"));
}

TEST_F(RangeCheckTest, TextThatIsNoNumberGetsTheUsualPromptFirst) {
    dlg.m_int = 4;
    EXPECT_FALSE(Store("abc", "1"));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown().front().textId, IDP_PARSE_INT);
    EXPECT_EQ(dlg.m_int, 4);
}
