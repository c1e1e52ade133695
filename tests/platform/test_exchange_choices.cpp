// What the data exchange does with values the user did not type and after a refused one:
// a number outside its range lets every field after it store; a text that is no number stops
// the exchange, and only a dialog that asks for it then stores its choices; a number shown as
// the member's own text goes back as it was (no lossy round trip, no range message); the
// read-only edits of a template look read-only and take no focus.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <cstdint>

#include "platform/DataExchangeTyped.h"
#include "platform/Dialog.h"
#include "platform/MessageBox.h"
#include "platform/RangeCheck.h"
#include "platform/TestTemplateSuite.h"
#include "support/MessageRecorder.h"

using namespace plat;

namespace {

class ChoicesDialog : public CDialog {
public:
    explicit ChoicesDialog(bool storesChoices) : CDialog(9002), m_bStoresChoices(storesChoices) {}
    int16_t m_checked = 10;  // -50..50, refused with a message
    float m_float = 9999999.0f;
    int m_address = 255;  // range 0..126
    uint8_t m_code = 1;
    int m_check = 0;

protected:
    bool StoresChoicesAfterFailure() const override { return m_bStoresChoices; }
    void DoDataExchange(DataExchange& dx) override {
        DDX_Clamped(dx, 1104, "IDC_TEST_CHECKED", m_checked, -50, 50);
        DDX_Text(dx, 1101, m_float);
        CheckIntRange(dx, 1103, QStringLiteral("IDC_TEST_ADDRESS"), m_address, 0, 126);
        DDX_CodeList(dx, 1120, m_code);
        DDX_Check(dx, 1121, m_check);
    }

private:
    bool m_bStoresChoices;
};

class ExchangeChoicesTest : public testing_support::TestTemplateSuite {
protected:
    void Open(ChoicesDialog& dlg) {
        ASSERT_TRUE(dlg.Create());
        auto* combo = dlg.GetDlgItemAs<QComboBox>(1120);
        AddCodeItem(combo, "eins", 1);
        AddCodeItem(combo, "zwei", 2);
        ASSERT_TRUE(dlg.UpdateData(false));
    }
    static void Type(CDialog& dlg, int id, const char* text) { dlg.SetDlgItemText(id, QString::fromUtf8(text)); }
    static void ChangeChoices(CDialog& dlg) {
        dlg.GetDlgItemAs<QComboBox>(1120)->setCurrentIndex(1);
        dlg.GetDlgItemAs<QCheckBox>(1121)->setChecked(true);
    }
    MessageRecorder boxes;
};

}  // namespace

TEST_F(ExchangeChoicesTest, ARefusedNumberLetsEveryFieldAfterItStore) {
    // Whether or not the dialog asks for its choices after a failure: a number outside its
    // range is reported and brought into it, and what was typed after it is taken.
    for (bool storesChoices : {true, false}) {
        SCOPED_TRACE(storesChoices);
        boxes.Clear();
        ChoicesDialog dlg(storesChoices);
        Open(dlg);
        Type(dlg, 1104, "99");
        Type(dlg, 1101, "12.5");
        ChangeChoices(dlg);
        EXPECT_FALSE(dlg.UpdateData(true));
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_TRUE(boxes.Shown()[0].text.contains("IDC_TEST_CHECKED"));
        EXPECT_EQ(dlg.m_checked, 50);  // clamped into the range
        EXPECT_EQ(dlg.m_float, 12.5f);
        EXPECT_EQ(dlg.m_code, 2);
        EXPECT_EQ(dlg.m_check, 1);
        EXPECT_EQ(dlg.focusWidget(), dlg.GetDlgItem(1104));
    }
}

TEST_F(ExchangeChoicesTest, TextThatIsNoNumberIsRefusedAndEveryFieldAfterItStores) {
    // As a number outside its range: the text is reported once and shows its member again, and
    // what was typed and picked after it is taken.
    for (bool storesChoices : {true, false}) {
        SCOPED_TRACE(storesChoices);
        boxes.Clear();
        ChoicesDialog dlg(storesChoices);
        Open(dlg);
        const QString shown = dlg.GetDlgItemText(1101);
        Type(dlg, 1101, "zwölf");
        Type(dlg, 1103, "12");
        ChangeChoices(dlg);
        EXPECT_FALSE(dlg.UpdateData(true));
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].textId, IDP_PARSE_REAL);
        EXPECT_EQ(dlg.m_float, 9999999.0f);
        EXPECT_EQ(dlg.GetDlgItemText(1101), shown);
        EXPECT_EQ(dlg.m_address, 12);
        EXPECT_EQ(dlg.m_code, 2);
        EXPECT_EQ(dlg.m_check, 1);
        EXPECT_EQ(dlg.focusWidget(), dlg.GetDlgItem(1101));
    }
}

TEST_F(ExchangeChoicesTest, NumbersShownAsTheirMemberGoBackAsTheyWere) {
    ChoicesDialog dlg(true);
    Open(dlg);
    // "%.6g" shows 1e+07: parsed back it would be another float. 255 is outside 0..126.
    EXPECT_EQ(dlg.GetDlgItemText(1101), QStringLiteral("1e+07"));
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(dlg.UpdateData(true));
        EXPECT_EQ(dlg.m_float, 9999999.0f);
        EXPECT_EQ(dlg.m_address, 255);
    }
    EXPECT_TRUE(boxes.Shown().empty());
    // What the user types is taken, and checked.
    Type(dlg, 1101, "12.5");
    Type(dlg, 1103, "127");
    EXPECT_FALSE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_float, 12.5f);
    EXPECT_EQ(boxes.ShownIds(), std::vector<unsigned>{IDS_RANGE_ERROR});
    Type(dlg, 1103, "126");
    EXPECT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_address, 126);
}

TEST_F(ExchangeChoicesTest, ReadOnlyEditsLookReadOnlyAndTakeNoFocus) {
    ChoicesDialog dlg(true);
    Open(dlg);
    auto* edit = dlg.GetDlgItemAs<QLineEdit>(1102);
    const Qt::FocusPolicy editable = edit->focusPolicy();
    ASSERT_NE(editable, Qt::NoFocus);
    const QColor white = edit->palette().color(QPalette::Base);
    edit->setReadOnly(true);
    EXPECT_EQ(edit->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(edit->palette().color(QPalette::Base), edit->palette().color(QPalette::Window));
    EXPECT_NE(edit->palette().color(QPalette::Base), white);
    edit->setReadOnly(false);
    EXPECT_EQ(edit->focusPolicy(), editable);
    EXPECT_EQ(edit->palette().color(QPalette::Base), white);
}
