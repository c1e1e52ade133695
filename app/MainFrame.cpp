#include "app/MainFrame.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QToolBar>

#include "app/AppConstants.h"
#include "app/CommandIds.h"
#include "app/FrameOnScreen.h"
#include "app/InfoView.h"
#include "app/ModeFlags.h"
#include "app/OwnSplitterWnd.h"
#include "app/OwnStatusBar.h"
#include "app/ParView.h"
#include "app/PrintCommands.h"
#include "app/WindowPlacement.h"
#include "dialogs/DatenSatz.h"
#include "dialogs/DiaZeitsteuerungEinst.h"
#include "jobs/JobDispatcher.h"
#include "jobs/JobEndMessage.h"
#include "jobs/JobGlobals.h"
#include "jobs/LiveJobs.h"
#include "jobs/ReadAllJob.h"
#include "jobs/TransferProgress.h"
#include "link/CommState.h"
#include "model/DocumentState.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "platform/MenuResource.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/RegistryAcc.h"
#include "platform/Strings.h"
#include "platform/Window.h"

namespace {

constexpr unsigned IDS_LANGUAGE_MENU = 10465;
constexpr unsigned AFX_IDS_IDLEMESSAGE = 57345;
constexpr unsigned kIndicators[] = {0, ID_INDICATOR_POLLING, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
constexpr int kIndicatorCount = static_cast<int>(std::size(kIndicators));
// Where the language popup goes when there is no interface menu.
constexpr int kLanguageMenuFallbackPos = 5;
constexpr int kIdleUpdateMs = 200;
constexpr unsigned IDS_CANCEL_TRANSFER = 10013;  // "Das Abbrechen der Datenübertragung ..."

// Takes a popup out of the menu bar and deletes it once control is back in the event loop: the
// command that replaces the menus (a language command) runs from an item of one of them, and
// that popup is still delivering the item's signal when the command replaces it.
void RetireMenu(QMenuBar* bar, QMenu* menu) {
    bar->removeAction(menu->menuAction());
    menu->deleteLater();
}

}  // namespace

CMainFrame::CMainFrame(CParDoc* doc, QWidget* parent)
    : QMainWindow(parent), m_recentFiles(kRecentFileCount, ID_FILE_MRU_FILE1) {
    setObjectName(QStringLiteral("MainFrame"));
    if (!doc) {
        m_ownDoc = std::make_unique<CParDoc>();
        doc = m_ownDoc.get();
    }
    m_pDoc = doc;
    // A text export taken while a read fills the set shows the user's set, as a save does.
    m_pDoc->SetUsersSetLens([](const std::function<void()>& look) {
        const UsersSetInGlobals users;
        look();
    });
    m_nHelpType = CRegistryAcc::GetHelpType();
    m_nFontCharset = UiLanguage().FontCharset();
    plat::SetMainWnd(this);
    SetPageHost(this);
    setWindowTitle(plat::LoadResString(kIdsMainTitle));
    resize(1120, 770);

    m_recentFiles.ReadList();
    CreateBars();
    RegisterCommands();
    RegisterRules();
    LoadMenus();
    CreateClient();
    // The set the program starts with holds nothing to lose.
    MarkDocumentClean();
    RestoreWindowPlacement();
    // Placed before the window manager has framed it: once framed, it is fitted again.
    new FrameOnScreen(this);

    m_pIdleTimer = new QTimer(this);
    m_pIdleTimer->setInterval(kIdleUpdateMs);
    connect(m_pIdleTimer, &QTimer::timeout, this, &CMainFrame::UpdateCommandUI);
    m_pIdleTimer->start();
    UpdateCommandUI();

    // The unattended test bench reads and saves as soon as the window exists.
    if (g_bTestBenchLabview && m_pParView) m_pParView->StartReadAndSave();
}

CMainFrame::~CMainFrame() {
    if (!m_bStateSaved) SaveWindowState();
    SetPrintPreparation({});
    if (GetPageHost() == this) SetPageHost(nullptr);
    if (plat::GetMainWnd() == this) plat::SetMainWnd(nullptr);
    // The views go before the document they observe.
    delete m_pSplitter;
    m_pSplitter = nullptr;
    m_pParView = nullptr;
    m_pInfoView = nullptr;
}

void CMainFrame::CreateBars() {
    m_pToolBar = new QToolBar(this);
    m_pToolBar->setObjectName(QStringLiteral("ToolBar"));
    m_pToolBar->setIconSize(QSize(16, 16));
    m_pToolBar->setFloatable(true);
    m_pToolBar->setMovable(true);
    addToolBar(Qt::TopToolBarArea, m_pToolBar);
    plat::FillToolBar(m_pToolBar, plat::LoadToolbarResource(IDR_MAINFRAME), m_router);

    m_pStatusBar = new COwnStatusBar(this);
    setStatusBar(m_pStatusBar);
    m_pStatusBar->SetIndicatorsWithState(kIndicators, kIndicatorCount, true);
    m_pStatusBar->showMessage(plat::LoadResString(AFX_IDS_IDLEMESSAGE));
}

void CMainFrame::ResetStatusIndicators() {
    if (!m_pStatusBar) return;
    m_pStatusBar->SetIndicatorsWithState(kIndicators, kIndicatorCount, false);
    m_pStatusBar->showMessage(plat::LoadResString(AFX_IDS_IDLEMESSAGE));
    // The toolbar's tool tips come from the same resources.
    plat::FillToolBar(m_pToolBar, plat::LoadToolbarResource(IDR_MAINFRAME), m_router);
}

void CMainFrame::CreateClient() {
    m_bExplorerVisible = CRegistryAcc::GetViewState(2);
    m_pSplitter = new COwnSplitterWnd(this);
    setCentralWidget(m_pSplitter);

    CParView::RegisterControls();
    m_pInfoView = new CInfoView();
    m_pInfoView->SetMainFrame(this);
    m_pInfoView->CreateChild(m_pSplitter);
    m_pSplitter->addWidget(m_pInfoView);
    m_pParView = new CParView(m_pDoc);
    m_pParView->SetMainFrame(this);
    if (m_proposeFileName) m_pParView->SetFileNameProposer(m_proposeFileName);
    m_pParView->SetSaveModifiedCheck([this] { return SaveModified(); });
    m_pParView->SetNewDataSetPrompt([this](int& choice) { return CDatenSatz::Ask(this, choice); });
    m_pParView->CreateChild(m_pSplitter);
    m_pSplitter->addWidget(m_pParView);
    m_pSplitter->setStretchFactor(0, 0);
    m_pSplitter->setStretchFactor(1, 1);

    m_pSplitter->ReadSizes();
    m_pSplitter->ApplySizes();
    if (!m_bExplorerVisible) m_pSplitter->ToggleColumn(0);
    m_pSplitter->SetTrackerCallback([this](int x) {
        if (m_pInfoView && m_pSplitter->widget(0) == m_pInfoView) m_pInfoView->FitTreeWidth(x);
    });

    m_pInfoView->OnInitialUpdate();
    m_pParView->OnInitialUpdate();
    // The group entries take their texts and visibility from the pages, which exist only now.
    m_pInfoView->RefreshTree();
}

void CMainFrame::SetFileNameProposer(FileNameProposer proposer) {
    m_proposeFileName = std::move(proposer);
    if (m_pParView) m_pParView->SetFileNameProposer(m_proposeFileName);
}

QString CMainFrame::DocumentTitle() const {
    if (!m_strDocTitle.isEmpty()) return m_strDocTitle;
    const QString& path = m_pDoc->GetPathName();
    return path.isEmpty() ? QString() : plat::FileNameOf(path);
}

void CMainFrame::RebuildPages() {
    if (m_pParView) m_pParView->RebuildPages();
}

// ---------------------------------------------------------------------------------------------
// Menus

void CMainFrame::ReloadMainMenu() {
    QMenuBar* bar = menuBar();
    for (QAction* a : bar->actions())
        if (QMenu* m = a->menu()) RetireMenu(bar, m);
    bar->clear();
    plat::FillMenuBar(bar, plat::LoadMenuResource(IDR_MAINFRAME), m_router);
    if (QAction* mru = m_router.FindAction(ID_FILE_MRU_FILE1)) m_strRecentEmptyText = mru->text();

    // Every popup shows the current rule state; the file popup also the recent files.
    for (QAction* a : bar->actions()) {
        QMenu* popup = a->menu();
        if (!popup) continue;
        connect(popup, &QMenu::aboutToShow, this, [this, popup] {
            m_recentFiles.UpdateMenu(popup, m_router, m_strRecentEmptyText);
            UpdateCommandUI();
        });
        m_recentFiles.UpdateMenu(popup, m_router, m_strRecentEmptyText);
    }

    m_router.ClearAccelerators();
    for (const plat::Accelerator& acc : plat::LoadAcceleratorResource(IDR_MAINFRAME))
        m_router.AddAccelerator(this, acc.keys, acc.id);
    UpdateCommandUI();
}

void CMainFrame::LoadMenus() {
    ReloadMainMenu();
    PruneTestBenchMenu();
    InsertLanguageMenu();
}

QMenu* CMainFrame::FindPopupByFirstCommand(unsigned firstId) const {
    for (QAction* a : menuBar()->actions())
        if (a->menu() && plat::FirstCommandId(a->menu()) == firstId) return a->menu();
    return nullptr;
}

void CMainFrame::InsertLanguageMenu() {
    QMenuBar* bar = menuBar();
    if (m_pLanguageMenu) RetireMenu(bar, m_pLanguageMenu);
    m_pLanguageMenu = nullptr;
    const QList<QAction*> actions = bar->actions();
    int pos = kLanguageMenuFallbackPos;
    for (int i = 0; i < actions.size(); ++i)
        if (actions[i]->menu() && plat::FirstCommandId(actions[i]->menu()) == ID_COM_PORT) {
            pos = i + 1;
            break;
        }
    auto* popup = new QMenu(plat::LoadResString(IDS_LANGUAGE_MENU), bar);
    plat::FillMenu(popup, plat::LoadMenuResource(ID_LANGUAGE_MENU), m_router);
    connect(popup, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
    bar->insertMenu(pos < actions.size() ? actions[pos] : nullptr, popup);
    m_pLanguageMenu = popup;
    m_router.SetRadioGroup(
        {ID_LANG_GERMAN, ID_LANG_ENGLISH, ID_LANG_CZECH, ID_LANG_POLISH, ID_LANG_CHINESE, ID_LANG_RUSSIAN});
    UpdateCommandUI();
}

void CMainFrame::PruneTestBenchMenu() {
    QMenuBar* bar = menuBar();
    const QList<QAction*> actions = bar->actions();
    for (qsizetype i = actions.size() - 1; i >= 0; --i) {
        QMenu* popup = actions[i]->menu();
        if (!popup || plat::FirstCommandId(popup) != ID_TESTBENCH_SETTINGS) continue;
        if (g_bTestBench && Language() == LANG_GERMAN)
            actions[i]->setText(QStringLiteral("Pruefstand"));
        else
            delete popup;
    }
}

// ---------------------------------------------------------------------------------------------
// Command state

CommandState CMainFrame::CurrentState() const {
    CommandState s = CaptureCommandState();
    s.language = Language();
    s.explorerVisible = m_bExplorerVisible != 0;
    s.comPortChecked = m_nCheckedInterface >= 3;
    s.testBench = g_bTestBench != 0;
    s.recentFiles = static_cast<int>(m_recentFiles.Entries().size());
    return s;
}

void CMainFrame::UpdateCommandUI() {
    m_router.UpdateActions();
    if (m_pStatusBar) {
        const CommandState s = CurrentState();
        const int pane = m_pStatusBar->CommandToIndex(ID_INDICATOR_POLLING);
        plat::CmdUI ui;
        ui.id = ID_INDICATOR_POLLING;
        ApplyCommandRule(ID_INDICATOR_POLLING, s, ui);
        m_pStatusBar->SetPaneEnabled(pane, ui.enabled);
        // The lock-key states are not available to the program here: their panes stay grey.
        for (unsigned id : {ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL})
            m_pStatusBar->SetPaneEnabled(m_pStatusBar->CommandToIndex(id), false);
    }
}

// ---------------------------------------------------------------------------------------------
// What the views and dialogs call

bool CMainFrame::StartJob(unsigned job, int value) {
    return m_pParView && m_pParView->StartJob(job, value);
}

bool CMainFrame::OpenTimeControlDialog() {
    CDiaZeitsteuerungEinst dlg(this);
    if (dlg.DoModal() != plat::IDOK) return false;
    // The dialog writes the set directly, past the pages.
    m_pDoc->SetModifiedFlag();
    return true;
}

void CMainFrame::StorePagesBeforeSending() {
    if (m_pParView) m_pParView->StorePagesBeforeSending();
}

int CMainFrame::LastJobResult() const {
    return m_pParView ? m_pParView->Dispatcher().m_nJobDone : CJobDispatcher::kJobFinished;
}

void CMainFrame::SetInterfaceType(int type) {
    if (!menuBar() || menuBar()->actions().isEmpty()) return;
    if (type < 0) return;
    // A running job owns the link: its interface is not switched under it.
    if (type != g_nInterfaceType && LinkHeldByJob()) return;
    m_nCheckedInterface = type;
    g_nInterfaceType = type;
    UpdateCommandUI();
}

void CMainFrame::RefreshInfoView() {
    if (m_pInfoView) m_pInfoView->RefreshTree();
}

void CMainFrame::UpdateInfoView(int hint) {
    if (!m_pInfoView || !m_pInfoView->IsWindow()) return;
    if (m_bExplorerVisible) m_pInfoView->TransferTag(hint);
    m_pInfoView->TransferTag(1);
}

void CMainFrame::SetCurrentPage(int page, unsigned itemId) {
    if (m_pInfoView) {
        if (itemId == 0 && m_pParView) itemId = m_pParView->TabTitleId();
        m_pInfoView->SelectTreeItem(page, itemId);
    }
    m_nCurrentPage = page & 0xFF;
}

void CMainFrame::SelectPageFromNavigation(int page, unsigned controlId) {
    m_nCurrentPage = page;
    if (m_pParView) m_pParView->SelectPage(page, controlId);
}

void CMainFrame::OnExplorer() {
    // The pages are shown again below: what the user typed is stored first, either way.
    if (m_pParView) m_pParView->OnUpdate(nullptr, 0);
    if (m_bExplorerVisible) {
        m_bExplorerVisible = 0;
        m_pSplitter->ToggleColumn(0);
        if (m_pParView) {
            m_pParView->MarkPageItem(m_nCurrentPage, 0, 0);
            if (m_pInfoView) m_pInfoView->SelectTreeItem(m_nCurrentPage, m_pParView->TabTitleId());
        }
    } else {
        m_bExplorerVisible = 1;
        m_pSplitter->ToggleColumn(0);
    }
    // While a job holds the set the store was refused: the typed text stays for a later store.
    // The view's load takes the tag field along and notes what the set shows in it; the field
    // loaded on its own before that would differ from what the set last showed there, and the
    // load would keep the tag of the set the job is filling as if the user had typed it.
    if (m_pParView)
        m_pParView->OnUpdate(nullptr, DocumentObserver::kHintKeepTyped);
    else if (m_pInfoView)
        m_pInfoView->TransferTag(1);
    UpdateCommandUI();
}

// ---------------------------------------------------------------------------------------------
// Window state

int CMainFrame::RestoreWindowPlacement() {
    QRect rect = normalGeometry().isValid() ? normalGeometry() : geometry();
    const QString pos = CRegistryAcc::GetWindowPos();
    if (!pos.isEmpty()) ParseWindowPos(pos, rect);
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) screens << screen->availableGeometry();
    rect = FitToScreens(rect, screens);
    bool toMax = false;
    const int cmd = ShowCommandFor(CRegistryAcc::GetIsIconized(), CRegistryAcc::GetIsMaximized(), &toMax);
    setGeometry(rect);
    Qt::WindowStates state = Qt::WindowNoState;
    if (cmd == SW_SHOWMINNOACTIVE)
        state = Qt::WindowMinimized | (toMax ? Qt::WindowMaximized : Qt::WindowNoState);
    else if (cmd == SW_SHOWMAXIMIZED)
        state = Qt::WindowMaximized;
    setWindowState(state);
    if (!CRegistryAcc::GetViewState(1)) m_pStatusBar->hide();
    if (!CRegistryAcc::GetViewState(0)) m_pToolBar->hide();
    m_bExplorerVisible = CRegistryAcc::GetViewState(2);
    return cmd;
}

void CMainFrame::SaveWindowState() {
    const Qt::WindowStates state = windowState();
    int iconized = 0;
    int maximized = 0;
    if (state & Qt::WindowMinimized) {
        iconized = 1;
        maximized = (state & Qt::WindowMaximized) ? 1 : 0;
    } else if (state & Qt::WindowMaximized) {
        maximized = 1;
    }
    const QRect normal = (state & (Qt::WindowMinimized | Qt::WindowMaximized)) && normalGeometry().isValid()
                             ? normalGeometry()
                             : geometry();
    CRegistryAcc::SetWindowPos(FormatWindowPos(normal));
    CRegistryAcc::SetIsIconized(iconized);
    CRegistryAcc::SetIsMaximized(maximized);
    CRegistryAcc::SetViewState(1, m_pStatusBar && !m_pStatusBar->isHidden() ? 1 : 0);
    CRegistryAcc::SetViewState(0, m_pToolBar && !m_pToolBar->isHidden() ? 1 : 0);
    CRegistryAcc::SetViewState(2, m_bExplorerVisible ? 1 : 0);
    if (m_pSplitter) m_pSplitter->SaveSizes();
    m_recentFiles.WriteList();
    m_bStateSaved = true;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (m_closeAfterJob.IsWaiting()) {
        if (!CloseAfterJob::JobLetGo()) {
            // Already on its way: the window goes once the cancelled job has stopped.
            event->ignore();
            return;
        }
        // The job has stopped and the waiting close has not run yet: this close is one of its
        // own and asks what any close asks (the job may have changed the set meanwhile).
        m_closeAfterJob.Drop();
    }
    if (!m_bCloseConfirmed) {
        if (!SaveModified()) {
            event->ignore();
            return;
        }
        if (TransferRunning()) {
            // The window stays while the question is open; "Nein" leaves the job to finish.
            event->ignore();
            // The set the save question judged: the user's, which a job that does not complete
            // gives back.
            const ReadSnapshot* users = ReadAllJob().StateBeforeRead();
            const DocumentState judged = users ? users->doc : DocumentState::Take();
            int answer = plat::IDNO;
            {
                const CancelQuestionOpen asking;  // a job that must not go on past a Cancel waits
                // A job that ends with its message meanwhile takes the question down: "Nein", the
                // program stays with the message.
                JobQuestion question(plat::IDNO);
                answer = plat::MessageBoxRes(IDS_CANCEL_TRANSFER, 0, plat::MB_YESNO | plat::MB_ICONEXCLAMATION,
                                             question.Box());
            }
            if (answer != plat::IDYES) return;
            m_closeAfterJob.CancelJobThenClose([this, judged] {
                // A read that completed before it saw the stop (while the question stood) left a
                // set of its own, which nobody was asked about: it is not dropped unasked.
                if (m_pParView) m_pParView->OnUpdate(nullptr, 0);
                if (!m_pDoc->HoldsSetOf(judged) && !SaveModified()) return;
                m_bCloseConfirmed = true;
                close();
                m_bCloseConfirmed = false;
            });
            return;
        }
        if (g_bComBusy || g_JobDispatcher.ClosingJob() != 0) {
            // The live read moves no set: it ends without a question, as leaving its page ends
            // it, but an access code it sent is taken back before the window goes.
            g_bCyclicUpdate = 0;
            if (g_JobDispatcher.EndForClose(kJobLiveRead)) {
                event->ignore();
                m_closeAfterJob.CloseWhenLinkLetGo([this] {
                    m_bCloseConfirmed = true;
                    close();
                    m_bCloseConfirmed = false;
                });
                return;
            }
        }
    }
    SaveWindowState();
    QMainWindow::closeEvent(event);
}

void CMainFrame::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The interface menu shows the link in force.
    SetInterfaceType(g_nInterfaceType);
    if (m_pSplitter && m_pInfoView) {
        const int width0 = m_pSplitter->sizes().value(0);
        if (width0 > 0) m_pInfoView->FitTreeWidth(width0);
    }
}
