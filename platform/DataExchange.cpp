#include "platform/DataExchange.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QtDebug>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ControlText.h"
#include "platform/Dialog.h"
#include "platform/DialogTemplate.h"
#include "platform/MessageBox.h"
#include "platform/Strings.h"
#include "platform/UserInput.h"

namespace plat {
namespace {

// The C format, refusing group separators so "1,5" is not read as 15.
const QLocale& CLocale() {
    static const QLocale c = [] {
        QLocale l = QLocale::c();
        l.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
        return l;
    }();
    return c;
}

bool ParseLongLong(const QString& text, qlonglong& out) {
    bool ok = false;
    out = CLocale().toLongLong(text.trimmed(), &ok);
    return ok;
}

bool ParseDouble(const QString& text, double& out) {
    bool ok = false;
    out = CLocale().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(out);
}

// Storing: true when the control shows exactly the member's own text. Parsing it back could
// only lose what the text form drops ("%.6g" of a float), so the member is kept as it is.
bool KeepsMember(DataExchange& dx, QWidget* c, const QString& memberText) {
    const bool keep = dx.SkipsValues() || GetControlText(c) == memberText;
    dx.m_bLastKept = keep;
    return keep;
}

template <typename T>
void TextAsInteger(DataExchange& dx, int id, T& value, unsigned prompt) {
    QWidget* c = dx.PrepareCtrl(id);
    if (!dx.m_bSaveAndValidate) {
        SetControlText(c, QString::number(value));
        return;
    }
    if (KeepsMember(dx, c, QString::number(value))) return;
    qlonglong n = 0;
    if (!ParseLongLong(GetControlText(c), n) || n < std::numeric_limits<T>::min() || n > std::numeric_limits<T>::max())
        return dx.RefuseWithPrompt(QString::number(value), prompt);
    value = static_cast<T>(n);
}

}  // namespace

bool IsChoice(const QWidget* control) {
    if (auto* combo = qobject_cast<const QComboBox*>(control)) return !combo->isEditable();
    return qobject_cast<const QAbstractButton*>(control) != nullptr;
}

void NoteLoadedText(QWidget* control) {
    if (!control) return;
    // An input that kept what the user typed over the load shows no loaded text: a store
    // must take it.
    control->setProperty(kLoadedTextProperty, HoldsUserInput(control) ? QVariant() : QVariant(GetControlText(control)));
}

bool IsTextUnchanged(const QWidget* control) {
    if (!control) return false;
    // Typed into since the program last set its text: a store may have taken an earlier text
    // of it since the load, so what the load showed says nothing about the member any more.
    if (const auto* edit = qobject_cast<const QLineEdit*>(control); edit && edit->isModified()) return false;
    const QVariant loaded = control->property(kLoadedTextProperty);
    return loaded.isValid() && loaded.toString() == GetControlText(control);
}

QWidget* DataExchange::PrepareCtrl(int id) {
    // A dialog finds its controls through its index; a page exchanges a hundred values at a
    // time, and a search of the widget tree for each costs more than the exchange itself.
    QWidget* c = nullptr;
    if (const auto* dialog = dynamic_cast<const CDialog*>(m_pDlgWnd)) c = dialog->GetDlgItem(id);
    if (!c) c = FindControl(m_pDlgWnd, id);
    if (!c) {
        qWarning("Data exchange: no control %d in the dialog", id);
        m_lastControl = nullptr;
        throw DataExchangeFailure{};
    }
    m_lastControl = c;
    m_bLastKept = false;
    m_bLastRefused = false;
    // A store into the members that are the dialog's last word takes what the control shows,
    // or refuses it with its message and shows the member: either way the user's input there
    // has been dealt with. Storing the choices only leaves texts and numbers to a later store.
    const auto* dialog = dynamic_cast<const CDialog*>(m_pDlgWnd);
    if (m_bSaveAndValidate && (!m_bChoicesOnly || IsChoice(c)) && (!dialog || dialog->ExchangeTakesInput()))
        ReleaseUserInput(c);
    return c;
}

void DataExchange::FailWithPrompt(unsigned promptId, const QString& a1, const QString& a2) {
    QString text = LoadResString(promptId);
    if (!a1.isNull()) text = text.arg(a1);
    if (!a2.isNull()) text = text.arg(a2);
    MessageBoxText(text, 0, MB_OK | MB_ICONEXCLAMATION, promptId);
    Fail();
}

namespace {

void FocusAndSelect(QWidget* control) {
    control->setFocus(Qt::OtherFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(control)) e->selectAll();
    if (auto* s = qobject_cast<QAbstractSpinBox*>(control)) s->selectAll();
}

}  // namespace

void DataExchange::RefuseWithPrompt(const QString& shown, unsigned promptId, const QString& a1, const QString& a2) {
    QString text = LoadResString(promptId);
    if (!a1.isNull()) text = text.arg(a1);
    if (!a2.isNull()) text = text.arg(a2);
    MessageBoxText(text, 0, MB_OK | MB_ICONEXCLAMATION, promptId);
    if (m_lastControl) {
        ReleaseUserInput(m_lastControl);
        SetControlText(m_lastControl, shown);
    }
    Refuse();
}

void DataExchange::Fail() {
    if (m_bSaveAndValidate && !m_bChoicesOnly && m_lastControl) FocusAndSelect(m_lastControl);
    throw DataExchangeFailure{};
}

void DataExchange::Refuse() {
    m_bLastRefused = true;
    if (!m_firstRefused) m_firstRefused = m_lastControl;
}

void DataExchange::FocusFirstRefused() const {
    if (m_bSaveAndValidate && !m_bChoicesOnly && m_firstRefused) FocusAndSelect(m_firstRefused);
}

void DDX_Text(DataExchange& dx, int id, QString& value) {
    QWidget* c = dx.PrepareCtrl(id);
    if (!dx.m_bSaveAndValidate)
        SetControlText(c, value);
    else if (!KeepsMember(dx, c, value))
        value = GetControlText(c);
}

void DDX_Text(DataExchange& dx, int id, int& value) {
    TextAsInteger(dx, id, value, IDP_PARSE_INT);
}
void DDX_Text(DataExchange& dx, int id, unsigned& value) {
    TextAsInteger(dx, id, value, IDP_PARSE_UINT);
}
void DDX_Text(DataExchange& dx, int id, int16_t& value) {
    TextAsInteger(dx, id, value, IDP_PARSE_INT);
}
void DDX_Text(DataExchange& dx, int id, uint8_t& value) {
    TextAsInteger(dx, id, value, IDP_PARSE_BYTE);
}

void DDX_Text(DataExchange& dx, int id, float& value) {
    QWidget* c = dx.PrepareCtrl(id);
    const QString shown = QString::asprintf("%.*g", std::numeric_limits<float>::digits10, static_cast<double>(value));
    if (!dx.m_bSaveAndValidate) {
        SetControlText(c, shown);
        return;
    }
    if (KeepsMember(dx, c, shown)) return;
    double d = 0;
    if (!ParseDouble(GetControlText(c), d) || std::fabs(d) > std::numeric_limits<float>::max())
        return dx.RefuseWithPrompt(shown, IDP_PARSE_REAL);
    value = static_cast<float>(d);
}

void DDX_Text(DataExchange& dx, int id, double& value) {
    QWidget* c = dx.PrepareCtrl(id);
    const QString shown = QString::asprintf("%.*g", std::numeric_limits<double>::digits10, value);
    if (!dx.m_bSaveAndValidate) {
        SetControlText(c, shown);
        return;
    }
    if (KeepsMember(dx, c, shown)) return;
    double d = 0;
    if (!ParseDouble(GetControlText(c), d)) return dx.RefuseWithPrompt(shown, IDP_PARSE_REAL);
    value = d;
}

bool ChecksTypedValue(const DataExchange& dx) {
    // A text refused as no number has been reported already, and its member is left as it was.
    return dx.m_bSaveAndValidate && !dx.SkipsValues() && !dx.m_bLastKept && !dx.LastRefused() &&
           !IsTextUnchanged(dx.LastControl());
}

void DDV_MaxChars(DataExchange& dx, const QString& value, int maxChars) {
    if (!dx.m_bSaveAndValidate) {
        // A longer text already there stays whole (QLineEdit would cut it) and is refused on saving.
        if (auto* e = qobject_cast<QLineEdit*>(dx.LastControl())) {
            e->setMaxLength(std::max<int>(maxChars, static_cast<int>(e->text().size())));
            // A new limit puts the text in anew, the cursor at its end: the start is shown again.
            if (!e->hasFocus()) e->setCursorPosition(0);
        }
        return;
    }
    // A text the user left as it was is not refused (a longer one may come from a file).
    if (!ChecksTypedValue(dx)) return;
    if (value.size() > maxChars) dx.FailWithPrompt(IDP_PARSE_STRING_SIZE, QString::number(maxChars));
}

void DDV_MinMaxInt(DataExchange& dx, int value, int minVal, int maxVal) {
    if (ChecksTypedValue(dx) && (value < minVal || value > maxVal))
        dx.FailWithPrompt(IDP_PARSE_INT_RANGE, QString::number(minVal), QString::number(maxVal));
}

void DDV_MinMaxDouble(DataExchange& dx, double value, double minVal, double maxVal) {
    if (ChecksTypedValue(dx) && (value < minVal || value > maxVal))
        dx.FailWithPrompt(IDP_PARSE_REAL_RANGE, QString::asprintf("%.*g", 15, minVal),
                          QString::asprintf("%.*g", 15, maxVal));
}

void DDX_Check(DataExchange& dx, int id, int& value) {
    QWidget* c = dx.PrepareCtrl(id);
    if (dx.m_bSaveAndValidate)
        value = GetCheck(c);
    else
        SetCheck(c, value);
}

namespace {

std::vector<QAbstractButton*> RadioGroup(QWidget* first) {
    std::vector<QAbstractButton*> group;
    auto* button = qobject_cast<QAbstractButton*>(first);
    if (!button) return group;
    if (QButtonGroup* bg = button->group()) {
        for (QAbstractButton* b : bg->buttons()) group.push_back(b);
    } else if (QWidget* parent = first->parentWidget()) {
        const auto siblings = parent->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
        bool started = false;
        for (QRadioButton* r : siblings) {
            if (r == first) started = true;
            if (started) group.push_back(r);
        }
    }
    if (group.empty()) group.push_back(button);
    return group;
}

}  // namespace

void DDX_Radio(DataExchange& dx, int id, int& value) {
    QWidget* c = dx.PrepareCtrl(id);
    const auto group = RadioGroup(c);
    if (dx.m_bSaveAndValidate) {
        value = -1;
        for (size_t i = 0; i < group.size(); ++i)
            if (group[i]->isChecked()) value = static_cast<int>(i);
        return;
    }
    // An exclusive group would refuse to clear the checked button, so exclusivity is lifted
    // while the buttons are set.
    QButtonGroup* bg = group.empty() ? nullptr : group.front()->group();
    const bool exclusive = bg && bg->exclusive();
    if (exclusive) bg->setExclusive(false);
    for (size_t i = 0; i < group.size(); ++i) {
        group[i]->setAutoExclusive(false);
        SetCheck(group[i], static_cast<int>(i) == value ? 1 : 0);
        group[i]->setAutoExclusive(!bg);
    }
    if (exclusive) bg->setExclusive(true);
}

void DDX_CBIndex(DataExchange& dx, int id, int& index) {
    QWidget* c = dx.PrepareCtrl(id);
    if (dx.m_bSaveAndValidate)
        index = GetCurSel(c);
    else
        SetCurSel(c, index);
}

}  // namespace plat
