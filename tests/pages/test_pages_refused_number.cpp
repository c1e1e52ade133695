// A refused number keeps the rest of the page: on each page that reads numbers and choices
// in one exchange, a number outside its range is reported (the message names only that
// number) and the lists and check boxes the user changed on the same page are stored all
// the same.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <functional>

#include "PageTestKit.h"
#include "model/FactoryValues.h"
#include "pages/PageEinAusgaenge.h"
#include "pages/PageService.h"
#include "pages/PageSonstiges.h"
#include "pages/PageSwOptionen.h"
#include "platform/DataExchangeTyped.h"
#include "platform/RangeCheck.h"
#include "support/MessageRecorder.h"

namespace pages_refused_number_test {

namespace {

// Picks, as the user does, an item of list `id` whose code differs from the selected one;
// returns that code.
qlonglong PickOtherCode(CParDialog& page, unsigned id) {
    auto* list = page.GetDlgItemAs<QComboBox>(int(id));
    EXPECT_NE(list, nullptr) << "no list " << id;
    if (!list) return -1;
    const auto current = plat::ItemCode(list, list->currentIndex());
    for (int i = 0; i < list->count(); ++i) {
        const auto code = plat::ItemCode(list, i);
        if (!code || code == current) continue;
        list->setCurrentIndex(i);
        emit list->activated(i);
        return *code;
    }
    ADD_FAILURE() << "list " << id << " offers no other code";
    return -1;
}

void Type(CParDialog& page, unsigned id, const char* text) {
    auto* edit = page.GetDlgItemAs<QLineEdit>(int(id));
    ASSERT_NE(edit, nullptr) << "no edit " << id;
    ASSERT_FALSE(edit->isReadOnly()) << id;
    edit->setText(QString::fromUtf8(text));
}

void Toggle(CParDialog& page, unsigned id) {
    auto* box = page.GetDlgItemAs<QAbstractButton>(int(id));
    ASSERT_NE(box, nullptr) << "no check box " << id;
    box->click();
}

// The one range message of the refused number, naming it.
void ExpectOneRangeMessageFor(const plat::MessageRecorder& boxes, const char* name) {
    for (const auto& box : boxes.Shown()) SCOPED_TRACE(box.text.toStdString());
    ASSERT_EQ(boxes.Shown().size(), 1u) << (boxes.Shown().size() > 1 ? boxes.Shown()[1].text.toStdString() : "");
    EXPECT_EQ(boxes.Shown()[0].textId, plat::IDS_RANGE_ERROR);
    EXPECT_TRUE(boxes.Shown()[0].text.contains(QString::fromUtf8(name))) << boxes.Shown()[0].text.toStdString();
}

}  // namespace

TEST(RefusedNumber, SonstigesStoresTheChangedList) {
    pagekit::PageFixture<CPageSonstiges> t;
    t.Load("io-advanced-3.16-ae2-process");
    Type(t.page, CPageSonstiges::IDC_BRAKE_FORCE, "300");
    const qlonglong language = PickOtherCode(t.page, CPageSonstiges::IDC_LANGUAGE);
    const qlonglong display = PickOtherCode(t.page, CPageSonstiges::IDC_STANDBY_DISPLAY);
    t.page.UpdatePage(0);
    ExpectOneRangeMessageFor(t.boxes, "IDC_PAGE_SO_BREMSKRAFT");
    EXPECT_EQ(g_ParameterSet.byLcdLanguage, language);
    EXPECT_EQ(g_ParameterSet.byStandbyDisplay, display);
}

TEST(RefusedNumber, EinAusgaengeStoresTheChangedListAndCheckBox) {
    pagekit::PageFixture<CPageEinAusgaenge> t;
    t.Load("io-advanced-3.16-ae2-process");
    const int keep = g_ParameterSet.bKeepOutputSetting;
    // The choices first: their own handlers read the page, which would report the number
    // already.
    Toggle(t.page, CPageEinAusgaenge::IDC_KEEP_OUTPUTS);
    const qlonglong mode = PickOtherCode(t.page, CPageEinAusgaenge::IDC_MODE_INPUT);
    Type(t.page, CPageEinAusgaenge::IDC_INTERMEDIATE_OPEN, "150");
    t.page.UpdatePage(0);
    ExpectOneRangeMessageFor(t.boxes, "IDC_PAGE_EA_WEGKONTAKTAUF");
    EXPECT_EQ(g_ParameterSet.byModeInput, mode);
    EXPECT_NE(g_ParameterSet.bKeepOutputSetting, keep);
}

TEST(RefusedNumber, SwOptionenStoresTheChangedLists) {
    pagekit::PageFixture<CPageSwOptionen> t;
    pagekit::ApplyFixture(t.doc, "io-advanced-3.16-ae2-process");
    VariantFlags& vf = g_VariantFlags;
    vf.bSplitRange = vf.bTravelDependentTimes = vf.bExternalSpeedSetpoint = 1;
    t.page.UpdatePage(1);
    // Below the range: the position brought to 0 stays apart from the other one (at 100, the
    // split pair would be refused as well).
    Type(t.page, CPageSwOptionen::IDC_SPLIT_POS_1, "-3");
    const qlonglong timeMode = PickOtherCode(t.page, CPageSwOptionen::IDC_T_MODE_LOCAL);
    const qlonglong inputMode = PickOtherCode(t.page, CPageSwOptionen::IDC_INPUT_MODE_LOCAL);
    t.page.UpdatePage(0);
    ExpectOneRangeMessageFor(t.boxes, "IDC_PAGE_SW_PROPSPLIT_POS1");
    EXPECT_EQ(g_ParameterSet.nSpeedSourceLocal, inputMode);
    // The page's own reading of the stored time mode gives the picked code back.
    t.page.UpdatePage(1);
    const auto* list = t.page.GetDlgItemAs<QComboBox>(CPageSwOptionen::IDC_T_MODE_LOCAL);
    EXPECT_EQ(plat::ItemCode(list, list->currentIndex()), timeMode);
}

TEST(RefusedNumber, ServiceStoresTheLowTemperatureBox) {
    pagekit::PageFixture<CPageService> t;
    t.Load("advanced-3.18-profibus2-analog");
    const uint8_t lowTemp = g_ParameterSet.byLowTemperature;
    Type(t.page, CPageService::IDC_AA_SLOPE, "70000");
    Toggle(t.page, CPageService::IDC_LOW_TEMP);
    t.page.UpdatePage(0);
    ExpectOneRangeMessageFor(t.boxes, "IDC_PAGE_SE_ANA_AUS_STEIG");
    EXPECT_EQ(g_ParameterSet.byLowTemperature, lowTemp == 1 ? 0 : 1);
}

}  // namespace pages_refused_number_test
