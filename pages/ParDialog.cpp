#include "pages/ParDialog.h"

#include <QLineEdit>

#include "controls/OwnStatic.h"
#include "pages/PageHost.h"
#include "platform/DataExchange.h"

namespace {

// Only the coloured captions can carry the highlight; other controls are remembered only.
void SetMarked(QWidget* control, int bMarked) {
    if (auto* s = qobject_cast<COwnStatic*>(control)) {
        s->SetMarked(bMarked);
        s->update();
    }
}

}  // namespace

CParDialog::CParDialog(int templateId, QWidget* parent) : plat::CDialog(templateId, parent) {}

CParDialog::~CParDialog() = default;

QWidget* CParDialog::GetDlgItemTracked(unsigned id, unsigned state) {
    m_mapItemState[id] = state;
    return GetDlgItem(int(id));
}

void CParDialog::UpdatePage(int bLoad) {
    if (!bLoad && IsWindow()) CommitPendingInput();
    DoUpdatePage(bLoad);
}

bool CParDialog::AcceptsKillFocus(QWidget* control) const {
    if (!MayStorePages()) return false;
    // An edit counts as changed when the user typed into it since the program last set its
    // text, or when it no longer shows what the last load put in.
    const bool loadedKnown = control->property(plat::kLoadedTextProperty).isValid();
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->isModified() || (loadedKnown && !plat::IsTextUnchanged(edit));
    return !plat::IsTextUnchanged(control);
}

int CParDialog::IsItemShown(unsigned id) const {
    auto it = m_mapItemState.find(id);
    return (it != m_mapItemState.end() && it->second == kItemHidden) ? 0 : 1;
}

int CParDialog::ItemStateOf(unsigned id) const {
    auto it = m_mapItemState.find(id);
    return it == m_mapItemState.end() ? -1 : int(it->second);
}

void CParDialog::MarkItem(unsigned id, int bRemark) {
    if (bRemark && m_nMarkedId) {
        m_mapItemState[m_nMarkedId] = kItemUsed;
        SetMarked(GetDlgItem(int(m_nMarkedId)), 1);
        return;
    }
    if (m_nMarkedId) {
        m_mapItemState[m_nMarkedId] = kItemUsed;
        SetMarked(GetDlgItem(int(m_nMarkedId)), 0);
    }
    // An id without a control (a page's title id, for instance) only clears the highlight;
    // the previous id stays remembered.
    if (QWidget* control = GetDlgItemTracked(id, kItemUsed)) {
        SetMarked(control, 1);
        m_nMarkedId = id;
    }
}
