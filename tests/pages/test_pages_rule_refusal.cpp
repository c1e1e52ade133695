// A typed value that a page's store rule does not take is said and never shown as taken: the
// dead band limits of "Sonstiges" (stored only as a pair in order), its fields that only the
// store's exchange takes (the bytes without a range name: customer variant, failed logins; the
// customer parameters and the standby time), the split-range points of "SW-Funktionen" (stored
// only with rising currents and two positions), a signal-gear text of "Antriebsinfo" that is no
// whole number and a first works number of "Service" that is no positive number. Each refusal
// shows its message, leaves the set as the rule leaves it, shows the set's values at once and
// puts the focus on the field, as a refused range entry does; a second store takes nothing and
// says nothing. The fields the basic variant never stores take no typing there at all.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <functional>

#include "PageTestKit.h"
#include "pages/PageAntriebsinfo.h"
#include "pages/PageService.h"
#include "pages/PageSonstiges.h"
#include "pages/PageSwOptionen.h"
#include "platform/DataExchange.h"
#include "platform/RangeCheck.h"

namespace pages_rule_refusal_test {

namespace {

using S = CPageSonstiges;
using W = CPageSwOptionen;

// Typed as the user types it: the text, marked modified.
void Type(CParDialog& page, unsigned id, const char* text) {
    auto* edit = page.GetDlgItemAs<QLineEdit>(int(id));
    ASSERT_NE(edit, nullptr) << id;
    ASSERT_FALSE(edit->isReadOnly()) << id;
    edit->setText(QString::fromUtf8(text));
    edit->setModified(true);
}

QString Text(CParDialog& page, unsigned id) {
    return page.GetDlgItemText(int(id));
}

// What a refusal must look like: one message of `textId` naming `name` with `value`.
void ExpectOneMessage(const plat::MessageRecorder& boxes, unsigned textId, const char* name, const char* value) {
    ASSERT_EQ(boxes.Shown().size(), 1u) << (boxes.Shown().empty() ? "" : boxes.Shown()[0].text.toStdString());
    const plat::MessageRequest& box = boxes.Shown()[0];
    EXPECT_EQ(box.textId, textId) << box.text.toStdString();
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("Der Wert für '%1' (%2) ist ungültig.").arg(name, value)))
        << box.text.toStdString();
}

}  // namespace

TEST(RuleRefusal, DeadBandPairOutOfOrderIsSaidAndTheSetsPairShown) {
    const struct {
        const char* name;
        uint16_t setMin, setMax;
        const char *min, *max;  // typed; null: left as loaded
        const char* refusedName;
        const char* refusedValue;
        unsigned focus;
    } cases[] = {
        {"one limit beside a read pair of 0.00", 0, 0, "1.00", nullptr, "IDC_PAGE_SO_AGRENZE_MIN", "1",
         S::IDC_DEAD_BAND_MIN},
        {"min 3.00 beside max 2.00", 125, 200, "3.00", nullptr, "IDC_PAGE_SO_AGRENZE_MIN", "3", S::IDC_DEAD_BAND_MIN},
        {"max 0.50 beside min 1.00", 100, 333, nullptr, "0.50", "IDC_PAGE_SO_AGRENZE_MAX", "0.5", S::IDC_DEAD_BAND_MAX},
        {"both typed, crossed", 125, 333, "1.50", "0.80", "IDC_PAGE_SO_AGRENZE_MIN", "1.5", S::IDC_DEAD_BAND_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pagekit::PageFixture<S> t;
        pagekit::ApplyFixture(t.doc, "io-advanced-3.16-ae2-process");
        g_ParameterSet.wPosDeadbandMin = c.setMin;
        g_ParameterSet.wPosDeadbandMax = c.setMax;
        t.page.UpdatePage(1);
        const QString shownMin = Text(t.page, S::IDC_DEAD_BAND_MIN), shownMax = Text(t.page, S::IDC_DEAD_BAND_MAX);
        if (c.min) Type(t.page, S::IDC_DEAD_BAND_MIN, c.min);
        if (c.max) Type(t.page, S::IDC_DEAD_BAND_MAX, c.max);
        t.page.UpdatePage(0);
        ExpectOneMessage(t.boxes, plat::IDS_ORDER_NOT_ABOVE, c.refusedName, c.refusedValue);
        // The pair stays out of the set, the page shows the set's pair and the refused field has
        // the focus.
        EXPECT_EQ(g_ParameterSet.wPosDeadbandMin, c.setMin);
        EXPECT_EQ(g_ParameterSet.wPosDeadbandMax, c.setMax);
        EXPECT_EQ(Text(t.page, S::IDC_DEAD_BAND_MIN), shownMin);
        EXPECT_EQ(Text(t.page, S::IDC_DEAD_BAND_MAX), shownMax);
        EXPECT_EQ(t.page.focusWidget(), t.page.GetDlgItem(int(c.focus)));
        // Nothing is left to try again: what the page shows is what it holds.
        t.page.UpdatePage(0);
        EXPECT_EQ(t.boxes.Shown().size(), 1u);
        EXPECT_EQ(g_ParameterSet.wPosDeadbandMin, c.setMin);
        EXPECT_EQ(g_ParameterSet.wPosDeadbandMax, c.setMax);
    }
}

TEST(RuleRefusal, DeadBandPairInOrderIsTakenAndShownAsKept) {
    const struct {
        const char* name;
        uint16_t setMin, setMax;
        const char *min, *max;
        uint16_t storedMin, storedMax;
        const char *shownMin, *shownMax;
    } cases[] = {
        {"both typed beside a read pair of 0.00", 0, 0, "1.00", "2.00", 100, 200, "1.00", "2.00"},
        {"hundredths typed, kept in tenths", 125, 333, "1.27", nullptr, 120, 333, "1.20", "3.33"},
        {"max typed in hundredths", 125, 333, nullptr, "3.39", 125, 330, "1.25", "3.30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pagekit::PageFixture<S> t;
        pagekit::ApplyFixture(t.doc, "io-advanced-3.16-ae2-process");
        g_ParameterSet.wPosDeadbandMin = c.setMin;
        g_ParameterSet.wPosDeadbandMax = c.setMax;
        t.page.UpdatePage(1);
        if (c.min) Type(t.page, S::IDC_DEAD_BAND_MIN, c.min);
        if (c.max) Type(t.page, S::IDC_DEAD_BAND_MAX, c.max);
        t.page.UpdatePage(0);
        EXPECT_TRUE(t.boxes.Shown().empty());
        EXPECT_EQ(g_ParameterSet.wPosDeadbandMin, c.storedMin);
        EXPECT_EQ(g_ParameterSet.wPosDeadbandMax, c.storedMax);
        EXPECT_EQ(Text(t.page, S::IDC_DEAD_BAND_MIN), QString(c.shownMin));
        EXPECT_EQ(Text(t.page, S::IDC_DEAD_BAND_MAX), QString(c.shownMax));
    }
}

TEST(RuleRefusal, DeadBandOrderIsJudgedByTheStoreNotOnLeavingAField) {
    // Set 0.00/0.00: the minimum typed first and left, then the maximum. Each field's leave
    // keeps its typed value; the store takes the pair as it stands then.
    pagekit::PageFixture<S> t;
    pagekit::ApplyFixture(t.doc, "io-advanced-3.16-ae2-process");
    g_ParameterSet.wPosDeadbandMin = g_ParameterSet.wPosDeadbandMax = 0;
    t.page.UpdatePage(1);
    Type(t.page, S::IDC_DEAD_BAND_MIN, "1.00");
    t.page.OnKillFocus(S::IDC_DEAD_BAND_MIN);
    EXPECT_EQ(Text(t.page, S::IDC_DEAD_BAND_MIN), QString("1.00"));
    Type(t.page, S::IDC_DEAD_BAND_MAX, "2.00");
    t.page.OnKillFocus(S::IDC_DEAD_BAND_MAX);
    t.page.UpdatePage(0);
    EXPECT_TRUE(t.boxes.Shown().empty());
    EXPECT_EQ(g_ParameterSet.wPosDeadbandMin, 100);
    EXPECT_EQ(g_ParameterSet.wPosDeadbandMax, 200);
}

TEST(RuleRefusal, FieldsOnlyTheEditableVariantStoresTakeNoTypingInTheOther) {
    // Proportional travel offered with user-defined run times: their fields are open for input,
    // as are the others the store takes in the editable variant only, but not in the other.
    const unsigned ids[] = {S::IDC_RUN_UP,        S::IDC_BRAKE_FORCE, S::IDC_DEAD_BAND_MIN,
                            S::IDC_DEAD_BAND_MAX, S::IDC_USER_CLOSE,  S::IDC_USER_OPEN};
    for (bool editable : {true, false}) {
        SCOPED_TRACE(editable);
        pagekit::PageFixture<S> t;
        pagekit::ApplyFixture(t.doc, "io-advanced-3.16-ae2-process");
        g_VariantFlags.bAdvancedVariant = editable;
        g_ParameterSet.byControlMode = 10;
        g_ParameterSet.bOfs611Unset = 0;
        t.page.UpdatePage(1);
        for (unsigned id : ids) {
            const auto* edit = t.page.GetDlgItemAs<QLineEdit>(int(id));
            ASSERT_NE(edit, nullptr) << id;
            EXPECT_TRUE(edit->isEnabled()) << id;
            EXPECT_EQ(edit->isReadOnly(), !editable) << id;
        }
    }
}

TEST(RuleRefusal, FieldsWithoutALeaveHandlerShowWhatTheStoreKeptAtOnce) {
    // Refused by the store's own exchange: the bytes without a name of their own by the byte
    // prompt, the named ones by the range message; each kept inside its range and shown so.
    const struct {
        unsigned id;
        const char* typed;
        unsigned textId;
        int stored;
        const char* shown;
    } cases[] = {
        {S::IDC_CUSTOMER_VARIANT, "300", plat::IDP_PARSE_BYTE, 255, "255"},
        {S::IDC_CUSTOMER_VARIANT, "-5", plat::IDP_PARSE_BYTE, 0, "0"},
        {S::IDC_LOGIN_FAILURES, "1000", plat::IDP_PARSE_BYTE, 255, "255"},
        {S::IDC_CUSTOMER_PARAM_3, "70000", plat::IDS_RANGE_ERROR, 65534, "65534"},
        {S::IDC_STANDBY_TIME, "5000", plat::IDS_RANGE_ERROR, 1000, "1000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        pagekit::PageFixture<S> t;
        pagekit::ApplyFixture(t.doc, "io-advanced-3.16-ae2-process");
        g_ParameterSet.byCustomerVariant = 3;  // the customer parameters open for input
        t.page.UpdatePage(1);
        Type(t.page, c.id, c.typed);
        t.page.UpdatePage(0);
        ASSERT_EQ(t.boxes.Shown().size(), 1u);
        EXPECT_EQ(t.boxes.Shown()[0].textId, c.textId);
        const ParameterSet& ps = g_ParameterSet;
        const int stored = c.id == S::IDC_CUSTOMER_VARIANT ? ps.byCustomerVariant
                           : c.id == S::IDC_LOGIN_FAILURES ? ps.byLoginFailures
                           : c.id == S::IDC_STANDBY_TIME   ? ps.wStandbyTime
                                                           : ps.wCustomerParam[2];
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(Text(t.page, c.id), QString(c.shown));
        EXPECT_EQ(t.page.focusWidget(), t.page.GetDlgItem(int(c.id)));
    }
}

TEST(RuleRefusal, SignalGearTextThatIsNoWholeNumberIsSaidAndTheStoredValueShown) {
    // The store reads the leading whole number of the text, as the classic conversion does.
    const struct {
        const char* typed;
        uint32_t stored;
        const char* shown;  // null: as typed, no message
    } cases[] = {{"  42abc", 42, "42"}, {"x7", 0, "0"}, {"12.5", 12, "12"}, {"", 0, "0"}, {" 77 ", 77, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        pagekit::PageFixture<CPageAntriebsinfo> t;
        t.Load("io-advanced-3.16-ae2-process");
        g_ParameterSet.nSignalGearSetting = 35;
        t.page.UpdatePage(1);
        Type(t.page, CPageAntriebsinfo::IDC_SIGNAL_GEAR, c.typed);
        t.page.UpdatePage(0);
        EXPECT_EQ(g_ParameterSet.nSignalGearSetting, c.stored);
        if (!c.shown) {
            EXPECT_TRUE(t.boxes.Shown().empty());
            continue;
        }
        ASSERT_EQ(t.boxes.Shown().size(), 1u);
        EXPECT_EQ(t.boxes.Shown()[0].textId, plat::IDP_PARSE_INT);
        EXPECT_EQ(Text(t.page, CPageAntriebsinfo::IDC_SIGNAL_GEAR), QString(c.shown));
        EXPECT_EQ(t.page.focusWidget(), t.page.GetDlgItem(CPageAntriebsinfo::IDC_SIGNAL_GEAR));
        t.page.UpdatePage(0);
        EXPECT_EQ(t.boxes.Shown().size(), 1u);
    }
}

TEST(RuleRefusal, FirstWorksNumberThatIsNoPositiveNumberIsSaidAndTheStoredOneShown) {
    // Only a positive number is stored ("Service"); the field shows what the set holds.
    const char* const typed[] = {"", "0", "abc", "-42"};
    for (const char* text : typed) {
        SCOPED_TRACE(text);
        pagekit::PageFixture<CPageService> t;
        t.Load("service-hart");
        const uint64_t stored = g_ParameterSet.nFirstWorksNumber;
        const QString shown = Text(t.page, CPageService::IDC_FIRST_SERIAL);
        Type(t.page, CPageService::IDC_FIRST_SERIAL, text);
        t.page.UpdatePage(0);
        ASSERT_EQ(t.boxes.Shown().size(), 1u);
        EXPECT_EQ(t.boxes.Shown()[0].textId, plat::IDP_PARSE_UINT);
        EXPECT_EQ(g_ParameterSet.nFirstWorksNumber, stored);
        EXPECT_EQ(Text(t.page, CPageService::IDC_FIRST_SERIAL), shown);
        EXPECT_EQ(t.page.focusWidget(), t.page.GetDlgItem(CPageService::IDC_FIRST_SERIAL));
        t.page.UpdatePage(0);
        EXPECT_EQ(t.boxes.Shown().size(), 1u);
    }
}

TEST(RuleRefusal, SplitPointsOutOfOrderAreSaidAndTheSetsPointsShown) {
    const struct {
        const char* name;
        const char* fixture;
        unsigned id;
        const char* typed;
        unsigned textId;
        const char* refusedName;
        const char* refusedValue;
    } cases[] = {
        {"current 1 typed up to current 2", "sw-split-valid-3.12", W::IDC_SPLIT_CURRENT_1, "20", plat::IDS_ORDER_BELOW,
         "IDC_PAGE_SW_PROPSPLIT_WERT1", "20"},
        {"current 2 typed below current 1", "sw-split-valid-3.12", W::IDC_SPLIT_CURRENT_2, "3", plat::IDS_ORDER_BELOW,
         "IDC_PAGE_SW_PROPSPLIT_WERT2", "3"},
        {"position 2 typed onto position 1", "sw-split-valid-3.12", W::IDC_SPLIT_POS_2, "10", plat::IDS_ORDER_DIFFERENT,
         "IDC_PAGE_SW_PROPSPLIT_POS2", "10"},
        {"position typed beside falling currents of the set", "sw-split-invalid-3.11", W::IDC_SPLIT_POS_1, "30",
         plat::IDS_ORDER_BELOW, "IDC_PAGE_SW_PROPSPLIT_POS1", "30"},
    };
    const unsigned fields[] = {W::IDC_SPLIT_POS_1, W::IDC_SPLIT_POS_2, W::IDC_SPLIT_CURRENT_1, W::IDC_SPLIT_CURRENT_2};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pagekit::PageFixture<W> t;
        t.Load(c.fixture);
        const auto before = pagekit::SetSnapshot::Take();
        QString shown[4];
        for (size_t i = 0; i < 4; ++i) shown[i] = Text(t.page, fields[i]);
        Type(t.page, c.id, c.typed);
        t.page.UpdatePage(0);
        ExpectOneMessage(t.boxes, c.textId, c.refusedName, c.refusedValue);
        EXPECT_TRUE(pagekit::ChangedMembers(before, pagekit::SetSnapshot::Take()).empty());
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(Text(t.page, fields[i]), shown[i]) << fields[i];
        EXPECT_EQ(t.page.focusWidget(), t.page.GetDlgItem(int(c.id)));
        t.page.UpdatePage(0);
        EXPECT_EQ(t.boxes.Shown().size(), 1u);
    }
    // In order, the same field is taken without a word.
    pagekit::PageFixture<W> t;
    t.Load("sw-split-valid-3.12");
    Type(t.page, W::IDC_SPLIT_POS_1, "30");
    t.page.UpdatePage(0);
    EXPECT_TRUE(t.boxes.Shown().empty());
    EXPECT_EQ(g_ParameterSet.byOfs450[0], 30);
}

}  // namespace pages_rule_refusal_test
