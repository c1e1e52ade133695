// Navigation entries of the software-functions tab, the live tabs (fieldbus, observe, diagnosis,
// device state) and the service tab: choosing one shows its page and marks its caption yellow.

#include <QTreeWidgetItem>

#include "controls/OwnStatic.h"
#include "pages/PageTable.h"
#include "pages/ParDialog.h"
#include "test_view_support.h"

namespace view_page_marks_test {

using namespace view_test;

namespace {

class ViewPageMarks : public ViewFixture {};

TEST_F(ViewPageMarks, EveryEntryOfThesePagesMarksItsCaption) {
    Init();
    const struct {
        int tab;
        std::vector<unsigned> entries;
    } pages[] = {{kTabSwOptionen, {1487, 1488, 1489, 1490, 1200}},
                 {kTabBusstatus, {1479, 1480, 1412, 1497, 1498}},
                 {kTabBeobachten, {1491, 1228, 1229, 1492}},
                 {kTabDiagnose, {1494, 1495, 1496}},
                 {kTabGeraetezustand, {1499, 1500}}};
    for (const auto& p : pages) {
        CParDialog* page = GetPage(p.tab);
        ASSERT_NE(page, nullptr) << p.tab;
        for (unsigned id : p.entries) {
            // A navigation entry's key holds the tab in the upper 16 bits and the entry id in the
            // lower 16.
            ASSERT_NE(m_info->FindItem((unsigned(p.tab) << 16) | id), nullptr) << p.tab << " " << id;
            m_view->SelectPage(p.tab, id);
            EXPECT_EQ(m_view->GetCurrentTab(), p.tab);
            // The entry id is also the id of the caption control on the page. Choosing the entry
            // must mark that caption and make it the page's marked id.
            auto* caption = page->GetDlgItemAs<COwnStatic>(int(id));
            ASSERT_NE(caption, nullptr) << id;
            EXPECT_TRUE(caption->IsMarked()) << id;
            EXPECT_EQ(page->GetMarkedId(), id);
        }
    }
}

TEST_F(ViewPageMarks, EveryEntryOfTheServicePageMarksItsCaption) {
    // The service tab's entries are only looked for with service mode set before Init.
    g_bServiceMode = 1;
    Init();
    CParDialog* page = GetPage(kTabService);
    ASSERT_NE(page, nullptr);
    for (unsigned id : {1502u, 1503u, 1504u, 1505u, 1422u, 1506u, 1508u, 1507u, 1527u}) {
        ASSERT_NE(m_info->FindItem((unsigned(kTabService) << 16) | id), nullptr) << id;
        m_view->SelectPage(kTabService, id);
        EXPECT_EQ(m_view->GetCurrentTab(), kTabService);
        auto* caption = page->GetDlgItemAs<COwnStatic>(int(id));
        ASSERT_NE(caption, nullptr) << id;
        EXPECT_TRUE(caption->IsMarked()) << id;
    }
    // The global is reset so later tests start without service mode.
    g_bServiceMode = 0;
}

}  // namespace

}  // namespace view_page_marks_test
