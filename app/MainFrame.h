#pragma once
// The program's main window: menu 128 with the language popup, toolbar 128, the status bar,
// and a splitter with the navigation view (left) and the parameter view (right). It carries
// out the menu, toolbar and accelerator commands through a command router whose update rules
// (CommandRules.h) decide what is enabled; restores and saves the window placement, the bar
// visibility and the splitter widths; opens and saves ".ste" files and the manuals.

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "app/CloseAfterJob.h"
#include "app/CommandRules.h"
#include "app/Language.h"
#include "app/ViewFrame.h"
#include "pages/PageHost.h"
#include "platform/CommandRouter.h"
#include "platform/RecentFileList.h"

class CDiaHWFehler;
class CInfoView;
class COwnSplitterWnd;
class COwnStatusBar;
class CParDoc;
class CParView;
class QMenu;
class QTimer;
class QToolBar;
struct DocumentState;
struct ParameterSet;

class CMainFrame : public QMainWindow, public ViewFrame, public PageHost, public LanguageHost {
    Q_OBJECT
public:
    // Without a document the frame makes its own.
    explicit CMainFrame(CParDoc* doc = nullptr, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CParDoc* GetDocument() const { return m_pDoc; }
    CParView* GetParView() override { return m_pParView; }
    CInfoView* GetInfoView() const { return m_pInfoView; }
    COwnStatusBar* GetStatusBar() const { return m_pStatusBar; }
    QToolBar* GetToolBar() const { return m_pToolBar; }
    COwnSplitterWnd* GetSplitter() const { return m_pSplitter; }
    plat::CommandRouter& Router() { return m_router; }
    plat::RecentFileList& RecentFiles() { return m_recentFiles; }

    // ---- what the views, dialogs and jobs call ----
    // 0 none, 1/2 Bluetooth, 3/4 COM port: the interface menu's marks and g_nInterfaceType.
    void SetInterfaceType(int type);
    void RefreshInfoView();
    void UpdateInfoView(int hint) override;
    void SetCurrentPage(int page, unsigned itemId) override;
    void SelectPageFromNavigation(int page, unsigned controlId) override;
    void SaveDocument() override { DoSave(false); }
    void SaveDocumentAs() override { DoSave(true); }
    void SetDocumentPath(const QString& path, bool addToRecentFiles) override;
    void SetTitleText(const QString& title) override { setWindowTitle(title); }
    int IsExplorerMode() const override { return m_bExplorerVisible; }
    // The pages' job starts go to the parameter view.
    bool StartJob(unsigned job, int value) override;
    uint8_t FontCharset() const override;
    // The pages' command buttons run through the router, under the menu's rules.
    bool RunCommand(unsigned commandId) override { return m_router.Execute(commandId); }
    // The service page's hardware-fault display (app/MainFrameFaults.cpp).
    void ShowHardwareFaults(QWidget* parent) override;
    void UpdateHardwareFaults() override;
    // The inputs/outputs page's "Zeitsteuerung einstellen".
    bool OpenTimeControlDialog() override;
    int LastJobResult() const override;
    void StorePagesBeforeSending() override;

    // Save with the rules of the Save command; true when the set was written. `copy`: the set
    // to write in place of the globals (the user's set, while a read fills the globals).
    // `file`: the document's file to write to (empty: none, Save As), in place of the one the
    // document names now (DocumentFilePath).
    bool DoSave(bool saveAs, const DocumentState* copy = nullptr, const QString* file = nullptr);
    // The file the document stands for, empty when its set comes from no file.
    QString DocumentFilePath() const;
    // Before the set is replaced or the program ends: asks whether to save changes that are
    // in no file yet (never in the unattended test bench). Yes saves, No drops them; false
    // when the user cancelled or the save did not happen.
    bool SaveModified();
    // The document's path (set by open, save and the read command).
    const QString& GetDocumentPath() const;

    // ---- commands ----
    void OnFileOpen();
    // Opens a ".ste" file (also from the recent-file list and the command line).
    bool OpenDocumentFile(const QString& path);
    void OnAsciiConvert();
    void OnExplorer();
    void OnManual();
    void OnManualNewGeneration();
    void OnWriteParameters();
    void OnEepromWrite();
    void OnMiradexCompare();
    // Loads a torque-curve file and shows its curves on the curve page.
    void OnLoadTorqueCurve();

    // ---- menus ----
    // Menu 128 with the test-bench popup pruned and the language popup inserted.
    void LoadMenus();
    // LanguageHost: menu 128 and accelerators 128 from the current resources.
    void ReloadMainMenu() override;
    void InsertLanguageMenu() override;
    // Removes (or, in German test-bench mode, renames) the test-bench popup.
    void PruneTestBenchMenu() override;
    QMenu* FindPopupByFirstCommand(unsigned firstId) const;

    // Menus, toolbar and status panes follow the rules now.
    void UpdateCommandUI();
    // The rules' input: the globals plus the frame's own state.
    CommandState CurrentState() const;

    // ---- window state ----
    // Applies "WindowPos", "IsIconized", "IsMaximized" and "ViewState"; returns the show command.
    int RestoreWindowPlacement();
    // Writes the window state to the settings (at close).
    void SaveWindowState();

    // ---- LanguageHost ----
    bool HasWindow() const override { return true; }
    QString WindowTitle() const override { return windowTitle(); }
    void SetWindowTitle(const QString& title) override { setWindowTitle(title); }
    QString DocumentTitle() const override;
    QString DocumentPath() const override { return GetDocumentPath(); }
    void SetDocumentPathName(const QString& path) override { SetDocumentPath(path, true); }
    void SetDocumentTitle(const QString& title) override { m_strDocTitle = title; }
    void ResetStatusIndicators() override;
    void RebuildPages() override;
    void RefreshTree() override { RefreshInfoView(); }
    void LanguageStateChanged() override { m_nFontCharset = UiLanguage().FontCharset(); }

    // ---- frame state ----
    // Primary language id of the user interface.
    int Language() const { return UiLanguage().Language(); }
    int m_nHelpType = 0;
    uint8_t m_nFontCharset = 0;
    int m_nCurrentPage = 0;
    int m_bExplorerVisible = 1;
    int m_nCheckedInterface = 0;  // as SetInterfaceType marked the interface menu

    // The proposed ".ste" file name (naming rules); the views use the same.
    using FileNameProposer = std::function<QString()>;
    void SetFileNameProposer(FileNameProposer proposer);
    // The Bluetooth search (command 32834): the dialog with the view as parent and the frame's
    // SetInterfaceType for the connect. Tests replace it.
    using BluetoothSearch = std::function<int(QWidget* view, std::function<void(int)> setInterfaceType)>;
    void SetBluetoothSearch(BluetoothSearch search) { m_bluetoothSearch = std::move(search); }
    void OnBluetooth();
    void OnBtDisconnect();
    // The folder the manuals lie in (the program's folder by default).
    void SetManualFolder(const QString& folder) { m_strManualFolder = folder; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateBars();
    void CreateClient();
    void RegisterCommands();
    void RegisterRules();
    void SendToFocus(unsigned id);
    // Opens the PDF manual `name` from the manual folder, or says that it is not installed.
    void OpenManual(const QString& name);
    // The name proposed for the set in the globals, or for `set`.
    QString ProposedFileName(const ParameterSet* set = nullptr) const;
    // The set as it stands counts as saved.
    void MarkDocumentClean();
    // Opens a ".ste" file without asking about the current set.
    bool ReadDocumentFile(const QString& path);
    void UpdateTitleFromPath();
    // Writes the set (or `copy`); `documentIsFile` tells whether the document now stands for
    // the file.
    bool SaveTo(const QString& path, const DocumentState* copy, bool* documentIsFile);

    CParDoc* m_pDoc = nullptr;
    std::unique_ptr<CParDoc> m_ownDoc;
    plat::CommandRouter m_router;
    plat::RecentFileList m_recentFiles;
    COwnStatusBar* m_pStatusBar = nullptr;
    QToolBar* m_pToolBar = nullptr;
    COwnSplitterWnd* m_pSplitter = nullptr;
    CParView* m_pParView = nullptr;
    CInfoView* m_pInfoView = nullptr;
    QPointer<QMenu> m_pLanguageMenu;
    QTimer* m_pIdleTimer = nullptr;
    QString m_strDocTitle;
    QString m_strRecentEmptyText;
    QString m_strManualFolder;
    FileNameProposer m_proposeFileName;
    BluetoothSearch m_bluetoothSearch;
    bool m_bStateSaved = false;
    // A close during a job whose cancel the user confirmed: it ends once the job has stopped,
    // without asking again.
    CloseAfterJob m_closeAfterJob;
    bool m_bCloseConfirmed = false;
    // The open hardware-fault display, null while it is closed.
    QPointer<CDiaHWFehler> m_pHwFaults;
};
