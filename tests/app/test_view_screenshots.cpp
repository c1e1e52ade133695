// The views with the program's own page 0, loaded from a ".ste" file written by the document,
// for a set of each generation; screenshots go to the build folder for review.

#include <QDir>
#include <QLineEdit>
#include <QTabBar>
#include <QTreeWidgetItem>
#include <iterator>

#include "app/TreeCtrlCh.h"
#include "model/ParameterSet.h"
#include "pages/ActuatorTag.h"
#include "pages/PageAntriebsinfo.h"
#include "support/TestPaths.h"
#include "test_view_support.h"

namespace view_screenshots_test {

using namespace view_test;

namespace {

// Describes one generation's set: the stored order number, firmware text, works number and tag,
// plus the texts page 0 is expected to show for order number and firmware, which are not the
// stored strings.
struct Generation {
    const char* name;
    const char* order;
    const char* firmware;
    uint64_t works;
    const char* tag;
    const char* orderShown;
    const char* firmwareShown;
};

// Each entry runs once through the test; "orderShown" is the stored order number with hyphens
// between its groups.
const Generation kGenerations[] = {
    {"velor", "8QA73015EB204CB1", "318012345", 4711000123ull, "KW NORD M12", "8QA7301-5EB20-4CB1", "3.18  45.23.01"},
    {"torva5", "8QA53015EB204CB1", "259123456", 123456, "ALT 5", "8QA5301-5EB20-4CB1", "2.59 12.34.56"},
};

// Writes a PNG of the widget into the build folder's screenshots directory and creates that folder
// when it is missing; a failing ASSERT here ends only this helper, not the calling test.
void SaveShot(QWidget& widget, const QString& name) {
    const QString folder = plat::BuildPath(QStringLiteral("/screenshots"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(widget.grab().save(folder + "/" + name + ".png"));
}

}  // namespace

class ViewScreenshots : public ViewFixture {};

// Runs the whole cycle once for each generation: save, wipe, open, show, check, screenshot.
TEST_F(ViewScreenshots, PageZeroFromSteFileOfEachGeneration) {
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    for (const Generation& g : kGenerations) {
        SCOPED_TRACE(g.name);
        // Write the set to a file, wipe it, and let the document load the file.
        m_doc->InitParameterGlobals();
        StoreFixedText(g_ParameterSet.szOrderNumber, std::size(g_ParameterSet.szOrderNumber), g.order);
        StoreFixedText(g_ParameterSet.szFirmwareVersion, std::size(g_ParameterSet.szFirmwareVersion), g.firmware);
        g_ParameterSet.nWorksNumber = g.works;
        g_ParameterSet.wStatusBitsB = (1u << 7) | (1u << 9);
        StoreActuatorTag(g.tag);
        StoreFixedText(g_ParameterSet.szProjectText, std::size(g_ParameterSet.szProjectText), "Wasserwerk Süd");
        StoreFixedText(g_ParameterSet.szRemarks, std::size(g_ParameterSet.szRemarks), "Inbetriebnahme");
        m_doc->DecodeOrderNumber();
        // Each generation gets its own file, named after it, in the temporary folder.
        const QString path = files.filePath(QString::fromLatin1(g.name) + ".ste");
        ASSERT_TRUE(m_doc->OnSaveDocument(path));
        // Wipes the set and stores a different tag, so a matching tag afterwards can only have
        // come from the file.
        m_doc->InitParameterGlobals();
        StoreActuatorTag("LEER");

        Init();
        ASSERT_TRUE(m_doc->OnOpenDocument(path));
        // Hint 1 loads every page from the set that was just opened.
        m_view->OnUpdate(nullptr, 1);
        // Refreshes the tree so the info view shows the loaded tag and tab 0's groups.
        m_info->RefreshTree();

        CParDialog* page = GetPage(0);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->isVisible());
        EXPECT_EQ(page->GetDlgItemText(CPageAntriebsinfo::IDC_TAG), QString::fromLatin1(g.tag));
        EXPECT_EQ(page->GetDlgItemText(CPageAntriebsinfo::IDC_ORDER_NUMBER), QString::fromLatin1(g.orderShown));
        EXPECT_EQ(page->GetDlgItemText(CPageAntriebsinfo::IDC_FIRMWARE), QString::fromLatin1(g.firmwareShown));
        EXPECT_EQ(page->GetDlgItemText(CPageAntriebsinfo::IDC_PROJECT), QString("Wasserwerk Süd"));
        EXPECT_EQ(m_info->GetDlgItemText(CInfoView::IDC_TAG), QString::fromLatin1(g.tag));

        // Tab 0's groups in the tree carry the page's captions.
        m_info->GetTree()->expandItem(m_info->GetTree()->topLevelItem(0));
        const QTreeWidgetItem* pageItem = m_info->GetTree()->topLevelItem(0);
        // Page 0 has three visible groups, so exactly three children are expected.
        ASSERT_EQ(pageItem->childCount(), 3) << "the software-functions group is hidden on this page";
        EXPECT_EQ(pageItem->child(0)->text(0), QString("Projekt"));
        EXPECT_EQ(pageItem->child(1)->text(0), QString("Parametersatzerstellung"));
        EXPECT_EQ(pageItem->child(2)->text(0), QString("Allgemein"));

        // Picking "Allgemein" marks it on the page.
        m_view->SelectPage(0, CPageAntriebsinfo::IDC_GROUP_GENERAL);
        m_info->SelectTreeItem(0, CPageAntriebsinfo::IDC_GROUP_GENERAL);
        // The tab control lies above the page, with its height.
        const QTabBar* tabs = m_view->GetTabCtrl();
        EXPECT_GT(tabs->height(), 0);
        // Maps the tab bar's bottom edge into view coordinates; the page must start at or below
        // it.
        EXPECT_GE(page->geometry().top(), tabs->mapTo(m_view, QPoint(0, tabs->height())).y());
        SaveShot(*m_host, QStringLiteral("view_page0_%1").arg(QString::fromLatin1(g.name)));
        // Destroying the host takes the view with it, so the next generation's Init builds a fresh
        // one.
        m_host.reset();
        ClearPages();
    }
}

}  // namespace view_screenshots_test
