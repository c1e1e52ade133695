#include "pages/ParDialog.h"

#include "controls/OwnStatic.h"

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
