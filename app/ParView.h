#pragma once
// The parameter view: the right-hand pane of the main window, a form (template 101) with a
// tab control (1000). Each tab shows one parameter page; all pages exist at once as children
// of the view, and only the page of the current tab is visible. The view moves values
// between the pages and the parameter set (OnUpdate with hint 0 = store, 1 = load), starts
// the communication jobs (StartJob; its timer ticks go to the job dispatcher), carries the
// read command and the test-bench read-and-save start, answers the navigation view's
// questions about the pages, and rebuilds its pages after a language switch.

#include <QString>
#include <QStringList>
#include <functional>

#include "jobs/JobDispatcher.h"
#include "model/DocumentObserver.h"
#include "platform/Dialog.h"

class CParDoc;
class QTabBar;
struct ReadSnapshot;
class ViewFrame;

class CParView : public plat::CDialog, public DocumentObserver, public JobTimers {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 101;
    static constexpr int IDC_TAB = 1000;

    explicit CParView(CParDoc* doc, CJobDispatcher& dispatcher = g_JobDispatcher, QWidget* parent = nullptr);
    ~CParView() override;

    // Makes the controls of templates 101 and 290 creatable; call once before creating views.
    static void RegisterControls();

    CParDoc* GetDocument() const { return m_pDocument; }
    void SetMainFrame(ViewFrame* frame) { m_pFrame = frame; }
    CJobDispatcher& Dispatcher() { return m_dispatcher; }
    QTabBar* GetTabCtrl() const { return m_pTabCtrl; }
    int GetCurrentTab() const { return m_nCurrentTab; }

    // Tabs and pages once the view's window exists; ends with a load of every page.
    void OnInitialUpdate();
    // Hint 0: every page stores its controls into the parameter set; otherwise every page
    // loads from it. Pages go in the fixed update order; pages without a window are skipped.
    // A store is refused (nothing at all happens) while a job fills or sends the set.
    void OnUpdate(QObject* sender, int hint, void* hintObject = nullptr);
    // True when the pages may be stored into the set now: no job step and no job active, or
    // the cyclic update running.
    static bool MayStorePages();
    // After a file was opened (call it last): the set stays as the file gave it until the user
    // changes an input of the pages or the tag field (app/PageInputs.h); until then a store of
    // the pages stores nothing (a page would clamp or pad values it only shows) and only marks
    // the document modified, so that a change made beside the pages is still offered for saving.
    void KeepSetUntilEdited();
    // Before a job that sends the set to the actuator (write, EEPROM write, factory write): the
    // pages store even while the set is kept, so their limits apply, and then show the set.
    void StorePagesBeforeSending();
    // Jobs 2, 4, 7 and 9 send the set (or its factory part) to the actuator.
    static bool SendsSetToActuator(unsigned job);
    void InsertPageTabs();
    // A tab change: by the user (fromTabControl, the frame is told) or by SelectPage.
    void OnSelchangeTab(bool fromTabControl);
    void ShowCurrentPage();
    // Title string id of the current tab; 0 outside 0..12.
    unsigned TabTitleId() const;
    static unsigned TabTitleId(int tab);
    // Shows `tab` and marks `controlId` on it (0: the tab's title, which clears the mark).
    int SelectPage(int tab, unsigned controlId);
    void MarkPageItem(int tab, int bRemark, unsigned controlId);
    // For the navigation view. A tab without a page reports its items as not shown.
    int IsPageItemShown(int tab, unsigned controlId) const;
    QString GetPageItemText(int tab, unsigned controlId) const;

    // Starts a communication job unless one runs (see CJobDispatcher::StartJob); a job that
    // sends the set stores the pages first (StorePagesBeforeSending).
    bool StartJob(unsigned job, int value);
    // The view's timers are the jobs' timers.
    void OnTimer(unsigned id) override;
    unsigned SetTimer(unsigned id, uint32_t elapseMs) override;
    bool KillTimer(unsigned id) override;

    void ReportZeDynMismatch(int flag);
    static int MessageBoxRes(QWidget* window, unsigned textId, unsigned captionId, unsigned type);

    // Commands.
    void OnFileNew();     // 57600
    void OnFileSave();    // 57603
    void OnFileSaveAs();  // 57604
    // 32799 and 32800, under CanRecordTorqueCurve (pages/PageKurvenaufnahmeRule.h).
    void OnRecordTorqueCurve();  // 32799
    void OnReadTorqueCurve();    // 32800
    void OnReadParameters();     // 32772
    void StartReadAndSave();
    // 32821 and 32820: the output simulation of the conventional interface and of the
    // fieldbus telegram, each a modal dialog while job 18 sends the simulation block.
    void OnSimuLeittechnik();
    void OnSimuProfibus();
    void RebuildPages();

    // Where the read command lets a later Save write: the folder of the document's path (or
    // of the "Path" setting) with the proposed name. `addToRecentFiles` when that file exists.
    static QString ReadTargetPath(const QString& documentPath, const QString& settingPath, const QString& proposedName,
                                  bool* addToRecentFiles);

    // The new-data-set dialog: returns IDOK or IDCANCEL and the user's choice (0 new set from
    // an order number, 1 order number only, 2 read the actuator). IDCANCEL leaves the set as it
    // is (a refused number for choice 1 too).
    using NewDataSetPrompt = std::function<int(int& choice)>;
    void SetNewDataSetPrompt(NewDataSetPrompt prompt) { m_newDataSetPrompt = std::move(prompt); }
    // The proposed ".ste" file name of a read (the naming rules' proposal unless replaced).
    using FileNameProposer = std::function<QString()>;
    void SetFileNameProposer(FileNameProposer proposer) { m_proposeFileName = std::move(proposer); }

    // Asked before File New replaces the set: false (cancelled, or the save failed) keeps it.
    using SaveModifiedCheck = std::function<bool()>;
    void SetSaveModifiedCheck(SaveModifiedCheck check) { m_saveModified = std::move(check); }

    // DocumentObserver.
    void UpdateAllViews(int hint) override { OnUpdate(nullptr, hint); }
    void SetSpeedSpinRange(int lower, int step, int upper) override;
    void OnParameterGlobalsReset() override;

    // Where the pages lie in the view.
    QRect PageRect() const;

protected:
    void DoDataExchange(plat::DataExchange& dx) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool OnInitDialog() override;

private:
    void LayoutPages();
    bool CreatePageWindow(int tab);
    void SelectTabSilently(int tab);
    void ResetForRead();
    // The user's set: the pages store, then the set and the values beside it are taken. Every
    // job that may reset or replace the set takes it this way at its very start.
    ReadSnapshot TakeUsersSet();
    // The read command; `storePages` false when the pages hold nothing of the user's to store
    // (File New has just replaced the set and loaded them from it).
    void ReadActuator(bool storePages);
    // Gives the job the user's set (TakeUsersSet, or the set alone without `storePages`) before
    // a read resets it, and the end that returns it when the read does not complete;
    // `onCompleteRead` runs when it does.
    void HandSetToRead(bool storePages, std::function<void()> onCompleteRead);
    void ForgetSetHandedToRead();
    QStringList CurrentInputs() const;
    // The areas whose inputs a store takes into the set (CurrentInputs, TypedTexts).
    QList<const QWidget*> InputAreas() const;
    // The question and the local-switch gate before a simulation; true to go on.
    bool MayStartSimulation();
    // Runs `dlg` with `flag` set and job 18 armed; the job ends by itself once the flag is clear.
    void RunSimulation(plat::CDialog& dlg, int& flag);

    CParDoc* m_pDocument;
    CJobDispatcher& m_dispatcher;
    ViewFrame* m_pFrame = nullptr;
    QTabBar* m_pTabCtrl = nullptr;
    int m_nCurrentTab = 0;
    bool m_bSettingTab = false;  // the tab control is changed from code
    bool m_bKeepSet = false;     // no input changed since the pages were loaded
    QStringList m_inputsAtLoad;
    NewDataSetPrompt m_newDataSetPrompt;
    FileNameProposer m_proposeFileName;
    SaveModifiedCheck m_saveModified;
};
