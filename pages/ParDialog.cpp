#include "pages/ParDialog.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <algorithm>

#include "controls/OwnStatic.h"
#include "pages/PageHost.h"
#include "platform/DataExchange.h"
#include "platform/SpinButton.h"
#include "platform/UserInput.h"

namespace {

// Only the coloured captions can carry the highlight; other controls are remembered only.
void SetMarked(QWidget* control, int bMarked) {
    if (auto* s = qobject_cast<COwnStatic*>(control)) {
        s->SetMarked(bMarked);
        s->update();
    }
}

// Swallows the user's input to a control while the page may not store: a key (Tab and
// Backtab still move the focus on), a mouse button, the wheel and the control's mnemonic.
class SetChoiceHold : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (MayStorePages()) return QObject::eventFilter(watched, event);
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease: {
                const int key = static_cast<QKeyEvent*>(event)->key();
                return key != Qt::Key_Tab && key != Qt::Key_Backtab;
            }
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::Shortcut:
                return true;
            default:
                return QObject::eventFilter(watched, event);
        }
    }
};

constexpr const char* kSetChoiceHeldProperty = "setChoiceHeld";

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
    // The page's store has taken into the set, or refused with its message, every input the
    // user changed: from here on a load shows the set there again.
    if (!bLoad && IsWindow() && MayStorePages()) plat::ReleaseUserInputBelow(this);
}

void CParDialog::OnBeforeUserAction(int id) {
    if (!IsWindow() || CommitPendingInput() == 0) return;
    // A leave handler may have shown a message box while an arrow was pressed; the release
    // went to the box, so an arrow still stepping on its own stops after this step.
    auto* spin = GetDlgItemAs<plat::CSpinButtonCtrl>(id);
    if (spin && spin->IsRepeating() && !(QGuiApplication::mouseButtons() & Qt::LeftButton)) spin->EndRepeat();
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

bool CParDialog::AcceptsDeltaPos(int id) const {
    (void)id;
    return MayStorePages();
}

void CParDialog::MapSetChoice(int id, plat::Notify code, std::function<void()> handler) {
    if (std::find(m_setChoiceIds.begin(), m_setChoiceIds.end(), id) == m_setChoiceIds.end())
        m_setChoiceIds.push_back(id);
    MapNotify(id, code, [this, id, handler = std::move(handler)] {
        auto held = m_heldCheckStates.find(id);
        if (MayStorePages()) {
            if (held != m_heldCheckStates.end()) m_heldCheckStates.erase(held);
            if (handler) handler();
            return;
        }
        if (held == m_heldCheckStates.end()) return;
        for (const auto& [button, checked] : held->second) {
            if (!button) continue;
            const QSignalBlocker block(button);
            button->setChecked(checked);
        }
        m_heldCheckStates.erase(held);
    });
    if (TemplateRoot()) HoldSetChoice(id);
}

bool CParDialog::HandlerTakesInput(int id) const {
    return std::find(m_setChoiceIds.begin(), m_setChoiceIds.end(), id) != m_setChoiceIds.end();
}

bool CParDialog::OnInitDialog() {
    for (int id : m_setChoiceIds) HoldSetChoice(id);
    return plat::CDialog::OnInitDialog();
}

void CParDialog::HoldSetChoice(int id) {
    QWidget* control = GetDlgItem(id);
    if (!control || control->property(kSetChoiceHeldProperty).toBool()) return;
    control->setProperty(kSetChoiceHeldProperty, true);
    control->installEventFilter(new SetChoiceHold(control));
    auto* button = qobject_cast<QAbstractButton*>(control);
    if (!button || !button->isCheckable()) return;
    // A click toggles the button (and its radio group) before the handler hears of it: the
    // states from before are taken at the press.
    connect(button, &QAbstractButton::pressed, this, [this, id, button] {
        if (MayStorePages()) return;
        auto& states = m_heldCheckStates[id];
        states.clear();
        states.emplace_back(button, button->isChecked());
        if (!button->autoExclusive() || !button->parentWidget()) return;
        for (auto* sibling : button->parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
            if (sibling != button && sibling->autoExclusive() && sibling->isCheckable())
                states.emplace_back(sibling, sibling->isChecked());
    });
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
