// The typed exchange helpers the pages are built from: each gives back the member bit for
// bit when nothing was edited, and never wraps, truncates or stores a list position.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <cstdint>
#include <cstring>

#include "platform/DataExchangeTyped.h"
#include "platform/Dialog.h"
#include "platform/DialogTemplate.h"
#include "platform/GuiTestApp.h"
#include "platform/MessageBox.h"
#include "platform/TestTemplateSuite.h"
#include "support/MessageRecorder.h"

using namespace plat;

namespace {

// Each member starts at a value that shows whether an unchanged store gives it back bit for bit:
// 4000000000 lies above the signed 32-bit range, and m_coarse's 1234 is shown as 12.3, so parsing
// the shown text back would give 1230.
class TypedDialog : public CDialog {
public:
    TypedDialog() : CDialog(9002) {}
    uint8_t m_code = 2;
    uint16_t m_scaled = 113;  // shown as 1.13
    uint8_t m_tenths = 7;     // shown as 0.7
    uint8_t m_byte = 100;     // 0..250, silent clamp
    int16_t m_checked = 10;   // -50..50, with message
    uint32_t m_wide = 4000000000u;
    uint16_t m_coarse = 1234;  // hundredths shown with one decimal: off the display step
    uint16_t m_flags = 0x0400;
    // Nine UTF-16 units with a zero end marker; SetUp puts characters after the marker, and an
    // unchanged store must keep them.
    char16_t m_fixed[9] = {};
    // Two 32-bit words hold up to eight Latin-1 characters, the first character in the lowest byte
    // of word 0 (0x00636261 unpacks as "abc").
    uint32_t m_packed[2] = {};

protected:
    // 1103 and 1105 pass no control name and clamp without a message. 1104 and 1102 pass a name
    // and report a refused value under that name.
    void DoDataExchange(DataExchange& dx) override {
        DDX_Scaled(dx, 1101, m_scaled, 100.0, 2);
        // Range 0.0 to 3.6 in shown units, so the member holds 0 to 36 tenths.
        DDX_Scaled(dx, 1102, "IDC_TEST_TENTHS", m_tenths, 10.0, 1, 0.0, 3.6);
        DDX_Clamped(dx, 1103, m_byte, 0, 250);
        DDX_Clamped(dx, 1104, "IDC_TEST_CHECKED", m_checked, -50, 50);
        // A 64-bit upper bound covers the whole uint32_t range without overflowing an int.
        DDX_Clamped(dx, 1105, m_wide, 0, 0xFFFFFFFFll);
        DDX_Scaled(dx, 1106, m_coarse, 100.0, 1);
        DDX_CodeList(dx, 1120, m_code);
        // Bit 10 is the 0x0400 set in m_flags.
        DDX_FlagBit(dx, 1121, m_flags, 10);
        DDX_FixedText(dx, 1123, m_fixed, 9);
        DDX_PackedText(dx, 1122, m_packed, 2);
    }
};

class TypedExchangeTest : public testing_support::TestTemplateSuite {
protected:
    void SetUp() override {
        // Copies all nine units, the zero and "XYZW" included, because the characters after the
        // marker must survive a store.
        std::memcpy(dlg.m_fixed, u"abc\0XYZW", sizeof dlg.m_fixed);
        dlg.m_packed[0] = 0x00636261;  // "abc", then a stray byte after the end marker
        // Word 1 is zero except for its top byte, which lies past the end marker.
        dlg.m_packed[1] = 0x5A000000;
        // Items are added after Create and before UpdateData(false), so code 2 can find its item
        // (index 1).
        ASSERT_TRUE(dlg.Create());
        auto* combo = dlg.GetDlgItemAs<QComboBox>(1120);
        AddCodeItem(combo, "eins", 1);
        AddCodeItem(combo, "zwei", 2);
        AddCodeItem(combo, "fünf", 5);
        // This item is added without a code, for the store to ignore.
        combo->addItem("ohne Code");
        ASSERT_TRUE(dlg.UpdateData(false));
    }
    void Set(int id, const QString& text) { dlg.SetDlgItemText(id, text); }

    MessageRecorder boxes;
    TypedDialog dlg;
};

}  // namespace

TEST_F(TypedExchangeTest, UnchangedStoreKeepsEveryMemberBitForBit) {
    EXPECT_EQ(dlg.GetDlgItemText(1101), QString("1.13"));
    EXPECT_EQ(dlg.GetDlgItemText(1123), QString("abc"));
    char16_t fixed[9];
    std::memcpy(fixed, dlg.m_fixed, sizeof fixed);
    const uint32_t packed1 = dlg.m_packed[1];
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_scaled, 113);
    EXPECT_EQ(dlg.m_tenths, 7);
    EXPECT_EQ(dlg.m_code, 2);
    EXPECT_EQ(dlg.m_flags, 0x0400);
    EXPECT_EQ(dlg.m_wide, 4000000000u);
    // The display step is 0.1, but the store still gives back 1234, not 1230, because the text was
    // not edited.
    EXPECT_EQ(dlg.GetDlgItemText(1106), QString("12.3"));
    EXPECT_EQ(dlg.m_coarse, 1234);
    EXPECT_EQ(std::memcmp(fixed, dlg.m_fixed, sizeof fixed), 0);  // "XYZW" after the marker kept
    EXPECT_EQ(dlg.m_packed[1], packed1);
    EXPECT_TRUE(boxes.Shown().empty());
}

// Retyping the shown text counts as an edit, so this goes through parse and scale. Truncating
// would give 112 and 6.
TEST_F(TypedExchangeTest, EditedValueGoesBackRoundedNeverTruncated) {
    // 1.13 * 100 is 112.99..., 0.7 * 10 is 6.99...
    Set(1101, "1.13");
    Set(1102, "0.7");
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_scaled, 113);
    EXPECT_EQ(dlg.m_tenths, 7);
    Set(1106, "12.4");
    ASSERT_TRUE(dlg.UpdateData(true));
    // An edited value is taken at the display's step, so 12.4 becomes 1240.
    EXPECT_EQ(dlg.m_coarse, 1240);
    Set(1101, "0.005");
    ASSERT_TRUE(dlg.UpdateData(true));
    // 0.005 times 100 is 0.5; rounding gives 1 where truncation would give 0.
    EXPECT_EQ(dlg.m_scaled, 1);
}

TEST_F(TypedExchangeTest, ClampsNeverWrap) {
    const struct {
        const char* text;
        uint8_t expected;
    } cases[] = {{"300", 250}, {"-1", 0}, {"250", 250}, {"99999999999", 250}, {"0", 0}};
    for (const auto& c : cases) {
        Set(1103, c.text);
        ASSERT_TRUE(dlg.UpdateData(true)) << c.text;
        EXPECT_EQ(dlg.m_byte, c.expected) << c.text;
    }
    Set(1101, "1000");  // 100000 hundredths do not fit 16 bits
    ASSERT_TRUE(dlg.UpdateData(true));
    // Clamped to the uint16_t maximum; no message because 1101 passes no name.
    EXPECT_EQ(dlg.m_scaled, 65535);
    EXPECT_TRUE(boxes.Shown().empty());
}

// A named helper clamps the member and reports it, and the failure makes UpdateData return false.
TEST_F(TypedExchangeTest, RefusedValueIsReportedAndStoredClamped) {
    Set(1104, "300");
    EXPECT_FALSE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_checked, 50);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, QString::fromUtf8("Der Wert für 'IDC_TEST_CHECKED' (300) ist ungültig.\n"
                                                       "Erlaubt sind Werte zwischen -50 und 50."));
    boxes.Clear();
    // 1104 is put back in range so that only 1102 is refused this time.
    Set(1104, "10");
    Set(1102, "25");
    EXPECT_FALSE(dlg.UpdateData(true));
    // 25 lies above 3.6, so 3.6 is stored, as 36 tenths.
    EXPECT_EQ(dlg.m_tenths, 36);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, QString::fromUtf8("Der Wert für 'IDC_TEST_TENTHS' (25) ist ungültig.\n"
                                                       "Erlaubt sind Werte zwischen 0 und 3.6."));
}

TEST_F(TypedExchangeTest, TextThatIsNoNumberKeepsTheMember) {
    Set(1103, "zwölf");
    EXPECT_FALSE(dlg.UpdateData(true));
    // Unlike an out-of-range number, text that does not parse leaves the member at 100.
    EXPECT_EQ(dlg.m_byte, 100);
    EXPECT_EQ(boxes.ShownIds(), std::vector<unsigned>{IDP_PARSE_INT});
}

TEST_F(TypedExchangeTest, CodeListStoresCodesAndKeepsTheMemberWithoutOne) {
    auto* combo = dlg.GetDlgItemAs<QComboBox>(1120);
    // Code 2 is held by the second item, so index 1 is selected.
    EXPECT_EQ(combo->currentIndex(), 1);
    combo->setCurrentIndex(2);
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_code, 5);  // the item's code, not its position
    // With no selection the store keeps the previous code.
    combo->setCurrentIndex(-1);
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_code, 5);
    combo->setCurrentIndex(3);  // an item without a code
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_code, 5);
    // A stored code no item holds: nothing selected, and the store keeps it.
    dlg.m_code = 0xFE;
    dlg.UpdateData(false);
    EXPECT_EQ(combo->currentIndex(), -1);
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_code, 0xFE);
}

TEST_F(TypedExchangeTest, FlagBitTouchesOnlyItsBit) {
    // Bit 10 is clear here and every other bit is set, so a change to any neighbouring bit would
    // show.
    dlg.m_flags = 0xF3FF;
    dlg.UpdateData(false);
    auto* check = dlg.GetDlgItemAs<QCheckBox>(1121);
    EXPECT_FALSE(check->isChecked());
    check->setChecked(true);
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_flags, 0xF7FF);
    check->setTristate(true);
    check->setCheckState(Qt::PartiallyChecked);
    ASSERT_TRUE(dlg.UpdateData(true));
    // A partial check leaves the bit as it was, set.
    EXPECT_EQ(dlg.m_flags, 0xF7FF);
}

TEST_F(TypedExchangeTest, EditedTextsAreStoredWithTheirWidth) {
    Set(1123, "neu");
    Set(1122, "wxyz12");
    ASSERT_TRUE(dlg.UpdateData(true));
    // An edited text clears every unit after it, the old "XYZW" included.
    EXPECT_EQ(std::u16string(dlg.m_fixed, 9), std::u16string(u"neu\0\0\0\0\0\0", 9));
    EXPECT_EQ(dlg.m_packed[0], 0x7A797877u);
    // "12" fills the low two bytes of word 1, and the bytes after it are zero.
    EXPECT_EQ(dlg.m_packed[1], 0x00003231u);
    EXPECT_EQ(UnpackLatin1(dlg.m_packed, 2), QString("wxyz12"));
    // Eight characters fill the words without an end marker.
    PackLatin1(dlg.m_packed, 2, "ABCDEFGH");
    EXPECT_EQ(UnpackLatin1(dlg.m_packed, 2), QString("ABCDEFGH"));
    Set(1123, "123456789");  // the edit takes no more than fits
    ASSERT_TRUE(dlg.UpdateData(true));
    // Eight characters are kept, and the ninth unit stays the end marker.
    EXPECT_EQ(std::u16string(dlg.m_fixed, 9), std::u16string(u"12345678\0", 9));
}
