/*
 * The navigation pane, a dialog form whose tree entries each carry the value (tab << 16) | id
 * under Qt::UserRole. A click on an entry goes through OnSelChangedTree to the main frame, which
 * switches the page. Any selection made by the code itself is fenced by m_bSelectingFromCode, so
 * it switches no page. The tag edit is watched by an event filter installed in OnInitDialog, and
 * each focus-out stores the field into the parameter set. OnInitialUpdate builds the tree on its
 * first call and refreshes it on later calls.
 */
#include "app/InfoView.h"

#include <QEvent>
#include <QResizeEvent>
#include <QStyle>

#include "app/ParView.h"
#include "app/TreeCtrlCh.h"
#include "app/ViewFrame.h"
#include "pages/ActuatorTag.h"
#include "pages/PageHost.h"
#include "platform/Strings.h"

namespace {

constexpr unsigned IDS_TAG_LABEL = 10200;
constexpr int kTreeMinWidth = 200;
constexpr int kTreeRightGap = 10;

}  // namespace

// The tag starts as kActuatorTagLength '0' characters until OnInitialUpdate loads the set's tag.
CInfoView::CInfoView(QWidget* parent) : plat::CDialog(kTemplateId, parent), m_strTag(kActuatorTagLength, u'0') {
    MapNotify(IDC_TREE, plat::TVN_SELCHANGED, [this] { OnSelChangedTree(); });
}

CInfoView::~CInfoView() = default;

void CInfoView::DoDataExchange(plat::DataExchange& dx) {
    plat::DDX_Control(dx, IDC_TREE, m_pTree);
    plat::DDX_Text(dx, IDC_TAG, m_strTag);
    plat::DDV_MaxChars(dx, m_strTag, kActuatorTagLength);
}

bool CInfoView::OnInitDialog() {
    // The edit exists only once the template is built, so its focus-out can be watched only from
    // here on.
    if (QWidget* tag = GetDlgItem(IDC_TAG)) tag->installEventFilter(this);
    return plat::CDialog::OnInitDialog();
}

bool CInfoView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && watched == GetDlgItem(IDC_TAG)) OnKillFocusTag();
    return plat::CDialog::eventFilter(watched, event);
}

void CInfoView::resizeEvent(QResizeEvent* event) {
    plat::CDialog::resizeEvent(event);
    if (!m_pTree) return;
    // The tree reaches down to the pane's bottom and, as far as it may, to its right edge.
    QRect rect = m_pTree->geometry();
    // QRect's bottom is inclusive, hence the -1. For example, a pane 500 pixels high gives a
    // bottom of 489, which leaves a 10-pixel gap.
    rect.setBottom(height() - kTreeRightGap - 1);
    m_pTree->setGeometry(rect);
    FitTreeWidth(width());
}

void CInfoView::OnInitialUpdate() {
    if (!IsWindow()) return;
    // The first call builds the tree; later calls rebuild it and keep the selection.
    if (m_bInitialized)
        RefreshTree();
    else
        BuildTree();
    m_strTag = ActuatorTagText();
    UpdateData(false);
    m_bInitialized = true;
}

unsigned CInfoView::ItemValue(const QTreeWidgetItem* item) {
    return item ? item->data(0, Qt::UserRole).toUInt() : 0;
}

QTreeWidgetItem* CInfoView::InsertTreeItem(int tab, unsigned id, unsigned textId, QTreeWidgetItem* parent) {
    if (!m_pTree) return nullptr;
    QString text = plat::LoadResString(textId);
    m_nMaxTab = qMax(m_nMaxTab, tab);
    int visible = 1;
    // Group ids name no string, so an empty resource text is taken from the page's control
    // instead, together with whether that control is shown. Without a main frame or parameter
    // view, the text stays empty and the entry counts as visible.
    if (text.isEmpty() && m_pMainFrame) {
        if (CParView* view = m_pMainFrame->GetParView()) {
            text = view->GetPageItemText(tab, id);
            visible = view->IsPageItemShown(tab, id);
        }
    }
    // Ampersands are removed so the tree shows the caption without its accelerator markers.
    text.remove(u'&');
    // A group the page has hidden gets no entry; page entries are always there.
    if (!visible && parent) return nullptr;

    auto* item = new QTreeWidgetItem;
    item->setText(0, text);
    // For example, tab 4 with group 1481 gives 262144 | 1481 = 263625. Only tab 0 with id 0 would
    // give 0, which OnSelChangedTree treats as no entry.
    item->setData(0, Qt::UserRole, (unsigned(tab) << 16) | (id & 0xFFFF));
    const QStyle* style = m_pTree->style();
    item->setIcon(0, style->standardIcon(parent ? QStyle::SP_FileIcon : QStyle::SP_DirIcon));
    if (parent)
        parent->addChild(item);
    else
        m_pTree->addTopLevelItem(item);
    return item;
}

void CInfoView::SelectItemSilently(QTreeWidgetItem* item) {
    if (!m_pTree) return;
    m_bSelectingFromCode = true;
    m_pTree->setCurrentItem(item);
    if (item) m_pTree->scrollToItem(item);
    m_bSelectingFromCode = false;
}

QTreeWidgetItem* CInfoView::FindItem(unsigned value) const {
    if (!m_pTree) return nullptr;
    // Only two levels are searched, pages and their direct groups, and the first entry with a
    // matching value wins.
    for (int i = 0; i < m_pTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = m_pTree->topLevelItem(i);
        if (ItemValue(top) == value) return top;
        for (int j = 0; j < top->childCount(); ++j)
            if (ItemValue(top->child(j)) == value) return top->child(j);
    }
    return nullptr;
}

void CInfoView::SelectTreeItem(int tab, unsigned id) {
    if (QTreeWidgetItem* item = FindItem((unsigned(tab) << 16) | (id & 0xFFFF))) SelectItemSilently(item);
}

void CInfoView::RefreshTree() {
    if (!m_bInitialized || !m_pTree) return;
    if (m_pTree->topLevelItemCount() == 0) {
        BuildTree();
    } else {
        // clear() emits a selection change, hence the flag around it. The old entry is selected
        // again only if the rebuilt tree still has it, for example not when its group is hidden
        // now.
        const unsigned selected = ItemValue(m_pTree->currentItem());
        m_bSelectingFromCode = true;
        m_pTree->clear();
        m_bSelectingFromCode = false;
        BuildTree();
        if (selected)
            if (QTreeWidgetItem* item = FindItem(selected)) SelectItemSilently(item);
    }
    // The label is reloaded from the resources so that it follows a language switch.
    SetDlgItemText(IDC_TAG_LABEL, plat::LoadResString(IDS_TAG_LABEL));
}

void CInfoView::TransferTag(int bLoad) {
    if (!m_bInitialized) return;
    if (bLoad) {
        m_strTag = ActuatorTagText();
        UpdateData(false);
    } else if (UpdateData(true)) {
        StoreActuatorTag(m_strTag);
    }
}

void CInfoView::FitTreeWidth(int x) {
    if (!m_pTree) return;
    QRect rect = m_pTree->geometry();
    const int right = x - kTreeRightGap;
    // For example, with left 10 and x 215 the right edge would be 205, a width of 195, so nothing
    // changes. With x 300 the right edge is set to 289, because QRect's right is inclusive.
    if (right - rect.left() <= kTreeMinWidth) return;
    rect.setRight(right - 1);
    m_pTree->setGeometry(rect);
}

void CInfoView::OnKillFocusTag() {
    // While a job fills the set nothing goes into it; the job's reload shows its values.
    if (!MayStorePages()) return;
    // Invalid input is replaced by the set's current tag rather than stored.
    if (!UpdateData(true)) {
        m_strTag = ActuatorTagText();
        UpdateData(false);
    }
    // The field's tag is taken now: storing the pages may load the set's tag into the field.
    const QString tag = m_strTag;
    CParView* view = m_pMainFrame ? m_pMainFrame->GetParView() : nullptr;
    // The pages are stored before they load the new tag: a bare reload would drop what the
    // user typed on them and has not stored yet.
    if (view) view->OnUpdate(nullptr, 0);
    StoreActuatorTag(tag);
    if (view) view->OnUpdate(nullptr, 1);
}

void CInfoView::OnSelChangedTree() {
    // Selections made by the program (rebuild, following the tabs) switch no page.
    if (m_bSelectingFromCode || !m_pTree) return;
    const unsigned value = ItemValue(m_pTree->currentItem());
    // A value of 0 means no current entry.
    if (value == 0 || !m_pMainFrame) return;
    // The upper 16 bits give the tab and the lower 16 bits the id.
    m_pMainFrame->SelectPageFromNavigation(int(value >> 16), value & 0xFFFF);
}

void CInfoView::OnFileSave() {
    if (m_pMainFrame) m_pMainFrame->SaveDocument();
}

void CInfoView::OnFileSaveAs() {
    if (m_pMainFrame) m_pMainFrame->SaveDocumentAs();
}
