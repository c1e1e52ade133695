// The main window's navigation tree holds its group entries from the start, with and without
// service mode, exactly as a refresh builds it; a group caption chosen in the tree stays marked
// when a language command rebuilds the pages.

#include <gtest/gtest.h>

#include <QTreeWidget>

#include "LanguageTestSupport.h"
#include "app/CommandIds.h"
#include "app/InfoView.h"
#include "app/MainFrame.h"
#include "app/ParView.h"
#include "app/TreeCtrlCh.h"
#include "app/test_frame_support.h"
#include "controls/OwnStatic.h"
#include "model/Globals.h"
#include "pages/PageTable.h"
#include "pages/ParDialog.h"

namespace frame_tree_and_marks_test {

namespace {

// Each entry as "value text" with its children indented below it.
QStringList TreeLines(const QTreeWidget* tree) {
    QStringList lines;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* page = tree->topLevelItem(i);
        lines << QStringLiteral("%1 %2").arg(CInfoView::ItemValue(page), 0, 16).arg(page->text(0));
        for (int j = 0; j < page->childCount(); ++j)
            lines << QStringLiteral("  %1 %2")
                         .arg(CInfoView::ItemValue(page->child(j)), 0, 16)
                         .arg(page->child(j)->text(0));
    }
    return lines;
}

int GroupCount(const QTreeWidget* tree) {
    int groups = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) groups += tree->topLevelItem(i)->childCount();
    return groups;
}

COwnStatic* Caption(int tab, unsigned id) {
    CParDialog* page = GetPage(tab);
    return page ? qobject_cast<COwnStatic*>(page->GetDlgItem(int(id))) : nullptr;
}

class FrameTree : public frame_test::FrameTest {
protected:
    void TearDown() override {
        g_bServiceMode = 0;
        FrameTest::TearDown();
    }
};

class FrameMarks : public testing_support::FrameLanguageFixture {};

}  // namespace

TEST_F(FrameTree, GroupEntriesAreThereFromTheStartAsARefreshBuildsThem) {
    for (int service : {0, 1}) {
        SCOPED_TRACE(service);
        g_bServiceMode = service;
        CMainFrame frame;
        const QTreeWidget* tree = frame.GetInfoView()->GetTree();
        ASSERT_NE(tree, nullptr);
        const QStringList atStart = TreeLines(tree);
        EXPECT_EQ(tree->topLevelItemCount(), service ? 13 : 12);
        EXPECT_GT(GroupCount(tree), service ? 70 : 60);
        // The Service page's groups come with service mode.
        EXPECT_EQ(frame.GetInfoView()->FindItem((12u << 16) | 1504u) != nullptr, bool(service));

        frame.RefreshInfoView();
        EXPECT_EQ(TreeLines(tree), atStart);
    }
}

TEST_F(FrameMarks, ACaptionChosenInTheTreeStaysMarkedAcrossLanguageCommands) {
    CMainFrame frame;
    frame.show();
    // "Fehlversuche Login" on the page "Sonstiges", chosen in the tree.
    constexpr unsigned kGroup = 1728;
    frame.SelectPageFromNavigation(kTabSonstiges, kGroup);
    ASSERT_NE(Caption(kTabSonstiges, kGroup), nullptr);
    ASSERT_TRUE(Caption(kTabSonstiges, kGroup)->IsMarked());

    for (unsigned command : {ID_LANG_ENGLISH, ID_LANG_GERMAN, ID_LANG_CZECH}) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(frame.Router().Execute(command));
        COwnStatic* caption = Caption(kTabSonstiges, kGroup);
        ASSERT_NE(caption, nullptr);
        EXPECT_TRUE(caption->IsMarked());
        EXPECT_EQ(frame.GetParView()->GetCurrentTab(), int(kTabSonstiges));
        // The same group of the other page stays unmarked.
        ASSERT_NE(Caption(kTabEinAusgaenge, kGroup), nullptr);
        EXPECT_FALSE(Caption(kTabEinAusgaenge, kGroup)->IsMarked());
    }
}

}  // namespace frame_tree_and_marks_test
