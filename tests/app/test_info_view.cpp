// The navigation view: the tree of pages and groups, hidden groups, duplicate control ids,
// selection by program and by the user, the tag field, the tree width and the tool tips.

#include <QLineEdit>
#include <QMouseEvent>
#include <QTreeWidgetItem>

#include "app/TreeCtrlCh.h"
#include "controls/OwnStatic.h"
#include "model/ParameterSet.h"
#include "pages/ActuatorTag.h"
#include "test_view_support.h"

namespace info_view_test {

using namespace view_test;

namespace {

// A mouse click as the user makes it.
void Click(QWidget* widget, const QPoint& pos) {
    const QPointF local(pos);
    const QPointF global(widget->mapToGlobal(pos));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
}

QStringList TopLevelTexts(const QTreeWidget* tree) {
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) texts << tree->topLevelItem(i)->text(0);
    return texts;
}

}  // namespace

class InfoView : public ViewFixture {};

TEST_F(InfoView, PageEntriesWithAndWithoutServiceMode) {
    for (int service : {0, 1}) {
        SCOPED_TRACE(service);
        ClearPages();
        m_pages.clear();
        UseRecordingPages({0});
        g_bServiceMode = service;
        Init();
        QStringList expected = {"Antriebsinfo",    "Armatur",
                                "Ein-/Ausgänge",   "Sicherheit",
                                "Sonstiges",       "Software-Funktionen",
                                "Feldbus",         "PROFINET",
                                "Drehmomentkurve", "Bedienen+Beobachten (B+B)",
                                "Diagnose",        "Gerätezustand"};
        if (service) expected << "Service";
        EXPECT_EQ(TopLevelTexts(m_info->GetTree()), expected);
        EXPECT_EQ(m_info->GetHighestTab(), service ? 12 : 11);
        EXPECT_EQ(CInfoView::ItemValue(m_info->GetTree()->topLevelItem(6)), (6u << 16) | 10535u);
        m_host.reset();
    }
}

TEST_F(InfoView, GroupTextsComeFromThePageAndHiddenGroupsReturnAfterRefresh) {
    UseRecordingPages({0, 2, 3});
    Init();
    RecordingPage* page = Page(3);
    page->TrackGroup(1233, false);  // the page hid that group
    m_info->RefreshTree();
    EXPECT_EQ(m_info->FindItem((3u << 16) | 1233u), nullptr);
    EXPECT_NE(m_info->FindItem((3u << 16) | 1472u), nullptr) << "groups never hidden stay";

    page->TrackGroup(1233, true);
    m_info->RefreshTree();
    EXPECT_NE(m_info->FindItem((3u << 16) | 1233u), nullptr);

    // Tabs without a page keep their page entry only. Every tab of the program has a page, so
    // one is taken out of the table.
    SetPage(4, nullptr);
    m_info->RefreshTree();
    const QTreeWidgetItem* misc = m_info->FindItem((4u << 16) | 10004u);
    ASSERT_NE(misc, nullptr);
    EXPECT_EQ(misc->childCount(), 0);
    EXPECT_EQ(m_info->GetTree()->topLevelItem(3)->childCount(), 8);
}

TEST_F(InfoView, GroupTextIsTheControlTextWithoutAmpersand) {
    // The recording page's caption 5001 "Gruppe &A" stands in for a group of the page.
    UseRecordingPages({0});
    Init();
    EXPECT_EQ(m_view->GetPageItemText(0, kGroupA), QString("Gruppe &A"));
    QTreeWidgetItem* item = m_info->InsertTreeItem(0, kGroupA, kGroupA, m_info->GetTree()->topLevelItem(0));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(0), QString("Gruppe A"));
}

TEST_F(InfoView, DuplicateControlIdsAreResolvedByTab) {
    UseRecordingPages({0, 2, 3, 4});
    Init();
    // 1471 is a group on tabs 2 and 3, 1728 on tabs 2 and 4.
    struct Case {
        int tab;
        unsigned id;
    };
    for (const Case& c : {Case{2, 1471}, Case{3, 1471}, Case{2, 1728}, Case{4, 1728}}) {
        m_info->SelectTreeItem(c.tab, c.id);
        const QTreeWidgetItem* current = m_info->GetTree()->currentItem();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(CInfoView::ItemValue(current), (unsigned(c.tab) << 16) | c.id);
        EXPECT_EQ(CInfoView::ItemValue(current->parent()) >> 16, unsigned(c.tab));
    }
    // An unknown value changes nothing.
    m_info->SelectTreeItem(4, 4711);
    EXPECT_EQ(CInfoView::ItemValue(m_info->GetTree()->currentItem()), (4u << 16) | 1728u);
}

TEST_F(InfoView, ProgramSelectionSwitchesNoPageUserSelectionDoes) {
    UseRecordingPages({0, 3});
    Init();
    m_info->SelectTreeItem(3, 1472);
    EXPECT_TRUE(m_frame.m_navigations.empty());
    EXPECT_EQ(m_view->GetCurrentTab(), 0);

    // A click on an entry: the frame is asked, the view shows the page.
    QTreeWidget* tree = m_info->GetTree();
    QTreeWidgetItem* target = m_info->FindItem((3u << 16) | 1233u);
    ASSERT_NE(target, nullptr);
    tree->expandAll();
    tree->scrollToItem(target);
    const QRect rect = tree->visualItemRect(target);
    Click(tree->viewport(), rect.center());
    ASSERT_EQ(m_frame.m_navigations.size(), 1u);
    EXPECT_EQ(m_frame.m_navigations[0], std::make_pair(3, 1233u));
    EXPECT_EQ(m_view->GetCurrentTab(), 3);

    // The tree follows a tab change made by the user.
    m_view->GetTabCtrl()->setCurrentIndex(0);
    EXPECT_EQ(CInfoView::ItemValue(tree->currentItem()), 10000u);
    EXPECT_EQ(m_frame.m_navigations.size(), 1u);
}

TEST_F(InfoView, RefreshKeepsSelectionAndSetsLabel) {
    UseRecordingPages({0});
    Init();
    m_info->SelectTreeItem(9, 10005);
    m_info->SetDlgItemText(CInfoView::IDC_TAG_LABEL, "x");
    m_info->RefreshTree();
    EXPECT_EQ(CInfoView::ItemValue(m_info->GetTree()->currentItem()), (9u << 16) | 10005u);
    EXPECT_EQ(m_info->GetDlgItemText(CInfoView::IDC_TAG_LABEL), QString("Stellantriebs-Anlagenkennzeichen"));
    EXPECT_TRUE(m_frame.m_navigations.empty());
}

TEST_F(InfoView, TagFieldStoresPaddedAndShowsTrimmed) {
    UseRecordingPages({0});
    Init();
    auto* edit = m_info->GetDlgItemAs<QLineEdit>(CInfoView::IDC_TAG);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->maxLength(), 20) << "a longer tag cannot be typed";

    edit->setText("M12");
    m_info->OnKillFocusTag();
    EXPECT_EQ(QString::fromUtf16(g_ParameterSet.szActuatorTag), QString("M12").leftJustified(20, ' '));
    EXPECT_EQ(g_ParameterSet.szActuatorTag[20], u'\0');
    EXPECT_EQ(edit->text(), QString("M12"));
    // The pages are stored first (nothing typed on them is lost), then show the new tag.
    EXPECT_EQ(m_log, Seq({"S0", "L0"}));

    // A text longer than 20 characters (set from code) is refused and the field restored.
    edit->setMaxLength(100);
    edit->setText(QString(25, 'X'));
    m_info->OnKillFocusTag();
    EXPECT_EQ(ActuatorTagText(), QString("M12"));
    EXPECT_EQ(edit->text(), QString("M12"));

    // The set's tag back into the field.
    StoreActuatorTag("KW 1   ");
    m_info->TransferTag(1);
    EXPECT_EQ(edit->text(), QString("KW 1"));
}

TEST_F(InfoView, FitTreeWidthKeepsTreeWiderThan200) {
    UseRecordingPages({0});
    Init();
    CTreeCtrlCh* tree = m_info->GetTree();
    tree->setGeometry(10, 60, 240, 300);
    struct Case {
        int x, expectedWidth;
    };
    for (const Case& c : {Case{400, 380}, Case{221, 201}, Case{220, 201}, Case{150, 201}, Case{300, 280}}) {
        m_info->FitTreeWidth(c.x);
        EXPECT_EQ(tree->geometry().width(), c.expectedWidth) << c.x;
        EXPECT_EQ(tree->geometry().left(), 10);
        EXPECT_EQ(tree->geometry().top(), 60);
        EXPECT_EQ(tree->geometry().height(), 300);
    }
}

TEST_F(InfoView, ToolTipShowsTheWholeTextOnTheLabelOnly) {
    UseRecordingPages({0});
    Init();
    CTreeCtrlCh* tree = m_info->GetTree();
    tree->setGeometry(10, 60, 205, 300);  // narrower than the longest entries
    QTreeWidgetItem* item = m_info->FindItem((9u << 16) | 10005u);
    ASSERT_NE(item, nullptr);
    tree->scrollToItem(item);
    const QRect label = tree->ItemTextRect(item);
    EXPECT_EQ(tree->ToolTipTextAt(label.center()), QString("Bedienen+Beobachten (B+B)"));
    EXPECT_EQ(tree->OnToolHitTest(label.center()), item);
    // Beside the label, or below the last entry, there is no tool.
    EXPECT_EQ(tree->ToolTipTextAt(QPoint(label.right() + 5, label.center().y())), QString());
    EXPECT_EQ(tree->ToolTipTextAt(QPoint(5, tree->viewport()->height() - 2)), QString());
}

TEST(ViewTemplates, ViewAndNavigationTemplatesHoldTheirControls) {
    testing_support::GuiApp();
    CParView::RegisterControls();
    struct Case {
        int templateId;
        int id;
        const char* kind;
    };
    const Case cases[] = {
        {CParView::kTemplateId, CParView::IDC_TAB, "QTabBar"},
        {CInfoView::kTemplateId, CInfoView::IDC_TREE, "CTreeCtrlCh"},
        {CInfoView::kTemplateId, CInfoView::IDC_TAG, "QLineEdit"},
        {CInfoView::kTemplateId, CInfoView::IDC_TAG_LABEL, "QLabel"},
    };
    for (const Case& c : cases) {
        const QString path = plat::DialogTemplatePath(c.templateId);
        ASSERT_FALSE(path.isEmpty()) << c.templateId;
        EXPECT_TRUE(plat::CheckTemplateFile(path, c.templateId).isEmpty());
        std::unique_ptr<QWidget> root(plat::LoadTemplateFile(path, nullptr, true));
        ASSERT_NE(root, nullptr);
        QWidget* w = plat::FindControl(root.get(), c.id);
        ASSERT_NE(w, nullptr) << c.id;
        EXPECT_TRUE(w->inherits(c.kind)) << c.id << " is " << w->metaObject()->className();
    }
}

TEST_F(InfoView, SharedGroupIdMarksTheCaptionOnItsOwnTab) {
    Init();  // the program's pages
    // 1728 is a group of tab 2 and of tab 4.
    for (int tab : {2, 4}) {
        ASSERT_NE(m_info->FindItem((unsigned(tab) << 16) | 1728u), nullptr) << tab;
        m_view->SelectPage(tab, 1728);
        EXPECT_EQ(m_view->GetCurrentTab(), tab);
        auto* mine = qobject_cast<COwnStatic*>(GetPage(tab)->GetDlgItem(1728));
        auto* other = qobject_cast<COwnStatic*>(GetPage(6 - tab)->GetDlgItem(1728));
        ASSERT_TRUE(mine && other);
        EXPECT_TRUE(mine->IsMarked()) << tab;
        EXPECT_FALSE(other->IsMarked()) << tab;
    }
    // Every group of tab 4 has its entry and marks its caption.
    const QTreeWidgetItem* misc = m_info->FindItem((4u << 16) | 10004u);
    ASSERT_NE(misc, nullptr);
    EXPECT_EQ(misc->childCount(), 16);
    for (int i = 0; i < misc->childCount(); ++i) {
        const unsigned id = CInfoView::ItemValue(misc->child(i)) & 0xFFFFu;
        m_view->SelectPage(4, id);
        auto* caption = qobject_cast<COwnStatic*>(GetPage(4)->GetDlgItem(int(id)));
        ASSERT_NE(caption, nullptr) << id;
        EXPECT_TRUE(caption->IsMarked()) << id;
    }
}

}  // namespace info_view_test
