// The PROFINET page (tab 7): texts unpacked from the words, lamps, the yes/no fields, the port
// lists on bits 10/11, an exact round trip, the firmware boundary 3.16, and screenshots.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>

#include "PageTestKit.h"
#include "pages/PageProfinet.h"

namespace page_profinet_test {

namespace {

using P = CPageProfinet;
using pagekit::kAny;
using pagekit::kOff;
using pagekit::kOn;

// The twelve read-only text fields of the module block. The firmware-boundary test checks that all
// of them are empty or all filled, and the template test requires each to be a QLineEdit.
constexpr unsigned kTexts[] = {P::IDC_DEVICE_NAME,   P::IDC_IP_ADDRESS,      P::IDC_SUBNET_MASK,
                               P::IDC_GATEWAY,       P::IDC_MODULE_FIRMWARE, P::IDC_MODULE_MAC,
                               P::IDC_PORT1_MAC,     P::IDC_PORT2_MAC,       P::IDC_REACHABLE,
                               P::IDC_DATA_EXCHANGE, P::IDC_PORT1_ACTIVITY,  P::IDC_PORT2_ACTIVITY};

// Each test gets a fresh PageFixture. It holds the page under test and its document, and fixtures
// are loaded into it by name.
class PageProfinetTest : public ::testing::Test {
protected:
    // Looks up a control by ID as a combo box. The tests dereference the result directly, so they
    // rely on the template test below to confirm that both port lists really are COwnComboBox
    // controls.
    QComboBox* List(unsigned id) { return t.page.GetDlgItemAs<QComboBox>(int(id)); }
    pagekit::PageFixture<CPageProfinet> t;
};

}  // namespace

// Loads the S2 fixture and checks every decoded text of the module block, both port lists and all
// lamps. Texts are unpacked from the set's words, and yes/no states are rendered as "ja"/"nein".
TEST_F(PageProfinetTest, ShowsTheModuleBlock) {
    t.Load("profinet-3.17-s2");
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_DEVICE_NAME), QString("torva-actuator-17"));
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_IP_ADDRESS), QString("192.168.0.17"));
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_SUBNET_MASK), QString("255.255.255.0"));
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_GATEWAY), QString("192.168.0.1"));
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_MODULE_MAC), QString("00:1B:2C:3D:4E:5F"));
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_PORT1_MAC), QString("00:1B:2C:3D:4E:60"));
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_PORT2_MAC), QString("00:1B:2C:3D:4E:61"));
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_MODULE_FIRMWARE), QString("V2.4.1"));
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_REACHABLE), QString("ja"));
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_DATA_EXCHANGE), QString("ja"));
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_PORT1_ACTIVITY), QString("ja"));
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_PORT2_ACTIVITY), QString("nein"));
    EXPECT_EQ(List(P::IDC_PORT1_ENABLE)->currentText(), QString("ja"));
    EXPECT_EQ(List(P::IDC_PORT2_ENABLE)->currentText(), QString("ja"));
    // Net state 0x15 and status 0x0B.
    const bool lit[12] = {true, false, true, false, true, false, false, true, true, false, true, false};
    // Lamp i is compared with lit[i]. Every lamp stays visible, and only its enabled state carries
    // the bit from the two status words.
    for (size_t i = 0; i < P::kLamps.size(); ++i) {
        EXPECT_EQ(pagekit::IsEnabled(t.page, P::kLamps[i]), lit[i]) << P::kLamps[i];
        EXPECT_TRUE(pagekit::IsShown(t.page, P::kLamps[i]));
    }
}

// The name is packed into eight words. The word after them is filled with non-zero bytes, so a
// reader that ran past the name's area would append extra characters. The expected text is exactly
// the 32 characters written.
TEST_F(PageProfinetTest, DeviceNameOfThirtyTwoCharactersShowsAllAndNoMore) {
    t.Load("profinet-3.17-s2");
    pagekit::SetPackedText(g_ParameterSet.dwParam936, 8, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    g_ParameterSet.dwParam945[0] = 0x5A5A5A5A;  // the next text starts right after the name
    t.page.UpdatePage(1);
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_DEVICE_NAME), QString("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"));
    // Latin-1 bytes above 127 are characters, not garbage.
    pagekit::SetPackedText(g_ParameterSet.dwParam936, 8,
                           "Stra\xDF"
                           "e");
    // Reloads after repacking a shorter name. The single byte 0xDF must come out as the one
    // character "ß", which is what a Latin-1 decode of each byte gives.
    t.page.UpdatePage(1);
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_DEVICE_NAME), QString::fromUtf8("Straße"));
}

// Loading and then storing must reproduce the whole set unchanged for every fixture in the kit,
// including those without PROFINET.
TEST_F(PageProfinetTest, LoadAndStoreLeaveTheSetAsItWas) {
    for (const std::string& name : pagekit::FixtureNames()) EXPECT_TRUE(pagekit::ExactRoundTrip(t.page, t.doc, name));
}

// Each port list owns one bit: port 1 owns bit 10 and port 2 owns bit 11. If before were 0x0C01,
// choosing "nein" on port 1 gives 0x0801, and then port 2 gives 0x0001. No other bit may move.
TEST_F(PageProfinetTest, PortListsStoreOnlyTheirBits) {
    t.Load("profinet-3.17-s2");
    const uint16_t before = g_ParameterSet.wProfinetFlags;
    List(P::IDC_PORT1_ENABLE)->setCurrentIndex(0);  // "nein"
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.wProfinetFlags, uint16_t(before & ~(1u << 10)));
    // With index -1 nothing is selected, so the store must leave bit 10 as the previous step left
    // it (already cleared) instead of treating the empty list as "nein".
    List(P::IDC_PORT1_ENABLE)->setCurrentIndex(-1);  // no selection keeps the bit
    List(P::IDC_PORT2_ENABLE)->setCurrentIndex(0);
    t.page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.wProfinetFlags, uint16_t(before & ~(3u << 10)));
}

// 316000000 counts as firmware up to 3.16 and shows nothing, 316000001 is the first with the page,
// and 214000000 is well below. Each case reapplies the fixture before overriding the firmware, so
// the cases cannot leak into one another.
TEST_F(PageProfinetTest, FirmwareUpTo316GivesAnEmptyDisabledPageThatStoresNothing) {
    const struct {
        const char* firmware;
        bool present;
    } cases[] = {{"316000000", false}, {"316000001", true}, {"214000000", false}};
    for (const auto& c : cases) {
        pagekit::ApplyFixture(t.doc, "profinet-3.17-s2");
        pagekit::SetFirmware(c.firmware);
        // The flags are cleared before the load, so a present page shows "nein" in both lists.
        // That is why the later store writes 0x0000 over 0x0C00.
        g_ParameterSet.wProfinetFlags = 0x0000;
        const auto before = pagekit::SetSnapshot::Take();
        t.page.UpdatePage(1);
        for (unsigned id : kTexts)
            EXPECT_EQ(t.page.GetDlgItemText(int(id)).isEmpty(), !c.present) << c.firmware << " " << id;
        for (unsigned id : {P::IDC_PORT1_ENABLE, P::IDC_PORT2_ENABLE}) {
            EXPECT_EQ(List(id)->isEnabled(), c.present) << c.firmware;
            EXPECT_EQ(List(id)->count(), c.present ? 2 : 0) << c.firmware;
        }
        for (unsigned id : P::kLamps) {
            EXPECT_TRUE(pagekit::IsShown(t.page, id));
            if (!c.present) {
                EXPECT_FALSE(pagekit::IsEnabled(t.page, id)) << id;
            }
        }
        // The snapshot was taken after the load set the firmware and flags. An immediate store
        // must therefore change no member at all, whether or not the page is present.
        t.page.UpdatePage(0);
        EXPECT_TRUE(pagekit::ChangedMembers(before, pagekit::SetSnapshot::Take()).empty()) << c.firmware;
        // Sets both port bits after the load. A present page stores its two "nein" lists and
        // clears them, while an absent page must not touch the word and leaves 0x0C00.
        g_ParameterSet.wProfinetFlags = 0x0C00;
        t.page.UpdatePage(0);
        EXPECT_EQ(g_ParameterSet.wProfinetFlags, c.present ? 0x0000 : 0x0C00) << c.firmware;
    }
}

// Three rule rows on the S2 fixture. The last expected value of each list turns to kOff only when
// the variant flag and the module-present byte are both cleared. Clearing the variant flag alone
// keeps port 1 at kOn.
TEST_F(PageProfinetTest, DisabledListsShowTheStoredSelection) {
    pagekit::RunRuleTable(
        t.page, t.doc, "profinet-3.17-s2",
        {{"variant and module", nullptr, {{P::IDC_PORT1_ENABLE, kOn, kOn}, {P::IDC_PORT2_ENABLE, kOn, kOn}}},
         {"module only", [] { g_VariantFlags.bProfinet = 0; }, {{P::IDC_PORT1_ENABLE, kOn, kOn}}},
         {"neither",
          [] {
              // Both conditions are removed together for the "neither" row. This is the only row
              // where the lists are expected to be kOff.
              g_VariantFlags.bProfinet = 0;
              g_ParameterSet.byProfinetPresent = 0;
          },
          {{P::IDC_PORT1_ENABLE, kOn, kOff}, {P::IDC_PORT2_ENABLE, kOn, kOff}}}});
    // After the rule rows the lists still read "ja", taken from the stored flags, and the
    // reachable text reads "nein".
    EXPECT_EQ(List(P::IDC_PORT1_ENABLE)->currentText(), QString("ja"));
    EXPECT_EQ(List(P::IDC_PORT2_ENABLE)->currentText(), QString("ja"));
    EXPECT_EQ(t.page.GetDlgItemText(P::IDC_REACHABLE), QString("nein"));
    // Fixtures from other fieldbuses, older firmware and odd values must also survive a load and
    // store unchanged. This covers the pages that show nothing.
    for (const char* fixture : {"advanced-3.18-profibus2-analog", "modbus2-3.16", "hart-3.15", "odd-values"})
        EXPECT_TRUE(pagekit::ExactRoundTrip(t.page, t.doc, fixture));
}

// One screenshot with the module block filled and one from an older basic fixture, where the page
// is empty and disabled.
TEST_F(PageProfinetTest, Screenshots) {
    for (const char* fixture : {"profinet-3.17-s2", "basic-older-2.14"}) {
        t.Load(fixture);
        pagekit::SaveScreenshot(t.page, QStringLiteral("page_102_%1").arg(fixture));
    }
}

// Checks that the page's template contains every control ID the code uses, with the widget class
// the code casts it to: two combo lists, twelve line edits and the lamps as push buttons.
TEST(PageProfinetTemplate, EveryIdTheCodeUsesExistsWithItsKind) {
    std::vector<pagekit::ControlKind> controls = {{P::IDC_PORT1_ENABLE, "COwnComboBox"},
                                                  {P::IDC_PORT2_ENABLE, "COwnComboBox"}};
    for (unsigned id : kTexts) controls.push_back({id, "QLineEdit"});
    for (unsigned id : P::kLamps) controls.push_back({id, "QPushButton"});
    EXPECT_TRUE(pagekit::TemplateHasControls(P::kTemplateId, controls));
}

}  // namespace page_profinet_test
