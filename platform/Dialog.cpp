#include "platform/Dialog.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtDebug>
#include <algorithm>
#include <unordered_map>

#include "platform/ControlText.h"
#include "platform/DialogTemplate.h"
#include "platform/UserInput.h"
#include "platform/Window.h"

namespace plat {
namespace {

// The text a control held when its leave handler last finished: input that still shows it
// has been taken.
constexpr const char* kTakenTextProperty = "killFocusTakenText";

// Control lookup by id, built once per loaded template: pages look up a hundred controls on
// every live reload, and searching the widget tree each time costs more than the reload.
using ControlIndex = std::unordered_map<int, QPointer<QWidget>>;
std::unordered_map<const CDialog*, ControlIndex>& Indexes() {
    static std::unordered_map<const CDialog*, ControlIndex> indexes;
    return indexes;
}

ControlIndex BuildIndex(QWidget* root) {
    ControlIndex index;
    // The first control with an id wins, as FindControl finds it: the root, then in tree order.
    index.emplace(ControlId(root, IDC_STATIC - 1), root);
    for (QWidget* w : root->findChildren<QWidget*>()) index.emplace(ControlId(w, IDC_STATIC - 1), w);
    return index;
}

}  // namespace

CDialog::CDialog(int templateId, QWidget* parent) : QDialog(parent ? parent : GetMainWnd()), m_templateId(templateId) {}

CDialog::~CDialog() {
    Indexes().erase(this);
}

bool CDialog::LoadTemplate() {
    if (m_root) return true;
    const QString path = DialogTemplatePath(m_templateId);
    if (path.isEmpty()) {
        qWarning("Dialog template %d not found", m_templateId);
        return false;
    }
    QString error;
    QWidget* root = LoadTemplateFile(path, this, true, &error);
    if (!root) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    m_root = root;
    // The template's root carries the caption and size of the dialog.
    setWindowTitle(root->windowTitle());
    root->setWindowTitle(QString());
    if (!layout()) {
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
    }
    layout()->addWidget(root);
    resize(root->size().expandedTo(root->minimumSizeHint()));
    setProperty(kCtrlIdProperty, m_templateId);

    for (auto* b : root->findChildren<QAbstractButton*>()) {
        const int id = ControlId(b);
        if (id == IDOK) connect(b, &QAbstractButton::clicked, this, [this] { OnOK(); });
        if (id == IDCANCEL) connect(b, &QAbstractButton::clicked, this, [this] { OnCancel(); });
        // Only the template's default button reacts to Enter.
        if (auto* p = qobject_cast<QPushButton*>(b); p && !p->isDefault()) p->setAutoDefault(false);
    }
    WatchReadOnlyEdits();
    // Watched before the handlers are connected, so that a handler finds its own control
    // marked and may take the mark away.
    if (KeepsUserInput()) WatchUserInput(root);
    for (const auto& m : m_mappings) Connect(m.id, m.code, m.handler);
    for (const auto& [id, handler] : m_deltaPos)
        if (auto* spin = GetDlgItemAs<CSpinButtonCtrl>(id)) spin->SetDeltaPosHandler(handler);
    return true;
}

void CDialog::DestroyContent() {
    Indexes().erase(this);
    KillAllTimers();
    if (!m_root) return;
    QWidget* root = m_root;
    m_root = nullptr;
    if (layout()) layout()->removeWidget(root);
    delete root;
}

int CDialog::DoModal() {
    if (!LoadTemplate()) return -1;
    setResult(IDCANCEL);
    m_ended = false;
    OnInitDialog();
    // A dialog may end itself while initialising; then it is never shown.
    const int code = m_ended ? result() : exec();
    DestroyContent();
    return code;
}

bool CDialog::Create(QWidget* parent) {
    if (!CreateHidden(parent)) return false;
    show();
    return true;
}

bool CDialog::CreateHidden(QWidget* parent) {
    if (parent && parent != parentWidget()) setParent(parent, windowFlags());
    if (!LoadTemplate()) return false;
    OnInitDialog();
    return true;
}

bool CDialog::CreateChild(QWidget* parent) {
    setParent(parent, Qt::Widget);
    if (!LoadTemplate()) return false;
    OnInitDialog();
    show();
    return true;
}

bool CDialog::DestroyWindow() {
    if (!m_root) return false;
    hide();
    DestroyContent();
    return true;
}

void CDialog::EndDialog(int result) {
    m_ended = true;
    QDialog::done(result);
}

bool CDialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void CDialog::OnOK() {
    if (!UpdateData(true)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

QWidget* CDialog::GetDlgItem(int id) const {
    if (!m_root) return nullptr;
    auto [it, made] = Indexes().try_emplace(this);
    if (made) it->second = BuildIndex(m_root);
    const auto hit = it->second.find(id);
    if (hit != it->second.end() && hit->second) return hit->second;
    // A control made or renumbered after loading: search, and remember it.
    QWidget* w = FindControl(m_root, id);
    if (w) it->second[id] = w;
    return w;
}

void CDialog::SetDlgItemText(int id, const QString& text) {
    SetControlText(GetDlgItem(id), text);
}

QString CDialog::GetDlgItemText(int id) const {
    return GetControlText(GetDlgItem(id));
}

void CDialog::SetDlgItemInt(int id, int value) {
    SetDlgItemText(id, QString::number(value));
}

int CDialog::GetDlgItemInt(int id, bool* ok) const {
    bool parsed = false;
    const int v = GetDlgItemText(id).trimmed().toInt(&parsed);
    if (ok) *ok = parsed;
    return parsed ? v : 0;
}

void CDialog::EnableDlgItem(int id, bool enable) {
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(enable);
}

void CDialog::ShowDlgItem(int id, bool show) {
    if (QWidget* w = GetDlgItem(id)) w->setVisible(show);
}

void CDialog::CheckDlgButton(int id, int check) {
    SetCheck(GetDlgItem(id), check);
}

int CDialog::IsDlgButtonChecked(int id) const {
    return GetCheck(GetDlgItem(id));
}

void CDialog::CheckRadioButton(int firstId, int lastId, int checkId) {
    for (int id = firstId; id <= lastId; ++id) {
        auto* b = GetDlgItemAs<QAbstractButton>(id);
        if (!b) continue;
        const bool autoExclusive = b->autoExclusive();
        b->setAutoExclusive(false);
        SetCheck(b, id == checkId ? 1 : 0);
        b->setAutoExclusive(autoExclusive);
    }
}

int CDialog::GetCheckedRadioButton(int firstId, int lastId) const {
    for (int id = firstId; id <= lastId; ++id)
        if (auto* b = GetDlgItemAs<QAbstractButton>(id); b && b->isChecked()) return id;
    return 0;
}

bool CDialog::UpdateData(bool saveAndValidate) {
    if (!m_root) return false;
    DataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(dx);
    } catch (const DataExchangeFailure&) {
        if (saveAndValidate && StoresChoicesAfterFailure()) {
            // The choices after the failing control have not been read yet: a second run
            // reads every choice and leaves the texts and numbers alone.
            DataExchange choices(this, true);
            choices.m_bChoicesOnly = true;
            try {
                DoDataExchange(choices);
            } catch (const DataExchangeFailure&) {
            }
        }
        return false;
    }
    if (dx.Refused()) {
        dx.FocusFirstRefused();
        return false;
    }
    return true;
}

bool CDialog::ExchangeOne(const std::function<void(DataExchange&)>& exchange, bool saveAndValidate) {
    if (!m_root) return false;
    DataExchange dx(this, saveAndValidate);
    try {
        exchange(dx);
    } catch (const DataExchangeFailure&) {
        return false;
    }
    if (dx.Refused()) {
        dx.FocusFirstRefused();
        return false;
    }
    return true;
}

void CDialog::MapNotify(int id, Notify code, std::function<void()> handler) {
    for (Mapping& m : m_mappings) {
        if (m.id != id || m.code != code) continue;
        // Already connected whenever the controls exist: the connection takes the new handler.
        *m.handler = std::move(handler);
        return;
    }
    m_mappings.push_back({id, code, std::make_shared<std::function<void()>>(std::move(handler))});
    if (m_root) Connect(id, code, m_mappings.back().handler);
}

void CDialog::RunKillFocus(QWidget* control, const std::function<void()>& handler) {
    QPointer<QWidget> guard(control);
    // The leave handler takes or refuses the field's input and shows what it decided; from
    // then on the field shows what the page holds (an arrow of the field's shows its step).
    ReleaseUserInput(control);
    handler();
    if (guard) guard->setProperty(kTakenTextProperty, GetControlText(guard));
}

void CDialog::RunOwnHandler(int id, QWidget* control, const std::function<void()>& handler) {
    QPointer<QWidget> guard(control);
    // The handler of the input's own change decides what it shows: what it leaves there as
    // the user made it, without a word, stays the user's; what it takes into the set or
    // corrects is its own.
    const bool held = HoldsUserInput(control);
    const QString before = InputValue(control);
    const unsigned messagesBefore = LastMessageBoxSerial();
    ReleaseUserInput(control);
    handler();
    if (guard && held && !HandlerTakesInput(id) && LastMessageBoxSerial() == messagesBefore &&
        InputValue(guard) == before)
        NoteUserInput(guard);
}

std::vector<int> CDialog::MappedIds(Notify code) const {
    std::vector<int> ids;
    for (const Mapping& m : m_mappings)
        if (m.code == code && std::find(ids.begin(), ids.end(), m.id) == ids.end()) ids.push_back(m.id);
    return ids;
}

int CDialog::CommitPendingInput() {
    // A handler that stores the dialog itself must not commit again from inside.
    if (!m_root || m_bCommitting) return 0;
    m_bCommitting = true;
    int run = 0;
    // Copied: a handler may map notifications again.
    const std::vector<Mapping> mappings = m_mappings;
    for (const Mapping& m : mappings) {
        if (m.code != EN_KILLFOCUS || !*m.handler) continue;
        QWidget* w = GetDlgItem(m.id);
        // Input the user cannot reach holds nothing typed.
        if (!w || !w->isEnabled() || !w->isVisibleTo(m_root)) continue;
        if (auto* e = qobject_cast<QLineEdit*>(w); e && e->isReadOnly()) continue;
        const QVariant taken = w->property(kTakenTextProperty);
        if (taken.isValid() && taken.toString() == GetControlText(w)) continue;
        if (!AcceptsKillFocus(w)) continue;
        const std::function<void()> handler = *m.handler;
        RunKillFocus(w, handler);
        ++run;
    }
    m_bCommitting = false;
    return run;
}

void CDialog::MapDeltaPos(int id, std::function<bool(NMUPDOWN&)> handler) {
    const auto known =
        std::find_if(m_deltaPos.begin(), m_deltaPos.end(), [id](const auto& d) { return d.first == id; });
    auto& entry = known != m_deltaPos.end() ? *known : m_deltaPos.emplace_back(id, nullptr);
    entry.second = [this, id, handler = std::move(handler)](NMUPDOWN& nm) {
        if (!AcceptsDeltaPos(id)) return true;
        OnBeforeUserAction(id);
        // What ran before may have moved the control (a buddy's input taken, for instance).
        if (auto* spin = GetDlgItemAs<CSpinButtonCtrl>(id)) nm.iPos = spin->GetPos32();
        return handler && handler(nm);
    };
    if (!m_root) return;
    if (auto* spin = GetDlgItemAs<CSpinButtonCtrl>(id))
        spin->SetDeltaPosHandler(entry.second);
    else
        qWarning("Dialog %d: control %d is no up-down control", m_templateId, id);
}

namespace {

// Reports a focus change away from the watched control when the user made it and the
// dialog accepts it.
class KillFocusWatcher : public QObject {
public:
    KillFocusWatcher(QWidget* control, std::function<void()> handler, std::function<bool(QWidget*)> accepts)
        : QObject(control), m_handler(std::move(handler)), m_accepts(std::move(accepts)) {
        control->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut && watched == parent() &&
            IsUserReason(static_cast<QFocusEvent*>(event)->reason()) && m_accepts(static_cast<QWidget*>(watched)))
            m_handler();
        return false;
    }
    static bool IsUserReason(Qt::FocusReason reason) {
        return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
               reason == Qt::ShortcutFocusReason;
    }

private:
    std::function<void()> m_handler;
    std::function<bool(QWidget*)> m_accepts;
};

// Keeps the look of the template's edits in step with their read-only state.
class ReadOnlyWatcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ReadOnlyChange) CDialog::StyleReadOnlyEdit(qobject_cast<QWidget*>(watched));
        return false;
    }
};

constexpr const char* kEditFocusPolicyProperty = "editFocusPolicy";

bool IsReadOnlyEdit(const QWidget* w, bool* isEdit) {
    *isEdit = true;
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->isReadOnly();
    if (auto* e = qobject_cast<const QTextEdit*>(w)) return e->isReadOnly();
    if (auto* e = qobject_cast<const QPlainTextEdit*>(w)) return e->isReadOnly();
    *isEdit = false;
    return false;
}

}  // namespace

void CDialog::StyleReadOnlyEdit(QWidget* control) {
    bool isEdit = false;
    const bool readOnly = IsReadOnlyEdit(control, &isEdit);
    // Combo boxes carry a line edit of their own; their look follows the combo box.
    if (!isEdit || qobject_cast<QComboBox*>(control->parentWidget()) ||
        qobject_cast<QAbstractSpinBox*>(control->parentWidget()))
        return;
    if (!control->property(kEditFocusPolicyProperty).isValid())
        control->setProperty(kEditFocusPolicyProperty, int(control->focusPolicy()));
    // The face of the dialog instead of the white of an edit field; only the background
    // changes, so colours a page gives the text stay.
    QPalette pal = control->palette();
    const QPalette standard = QApplication::palette(control);
    for (auto group : {QPalette::Active, QPalette::Inactive})
        pal.setColor(group, QPalette::Base, standard.color(group, readOnly ? QPalette::Window : QPalette::Base));
    control->setPalette(pal);
    if (readOnly) {
        control->setFocusPolicy(Qt::NoFocus);
        if (control->hasFocus()) control->clearFocus();
    } else {
        control->setFocusPolicy(Qt::FocusPolicy(control->property(kEditFocusPolicyProperty).toInt()));
    }
}

void CDialog::WatchReadOnlyEdits() {
    auto* watcher = new ReadOnlyWatcher(m_root);
    for (QWidget* w : m_root->findChildren<QWidget*>()) {
        bool isEdit = false;
        IsReadOnlyEdit(w, &isEdit);
        if (!isEdit) continue;
        StyleReadOnlyEdit(w);
        w->installEventFilter(watcher);
    }
}

void CDialog::Connect(int id, Notify code, const SharedHandler& handler) {
    QWidget* w = GetDlgItem(id);
    bool connected = false;
    // A copy runs: a handler that maps its control again must not destroy itself while running.
    auto f = [handler] {
        const std::function<void()> run = *handler;
        if (run) run();
    };
    switch (code) {
        case BN_CLICKED:
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                connected = !!connect(b, &QAbstractButton::clicked, this, [this, id, handler, button = QPointer(b)] {
                    const std::function<void()> run = *handler;
                    if (!run) return;
                    if (button && !button->isCheckable()) {
                        OnBeforeUserAction(id);
                        run();
                        return;
                    }
                    RunOwnHandler(id, button, run);
                });
            break;
        case EN_CHANGE: {
            // The handler of a field's own change may correct what is shown there.
            auto own = [this, id, control = QPointer(w), handler] {
                const std::function<void()> run = *handler;
                if (run) RunOwnHandler(id, control, run);
            };
            if (auto* e = qobject_cast<QLineEdit*>(w))
                connected = !!connect(e, &QLineEdit::textEdited, this, own);
            else if (auto* e = qobject_cast<QPlainTextEdit*>(w))
                connected = !!connect(e, &QPlainTextEdit::textChanged, this, f);
            else if (auto* e = qobject_cast<QTextEdit*>(w))
                connected = !!connect(e, &QTextEdit::textChanged, this, f);
            else if (auto* s = qobject_cast<QSpinBox*>(w))
                connected = !!connect(s, &QSpinBox::textChanged, this, f);
            else if (auto* s = qobject_cast<QDoubleSpinBox*>(w))
                connected = !!connect(s, &QDoubleSpinBox::textChanged, this, f);
            else if (auto* c = qobject_cast<QComboBox*>(w); c && c->lineEdit())
                connected = !!connect(c->lineEdit(), &QLineEdit::textEdited, this, own);
            break;
        }
        case CBN_SELCHANGE:
            // Text typed into a field and not taken yet goes in first, as before a button's
            // handler: the choice's handler may show the dialog's values again.
            if (auto* c = qobject_cast<QComboBox*>(w))
                connected = !!connect(c, &QComboBox::activated, this, [this, id, handler, combo = QPointer(c)] {
                    const std::function<void()> run = *handler;
                    if (!run) return;
                    OnBeforeUserAction(id);
                    RunOwnHandler(id, combo, run);
                });
            break;
        case LBN_SELCHANGE:
            if (auto* l = qobject_cast<QListWidget*>(w))
                connected = !!connect(l, &QListWidget::currentRowChanged, this, f);
            break;
        case TCN_SELCHANGE:
            if (auto* t = qobject_cast<QTabWidget*>(w))
                connected = !!connect(t, &QTabWidget::currentChanged, this, f);
            else if (auto* t = qobject_cast<QTabBar*>(w))
                connected = !!connect(t, &QTabBar::currentChanged, this, f);
            break;
        case EN_KILLFOCUS:
            if (w) {
                QPointer<QWidget> control(w);
                // What the user types is not taken until the handler has run on it.
                QLineEdit* edit = qobject_cast<QLineEdit*>(w);
                if (!edit && (qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w)))
                    edit = w->findChild<QLineEdit*>();
                if (edit)
                    connect(edit, &QLineEdit::textEdited, this, [control] {
                        if (control) control->setProperty(kTakenTextProperty, QVariant());
                    });
                new KillFocusWatcher(
                    w, [this, control, f] { RunKillFocus(control, f); },
                    [this](QWidget* c) { return AcceptsKillFocus(c); });
                connected = true;
            }
            break;
        case TVN_SELCHANGED:
            if (auto* t = qobject_cast<QTreeWidget*>(w))
                connected = !!connect(t, &QTreeWidget::currentItemChanged, this, f);
            break;
    }
    if (!connected) qWarning("Dialog %d: notification %d of control %d cannot be connected", m_templateId, code, id);
}

}  // namespace plat
