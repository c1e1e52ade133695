/*
 * Implements the typed exchange helpers: combo items carry a numeric code under kItemCodeRole, and
 * each field helper loads by showing the member's text and noting it as the loaded text. Stores do
 * nothing while only choices are stored or while the control still shows the loaded text.
 * Otherwise they parse strictly in the C locale, clamp into the range and the member's type, and
 * return an Outcome that the header's templates apply. A refused entry puts the member's text, or
 * the clamped value, back in the control and notes it as loaded, so the next store sees it as
 * unchanged.
 */
#include "platform/DataExchangeTyped.h"

#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

#include "platform/ControlText.h"
#include "platform/MessageBox.h"
#include "platform/RangeCheck.h"
#include "platform/Strings.h"
#include "platform/UserInput.h"

namespace plat {

int AddCodeItem(QComboBox* combo, const QString& text, qlonglong code) {
    // A new item must not select itself (an empty box would): the exchange selects.
    const QSignalBlocker block(combo);
    const int previous = combo->currentIndex();
    combo->addItem(text);
    // Adding to an empty box makes item 0 current: previous -1 becomes 0 and is set back to -1, so
    // only the exchange ever selects.
    if (combo->currentIndex() != previous) combo->setCurrentIndex(previous);
    const int index = combo->count() - 1;
    SetItemCode(combo, index, code);
    return index;
}

void SetItemCode(QComboBox* combo, int index, qlonglong code) {
    combo->setItemData(index, code, kItemCodeRole);
}

std::optional<qlonglong> SelectedItemCode(const QWidget* control) {
    const auto* combo = qobject_cast<const QComboBox*>(control);
    return combo ? ItemCode(combo, combo->currentIndex()) : std::nullopt;
}

// Empty for an index outside the list, for an item without data, or for data that does not convert
// to an integer.
std::optional<qlonglong> ItemCode(const QComboBox* combo, int index) {
    if (!combo || index < 0 || index >= combo->count()) return std::nullopt;
    const QVariant v = combo->itemData(index, kItemCodeRole);
    if (!v.isValid()) return std::nullopt;
    bool ok = false;
    const qlonglong code = v.toLongLong(&ok);
    return ok ? std::optional<qlonglong>(code) : std::nullopt;
}

// Linear search; with duplicate codes the lowest index wins, and -1 goes to SetCurSel when no item
// matches.
int FindItemCode(const QComboBox* combo, qlonglong code) {
    if (!combo) return -1;
    for (int i = 0; i < combo->count(); ++i)
        if (ItemCode(combo, i) == code) return i;
    return -1;
}

void SelectItemCode(QComboBox* combo, qlonglong code) {
    SetCurSel(combo, FindItemCode(combo, code));
}

namespace {

void ShowLoaded(QWidget* control, const QString& text) {
    SetControlText(control, text);
    // What the control shows now, as the control keeps it (an edit may normalise nothing,
    // but a label or a limited edit could).
    NoteLoadedText(control);
}

// A refused entry has been reported: the control shows what its member holds now.
void ShowRefused(QWidget* control, const QString& text) {
    // Released first: while the control keeps the user's input, NoteLoadedText notes nothing, and
    // the refused text would count as changed on the next store.
    ReleaseUserInput(control);
    ShowLoaded(control, text);
}

// The C locale makes '.' the decimal point and rejects group separators, so "1,5" and "1,000"
// fail; non-finite results fail too.
bool ParseNumber(const QString& text, double& out) {
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    out = c.toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(out);
}

// Same rules as ParseNumber, so "12.0" or "12abc" fail and only a whole number is read.
bool ParseInteger(const QString& text, qlonglong& out) {
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    out = c.toLongLong(text.trimmed(), &ok);
    return ok;
}

// The negated tests send NaN to lo; 300.0 with bounds 0..255 gives 255.
qlonglong ClampInto(double v, qlonglong lo, qlonglong hi) {
    if (!(v >= double(lo))) return lo;
    if (!(v <= double(hi))) return hi;
    return qlonglong(v);
}

QString FormatG(double v) {
    return QString::asprintf("%g", v);
}

// One of the exchange's own prompts, its bounds filled in where the text has them.
void ShowPrompt(unsigned promptId, qlonglong minVal, qlonglong maxVal) {
    QString text = LoadResString(promptId);
    // The bounds fill %1 and then %2; a prompt without %1 is shown as loaded.
    if (text.contains(QLatin1String("%1"))) text = text.arg(minVal).arg(maxVal);
    MessageBoxText(text, 0, MB_OK | MB_ICONEXCLAMATION, promptId);
}

}  // namespace

namespace detail {

// A load returns nothing, so the caller leaves the member alone. A store returns a code only when
// it fits the member's type: an item code of 300 for a uint8_t member keeps the member and never
// truncates.
std::optional<qlonglong> CodeListExchange(DataExchange& dx, int id, qlonglong member, Bounds type) {
    QWidget* c = dx.PrepareCtrl(id);
    auto* combo = qobject_cast<QComboBox*>(c);
    if (!combo) dx.Fail();
    if (!dx.m_bSaveAndValidate) {
        SelectItemCode(combo, member);
        return std::nullopt;
    }
    const auto code = ItemCode(combo, combo->currentIndex());
    if (!code || *code < type.lo || *code > type.hi) return std::nullopt;
    return code;
}

Outcome ScaledExchange(DataExchange& dx, int id, const char* name, qlonglong member, double divisor, int decimals,
                       const double* range, Bounds type) {
    QWidget* c = dx.PrepareCtrl(id);
    if (!dx.m_bSaveAndValidate) {
        // Member 25 with divisor 10 and 1 decimal shows "2.5".
        ShowLoaded(c, QString::asprintf("%.*f", decimals, double(member) / divisor));
        return {};
    }
    // The default Outcome has store false, so the member keeps every bit, including a value off
    // the display step.
    if (dx.SkipsValues() || IsTextUnchanged(c)) return {};
    double shown = 0;
    if (!ParseNumber(GetControlText(c), shown)) {
        dx.RefuseWithPrompt(QString::asprintf("%.*f", decimals, double(member) / divisor), IDP_PARSE_REAL);
        // Noted as loaded, so the re-shown member text passes the next store untouched.
        NoteLoadedText(c);
        return {};
    }
    Outcome o;
    o.store = true;
    // The range is in displayed units. Only a named field reports and refuses; without a name the
    // value is clamped silently.
    if (range && !InDoubleRange(shown, range[0], range[1])) {
        if (name) ShowRangeError(QString::fromUtf8(name), FormatG(shown), FormatG(range[0]), FormatG(range[1]));
        o.refused = name != nullptr;
        shown = std::clamp(shown, range[0], range[1]);
    }
    // Typed "3.64" with divisor 10 gives round(36.4) = 36. With the range 0..3.6, a typed "4"
    // first becomes 3.6 and then 36.
    o.value = ClampInto(std::round(shown * divisor), type.lo, type.hi);
    if (o.refused) ShowRefused(c, QString::asprintf("%.*f", decimals, double(o.value) / divisor));
    return o;
}

Outcome ClampedExchange(DataExchange& dx, int id, const char* name, qlonglong member, qlonglong minVal,
                        qlonglong maxVal, Bounds type, unsigned promptId) {
    QWidget* c = dx.PrepareCtrl(id);
    if (!dx.m_bSaveAndValidate) {
        ShowLoaded(c, QString::number(member));
        return {};
    }
    if (dx.SkipsValues() || IsTextUnchanged(c)) return {};
    qlonglong typed = 0;
    if (!ParseInteger(GetControlText(c), typed)) {
        dx.RefuseWithPrompt(QString::number(member), IDP_PARSE_INT);
        NoteLoadedText(c);
        return {};
    }
    Outcome o;
    o.store = true;
    // A name gives the range message and otherwise a nonzero promptId gives the exchange's own
    // prompt; refused is set only when one of them was shown.
    if (typed < minVal || typed > maxVal) {
        if (name)
            ShowRangeError(QString::fromUtf8(name), QString::number(typed), QString::number(minVal),
                           QString::number(maxVal));
        else if (promptId)
            ShowPrompt(promptId, minVal, maxVal);
        o.refused = name != nullptr || promptId != 0;
        typed = std::clamp(typed, minVal, maxVal);
    }
    // The type bounds apply after the range, so a uint8_t member with a range up to 1000 and typed
    // 700 stores 255.
    o.value = std::clamp(typed, type.lo, type.hi);
    if (o.refused) ShowRefused(c, QString::number(o.value));
    return o;
}

std::optional<int> FlagBitExchange(DataExchange& dx, int id, bool set) {
    QWidget* c = dx.PrepareCtrl(id);
    // A combo box takes the code-list path with codes limited to 0 and 1.
    if (qobject_cast<QComboBox*>(c)) {
        const auto v = CodeListExchange(dx, id, set ? 1 : 0, {0, 1});
        if (!v) return std::nullopt;
        return int(*v);
    }
    if (!dx.m_bSaveAndValidate) {
        SetCheck(c, set ? 1 : 0);
        return std::nullopt;
    }
    const int check = GetCheck(c);
    // Indeterminate (2) keeps the bit as it was.
    if (check == 2) return std::nullopt;
    return check;
}

}  // namespace detail

// With no name, a typed 300 shows IDP_PARSE_BYTE with 0 and 255 and is refused, and the control
// then shows 255.
void DDX_Byte(DataExchange& dx, int id, uint8_t& member) {
    detail::Apply(
        dx, member,
        detail::ClampedExchange(dx, id, nullptr, member, 0, 255, detail::TypeBounds<uint8_t>(), IDP_PARSE_BYTE));
}

void DDX_FixedText(DataExchange& dx, int id, char16_t* field, size_t capacity) {
    QWidget* c = dx.PrepareCtrl(id);
    // One position is kept for the terminator; a capacity of 0 allows no characters.
    const size_t maxChars = capacity ? capacity - 1 : 0;
    if (!dx.m_bSaveAndValidate) {
        size_t n = 0;
        while (n < maxChars && field[n]) ++n;
        const QString text = QString::fromUtf16(field, qsizetype(n));
        // The edit's limit is at least 1, even when the field holds no characters.
        if (auto* e = qobject_cast<QLineEdit*>(c)) e->setMaxLength(int(std::max<size_t>(maxChars, 1)));
        ShowLoaded(c, text);
        return;
    }
    if (dx.SkipsValues() || IsTextUnchanged(c)) return;
    const QString text = GetControlText(c);
    // A text that is too long fails the whole exchange here, and the field stays untouched.
    if (size_t(text.size()) > maxChars) dx.FailWithPrompt(IDP_PARSE_STRING_SIZE, QString::number(maxChars));
    // Every position up to capacity is rewritten. For capacity 21 and "ABC", positions 3 to 20
    // become zero, which also clears stale characters after the old terminator.
    for (size_t i = 0; i < capacity; ++i)
        field[i] = i < size_t(text.size()) ? char16_t(text[qsizetype(i)].unicode()) : 0;
}

QString UnpackLatin1(const uint32_t* words, size_t count) {
    QString text;
    // Byte i sits at bits 8*(i%4) of word i/4, so i = 5 is bits 8 to 15 of word 1; the first zero
    // byte ends the text.
    for (size_t i = 0; i < count * 4; ++i) {
        const auto ch = uint8_t(words[i / 4] >> (8 * (i % 4)));
        if (!ch) break;
        text += QChar(char16_t(ch));
    }
    return text;
}

void PackLatin1(uint32_t* words, size_t count, const QString& text) {
    // All words are cleared first, so bytes after the text are zero.
    for (size_t w = 0; w < count; ++w) words[w] = 0;
    for (size_t i = 0; i < count * 4 && i < size_t(text.size()); ++i) {
        const char16_t u = text[qsizetype(i)].unicode();
        // A NUL character also becomes '?', so it cannot end the text early.
        const uint32_t ch = u > 0 && u <= 0xFF ? u : uint32_t('?');
        words[i / 4] |= ch << (8 * (i % 4));
    }
}

void DDX_PackedText(DataExchange& dx, int id, uint32_t* words, size_t count) {
    QWidget* c = dx.PrepareCtrl(id);
    if (!dx.m_bSaveAndValidate) {
        if (auto* e = qobject_cast<QLineEdit*>(c)) e->setMaxLength(int(count * 4));
        ShowLoaded(c, UnpackLatin1(words, count));
        return;
    }
    if (dx.SkipsValues() || IsTextUnchanged(c)) return;
    const QString text = GetControlText(c);
    // The limit is four characters per word, the same limit the load gave the edit.
    if (size_t(text.size()) > count * 4) dx.FailWithPrompt(IDP_PARSE_STRING_SIZE, QString::number(count * 4));
    PackLatin1(words, count, text);
}

}  // namespace plat
