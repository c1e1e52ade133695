/*
 * Builds the shared host for the view tests. SetUp writes a one-page dialog template into a
 * temporary folder and points the dialog loader there. It also points XDG_CONFIG_HOME at a
 * temporary profile, resets the global flags and creates a fresh document. Each test then
 * registers RecordingPage objects per tab, and after that calls Init(), which builds a splitter
 * holding the optional info view and the parameter view, wires both to TestFrame and runs their
 * initial updates. Pages append "C", "L" or "S" plus their tab to one shared log, which tests
 * compare against Seq() lists.
 */
#pragma once
// Shared by the parameter-view and navigation-view tests: a host window with both views and
// a frame stand-in, recording pages for every tab, and the program state each test resets.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSplitter>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "app/InfoView.h"
#include "app/ParView.h"
#include "app/ViewFrame.h"
#include "jobs/JobDispatcher.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "pages/PageHost.h"
#include "pages/PageTable.h"
#include "pages/ParDialog.h"
#include "platform/DialogTemplate.h"
#include "platform/GuiTestApp.h"
#include "platform/MessageBox.h"
#include "platform/TickClock.h"
#include "platform/Timers.h"
#include "support/FakeTickClock.h"
#include "support/ManualTimers.h"
#include "support/MessageRecorder.h"

namespace view_test {

// This number is both the name of the file SetUp writes (9201.ui) and the dialog's ctrlId in
// TestPageTemplate, so the two must stay equal.
constexpr int kTestPageTemplate = 9201;
// Controls of the recording pages' template.
constexpr unsigned kGroupA = 5001;  // a coloured caption (COwnStatic)
constexpr unsigned kEdit = 5002;    // an edit
constexpr unsigned kPlain = 5003;   // a plain label: remembered, never highlighted

// The ctrlId values 5001 to 5003 must match kGroupA, kEdit and kPlain. COwnStatic is declared as a
// custom widget extending QLabel so the loader can place it.
inline const char* TestPageTemplate() {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>TestPage</class>
<widget class="QDialog" name="TestPage"><property name="ctrlId" stdset="0"><number>9201</number></property>
<property name="geometry"><rect><x>0</x><y>0</y><width>300</width><height>200</height></rect></property>
<widget class="COwnStatic" name="grpA"><property name="ctrlId" stdset="0"><number>5001</number></property>
<property name="geometry"><rect><x>10</x><y>10</y><width>200</width><height>20</height></rect></property>
<property name="text"><string>Gruppe &amp;A</string></property></widget>
<widget class="QLineEdit" name="ed"><property name="ctrlId" stdset="0"><number>5002</number></property>
<property name="geometry"><rect><x>10</x><y>40</y><width>200</width><height>20</height></rect></property></widget>
<widget class="QLabel" name="plain"><property name="ctrlId" stdset="0"><number>5003</number></property>
<property name="geometry"><rect><x>10</x><y>70</y><width>200</width><height>20</height></rect></property>
<property name="text"><string>Schlicht</string></property></widget>
</widget>
<customwidgets><customwidget><class>COwnStatic</class><extends>QLabel</extends><header>controls/OwnStatic.h</header></customwidget></customwidgets>
<resources/><connections/></ui>
)";
}

// A page that records what the view does with it.
class RecordingPage : public CParDialog {
public:
    // The page starts with no parent; ViewFixture::m_pages holds it by unique_ptr.
    RecordingPage(int tab, std::vector<std::string>& log) : CParDialog(kTestPageTemplate), m_tab(tab), m_log(log) {
        setParent(nullptr);
    }
    // "C" is logged and counted before CreateChild runs, so a failed creation still shows in the
    // log. A created page stays hidden until the view shows it.
    bool CreatePage(QWidget* view, CParDoc* doc) override {
        m_log.push_back("C" + std::to_string(m_tab));
        m_doc = doc;
        ++m_creates;
        if (!CreateChild(view)) return false;
        hide();
        return true;
    }
    // A nonzero bLoad logs "L" and counts a load; zero logs "S" and counts a store.
    void DoUpdatePage(int bLoad) override {
        m_log.push_back((bLoad ? "L" : "S") + std::to_string(m_tab));
        if (bLoad)
            ++m_loads;
        else
            ++m_stores;
    }
    // Records a group as shown or hidden, as a page's show rules do.
    void TrackGroup(unsigned id, bool shown) { GetDlgItemTracked(id, shown ? kItemShown : kItemHidden); }

    int m_tab;
    // This refers to ViewFixture::m_log, which is declared before m_pages, so the log is destroyed
    // after every page.
    std::vector<std::string>& m_log;
    CParDoc* m_doc = nullptr;
    int m_creates = 0, m_loads = 0, m_stores = 0;
};

// The frame's part for the two views.
class TestFrame : public ViewFrame {
public:
    CParView* GetParView() override { return m_view; }
    // This counts every call and forwards TransferTag(1) only when an info view exists; hint is
    // ignored.
    void UpdateInfoView(int hint) override {
        ++m_infoUpdates;
        if (m_info) m_info->TransferTag(1);
        (void)hint;
    }
    // The request is recorded and then passed to the info view's tree, when there is one.
    void SetCurrentPage(int page, unsigned itemId) override {
        m_pages.push_back({page, itemId});
        if (m_info) m_info->SelectTreeItem(page, itemId);
    }
    // Recording first and then calling the real SelectPage lets navigation tests drive the view
    // itself.
    void SelectPageFromNavigation(int page, unsigned controlId) override {
        m_navigations.push_back({page, controlId});
        if (m_view) m_view->SelectPage(page, controlId);
    }
    void SaveDocument() override { ++m_saves; }
    void SaveDocumentAs() override { ++m_saveAs; }
    void SetDocumentPath(const QString& path, bool addToRecentFiles) override {
        m_path = path;
        m_addToRecent = addToRecentFiles;
        ++m_pathSets;
    }
    void SetTitleText(const QString& title) override { m_title = title; }

    CParView* m_view = nullptr;
    CInfoView* m_info = nullptr;
    int m_infoUpdates = 0, m_saves = 0, m_saveAs = 0, m_pathSets = 0;
    std::vector<std::pair<int, unsigned>> m_pages, m_navigations;
    QString m_path, m_title;
    bool m_addToRecent = false;
};

// These globals outlive a single test. The fixture clears them in both SetUp and TearDown so that
// flags left by a failed test reach no other test.
inline void ResetProgramFlags() {
    g_bCyclicUpdate = g_bComBusy = g_bJobActive = 0;
    g_bServiceMode = 0;
    g_bReadFromActuator = 0;
    g_nPollPeriod = 0;
    g_bCurvePresent = 0;
}

// Host window, document, both views; pages are chosen by each test before Init().
class ViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        CParView::RegisterControls();
        ASSERT_TRUE(m_templates.isValid());
        // The template must exist before any page is created, because pages load kTestPageTemplate
        // from the folder set below.
        QFile f(m_templates.filePath(QStringLiteral("%1.ui").arg(kTestPageTemplate)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(TestPageTemplate());
        f.close();
        plat::SetDialogTemplateFolder(m_templates.path());
        // The old value is saved here and put back in TearDown, so settings written during a test
        // land only in the temporary profile.
        m_oldXdg = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_profile.path().toUtf8());
        ResetProgramFlags();
        ClearPages();
        m_doc = std::make_unique<CParDoc>();
        m_doc->InitParameterGlobals();
    }
    void TearDown() override {
        // The host goes first: destroying the splitter destroys the views it parents, and only
        // then are the pages they used cleared.
        m_host.reset();
        ClearPages();
        m_pages.clear();
        ResetProgramFlags();
        plat::SetDialogTemplateFolder(QString());
        qputenv("XDG_CONFIG_HOME", m_oldXdg);
    }
    // Recording pages for the given tabs.
    void UseRecordingPages(std::initializer_list<int> tabs) {
        for (int tab : tabs) {
            m_pages.push_back(std::make_unique<RecordingPage>(tab, m_log));
            SetPage(tab, m_pages.back().get());
        }
    }
    void UseRecordingPagesForAllTabs() {
        for (int tab = 0; tab < kPageCount; ++tab) UseRecordingPages({tab});
    }
    RecordingPage* Page(int tab) {
        for (auto& p : m_pages)
            if (p->m_tab == tab) return p.get();
        return nullptr;
    }
    // Builds the host with both views and runs their initial updates.
    void Init(bool withInfoView = true) {
        m_host = std::make_unique<QSplitter>();
        // The width 960 equals the sum of the splitter sizes set below (280 + 680).
        m_host->resize(960, 560);
        if (withInfoView) {
            m_info = new CInfoView(m_host.get());
            ASSERT_TRUE(m_info->CreateChild(m_host.get()));
            m_host->addWidget(m_info);
            m_info->SetMainFrame(&m_frame);
            m_frame.m_info = m_info;
        }
        // The view shares the fixture's dispatcher, so tests can register jobs and read m_nJobDone
        // on it directly.
        m_view = new CParView(m_doc.get(), m_dispatcher, m_host.get());
        ASSERT_TRUE(m_view->CreateChild(m_host.get()));
        m_host->addWidget(m_view);
        m_host->setSizes({280, 680});
        m_view->SetMainFrame(&m_frame);
        m_frame.m_view = m_view;
        m_host->show();
        // The info view is updated after the parameter view, since the parameter view was attached
        // to the frame first.
        m_view->OnInitialUpdate();
        if (m_info) m_info->OnInitialUpdate();
        // Whatever the initial updates logged is dropped, so each test's log starts with its own
        // actions.
        m_log.clear();
    }

    plat::ManualTimers m_timers;
    plat::FakeTickClock m_clock{5000};
    plat::MessageRecorder m_boxes;
    QTemporaryDir m_templates;
    QTemporaryDir m_profile;
    QByteArray m_oldXdg;
    std::unique_ptr<CParDoc> m_doc;
    CJobDispatcher m_dispatcher;
    TestFrame m_frame;
    std::vector<std::string> m_log;
    std::vector<std::unique_ptr<RecordingPage>> m_pages;
    std::unique_ptr<QSplitter> m_host;
    CParView* m_view = nullptr;
    CInfoView* m_info = nullptr;
};

// This turns a brace list of literals into the vector type that m_log uses, for EXPECT_EQ
// comparisons.
inline std::vector<std::string> Seq(std::initializer_list<const char*> items) {
    return std::vector<std::string>(items.begin(), items.end());
}

}  // namespace view_test
