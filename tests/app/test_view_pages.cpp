// The parameter view and its pages: creation, the update order per hint, the tabs, tab
// changes while a job runs, page selection and marking, and the rebuild after a language switch.

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabBar>

#include "controls/OwnStatic.h"
#include "model/DocumentObserver.h"
#include "platform/ControlText.h"
#include "platform/DataExchange.h"
#include "test_view_support.h"

namespace view_pages_test {

using namespace view_test;

namespace {

const std::vector<std::string> kLoadOrder = {"L0",  "L1", "L2", "L3", "L4",  "L9", "L10",
                                             "L11", "L5", "L8", "L6", "L12", "L7"};
const std::vector<std::string> kStoreOrder = {"S0",  "S1", "S2", "S3", "S4",  "S9", "S10",
                                              "S11", "S5", "S8", "S6", "S12", "S7"};

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

// A page whose edit shows a value of the set and stores it back.
class ValuePage : public RecordingPage {
public:
    using RecordingPage::RecordingPage;
    void DoUpdatePage(int bLoad) override {
        RecordingPage::DoUpdatePage(bLoad);
        auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(kEdit));
        if (bLoad)
            plat::SetControlText(edit, QString::number(m_value));
        else
            m_value = edit->text().toInt();
    }
    QLineEdit* Edit() { return qobject_cast<QLineEdit*>(GetDlgItem(kEdit)); }
    int m_value = 0;
};

class ViewPages : public ViewFixture {
protected:
    // `Page` on `tab` and a value page on tab 2, made by the view: the page of the case and
    // another to change to.
    template <typename Page>
    Page* PageAndAnother(int tab) {
        auto page = std::make_unique<Page>(tab, m_log);
        Page* made = page.get();
        m_pages.push_back(std::move(page));
        m_pages.push_back(std::make_unique<ValuePage>(2, m_log));
        SetPage(tab, made);
        SetPage(2, m_pages.back().get());
        return made;
    }
};

TEST_F(ViewPages, InitialUpdateCreatesEveryPageOnceInOrderThenLoadsAll) {
    UseRecordingPagesForAllTabs();
    m_host = std::make_unique<QSplitter>();
    m_view = new CParView(m_doc.get(), m_dispatcher, m_host.get());
    ASSERT_TRUE(m_view->CreateChild(m_host.get()));
    m_view->OnInitialUpdate();
    const auto created = Seq({"C0", "C9", "C10", "C2", "C1", "C11", "C3", "C4", "C5", "C8", "C6", "C7", "C12"});
    EXPECT_EQ(m_log, Concat(created, kLoadOrder));
    for (auto& p : m_pages) EXPECT_EQ(p->m_doc, m_doc.get()) << "tab " << p->m_tab;

    // A second initial update creates nothing again.
    m_log.clear();
    m_view->OnInitialUpdate();
    EXPECT_EQ(m_log, kLoadOrder);
    for (auto& p : m_pages) EXPECT_EQ(p->m_creates, 1);
    // Tab 0 is visible from the start.
    m_host->show();
    EXPECT_TRUE(Page(0)->isVisible());
    EXPECT_FALSE(Page(1)->isVisible());
}

TEST_F(ViewPages, UpdateOrderPerHintAndPagesWithoutWindowSkipped) {
    UseRecordingPagesForAllTabs();
    Init();
    struct Case {
        int hint;
        const std::vector<std::string>& expected;
    };
    for (const Case& c : {Case{1, kLoadOrder}, Case{0, kStoreOrder}, Case{7, kLoadOrder}}) {
        m_log.clear();
        m_view->OnUpdate(nullptr, c.hint);
        EXPECT_EQ(m_log, c.expected) << "hint " << c.hint;
    }
    // The document's updates reach the view.
    m_log.clear();
    m_doc->UpdateAllViews(0);
    EXPECT_EQ(m_log, kStoreOrder);

    // A page without a window is left out.
    Page(9)->DestroyWindow();
    m_log.clear();
    m_view->OnUpdate(nullptr, 1);
    EXPECT_EQ(std::count(m_log.begin(), m_log.end(), "L9"), 0);
    EXPECT_EQ(m_log.size(), kLoadOrder.size() - 1);
    EXPECT_GT(m_frame.m_infoUpdates, 0);
}

TEST_F(ViewPages, OnlyExistingPagesAreCreated) {
    UseRecordingPages({0, 5});
    Init();
    m_view->OnUpdate(nullptr, 1);
    EXPECT_EQ(m_log, Seq({"L0", "L5"}));
    // Every tab of the program has a page: one is taken out of the table.
    SetPage(4, nullptr);
    EXPECT_EQ(m_view->IsPageItemShown(4, 1481), 0) << "a tab without a page has no shown items";
    EXPECT_EQ(m_view->GetPageItemText(4, 1481), QString());
}

TEST_F(ViewPages, TabTableWithAndWithoutServiceMode) {
    for (int service : {0, 1}) {
        SCOPED_TRACE(service);
        ClearPages();
        m_pages.clear();
        UseRecordingPagesForAllTabs();
        g_bServiceMode = service;
        Init();
        const QTabBar* tabs = m_view->GetTabCtrl();
        ASSERT_NE(tabs, nullptr);
        const QStringList expected = {"Antriebsinfo",  "Armatur",       "Ein-/Ausgänge", "Sicherheit", "Sonstiges",
                                      "SW-Funktionen", "Feldbus",       "PROFINET",      "M-Kurve",    "B+B",
                                      "Diagnose",      "Gerätezustand", "Service"};
        ASSERT_EQ(tabs->count(), service ? 13 : 12);
        for (int i = 0; i < tabs->count(); ++i) EXPECT_EQ(tabs->tabText(i), expected[i]);
        EXPECT_EQ(m_view->GetCurrentTab(), 0);
        // The Service page exists in every mode.
        EXPECT_TRUE(Page(12)->IsWindow());
        m_host.reset();
    }
}

TEST_F(ViewPages, TabTitleIds) {
    const unsigned ids[] = {10000, 10001, 10002, 10003, 10004, 10009, 10535, 346, 10010, 10005, 10006, 10007, 10008};
    for (int tab = 0; tab < 13; ++tab) EXPECT_EQ(CParView::TabTitleId(tab), ids[tab]);
    EXPECT_EQ(CParView::TabTitleId(-1), 0u);
    EXPECT_EQ(CParView::TabTitleId(13), 0u);
}

// A tab change stores the pages first only when no job runs (or while the cyclic update runs);
// it always loads them.
TEST_F(ViewPages, TabChangeStoresOnlyWhenIdleOrCyclic) {
    UseRecordingPagesForAllTabs();
    Init();
    struct Case {
        int busy, active, cyclic;
        bool stores;
    };
    const Case cases[] = {
        {0, 0, 0, true}, {1, 0, 0, false}, {0, 1, 0, false}, {1, 1, 0, false}, {1, 0, 1, true}, {0, 0, 1, true},
    };
    int tab = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.busy << c.active << c.cyclic);
        g_bComBusy = c.busy;
        g_bJobActive = c.active;
        g_bCyclicUpdate = c.cyclic;
        m_log.clear();
        m_view->GetTabCtrl()->setCurrentIndex(tab);  // as the user's click does
        EXPECT_EQ(m_log, c.stores ? Concat(kStoreOrder, kLoadOrder) : kLoadOrder);
        EXPECT_EQ(m_view->GetCurrentTab(), tab);
        ASSERT_FALSE(m_frame.m_pages.empty());
        EXPECT_EQ(m_frame.m_pages.back(), std::make_pair(tab, CParView::TabTitleId(tab)));
        EXPECT_TRUE(Page(tab)->isVisible());
        tab = tab % 11 + 1;
    }
}

// A tab change while a job fills the set loads the pages without storing them: a text the
// user typed keeps its input and is stored once the job has ended; an input nobody typed
// into shows what the job put into the set.
TEST_F(ViewPages, TabChangeUnderJobKeepsTypedTextsForTheNextStore) {
    auto typedPage = std::make_unique<ValuePage>(1, m_log);
    auto untouchedPage = std::make_unique<ValuePage>(2, m_log);
    ValuePage* typed = typedPage.get();
    ValuePage* untouched = untouchedPage.get();
    m_pages.push_back(std::move(typedPage));
    m_pages.push_back(std::move(untouchedPage));
    SetPage(1, typed);
    SetPage(2, untouched);
    Init();
    m_view->SelectPage(1, 0);
    typed->Edit()->selectAll();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));  // the user types
    QApplication::sendEvent(typed->Edit(), &key);
    ASSERT_EQ(typed->Edit()->text(), "7");

    g_bJobActive = 1;  // the job's steps fill the set meanwhile
    typed->m_value = 40;
    untouched->m_value = 41;
    m_view->GetTabCtrl()->setCurrentIndex(2);
    EXPECT_EQ(typed->m_value, 40) << "nothing is stored while the job runs";
    EXPECT_EQ(typed->Edit()->text(), "7");
    EXPECT_TRUE(typed->Edit()->isModified());
    EXPECT_EQ(untouched->Edit()->text(), "41");

    g_bJobActive = 0;
    m_view->GetTabCtrl()->setCurrentIndex(1);
    EXPECT_EQ(typed->m_value, 7);
    EXPECT_EQ(untouched->m_value, 41);
    EXPECT_EQ(typed->Edit()->text(), "7");
}

// A job that holds the set gives back the set the user had when it does not complete (a read
// cancelled or failed): a text typed meanwhile stays in its input and is stored by the next
// store. So it must when a load under the job showed just what was typed (the actuator holds
// that value), and when the pages keep an opened set until an input is edited.
TEST_F(ViewPages, TextTypedUnderJobOutlivesTheSetGivenBackAndIsStoredNext) {
    ValuePage* typed = PageAndAnother<ValuePage>(1);
    Init();
    struct Case {
        bool keptSet;  // the set was opened and is kept as its file until an input is edited
        int jobValue;  // what the job put into the set
        bool tabChangesUnderJob;
    };
    const Case cases[] = {{false, 41, true}, {false, 7, true}, {true, 41, false}, {true, 7, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keptSet << " " << c.jobValue << " " << c.tabChangesUnderJob);
        g_bJobActive = 0;
        m_view->SelectPage(1, 0);
        typed->m_value = 40;  // the user's set
        m_view->OnUpdate(nullptr, 1);
        if (c.keptSet) m_view->KeepSetUntilEdited();

        g_bJobActive = 1;
        typed->Edit()->setFocus();
        typed->Edit()->selectAll();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));  // the user types
        QApplication::sendEvent(typed->Edit(), &key);
        ASSERT_EQ(typed->Edit()->text(), "7");
        typed->m_value = c.jobValue;
        if (c.tabChangesUnderJob) {
            m_view->GetTabCtrl()->setCurrentIndex(2);
            m_view->GetTabCtrl()->setCurrentIndex(1);
        }
        // The job did not complete: it gives back the user's set.
        typed->m_value = 40;
        m_view->OnUpdate(nullptr, DocumentObserver::kHintKeepTyped);
        EXPECT_EQ(typed->Edit()->text(), "7");

        g_bJobActive = 0;
        m_view->GetTabCtrl()->setCurrentIndex(2);  // the next store
        EXPECT_EQ(typed->m_value, 7);
        EXPECT_EQ(typed->Edit()->text(), "7");
    }
}

// A page that takes a number into its own member when its field is left and shows it again
// as its own (the edit no longer modified, its load text the new one), as the clamping pages
// do; the set gets the member at the next store. A store keeps the member for a text that is
// still what the page last showed.
class TakingPage : public ValuePage {
public:
    template <class... Args>
    explicit TakingPage(Args&&... args) : ValuePage(std::forward<Args>(args)...) {
        MapNotify(kEdit, plat::EN_KILLFOCUS, [this] { Leave(); });
    }
    void DoUpdatePage(int bLoad) override {
        RecordingPage::DoUpdatePage(bLoad);
        QLineEdit* edit = Edit();
        if (bLoad) {
            m_member = m_value;
            Show();
        } else {
            if (edit->text() != edit->property(plat::kLoadedTextProperty).toString()) m_member = edit->text().toInt();
            m_value = m_member;
        }
    }
    void Leave() {
        m_member = Edit()->text().toInt();
        Show();
    }
    int m_member = 0;

private:
    void Show() {
        plat::SetControlText(Edit(), QString::number(m_member));
        Edit()->setProperty(plat::kLoadedTextProperty, Edit()->text());
    }
};

// A number typed and taken by its page when the field was left, but not stored yet when a job
// started (a job that does not replace the set: the pot-deviation display, the transmitter
// read), stays in its input through every load while the job holds the set: a tab change, the
// set given back, the pages made afresh in another language. The next store takes it.
TEST_F(ViewPages, NumberTakenByItsPageButNotStoredSurvivesLoadsUnderJob) {
    enum Load { kTabChange, kSetGivenBack, kPagesRebuilt };
    for (Load load : {kTabChange, kSetGivenBack, kPagesRebuilt}) {
        SCOPED_TRACE(load);
        ClearPages();
        m_pages.clear();
        TakingPage* taking = PageAndAnother<TakingPage>(3);
        taking->m_value = 135;
        Init();
        m_view->SelectPage(3, 0);
        ASSERT_EQ(taking->Edit()->text(), "135");
        taking->Edit()->selectAll();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_0, Qt::NoModifier, QStringLiteral("0"));  // the user types
        QApplication::sendEvent(taking->Edit(), &key);
        ASSERT_EQ(taking->CommitPendingInput(), 1);  // the field left
        ASSERT_EQ(taking->Edit()->text(), "0");
        ASSERT_FALSE(taking->Edit()->isModified());
        ASSERT_EQ(taking->m_value, 135) << "not stored yet";

        g_bJobActive = 1;  // a job starts without a store and holds the set
        switch (load) {
            case kTabChange:
                m_view->GetTabCtrl()->setCurrentIndex(2);
                break;
            case kSetGivenBack:
                m_doc->UpdateAllViews(DocumentObserver::kHintKeepTyped);
                break;
            case kPagesRebuilt:
                m_view->RebuildPages();
                break;
        }
        EXPECT_EQ(taking->m_value, 135) << "nothing is stored while the job runs";
        EXPECT_EQ(taking->Edit()->text(), "0");

        g_bJobActive = 0;
        m_view->OnUpdate(nullptr, 0);
        EXPECT_EQ(taking->m_value, 0);
        m_view->OnUpdate(nullptr, 1);
        EXPECT_EQ(taking->Edit()->text(), "0");
        m_host.reset();
    }
}

TEST_F(ViewPages, SelectPageShowsPageMarksControlAndDoesNotTellTheFrame) {
    UseRecordingPagesForAllTabs();
    Init();
    EXPECT_EQ(m_view->SelectPage(3, kGroupA), 3);
    EXPECT_EQ(m_view->GetTabCtrl()->currentIndex(), 3);
    EXPECT_TRUE(Page(3)->isVisible());
    EXPECT_FALSE(Page(0)->isVisible());
    EXPECT_TRUE(m_frame.m_pages.empty()) << "a change made by code is not reported back";
    auto* caption = qobject_cast<COwnStatic*>(Page(3)->GetDlgItem(kGroupA));
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->IsMarked());

    // Leaving the page clears its mark; the title id names no control.
    m_view->SelectPage(4, 0);
    EXPECT_FALSE(caption->IsMarked());
    EXPECT_EQ(m_view->GetCurrentTab(), 4);

    // Indexes outside 0..12 do nothing.
    m_view->MarkPageItem(13, 0, kGroupA);
    m_view->MarkPageItem(-1, 0, kGroupA);
    EXPECT_EQ(m_view->IsPageItemShown(13, kGroupA), 0);
    EXPECT_EQ(m_view->GetPageItemText(-1, kGroupA), QString());
    EXPECT_EQ(m_view->GetPageItemText(4, kGroupA), QString("Gruppe &A"));
}

TEST_F(ViewPages, RebuildPagesKeepsTabAndRecreatesPagesInOrder) {
    UseRecordingPagesForAllTabs();
    g_bServiceMode = 1;
    Init();
    m_view->SelectPage(8, 0);
    const QRect before = Page(0)->geometry();
    m_log.clear();
    m_view->RebuildPages();
    std::vector<std::string> expected = kStoreOrder;
    for (const char* c : {"C0", "C2", "C9", "C10", "C1", "C11", "C4", "C3", "C5", "C6", "C7", "C8", "C12"})
        expected.push_back(c);
    expected = Concat(expected, kLoadOrder);
    EXPECT_EQ(m_log, expected);
    EXPECT_EQ(m_view->GetCurrentTab(), 8);
    EXPECT_EQ(m_view->GetTabCtrl()->currentIndex(), 8);
    EXPECT_EQ(m_view->GetTabCtrl()->count(), 13);
    EXPECT_TRUE(Page(8)->isVisible());
    EXPECT_FALSE(Page(0)->isVisible());
    EXPECT_EQ(Page(0)->geometry(), before);
    EXPECT_TRUE(m_frame.m_pages.empty());
}

TEST_F(ViewPages, PagesOutliveTheView) {
    UseRecordingPages({0, 1});
    Init();
    RecordingPage* page = Page(1);
    m_host.reset();  // the view goes, the page object stays without its window
    EXPECT_EQ(GetPage(1), page);
    EXPECT_FALSE(page->IsWindow());
    EXPECT_EQ(page->parentWidget(), nullptr);
}

}  // namespace view_pages_test
