// The page test kit proves itself: the fixtures build, the round-trip checker names each
// member a drifting page changes (through the ".ste" field table) and passes a page built
// from the typed helpers, and the rule-table runner checks what it is told.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <iterator>
#include <set>

#include "PageTestKit.h"
#include "pages/ActuatorTag.h"
#include "platform/DataExchangeTyped.h"
#include "platform/DialogTemplate.h"
#include "platform/TestTemplateSuite.h"
#include "support/MessageRecorder.h"

namespace page_kit_test {

namespace {

// A page on the exchange test template that exchanges two fields of the set.
class KitPage : public CParDialog {
public:
    // A drifting page copies the set into plain members and writes them back after its own
    // exchange; a non-drifting page exchanges the set fields directly through the typed helpers,
    // so `drifting` picks which of the two paths the round-trip checker sees.
    explicit KitPage(bool drifting) : CParDialog(9002), m_bDrifting(drifting) {}
    // The page is created as a hidden child of `view`, so its controls exist for data exchange
    // without being shown.
    bool CreatePage(QWidget* view, CParDoc*) override {
        if (!CreateChild(view)) return false;
        hide();
        return true;
    }
    // A nonzero `bLoad` fills the controls from the set (`UpdateData(false)`); zero stores them
    // back. After a store, only the drifting page writes its members into the set.
    void DoUpdatePage(int bLoad) override {
        if (!IsWindow()) return;
        UpdateData(!bLoad);
        if (bLoad || !m_bDrifting) return;
        // The classic store rules: a text exchange through a member, and a narrower member.
        StoreFixedText(g_ParameterSet.szRemarks, std::size(g_ParameterSet.szRemarks), m_strRemarks);
        // `m_byCycles` is a `uint8_t`, so a value above 255 is cut on load and written back cut:
        // 300 comes back as 44.
        g_ParameterSet.wSwitchingCyclesPerHour = m_byCycles;
    }

protected:
    void DoDataExchange(plat::DataExchange& dx) override {
        if (m_bDrifting) {
            // The members are refreshed from the set only on load, so a store writes back whatever
            // the load left in them.
            if (!dx.m_bSaveAndValidate) {
                // The load reads at most one character less than the buffer holds, while the store
                // at 159 is given the full size, so a remark that fills the buffer need not come
                // back the same.
                m_strRemarks = FixedText(g_ParameterSet.szRemarks, std::size(g_ParameterSet.szRemarks) - 1);
                m_byCycles = uint8_t(g_ParameterSet.wSwitchingCyclesPerHour);
            }
            plat::DDX_Text(dx, 1123, m_strRemarks);
            plat::DDX_Text(dx, 1101, m_byCycles);
            return;
        }
        // The typed helpers bind the set fields directly, with no member in between that could
        // narrow or cut a value.
        plat::DDX_FixedText(dx, 1123, g_ParameterSet.szRemarks, std::size(g_ParameterSet.szRemarks));
        // The clamp spans the whole range of the 16-bit field, so no stored value is changed by
        // it.
        plat::DDX_Clamped(dx, 1101, g_ParameterSet.wSwitchingCyclesPerHour, 0, 0xFFFF);
        plat::DDX_Scaled(dx, 1102, g_ParameterSet.nSwitchingCycles, 1000.0, 1);
    }

private:
    bool m_bDrifting;
    QString m_strRemarks;
    uint8_t m_byCycles = 0;
};

class PageKitTest : public testing_support::TestTemplateSuite {
protected:
    // `boxes` records every message box, so a test can check that none appeared; `doc` receives
    // the fixtures, and `host` is the parent the pages are created on.
    plat::MessageRecorder boxes;
    CParDoc doc;
    QWidget host;
};

}  // namespace

TEST_F(PageKitTest, EveryFixtureBuildsAndTheyDiffer) {
    const auto names = pagekit::FixtureNames();
    EXPECT_GE(names.size(), 10u);
    std::set<std::string> orders;
    for (const std::string& name : names) {
        pagekit::ApplyFixture(doc, name);
        // The key is the order number (16 characters) joined to the firmware (9 characters); a set
        // of keys as large as the name list means no two fixtures share both.
        orders.insert(FixedText(g_ParameterSet.szOrderNumber, 16).toStdString() +
                      FixedText(g_ParameterSet.szFirmwareVersion, 9).toStdString());
    }
    EXPECT_EQ(orders.size(), names.size());
    pagekit::ApplyFixture(doc, "advanced-3.18-profibus2-analog");
    EXPECT_TRUE(g_VariantFlags.bAdvancedVariant);
    EXPECT_TRUE(g_VariantFlags.bProfibusRedundant);
    EXPECT_TRUE(g_VariantFlags.bAnalogExtension);
    EXPECT_TRUE(g_ParameterSet.bNewGeneration);
    pagekit::ApplyFixture(doc, "profinet-3.17-s2");
    EXPECT_TRUE(g_VariantFlags.bProfinet && g_VariantFlags.bProfinetS2);
    EXPECT_EQ(g_ParameterSet.byProfinetPresent, 1);
    pagekit::ApplyFixture(doc, "basic-older-2.14");
    EXPECT_FALSE(g_VariantFlags.bAdvancedVariant);
    EXPECT_FALSE(g_ParameterSet.bNewGeneration);
    pagekit::ApplyFixture(doc, "hart-3.15");
    EXPECT_TRUE(g_VariantFlags.bHart);
    pagekit::ApplyFixture(doc, "type-Q-3.12");
    EXPECT_TRUE(g_VariantFlags.bPartTurnQ && g_VariantFlags.bNonIntrusiveOrdered);
}

TEST_F(PageKitTest, CheckerNamesEveryMemberADriftingPageChanges) {
    KitPage page(true);
    ASSERT_TRUE(pagekit::CreateOnHost(page, host, &doc));
    pagekit::ApplyFixture(doc, "odd-values");
    // Only the drifting page with odd values changes members: the cycle count is cut by the 8-bit
    // member and the remark by the shorter load.
    const auto changed = pagekit::RoundTripChanges(page);
    EXPECT_EQ(changed, (std::vector<std::string>{"wSwitchingCyclesPerHour", "szRemarks"}));
    const auto result = pagekit::ExactRoundTrip(page, doc, "odd-values");
    // The result converts to false on a change, and its message names the changed member.
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("szRemarks"), std::string::npos);
    // A documented mutation is let through.
    EXPECT_TRUE(pagekit::ExactRoundTrip(page, doc, "odd-values", {"wSwitchingCyclesPerHour", "szRemarks"}));
    // With ordinary values the same page happens to pass: only odd values show the fault.
    EXPECT_TRUE(pagekit::ExactRoundTrip(page, doc, "hart-3.15"));
}

TEST_F(PageKitTest, PageOfTypedHelpersPassesEveryFixture) {
    KitPage page(false);
    ASSERT_TRUE(pagekit::CreateOnHost(page, host, &doc));
    for (const std::string& name : pagekit::FixtureNames()) EXPECT_TRUE(pagekit::ExactRoundTrip(page, doc, name));
    // A page that passes every fixture must also do so without raising a message box.
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(PageKitTest, CheckerNamesMembersOutsideTheFieldTable) {
    pagekit::ApplyFixture(doc, "hart-3.15");
    const auto before = pagekit::SetSnapshot::Take();
    // These members are changed directly, without a page, so the names must come from the snapshot
    // comparison itself: an array element with its index, and variant flags with their global's
    // name.
    g_ParameterSet.wStatusBitsA ^= 1;
    g_ParameterSet.dwParam945[3] ^= 0x100;
    g_VariantFlags.bHart = 0;
    EXPECT_EQ(pagekit::ChangedMembers(before, pagekit::SetSnapshot::Take()),
              (std::vector<std::string>{"dwParam945[3]", "wStatusBitsA", "g_VariantFlags.bHart"}));
}

TEST_F(PageKitTest, RuleTableRunnerChecksShownAndEnabled) {
    KitPage page(false);
    ASSERT_TRUE(pagekit::CreateOnHost(page, host, &doc));
    // One control is hidden but enabled, the other shown but disabled. The row expects `{1103,
    // kOff, kOn}` and `{1104, kOn, kOff}`, so each entry lists shown before enabled.
    page.GetDlgItem(1103)->hide();
    page.GetDlgItem(1104)->setEnabled(false);
    pagekit::RunRuleTable(
        page, doc, "hart-3.15",
        {{"as set up", nullptr, {{1103, pagekit::kOff, pagekit::kOn}, {1104, pagekit::kOn, pagekit::kOff}}}});
}

}  // namespace page_kit_test
