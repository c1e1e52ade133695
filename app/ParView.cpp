#include "app/ParView.h"

#include <QLayout>
#include <QLineEdit>
#include <QResizeEvent>
#include <QTabBar>

#include "app/InfoView.h"
#include "app/PageInputs.h"
#include "app/TreeCtrlCh.h"
#include "app/ViewFrame.h"
#include "controls/OwnControls.h"
#include "controls/OwnStatic.h"
#include "dialogs/DiaKurve.h"
#include "jobs/JobDispatcher.h"
#include "jobs/WriteJobs.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "pages/PageEinstellungen.h"
#include "pages/PageHost.h"
#include "pages/PageKurvenaufnahme.h"
#include "pages/PageKurvenaufnahmeRule.h"
#include "pages/PageTable.h"
#include "pages/ParDialog.h"
#include "platform/ControlText.h"
#include "platform/DialogTemplate.h"
#include "platform/Strings.h"
#include "platform/UserInput.h"

namespace {

// Title string id of each tab.
constexpr unsigned kTabTitleIds[kPageCount] = {10000, 10001, 10002, 10003, 10004, 10009, 10535,
                                               346,   10010, 10005, 10006, 10007, 10008};

}  // namespace

CParView::CParView(CParDoc* doc, CJobDispatcher& dispatcher, QWidget* parent)
    : plat::CDialog(kTemplateId, parent), m_pDocument(doc), m_dispatcher(dispatcher) {
    m_dispatcher.ResetState();
    m_dispatcher.SetTimers(this);
    if (m_pDocument) m_pDocument->SetObserver(this);
    MapNotify(IDC_TAB, plat::TCN_SELCHANGE, [this] {
        if (!m_bSettingTab) OnSelchangeTab(true);
    });
}

CParView::~CParView() {
    if (m_dispatcher.GetTimers() == this) m_dispatcher.SetTimers(nullptr);
    if (m_pDocument && m_pDocument->GetObserver() == this) m_pDocument->SetObserver(nullptr);
    // The pages are program-wide objects: they outlive the view, without their windows.
    for (int tab = 0; tab < kPageCount; ++tab) {
        CParDialog* page = GetPage(tab);
        if (!page || page->parentWidget() != this) continue;
        page->DestroyWindow();
        page->setParent(nullptr);
    }
}

void CParView::RegisterControls() {
    RegisterOwnControls();
    CTreeCtrlCh::Register();
    plat::RegisterControlClass(QStringLiteral("QTabBar"), [](QWidget* parent) { return new QTabBar(parent); });
}

void CParView::DoDataExchange(plat::DataExchange& dx) {
    plat::DDX_Control(dx, IDC_TAB, m_pTabCtrl);
}

void CParView::OnInitialUpdate() {
    if (!IsWindow()) return;
    g_nPollPeriod = 0;
    InstallProgramPages();
    InsertPageTabs();
    for (int tab : kPageCreateOrder) {
        CParDialog* page = GetPage(tab);
        if (page && !page->IsWindow()) CreatePageWindow(tab);
    }
    OnUpdate(nullptr, 1);
    // The first page is visible from the start.
    ShowCurrentPage();
}

void CParView::OnRecordTorqueCurve() {
    // The rule is checked again: the command may come from a page button, not only the menu.
    if (!CanRecordTorqueCurve()) return;
    CDiaKurve dlg(this);
    dlg.DoModal();
}

bool CParView::CreatePageWindow(int tab) {
    CParDialog* page = GetPage(tab);
    if (!page || !page->CreatePage(this, m_pDocument)) return false;
    page->hide();
    page->setGeometry(PageRect());
    return true;
}

QRect CParView::PageRect() const {
    int top = 0;
    if (m_pTabCtrl) {
        // Before the layout has run the tab control has no height yet: take the height it asks for.
        const int tabHeight = qMax(m_pTabCtrl->height(), m_pTabCtrl->sizeHint().height());
        top = m_pTabCtrl->mapTo(this, QPoint(0, 0)).y() + tabHeight;
    }
    return QRect(0, top, width(), qMax(0, height() - top));
}

void CParView::LayoutPages() {
    const QRect rect = PageRect();
    for (int tab = 0; tab < kPageCount; ++tab)
        if (CParDialog* page = GetPage(tab); page && page->IsWindow() && page->parentWidget() == this)
            page->setGeometry(rect);
}

void CParView::resizeEvent(QResizeEvent* event) {
    plat::CDialog::resizeEvent(event);
    LayoutPages();
}

bool CParView::eventFilter(QObject* watched, QEvent* event) {
    // The pages lie below the tab control wherever the layout puts it.
    if (watched == m_pTabCtrl && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) LayoutPages();
    return plat::CDialog::eventFilter(watched, event);
}

bool CParView::OnInitDialog() {
    const bool result = plat::CDialog::OnInitDialog();
    if (m_pTabCtrl) {
        m_pTabCtrl->installEventFilter(this);
        m_pTabCtrl->setUsesScrollButtons(true);
        m_pTabCtrl->setExpanding(false);
    }
    return result;
}

void CParView::InsertPageTabs() {
    if (!m_pTabCtrl || m_pTabCtrl->count() > 0) return;
    m_bSettingTab = true;
    for (int tab = 0; tab < kTabService; ++tab) m_pTabCtrl->addTab(plat::LoadResString(kTabTitleIds[tab]));
    if (g_bServiceMode) m_pTabCtrl->addTab(plat::LoadResString(kTabTitleIds[kTabService]));
    m_pTabCtrl->setCurrentIndex(0);
    m_bSettingTab = false;
    m_nCurrentTab = 0;
    // A hidden tab bar does not tell its layout about new tabs (the layout would keep the
    // height of the empty bar, 0): ask for the new height explicitly.
    m_pTabCtrl->updateGeometry();
    if (QLayout* layout = m_pTabCtrl->parentWidget() ? m_pTabCtrl->parentWidget()->layout() : nullptr)
        layout->activate();
}

void CParView::SelectTabSilently(int tab) {
    if (!m_pTabCtrl) return;
    m_bSettingTab = true;
    if (tab >= 0 && tab < m_pTabCtrl->count()) m_pTabCtrl->setCurrentIndex(tab);
    m_bSettingTab = false;
}

bool CParView::MayStorePages() {
    // One rule for the view and the pages (pages/PageHost.h).
    return ::MayStorePages();
}

void CParView::OnUpdate(QObject* sender, int hint, void* hintObject) {
    (void)sender;
    (void)hintObject;
    // Every store of the pages comes through here (commands, the document's save and export,
    // the tab change): one guard for all of them.
    if (hint == 0 && !MayStorePages()) return;
    if (hint == 0 && m_bKeepSet) {
        // Nothing is stored, but the set may have changed beside the pages (the time-control
        // dialog writes it directly): the document compares the set with the file it came from.
        if (m_pDocument) m_pDocument->SetModifiedFlag();
        if (CurrentInputs() == m_inputsAtLoad && !HoldsAnyUserInput(InputAreas())) return;
        m_bKeepSet = false;
    }
    if (m_pDocument) {
        m_pDocument->SetModifiedFlag();
        m_pDocument->DecodeOrderNumber();
        m_pDocument->UpdateFirmwareGenerationFlag();
    }
    const int bLoad = hint != 0 ? 1 : 0;
    // What the user typed and could not store (a job held the set) goes back into its input
    // after such a load, for the next store.
    const std::vector<TypedText> typed =
        hint == DocumentObserver::kHintKeepTyped ? TypedTexts(InputAreas()) : std::vector<TypedText>();
    // Any other load shows a set that replaces the one the user's inputs were made on.
    if (bLoad && hint != DocumentObserver::kHintKeepTyped)
        for (int tab : kPageUpdateOrder)
            if (CParDialog* page = GetPage(tab); page && page->IsWindow()) plat::ReleaseUserInputBelow(page);
    for (int tab : kPageUpdateOrder)
        if (CParDialog* page = GetPage(tab); page && page->IsWindow()) page->UpdatePage(bLoad);
    if (m_pFrame) m_pFrame->UpdateInfoView(bLoad);
    // The set and the pages agree now: what the user types from here on, and what a page takes
    // of it when its field is left, differs from this until the next store.
    NoteSetShown(InputAreas());
    // The pages show the set again: what they show now is the state nobody has changed. Text
    // the user typed and could not store is an edit, so it goes back only after that.
    if (bLoad && m_bKeepSet) m_inputsAtLoad = CurrentInputs();
    RestoreTypedTexts(typed);
}

void CParView::KeepSetUntilEdited() {
    m_bKeepSet = true;
    m_inputsAtLoad = CurrentInputs();
}

void CParView::StorePagesBeforeSending() {
    if (!MayStorePages()) return;
    // The pages' limits apply to everything that goes to the actuator, a set kept as a file
    // gave it included; from now on the set is the pages' own.
    m_bKeepSet = false;
    OnUpdate(nullptr, 0);
    // The pages show what goes out.
    OnUpdate(nullptr, 1);
}

bool CParView::SendsSetToActuator(unsigned job) {
    return job == CWriteJobs::kJobWrite || job == CWriteJobs::kJobWriteChecked ||
           job == CWriteJobs::kJobProfibusWrite || job == CWriteJobs::kJobFactoryData;
}

QStringList CParView::CurrentInputs() const {
    return PageInputState(InputAreas());
}

QList<const QWidget*> CParView::InputAreas() const {
    // Exactly what a store takes into the set: the inputs of the pages and the tag field of the
    // navigation view.
    QList<const QWidget*> areas;
    for (int tab : kPageUpdateOrder) {
        const CParDialog* page = GetPage(tab);
        if (page && page->IsWindow() && TabHoldsSetInputs(tab)) areas << page;
    }
    for (const CInfoView* info : window()->findChildren<CInfoView*>()) areas << info->GetDlgItem(CInfoView::IDC_TAG);
    return areas;
}

void CParView::OnSelchangeTab(bool fromTabControl) {
    // While a job fills the set the store is refused, yet the pages are loaded: what the user
    // has typed, picked or ticked and not stored yet stays in its input, for the next store
    // once the job has ended.
    const bool stores = MayStorePages();
    OnUpdate(nullptr, 0);
    OnUpdate(nullptr, stores ? 1 : DocumentObserver::kHintKeepTyped);
    if (CParDialog* old = GetPage(m_nCurrentTab)) old->hide();
    MarkPageItem(m_nCurrentTab, 0, 0);
    if (m_pTabCtrl && m_pTabCtrl->currentIndex() >= 0) m_nCurrentTab = m_pTabCtrl->currentIndex();
    if (fromTabControl && m_pFrame) m_pFrame->SetCurrentPage(m_nCurrentTab, TabTitleId());
    ShowCurrentPage();
}

void CParView::ShowCurrentPage() {
    CParDialog* page = GetPage(m_nCurrentTab);
    if (!page || !page->IsWindow()) return;
    page->setGeometry(PageRect());
    page->show();
    page->raise();
    // The first page only shows itself: the focus stays where it was.
    if (m_nCurrentTab != kTabAntriebsinfo) page->setFocus();
}

unsigned CParView::TabTitleId(int tab) {
    return (tab >= 0 && tab < kPageCount) ? kTabTitleIds[tab] : 0;
}

unsigned CParView::TabTitleId() const {
    return TabTitleId(m_nCurrentTab);
}

int CParView::SelectPage(int tab, unsigned controlId) {
    SelectTabSilently(tab);
    OnSelchangeTab(false);
    MarkPageItem(tab, 0, controlId);
    return m_nCurrentTab;
}

void CParView::MarkPageItem(int tab, int bRemark, unsigned controlId) {
    if (tab < 0 || tab >= kPageCount) return;
    if (controlId == 0) controlId = TabTitleId();
    if (CParDialog* page = GetPage(tab)) page->MarkItem(controlId, bRemark);
}

int CParView::IsPageItemShown(int tab, unsigned controlId) const {
    const CParDialog* page = GetPage(tab);
    return page ? page->IsItemShown(controlId) : 0;
}

QString CParView::GetPageItemText(int tab, unsigned controlId) const {
    const CParDialog* page = GetPage(tab);
    return page ? plat::GetControlText(page->GetDlgItem(int(controlId))) : QString();
}

bool CParView::StartJob(unsigned job, int value) {
    if (!SendsSetToActuator(job) || CJobDispatcher::IsBusy()) return m_dispatcher.StartJob(job, value);
    // The writes (the factory write of the service page included) come this way. Their
    // read-back replaces the set, after a reset in the case of the EEPROM write: the user's set
    // as the pages show it now is what the close judges and saves meanwhile and what a
    // read-back that does not complete gives back.
    StorePagesBeforeSending();
    HandSetToRead(true, {});
    if (m_dispatcher.StartJob(job, value)) return true;
    ForgetSetHandedToRead();
    return false;
}

void CParView::OnTimer(unsigned id) {
    m_dispatcher.OnTimer(id);
}

unsigned CParView::SetTimer(unsigned id, uint32_t elapseMs) {
    return plat::TimerOwner::SetTimer(id, elapseMs);
}

bool CParView::KillTimer(unsigned id) {
    return plat::TimerOwner::KillTimer(id);
}

void CParView::SetSpeedSpinRange(int lower, int step, int upper) {
    // The speed spins of the valve-settings page follow the decoded actuator type.
    if (auto* page = qobject_cast<CPageEinstellungen*>(GetPage(kTabEinstellungen)))
        page->SetSpeedSpinRange(lower, step, upper);
}

void CParView::OnParameterGlobalsReset() {
    // A new or loaded set (or the reset before a read) is no set read from the actuator until
    // a read completes.
    g_bReadFromActuator = 0;
    // The curve page shows all three curves again.
    if (CPageKurvenaufnahme* page = CurvePage()) page->ShowAllCurves();
}

void CParView::RebuildPages() {
    if (!IsWindow()) return;
    const int current = m_nCurrentTab;
    if (m_pTabCtrl) {
        m_bSettingTab = true;
        while (m_pTabCtrl->count() > 0) m_pTabCtrl->removeTab(0);
        m_bSettingTab = false;
    }
    InsertPageTabs();
    m_nCurrentTab = current;
    OnUpdate(nullptr, 0);
    // While a job holds the set the store above was refused: what the user typed, picked or
    // ticked and did not store yet goes into the same inputs of the pages made afresh.
    struct TypedInput {
        int tab;
        int id;
        QString text;
    };
    struct HeldInput {
        int tab;
        int id;
        plat::HeldChoice choice;
    };
    std::vector<TypedInput> typedInputs;
    std::vector<HeldInput> heldChoices;
    if (!MayStorePages()) {
        for (int tab : kPageRebuildOrder) {
            const CParDialog* page = GetPage(tab);
            if (!page || !page->IsWindow()) continue;
            for (const TypedText& t : TypedTexts({page})) {
                const QWidget* control = t.edit;
                if (!control->property(plat::kCtrlIdProperty).isValid()) control = control->parentWidget();
                const int id = control ? control->property(plat::kCtrlIdProperty).toInt() : 0;
                if (id) typedInputs.push_back({tab, id, t.text});
            }
            for (const QWidget* control : page->findChildren<QWidget*>()) {
                const int id = control->property(plat::kCtrlIdProperty).toInt();
                if (!id) continue;
                if (const auto held = plat::HeldChoiceOf(control)) heldChoices.push_back({tab, id, *held});
            }
        }
    }

    const CParDialog* first = GetPage(kTabAntriebsinfo);
    const QRect rect = (first && first->IsWindow()) ? first->geometry() : PageRect();
    const bool wasHidden = isHidden();
    hide();
    for (int tab : kPageRebuildOrder) {
        CParDialog* page = GetPage(tab);
        if (!page || !page->IsWindow()) continue;
        // The caption chosen in the tree stays marked on the page made afresh.
        const unsigned markedId = page->GetMarkedId();
        const auto* caption = markedId ? qobject_cast<const COwnStatic*>(page->GetDlgItem(int(markedId))) : nullptr;
        const bool marked = caption && caption->IsMarked();
        page->DestroyWindow();
        if (!page->CreatePage(this, m_pDocument)) continue;
        if (marked) page->MarkItem(markedId, 1);
        page->setGeometry(rect);
        page->hide();
    }
    if (!wasHidden) show();
    OnUpdate(nullptr, 1);
    std::vector<TypedText> typed;
    for (const TypedInput& t : typedInputs) {
        CParDialog* page = GetPage(t.tab);
        QWidget* control = page ? page->GetDlgItem(t.id) : nullptr;
        auto* edit = qobject_cast<QLineEdit*>(control);
        if (!edit && control) edit = control->findChild<QLineEdit*>();
        if (edit) typed.push_back(TypedText{edit, t.text});
    }
    RestoreTypedTexts(typed);
    for (const HeldInput& h : heldChoices) {
        CParDialog* page = GetPage(h.tab);
        if (QWidget* control = page ? page->GetDlgItem(h.id) : nullptr) plat::PutHeldChoice(control, h.choice);
    }
    ShowCurrentPage();
    SelectTabSilently(m_nCurrentTab);
}

void CParView::ReportZeDynMismatch(int flag) {
    plat::MessageBoxRes(flag ? 10613 : 10588, 0, plat::MB_OK);
}

int CParView::MessageBoxRes(QWidget* window, unsigned textId, unsigned captionId, unsigned type) {
    (void)window;  // boxes are modal to the main window
    return plat::MessageBoxRes(textId, captionId, type);
}
